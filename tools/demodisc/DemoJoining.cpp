#include "tools/demodisc/DemoJoining.h"

#include "engine/world/ePoint.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcStateMachine.h"
#include "game/value/gcValEventVar.h"
#include "game/value/gcValNetworkState.h"
#include "game/value/gcValUnaryOp.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoNavigation.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/ValueFiles.h"

namespace
{
using W = ObjectFileWriter;
using Body = ScriptWriter::Body;

// An entity reference of the primary source, no hops.
Body EntityFrom(uint8_t primary)
{
    return [primary](W& w) {
        ReferenceFiles::Entity e;
        e.primary = primary;
        ReferenceFiles::EntityBlock(w, e);
    };
}

// A reference of the common shape to the explicit object, or to none.
Body CommonTo(const ReferenceFiles::Explicit& object)
{
    return [object](W& w) {
        ReferenceFiles::Common c;
        c.object = object;
        ReferenceFiles::CommonBlock(w, c);
    };
}

// The joining slot: the event's first argument.
void JoiningSlot(W& w)
{
    ValueWriter::EventVarNode(w, gcValEventVar::kArgument, 0);
}

// True while the joining slot holds no entity (the event's first object).
void SlotIsEmpty(W& w)
{
    ValueWriter::UnaryOpNode(w, gcValUnaryOp::kNot, [](W& o) {
        ValueWriter::EntityIsValidNode(o, EntityFrom(gcDesiredEntityHelper::kParam0),
                                       [](W& t) { ReferenceFiles::EntityTemplateBlock(t, {}); }, false);
    });
}

// The guest, spawned at the join point, activated and kept in the slot.
void SpawnGuest(W& w)
{
    ActionWriter::EntitySpawnFields f;
    f.entityTemplate = [](W& o) {
        ReferenceFiles::EntityTemplate t;
        t.object = {gcEntityTemplate::Type()->GetTypeId(), kDemoGuestTemplate, true};
        ReferenceFiles::EntityTemplateBlock(o, t);
    };
    f.placement = 1; // at a point
    // In region 0, which loads after the game names it.
    f.point = CommonTo({ePoint::Type()->GetTypeId(), kDemoJoinPoint, false});
    f.sourceEntity = EntityFrom(gcDesiredEntityHelper::kNone);
    f.aimEntity = EntityFrom(gcDesiredEntityHelper::kNone);
    f.aimPoint = CommonTo({});
    f.camera = [](W& o) {
        ReferenceFiles::Entity none;
        none.primary = gcDesiredEntityHelper::kNone;
        ReferenceFiles::CameraBlock(o, 0, none);
    };
    f.activate = true;
    f.storeInSlot = true;
    f.slot = kDemoGuestSlot;
    ActionWriter::EntitySpawn(w, f);
}

// The guest kept in the slot goes to the joining player.
void BindGuest(W& w)
{
    static_assert(kDemoGuestSlot == 0, "object slot 0 is the reference's primary source 11");
    ActionWriter::PlayerSetEntity(w, JoiningSlot, EntityFrom(gcDesiredEntityHelper::kObject0));
}

// True on a network game's client.
void OnAGuest(W& w)
{
    ValueWriter::NetworkStateNode(w, gcValNetworkState::kClient, nullptr);
}
} // namespace

ScriptWriter::Event DemoPlayerJoiningEvent()
{
    ScriptWriter::Event e;
    e.count = 1;
    e.actions = [](W& w) {
        ActionWriter::Evaluation(w, SlotIsEmpty,
                                 {2,
                                  [](W& o) {
                                      SpawnGuest(o);
                                      BindGuest(o);
                                  }},
                                 {});
    };
    return e;
}

ScriptWriter::Event DemoPlayerAssignedEvent()
{
    // The entity assigned is the event's first object.
    std::vector<Body> follow;
    AddDemoFollowActions(follow, EntityFrom(gcDesiredEntityHelper::kParam0), kDemoOpeningBlendSeconds);
    ScriptWriter::Event e;
    e.count = 1;
    e.actions = [follow](W& w) {
        ActionWriter::Evaluation(w, OnAGuest,
                                 {static_cast<uint32_t>(follow.size()),
                                  [follow](W& o) {
                                      for (const Body& action : follow)
                                          action(o);
                                  }},
                                 {});
    };
    return e;
}

void AddDemoJoining(GameFiles::Game& game)
{
    game.event = [others = game.event](int event) {
        if (event == gcGame::kOnPlayerJoining)
            return DemoPlayerJoiningEvent();
        if (event == gcGame::kOnPlayerAssigned)
            return DemoPlayerAssignedEvent();
        return others ? others(event) : ScriptWriter::Event();
    };
}

EntityFiles::Template DemoGuestTemplate()
{
    // The walker with a machine that walks by its own player's stick (the
    // walker's would take player 0). Its network mode stays the walker's:
    // replicated reliably from the peer that controls it.
    EntityFiles::Template t = DemoWalkerTemplate();
    t.name = "Guest";
    t.stateMachine = {gcStateMachine::Type()->GetTypeId(), kDemoGuestMachine, true};
    return t;
}

RegionFiles::StoredGroup DemoJoinPointGroup()
{
    return DemoPointGroup(kDemoJoinPoint, "Join point", kDemoJoinPosition, 0x00FF4000u);
}

std::vector<DemoFile> DemoJoiningFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoGuestTemplate),
                     EntityFiles::TemplateFile(kDemoGuestTemplate, DemoGuestTemplate())});
    files.push_back({DiscPath(gcStateMachine::Type(), kDemoGuestMachine),
                     StateMachineFiles::MachineFile(kDemoGuestMachine, DemoStickWalkMachine("Guest"))});
    return files;
}
