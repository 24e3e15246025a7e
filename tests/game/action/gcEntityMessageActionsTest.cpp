// Script messages to entities and their partial controllers: the frame the
// handlers see (arguments, object slots, transform, text), the delivery
// modes, forwarding to the controlling peer in network games, one fresh
// frame per partial controller; partial controllers switched on and off;
// and the stored forms of the message actions.
#include "game/action/gcDoEntityActivatePartialController.h"
#include "game/action/gcDoEntitySendMessage.h"
#include "game/action/gcDoEntitySendPartialControllerMessage.h"
#include "game/action/gcUIHandlerFrame.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/ref/gcDesiredEventParams.h"
#include "game/script/gcEvent.h"
#include "game/net/gcMsgEntitySendMessage.h"
#include "game/net/gcNetGame.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/game/action/ActionRecordParts.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/game/entity/PartialKindsFixture.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/RecordingSocket.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestStringValues.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace gcEntityMessageActionsTestNs
{
namespace
{
using namespace PartialKindsTesting;

// What one handler saw.
struct Seen
{
    // Copied by value, because the handler overwrites slot 0 of its live stack data right after
    // recording.
    std::array<float, gcEventStackData::kNumArguments> arguments{};
    std::array<cBase*, gcEventParams::kNumObjects> objects{};
    // Kept as a bare address and compared with the test's own transform, so it shows that the same
    // object was passed on and not a copy of it.
    const mOCS* transform = nullptr;
    // A copy of the characters, since the pointer in the params may lead to a buffer that lasts
    // only as long as the frame. A null text and an empty one both end up here as an empty string.
    std::u16string text;
};

// Builds one enumeration, one message handler and, on demand, one entity whose template carries
// partial controllers. Tests set up actions with the small helpers, evaluate them with Run and
// then read what the handler pushed into seen. TearDown frees the actions and the entity, so tests
// must not delete them.
class EntityMessageTest : public PartialKindsFixture
{
protected:
    void SetUp() override
    {
        PartialKindsFixture::SetUp();
        // A GUID whose key (its words XORed) no other object of the fixture
        // shares, so queued messages find the enumeration again.
        names = static_cast<cEnumeration*>(
            game->CreateObject(cEnumeration::Type(), cGUID(0x5F, 0x12340), false, 0, false));
        ASSERT_NE(names, nullptr);
        names->SetFlags(names->GetFlags() | cObject::kFlagLoaded);
        names->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        // Makes four entries. Tests use 0 to 2 as controller names, while entry 3 is the message
        // and also serves as a name that no controller carries.
        for (int i = 0; i < 4; ++i)
        {
            cEnumerationValue value;
            // The new entry comes back through the value, which is what the actions and the
            // controller templates are later given.
            names->CreateSubObject(cEnumerationEntry::Type(), &value);
            entries.push_back(value);
        }
        message = entries[3];
        // Every handler of the machine records what it saw, may change its
        // stack data, and answers 42.
        AddProbe(idle, message, [this] {
            // The handler reads the innermost running frame, so these pointers are good only
            // during the call and everything kept has to be copied out here.
            gcEventStackData* data = gcEvent::GetCurStackData();
            const gcEventParams* params = gcEvent::GetCurParams();
            Seen s;
            for (int i = 0; i < gcEventStackData::kNumArguments; ++i)
                s.arguments[i] = data->m_fArguments[i];
            for (int i = 0; i < gcEventParams::kNumObjects; ++i)
                s.objects[i] = params->m_pObjects[i];
            s.transform = params->m_pTransform;
            s.text = params->m_pText ? std::u16string(params->m_pText) : std::u16string();
            seen.push_back(s);
            // Spoils the first argument on purpose. If two controllers shared one frame, the
            // second would record -100 instead of the argument that was sent.
            data->m_fArguments[0] = -100.0f;
            // 42 differs from the 0 and 1 that the actions answer by themselves, so a test can
            // tell that the value came from the handler. The return flag is set together with the
            // result.
            data->m_fResult = 42.0f;
            data->m_flags |= gcEventStackData::kFlagReturn;
        });
        // Set on the template before any test calls EntityWith, so that the entity made there runs
        // the machine with the probe.
        entityTemplate->SetStateMachine(cHandleT<gcStateMachine>(machine));
        m_savedQueue = gcEntity::s_nMsgQueue;
    }
    void TearDown() override
    {
        // Drained first, while the entities still exist, so no queued message is left pointing at
        // one that is deleted below.
        gcEntity::ProcessQueuedMessages();
        for (gcAction* action : actions)
            delete action;
        if (entity)
        {
            // The controllers are reset before the templates they were made from are taken away.
            entity->GetModel()->ResetControllers();
            // Each slot is set to null first, so RemoveAll finds only empty entries. The template
            // outlives the entity and must not keep one test's controllers.
            for (int i = entityTemplate->GetPartialControllerTemplates().GetSize() - 1; i >= 0; --i)
                entityTemplate->GetPartialControllerTemplates().Store(i, nullptr);
            entityTemplate->GetPartialControllerTemplates().RemoveAll();
            // Taken out of the manager before the delete, so the manager is not left with a
            // pointer to freed memory.
            cManager::Remove(entity);
            delete entity;
        }
        for (gcEntity* e : {self, other})
            e->GetModel()->ResetControllers();
        PartialKindsFixture::TearDown();
    }

    // Makes an action in the game's pool and records it in actions, which TearDown deletes. The
    // caller gets a plain pointer that stays good until the test ends.
    template <class T>
    T* Action()
    {
        auto* action = static_cast<T*>(T::New(&game.pool, nullptr));
        actions.push_back(action);
        return action;
    }
    // Makes the reference name a fixed entry. Both parts are needed: the source selects the
    // explicit value, and the value says which entry it is.
    static void Name(gcDesiredEnumerationEntry& entry, const cEnumerationValue& value)
    {
        entry.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        entry.GetSelector().m_value = value;
    }
    static void Explicit(gcDesiredEntity& reference, const gcEntity* e)
    {
        reference.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference.GetHelper().m_explicit = cHandle(e);
    }
    // Appends a constant and returns the node, so that a test can later read how many times it was
    // evaluated.
    cTestConstantValue* Arg(cBaseArrayT<gcExpression>& arguments, float value)
    {
        cTestConstantValue* v = RefBuild::Constant(&game.pool, value);
        arguments.InsertAt(arguments.GetSize(), v);
        return v;
    }
    // Appends an empty entry. It still takes up a position, so the arguments after it keep their
    // slots.
    static void Gap(cBaseArrayT<gcExpression>& arguments) { arguments.InsertAt(arguments.GetSize(), nullptr); }

    // An entity of the fixture's template with partial body controllers on
    // the given layers, named by the given entries (it runs the machine too).
    gcEntity* EntityWith(const std::vector<std::pair<int, int>>& layersAndNames)
    {
        // In each pair the first number is the layer and the second an index into entries. {2, 0}
        // gives a controller on layer 2 named by entry 0.
        for (size_t i = 0; i < layersAndNames.size(); ++i)
        {
            auto* b = NewTemplate<gcPartialBodyControllerTemplate>();
            b->SetLayer(layersAndNames[i].first);
            b->SetControllerName(entries[static_cast<size_t>(layersAndNames[i].second)]);
            entityTemplate->GetPartialControllerTemplates().InsertAt(static_cast<int>(i), b);
        }
        // The templates have to be in place by now, because the entity gets its partial
        // controllers from them. The check below catches a controller that was not made.
        entity = MakeEntity(0x5D10, mVec3(0, 0, 0));
        EXPECT_EQ(entity->GetNumPartialControllers(), static_cast<int>(layersAndNames.size()));
        return entity;
    }
    gcPartialEntityController* ControllerAt(int index)
    {
        // Has the enumeration but no entry, so it matches controllers of whatever name.
        cEnumerationValue any(names, cSubHandleT<cEnumerationEntry>());
        gcPartialEntityController* at = nullptr;
        // Each call continues after the controller found before, and null starts the walk. Index 1
        // therefore takes two calls. The index must be below the number of controllers, as callers
        // use the result unchecked.
        for (int i = 0; i <= index; ++i)
            at = entity->GetPartialController(any, at, nullptr, true);
        return at;
    }
    const eModelAnimationController& Layer(int i) const { return entity->GetModel()->GetAnimationControllers()[i]; }

    // Evaluates in a frame of the given parameters.
    static float Run(const gcAction& action, const gcEventParams& params)
    {
        // The data is declared before the frame that refers to it, so it is destroyed after the
        // frame. The frame is in force during Evaluate and gone when Run returns.
        gcEventStackData data;
        const gcEvent event;
        gcEvent::gcStack frame(&event, params, data);
        return action.Evaluate();
    }

    cEnumeration* names = nullptr;
    std::vector<cEnumerationValue> entries;
    cEnumerationValue message;
    // Null until EntityWith is called, which TearDown checks for. It is separate from self and
    // other, which the base fixture provides.
    gcEntity* entity = nullptr;
    std::vector<gcAction*> actions;
    std::vector<Seen> seen;
    int m_savedQueue = 0;
};
} // namespace

// Arguments fill the six slots in order (an empty entry gives 0); later
// ones are evaluated, in order, and dropped. The frame starts with no
// objects and no text but the running transform; the entity is the self
// object; sent at once, the value is the handler's.
TEST_F(EntityMessageTest, SendAtOnceBuildsTheFrame)
{
    // No partial controllers, so a single handler run is expected for each message.
    gcEntity* e = EntityWith({});
    auto* send = Action<gcDoEntitySendMessage>();
    Explicit(send->m_entity, e);
    Name(send->m_message, message);
    Arg(send->m_arguments, 3.0f);
    Arg(send->m_arguments, 7.0f);
    mOCS transform = mOCS::Identity();
    // The running frame has self and other as objects. Neither may show up in the new frame, where
    // the target takes slot 0 and the rest are null.
    const gcEventParams running(self, other, &transform);
    EXPECT_EQ(Run(*send, running), 42.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].arguments, (std::array<float, 6>{3.0f, 7.0f, 0, 0, 0, 0}));
    EXPECT_EQ(seen[0].objects, (std::array<cBase*, 4>{e, nullptr, nullptr, nullptr}));
    EXPECT_EQ(seen[0].transform, &transform);
    EXPECT_EQ(seen[0].text, u"");

    // Eight arguments with a gap: each evaluated once, in order; six kept.
    seen.clear();
    auto* eight = Action<gcDoEntitySendMessage>();
    Explicit(eight->m_entity, e);
    Name(eight->m_message, message);
    std::vector<cTestConstantValue*> values;
    // Position 2 is empty and the others hold 10 plus their position. Slots 0 to 5 thus get 10,
    // 11, 0, 13, 14 and 15, while 16 and 17 have no slot.
    for (int i = 0; i < 8; ++i)
    {
        if (i == 2)
            Gap(eight->m_arguments);
        else
            values.push_back(Arg(eight->m_arguments, 10.0f + static_cast<float>(i)));
    }
    auto* builder = static_cast<gcDesiredEventParams*>(gcDesiredEventParams::New(&game.pool, nullptr));
    auto* text = cPoolNew<cTestFixedString>(&game.pool, static_cast<cBase*>(nullptr));
    text->SetText(u"hello");
    builder->SetText(text);
    eight->SetParams(builder);
    EXPECT_EQ(Run(*eight, running), 42.0f);
    ASSERT_EQ(seen.size(), 1u);
    // The list holds the seven real constants, including 16 and 17, so this also proves that
    // arguments without a slot are evaluated.
    for (const cTestConstantValue* v : values)
        EXPECT_EQ(v->evaluations, 1);
    EXPECT_EQ(seen[0].arguments, (std::array<float, 6>{10, 11, 0, 13, 14, 15}));
    EXPECT_EQ(seen[0].text, u"hello");
    EXPECT_EQ(text->lastLength, gcUIHandlerFrame::kTextCapacity) << "the frame's buffer, 256 characters";
    EXPECT_EQ(gcUIHandlerFrame::kTextCapacity, 256);

    // No entity: nothing is sent.
    auto* none = Action<gcDoEntitySendMessage>();
    none->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
    Name(none->m_message, message);
    seen.clear();
    EXPECT_EQ(Run(*none, running), 0.0f);
    EXPECT_TRUE(seen.empty());
}

// Modes 1 and 2 post to the queue and answer 0; the handlers run when the
// queue is processed. Any other mode sends at once. Outside a network game
// mode 2 forwards nothing.
TEST_F(EntityMessageTest, DeliveryModes)
{
    gcEntity* e = EntityWith({});
    ASSERT_FALSE(gcNetGame::IsNetworkGame());
    // Records what would go out on the network, so the end of the test can show that mode 2 sent
    // nothing.
    RecordingSocket socket;
    socket.Install();
    socket.Open(0);
    struct Case
    {
        int32_t mode;
        float value;
        bool queued;
    };
    // 3 and -1 lie on either side of the queued modes and show that unknown values behave like
    // mode 0.
    for (const Case& c : {Case{0, 42.0f, false}, Case{1, 0.0f, true}, Case{2, 0.0f, true}, Case{3, 42.0f, false},
                          Case{-1, 42.0f, false}})
    {
        SCOPED_TRACE(c.mode);
        seen.clear();
        auto* send = Action<gcDoEntitySendMessage>();
        Explicit(send->m_entity, e);
        Name(send->m_message, message);
        Arg(send->m_arguments, 5.0f);
        send->m_nDeliveryMode = c.mode;
        // The counter is compared with its value just before the run, so the test doesn't depend
        // on what it held earlier.
        const int queued = gcEntity::s_nMsgQueue;
        EXPECT_EQ(Run(*send, gcEventParams()), c.value);
        EXPECT_EQ(gcEntity::s_nMsgQueue - queued, c.queued ? 1 : 0);
        EXPECT_EQ(seen.size(), c.queued ? 0u : 1u);
        // Delivers the posted message. For a message sent at once there is nothing to deliver, so
        // the count of one below also shows that it was not posted as well.
        gcEntity::ProcessQueuedMessages();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].arguments[0], 5.0f);
        EXPECT_EQ(seen[0].objects[0], e);
    }
    EXPECT_TRUE(socket.sent.empty());
}

// Each matching partial controller gets the frame as built, whatever the
// handler before it did to its copy; the self object is the controller's
// entity; the running frame's other objects, transform and text stay. The
// value is the last controller's; 1 when none matched.
TEST_F(EntityMessageTest, PartialControllersGetFreshFrames)
{
    // Entry 0 names the controllers on layers 0 and 2, and entry 1 the one between them. A message
    // for entry 0 must reach two controllers and skip the middle one.
    gcEntity* e = EntityWith({{0, 0}, {1, 1}, {2, 0}});
    auto* send = Action<gcDoEntitySendPartialControllerMessage>();
    Explicit(send->m_entity, e);
    Name(send->m_controller, entries[0]);
    Name(send->m_message, message);
    Arg(send->m_arguments, 1.0f);
    Arg(send->m_arguments, 2.0f);
    mOCS transform = mOCS::Identity();
    char16_t runningText[] = u"running";
    gcEventParams running(self, other, &transform);
    // Slots 2 and 3 are filled so that carrying them over can be seen. Of the four, only slot 0
    // changes, from self to the target entity.
    running.m_pObjects[2] = self;
    running.m_pObjects[3] = other;
    running.m_pText = runningText;
    EXPECT_EQ(Run(*send, running), 42.0f);
    ASSERT_EQ(seen.size(), 2u) << "the controllers named by entry 0";
    for (const Seen& s : seen)
    {
        // The second record is the telling one: it still has 1 in slot 0, although the first
        // handler wrote -100 there.
        EXPECT_EQ(s.arguments, (std::array<float, 6>{1.0f, 2.0f, 0, 0, 0, 0}));
        EXPECT_EQ(s.objects, (std::array<cBase*, 4>{e, other, self, other}));
        EXPECT_EQ(s.transform, &transform);
        EXPECT_EQ(s.text, u"running");
    }

    seen.clear();
    Name(send->m_controller, entries[2]);
    EXPECT_EQ(Run(*send, running), 1.0f) << "no controller carries entry 2";
    EXPECT_TRUE(seen.empty());

    // An entity driven by another peer: nothing is sent.
    const uint32_t flags = gcNetGame::s_nFlags;
    const int client = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
    gcNetGame::s_nClientId = 1;
    e->SetEntityFlags(e->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    // This peer is client 1 and the replicated entity belongs to client 5, so it is not driven
    // here.
    e->SetNetClientId(5, 0);
    // Back to a name that matched two controllers above, so the 0 comes from the ownership and not
    // from a missing match, which would give 1.
    Name(send->m_controller, entries[0]);
    EXPECT_EQ(Run(*send, running), 0.0f);
    EXPECT_TRUE(seen.empty());
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_nClientId = client;
}

// An empty time lets a partial body controller blend its layer over its
// default 120 ticks; a time of 0 switches at once; deactivation too.
TEST_F(EntityMessageTest, ActivatePartialControllerTimes)
{
    gcEntity* e = EntityWith({{1, 0}, {2, 1}});
    auto* on = Action<gcDoEntityActivatePartialController>();
    Explicit(on->m_entity, e);
    Name(on->m_controller, entries[0]);
    // The operation is left at its default, which activates, and the time is left empty.
    EXPECT_EQ(Run(*on, gcEventParams()), 1.0f);
    EXPECT_TRUE(static_cast<gcPartialBodyController*>(ControllerAt(0))->IsActive());
    EXPECT_FALSE(static_cast<gcPartialBodyController*>(ControllerAt(1))->IsActive());
    // The controller set to layer 1 drives the entry at index 2 of the model's list. The rate is
    // the weight gained per tick: 1/120 takes the layer from 0 to 1 in 120 ticks.
    EXPECT_FLOAT_EQ(Layer(2).m_weightRate, 1.0f / 120.0f);

    auto* off = Action<gcDoEntityActivatePartialController>();
    Explicit(off->m_entity, e);
    Name(off->m_controller, entries[0]);
    // Operation 1 deactivates.
    off->m_nOperation = 1;
    off->m_time.SetValue(RefBuild::Constant(&game.pool, 0.0f));
    EXPECT_EQ(Run(*off, gcEventParams()), 1.0f);
    EXPECT_FALSE(static_cast<gcPartialBodyController*>(ControllerAt(0))->IsActive());
    // With a time of 0 there is no blend left to run, so both the rate and the weight are already
    // 0 without a tick in between.
    EXPECT_EQ(Layer(2).m_weightRate, 0.0f);
    EXPECT_EQ(Layer(2).m_weight, 0.0f) << "switched off at once";

    auto* other7 = Action<gcDoEntityActivatePartialController>();
    Explicit(other7->m_entity, e);
    Name(other7->m_controller, entries[3]);
    // A name without a match still answers 1, as the entity was found. The action answers 0 when
    // there is no entity, as the next case shows.
    EXPECT_EQ(Run(*other7, gcEventParams()), 1.0f) << "no controller matched";
    auto* none = Action<gcDoEntityActivatePartialController>();
    none->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
    EXPECT_EQ(Run(*none, gcEventParams()), 0.0f);
}

namespace
{
// Forwarding on the scene's entities, which record what they deliver.
class EntityForwardTest : public EntityActionSceneTest
{
protected:
    void TearDown() override
    {
        // Queued messages are delivered before the base class takes the scene and its entities
        // down.
        gcEntity::ProcessQueuedMessages();
        RestoreNetGame();
        EntityActionSceneTest::TearDown();
    }
    gcDoEntitySendMessage* m_action = nullptr;
};

} // namespace

// Mode 2 forwards only in a network game: lock-step games forward for
// replicated or host-pinned entities, others for host-pinned entities or
// those another peer drives. The message is also posted where this peer
// drives the entity. Posting alone never forwards.
TEST_F(EntityForwardTest, ForwardingFollowsTheNetworkFlagsAndOwnership)
{
    // One entry is enough, as the message only has to be recognised again in the forwarded copy.
    const std::vector<cEnumerationValue> messages = scene.Enumeration(1);
    m_action = Make<gcDoEntitySendMessage>();
    m_action->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    m_action->m_message.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
    m_action->m_message.GetSelector().m_value = messages[0];
    m_action->m_arguments.InsertAt(0, RefBuild::Constant(scene.Pool(), 9.0f));

    constexpr uint32_t kNet = gcNetGame::kFlagNetworkGame;
    constexpr uint32_t kLockStep = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagLockStep;
    struct Case
    {
        const char* name;
        int32_t mode;
        uint32_t netFlags;
        bool replicated;
        bool hostPinned;
        // Whether another peer drives the entity, which the loop turns into client id 5 instead of
        // this peer's 1.
        bool remote;
        bool forwarded;
        bool queued;
    };
    // In mode 2 the last two columns are independent. A remote entity is forwarded but not posted,
    // a host-pinned one is both, and a plain local one is only posted. The rows with modes 1 and 3
    // show that a remote entity gets neither.
    const Case cases[] = {
        {"offline", 2, 0, true, false, false, false, true},
        {"remote", 2, kNet, true, false, true, true, false},
        {"local", 2, kNet, true, false, false, false, true},
        {"local, not replicated", 2, kNet, false, false, false, false, true},
        {"host pinned", 2, kNet, true, true, false, true, true},
        {"lock-step, replicated", 2, kLockStep, true, false, false, true, true},
        {"lock-step, remote", 2, kLockStep, true, false, true, true, false},
        {"lock-step, neither", 2, kLockStep, false, false, false, false, true},
        {"lock-step, host pinned", 2, kLockStep, false, true, false, true, true},
        {"post only, remote", 1, kNet, true, false, true, false, false},
        {"mode 3, remote", 3, kNet, true, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case places its own entity, so the deliveries counted below belong to this case
        // alone.
        EntityActionScene::Entity& e = scene.Placed(mVec3::Zero());
        gcNetGame::s_nFlags = c.netFlags;
        gcNetGame::s_nClientId = 1;
        // Both flags are cleared first, so whatever the scene set by default can't leak into a
        // case that wants them off.
        uint32_t flags = e.GetEntityFlags() & ~(gcEntity::kFlagNetReplicated | gcEntity::kFlagControlledOnEveryPeer);
        if (c.replicated)
            flags |= gcEntity::kFlagNetReplicated;
        if (c.hostPinned)
            flags |= gcEntity::kFlagControlledOnEveryPeer;
        e.SetEntityFlags(flags);
        e.SetNetClientId(c.remote ? 5 : 1, 0);
        // Confirms that the flags and ids produced the ownership the case describes. Without this,
        // a wrong setup could look like a forwarding error.
        ASSERT_EQ(e.IsLocallyControlled(), !c.remote);
        m_action->m_entity.GetHelper().m_explicit = cHandle(&e);
        m_action->m_nDeliveryMode = c.mode;
        const int queued = gcEntity::s_nMsgQueue;
        // Starts at a value the action is not expected to give, so the check for 0 fails if the
        // action was never evaluated.
        float value = -1.0f;
        scene.Run([&] { value = m_action->Evaluate(); });
        EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(gcEntity::s_nMsgQueue - queued, c.queued ? 1 : 0);
        ASSERT_EQ(e.delivered.size(), c.forwarded ? 1u : 0u) << "the action hands on nothing else";
        if (c.forwarded)
        {
            EXPECT_EQ(*e.delivered[0].type, typeid(gcMsgEntitySendMessage));
            // 0 stands for no exception, so the message goes to every connection.
            EXPECT_EQ(e.delivered[0].except, 0u) << "no connection left out";
            ASSERT_NE(e.delivered[0].copy, nullptr);
            // The cast relies on the type check above. That check is an EXPECT and does not stop
            // the test, so a different message type would be misread here.
            const auto& m = static_cast<const gcMsgEntitySendMessage&>(*e.delivered[0].copy);
            EXPECT_EQ(m.m_entity.Get(), &e);
            EXPECT_EQ(m.m_message, messages[0]);
            EXPECT_EQ(m.m_data.m_fArguments[0], 9.0f);
        }
        // Network play is switched off before the queue runs, so the posted messages are delivered
        // as in a local game and the next case starts clean.
        gcNetGame::s_nFlags = 0;
        gcEntity::ProcessQueuedMessages();
    }
}

namespace
{
using W = ObjectFileWriter;

using ActionRecordParts::EntityRef;
ActionWriter::Body EntryOf(uint8_t source)
{
    // The source is captured by value, because the returned writer runs after this function has
    // ended.
    return [source](W& w) {
        RefWriter::Entry e;
        e.source = source;
        RefWriter::EntryBlock(w, e);
    };
}
// Two numbers, then empty entries: the empties at the end are dropped.
ActionWriter::ListOf TrailingEmpties()
{
    // The count must equal the number of nodes written, as the reader takes that many. The five
    // are 3, empty, 7, empty, empty, of which the first three remain after reading.
    return {5, [](W& w) {
                ValueWriter::NumberNode(w, 3.0f);
                ActionWriter::None(w);
                ValueWriter::NumberNode(w, 7.0f);
                ActionWriter::None(w);
                ActionWriter::None(w);
            }};
}

class EntityMessageReadTest : public ActionReadFixture
{
};
} // namespace

// Versions 6 to 8: 6 and 7 carry a dropped word; 6 holds the delivery in a
// byte (non-zero posts and forwards); 7 and 8 as a number.
TEST_F(EntityMessageReadTest, SendMessageVersions)
{
    struct Case
    {
        uint32_t version;
        int32_t stored;
        bool accepted;
        int32_t mode;
    };
    // A stored 1 means mode 2 in version 6 but mode 1 in version 7. 0x80 shows that any non-zero
    // byte counts, and 5 that newer versions keep the number unchecked. Versions 5 and 9 lie just
    // outside the accepted range.
    for (const Case& c : {Case{5, 1, false, 0}, Case{6, 1, true, 2}, Case{6, 0, true, 0}, Case{6, 0x80, true, 2},
                          Case{7, 1, true, 1}, Case{8, 5, true, 5}, Case{9, 1, false, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.stored);
        ActionWriter::EntitySendMessage a;
        a.version = c.version;
        a.entity = EntityRef(2);
        a.message = EntryOf(1);
        a.arguments = TrailingEmpties();
        // The type id comes before the block, so the reader knows which kind of parameter object
        // to create.
        a.params = [](W& o) {
            o.TypeId(gcDesiredEventParams::Type()->GetTypeId());
            StringWriter::ParamsBlock(o, StringWriter::Params());
        };
        // All bits set, so a reader that failed to skip this word would take it for a later field
        // and the checks below would notice.
        a.droppedWord = 0xFFFFFFFF;
        a.delivery = c.stored;
        auto* action = Read<gcDoEntitySendMessage>([&](W& w) { ActionWriter::EntitySendMessageNode(w, a); });
        if (!c.accepted)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(action->m_message.GetSelector().m_source, 1);
        ASSERT_EQ(action->m_arguments.GetSize(), 3) << "trailing empties trimmed";
        EXPECT_EQ(action->m_arguments[1], nullptr) << "a gap before the last stays";
        EXPECT_NE(action->m_pEventParams.Get(), nullptr);
        EXPECT_EQ(action->m_nDeliveryMode, c.mode);
    }
}

TEST_F(EntityMessageReadTest, SendMessageDefaultsAndCopy)
{
    cMemPool* pool = Pool();
    // Made directly in the pool and not through a reader, so the checks below see the
    // constructor's defaults.
    auto* a = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(pool, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_entity.GetHelper().m_primary, gcDesiredEntityHelper::kParam0) << "self";
    EXPECT_EQ(a->m_nDeliveryMode, 0);
    EXPECT_EQ(a->m_arguments.GetSize(), 0);
    EXPECT_EQ(a->m_pEventParams.Get(), nullptr);
    a->m_nDeliveryMode = 2;
    a->m_arguments.InsertAt(0, RefBuild::Constant(pool, 4.0f));
    auto* copy = static_cast<gcDoEntitySendMessage*>(gcDoEntitySendMessage::New(pool, nullptr));
    copy->AssignCopy(a);
    EXPECT_EQ(copy->m_nDeliveryMode, 2);
    ASSERT_EQ(copy->m_arguments.GetSize(), 1);
    // The copy has its own argument node. Both actions can therefore be changed and deleted
    // separately, as happens at the end.
    EXPECT_NE(copy->m_arguments[0], a->m_arguments[0]);
    delete copy;
    delete a;
}

TEST_F(EntityMessageReadTest, PartialControllerMessageVersions)
{
    // Takes the one accepted version, 3, and its neighbours on both sides, which must be refused
    // with a null action.
    for (uint32_t version = 2; version <= 4; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::EntitySendPartialControllerMessage a;
        a.version = version;
        // Entity, controller and message get sources 3, 1 and 2. As they differ, fields read in
        // the wrong order would fail the checks.
        a.entity = EntityRef(3);
        a.controller = EntryOf(1);
        a.message = EntryOf(2);
        a.arguments = TrailingEmpties();
        auto* action = Read<gcDoEntitySendPartialControllerMessage>(
            [&](W& w) { ActionWriter::EntitySendPartialControllerMessageNode(w, a); });
        if (version != 3)
        {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_entity.GetHelper().m_primary, 3);
        EXPECT_EQ(action->m_controller.GetSelector().m_source, 1);
        EXPECT_EQ(action->m_message.GetSelector().m_source, 2);
        EXPECT_EQ(action->m_arguments.GetSize(), 3);
        // No parameter object was given to the writer, so the action must read that as none
        // instead of creating an empty one.
        EXPECT_EQ(action->m_pEventParams.Get(), nullptr);
    }
}

} // namespace gcEntityMessageActionsTestNs
