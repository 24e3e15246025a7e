// The IK controller: blend times and rates on activation and deactivation,
// targets handed to the model's chain (new or updated in place, the node
// passed only for the own entity), the inert controller of an index the
// model lacks, and the IK group with its refusal of unknown kinds and
// modes.
#include "engine/anim/eModelIkController.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcIkController.h"
#include "tests/game/entity/PartialKindsFixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace PartialKindsTesting;

// Shares one rig between the tests: each builds a controller, gives it a target, runs Update and
// then looks at the chain in the entity's model. The chain belongs to the model and not to the
// controller, so target states outlive a controller and tests that count them have to call
// RemoveAllStates between rows.
class IkControllerTest : public PartialKindsFixture
{
protected:
    // Makes a new template for each call, so a test can ask for any index, even one the model has
    // no chain for.
    gcIkController* Ik(gcEntity* entity, int index = 0)
    {
        auto* t = NewTemplate<gcIkControllerTemplate>();
        t->SetIkIndex(index);
        return ControllerOf<gcIkController>(t, entity);
    }
    // Indexes the model's array directly with no range check, so pass only 0 or 1 here; the test
    // of missing indices treats 2 as the first one the model lacks.
    eModelIkController& Chain(gcEntity* entity, int index = 0) { return entity->GetModel()->GetIkControllers()[index]; }
    // Creates a point in the game's pool and registers it with the manager under the given guid,
    // which the tests keep distinct within one test. The fixture owns the result and destroys it
    // in TearDown. The check on Add is an EXPECT because a gtest ASSERT can't be used in a
    // function that returns a value.
    ePoint* PointAt(uint32_t guid, const mVec3& position)
    {
        auto* point = cPoolNew<ePoint>(&game.pool);
        point->SetGUID(cGUID(0x5E, guid));
        EXPECT_TRUE(cManager::Add(point));
        points.push_back(point);
        point->m_frame.position = position;
        point->SetFlags(point->GetFlags() | cObject::kFlagLoaded);
        return point;
    }
    // Builds a transform from a position and heading, pitch and roll in degrees.
    static mOCS Frame(const mVec3& position, float h, float p, float r)
    {
        mOCS frame;
        frame.basis.SetHPR(h, p, r);
        frame.position = position;
        return frame;
    }
    void TearDown() override
    {
        // Points leave the manager before they are deleted, so it holds no pointer to a freed
        // object, and they go before the base teardown because they came from the game's pool.
        for (ePoint* point : points)
        {
            cManager::Remove(point);
            delete point;
        }
        PartialKindsFixture::TearDown();
    }
    std::vector<ePoint*> points;
};

TEST_F(IkControllerTest, ActivationSetsTheBlendInAndEnablesTheChain)
{
    struct Case
    {
        int ticks;
        float seconds;
        float rate;
    };
    // Ticks run at 600 a second: 300 ticks give 0.5 s and a rate of 1/300 per tick. Zero and
    // negative times both count as no blend, with the rate set to 10000 so that one tick completes
    // it.
    const Case cases[] = {{300, 0.5f, 1.0f / 300.0f}, {-1, 0.0f, 10000.0f}, {0, 0.0f, 10000.0f}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.ticks);
        gcIkController* c = Ik(self);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u) << "made 16-byte aligned";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&c->GetTarget().m_transform) % 16, 0u);
        // Clears the model's update flags first; otherwise bit 0x40 could be left from setup and
        // the check after Activate would prove nothing.
        self->GetModel()->Update(0, 0);
        ASSERT_EQ(self->GetModel()->GetUpdateFlags() & 0x40u, 0u);
        c->Activate(true, row.ticks);
        EXPECT_FLOAT_EQ(c->GetBlendInTime(), row.seconds);
        EXPECT_TRUE(Chain(self).IsEnabled());
        EXPECT_TRUE(Chain(self).IsActive());
        EXPECT_EQ(self->GetModel()->GetUpdateFlags() & 0x42u, 0x42u) << "pose and node controllers";
        // The rate is read from the chain only after a target has been set and updated, since the
        // chain's target state is made in Update.
        c->TargetOCS(Frame(mVec3(1, 2, 3), 0, 0, 0), gcIkTarget::kModePosition);
        c->Update(20);
        EXPECT_FLOAT_EQ(Chain(self).m_blendInRate, row.rate);
        c->Activate(false, -1);
        Chain(self).RemoveAllStates();
    }
}

TEST_F(IkControllerTest, DeactivationHandsOverTheBlendOutAndForgetsTheTargets)
{
    gcIkController* c = Ik(self);
    c->Activate(true, 300);
    // A nonzero value, so that the check for zero after deactivation can fail.
    c->m_targetBlendTime = 0.1f;
    c->TargetOCS(Frame(mVec3(1, 2, 3), 10, 0, 0), gcIkTarget::kModePositionOrientation);
    c->Update(20);
    // 120 ticks are 0.2 s, so the chain should end with a rate of 1/120 per tick. No Update
    // follows here: deactivation itself has to pass the time on before it clears the targets.
    c->Activate(false, 120);
    EXPECT_FLOAT_EQ(Chain(self).m_blendOutRate, 1.0f / 120.0f) << "the last update hands over 0.2 s";
    EXPECT_FALSE(Chain(self).IsEnabled());
    EXPECT_TRUE(Chain(self).IsActive()) << "the chain blends out";
    EXPECT_EQ(c->GetTarget().m_kind, gcIkTarget::kKindNone);
    EXPECT_EQ(c->GetAppliedTarget().m_kind, gcIkTarget::kKindNone);
    EXPECT_EQ(c->GetBlendInTime(), 0.0f);
    EXPECT_EQ(c->m_targetBlendTime, 0.0f);

    c->Activate(true, 0);
    c->TargetOCS(Frame(mVec3(1, 2, 3), 10, 0, 0), gcIkTarget::kModePosition);
    c->Update(20);
    c->Activate(false, -1);
    EXPECT_FLOAT_EQ(Chain(self).m_blendOutRate, 10000.0f) << "a negative time blends out at once";
}

// Each change of a compared value makes the target new for one update: the
// chain gets a second target state, then updates it in place.
TEST_F(IkControllerTest, OnlyAChangedTargetIsNew)
{
    // Both points stand at the same position, so in the "point" row only the identity of the
    // object differs.
    ePoint* first = PointAt(1, mVec3(1, 0, 0));
    ePoint* second = PointAt(2, mVec3(1, 0, 0));
    const mOCS frame = Frame(mVec3(4, 5, 6), 30, 10, 0);
    mOCS movedX = frame;
    // A step of 0.001 must already count as a change, which bounds any tolerance in the
    // comparison.
    movedX.position.x += 0.001f;
    mOCS tilted = frame;
    tilted.basis.up.z += 0.001f;
    struct Case
    {
        const char* name;
        std::function<void(gcIkController&)> before;
        std::function<void(gcIkController&)> after;
    };
    // Each row changes one aspect of the target between before and after. The "kind" row goes from
    // a point to a transform with that point's own frame, so the place stays the same and only the
    // way it is named changes.
    const Case cases[] = {
        {"position", [&](gcIkController& c) { c.TargetOCS(frame, gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetOCS(movedX, gcIkTarget::kModePosition); }},
        {"axis", [&](gcIkController& c) { c.TargetOCS(frame, gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetOCS(tilted, gcIkTarget::kModePosition); }},
        {"mode", [&](gcIkController& c) { c.TargetOCS(frame, gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetOCS(frame, gcIkTarget::kModeAim); }},
        {"point", [&](gcIkController& c) { c.TargetPoint(first, gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetPoint(second, gcIkTarget::kModePosition); }},
        {"kind", [&](gcIkController& c) { c.TargetPoint(first, gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetOCS(first->m_frame, gcIkTarget::kModePosition); }},
        {"node", [&](gcIkController& c) { c.TargetEntityNode(other, cName("Head"), gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetEntityNode(other, cName("Hand"), gcIkTarget::kModePosition); }},
        {"entity", [&](gcIkController& c) { c.TargetEntityNode(other, cName("Head"), gcIkTarget::kModePosition); },
         [&](gcIkController& c) { c.TargetEntityNode(self, cName("Head"), gcIkTarget::kModePosition); }},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        gcIkController* c = Ik(self);
        // The previous row left two states on the shared chain; without this the counts below
        // would start from there.
        Chain(self).RemoveAllStates();
        c->Activate(true, 0);
        row.before(*c);
        c->Update(20);
        // The first update adds the state; the second sees the target equal to the applied one and
        // must not add another.
        c->Update(20);
        EXPECT_EQ(Chain(self).m_numTargetStates, 1) << "an unchanged target is updated in place";
        // Newness comes from comparing values, not from the setter having been called.
        row.before(*c);
        c->Update(20);
        EXPECT_EQ(Chain(self).m_numTargetStates, 1) << "setting the same target again changes nothing";
        row.after(*c);
        c->Update(20);
        EXPECT_EQ(Chain(self).m_numTargetStates, 2);
        c->Update(20);
        EXPECT_EQ(Chain(self).m_numTargetStates, 2) << "new for one update only";
        c->Activate(false, -1);
    }
    Chain(self).RemoveAllStates();
}

// For the controller's own entity the chain receives the node index. For another entity it
// receives -1 and the node's world frame taken at the update, so the chain sees a plain transform.
TEST_F(IkControllerTest, TheNodeGoesToTheChainOnlyForTheOwnEntity)
{
    gcIkController* c = Ik(self);
    c->Activate(true, 0);
    c->TargetEntityNode(self, cName("Head"), gcIkTarget::kModePosition);
    EXPECT_EQ(c->GetTarget().m_node, kHead);
    c->Update(20);
    ASSERT_NE(Chain(self).m_pCurrentState, nullptr);
    EXPECT_EQ(Chain(self).m_pCurrentState->m_node, kHead);

    c->TargetEntityNode(other, cName("Head"), gcIkTarget::kModePositionOrientation);
    c->Update(20);
    // Fetched again after the update, because a changed target makes a new current state.
    const eModelIkState* state = Chain(self).m_pCurrentState;
    EXPECT_EQ(state->m_node, -1);
    EXPECT_EQ(state->m_mode, eModelIkState::kPositionOrientation);
    mOCS head;
    other->GetModel()->GetSubObjectToWorld(kHead, &head);
    EXPECT_EQ(state->m_frame.position, head.position) << "the other entity's node in the world";
    // Pins the node to a known place, so the comparison above can't pass on two equal but wrong
    // frames.
    EXPECT_EQ(head.position, mVec3(10, 20, 2));

    c->TargetOCS(mOCS::Identity(), gcIkTarget::kModeAim);
    c->Update(20);
    EXPECT_EQ(Chain(self).m_pCurrentState->m_mode, eModelIkState::kAim) << "mode 3 is the model's mode 4";
    Chain(self).RemoveAllStates();
}

// Each bad target gets its own update. The state count is checked once at the end, which is enough
// because a state added by an earlier step would still be counted.
TEST_F(IkControllerTest, LostObjectsAndUnknownModesAreSkipped)
{
    gcIkController* c = Ik(self);
    c->Activate(true, 0);
    c->TargetEntityNode(cHandleT<gcEntity>(), cName("Head"), gcIkTarget::kModePosition);
    EXPECT_EQ(c->GetTarget().m_node, -1) << "no entity, no node";
    c->Update(20);
    c->TargetPoint(cHandleT<ePoint>(), gcIkTarget::kModePosition);
    c->Update(20);
    c->TargetOCS(mOCS::Identity(), static_cast<gcIkTarget::gcIkMode>(7));
    c->Update(20);
    EXPECT_EQ(Chain(self).m_numTargetStates, 0);
    EXPECT_EQ(c->GetAppliedTarget().m_kind, gcIkTarget::kKindNone);
}

TEST_F(IkControllerTest, AnIndexTheModelLacksLeavesTheModelAlone)
{
    // One index below the range, the first one past the model's two chains, and one far beyond.
    for (int index : {-1, 2, 100})
    {
        SCOPED_TRACE(index);
        gcIkController* c = Ik(self, index);
        EXPECT_EQ(c->GetModelIkController(), nullptr);
        c->Activate(true, 300);
        c->TargetOCS(mOCS::Identity(), gcIkTarget::kModePosition);
        c->Update(20);
        // With a chain, 300 ticks would have given 0.5 s here; without one, Activate stores
        // nothing.
        EXPECT_EQ(c->GetBlendInTime(), 0.0f);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(Chain(self, i).m_flags, 0);
            EXPECT_EQ(Chain(self, i).m_numTargetStates, 0);
        }
        EXPECT_TRUE(Written(*c, gcReplicationVisitor::kMemCardWrite, false).empty()) << "no IK group";
        c->Activate(false, 0);
    }
}

// A transform target and the applied one through a save: the position to
// 1/2048, heading, pitch and roll to a quarter degree; the times and the
// active bit exactly.
TEST_F(IkControllerTest, TargetsTravelThroughTheIkGroup)
{
    gcIkController* source = Ik(self);
    source->Activate(true, 300);
    source->m_targetBlendTime = 0.25f;
    source->TargetOCS(Frame(mVec3(12.3f, -45.6f, 7.89f), 30.1f, -20.3f, 10.6f), gcIkTarget::kModeAim);
    source->Update(20);
    // Set after the update and not applied, so the current target (a node) and the applied one (a
    // transform) differ. A save that mixed up the two or wrote one twice would show.
    source->TargetEntityNode(other, cName("Hand"), gcIkTarget::kModePosition);
    const std::vector<uint8_t> bytes = Written(*source, gcReplicationVisitor::kMemCardWrite, true);

    // Read into the other entity's controller, which has had no update of its own, so the state
    // found on its chain below can only come from the stream.
    gcIkController* target = Ik(other);
    ASSERT_TRUE(ReadInto(*target, bytes, gcReplicationVisitor::kMemCardRead, true));
    EXPECT_TRUE(target->IsActive());
    EXPECT_FLOAT_EQ(target->GetBlendInTime(), 0.5f);
    EXPECT_FLOAT_EQ(target->m_targetBlendTime, 0.25f);
    EXPECT_EQ(target->GetTarget().m_kind, gcIkTarget::kKindEntityNode);
    EXPECT_EQ(target->GetTarget().m_node, kHand);
    EXPECT_EQ(target->GetTarget().m_entity.Get(), other);
    const gcIkTarget& applied = target->GetAppliedTarget();
    EXPECT_EQ(applied.m_kind, gcIkTarget::kKindTransform);
    EXPECT_EQ(applied.m_mode, gcIkTarget::kModeAim);
    EXPECT_NEAR(applied.m_transform.position.x, 12.3f, 1.0f / 2048.0f);
    EXPECT_NEAR(applied.m_transform.position.y, -45.6f, 1.0f / 2048.0f);
    EXPECT_NEAR(applied.m_transform.position.z, 7.89f, 1.0f / 2048.0f);
    float h = 0.0f, p = 0.0f, r = 0.0f;
    applied.m_transform.basis.GetHPR(&h, &p, &r);
    EXPECT_NEAR(h, 30.1f, 0.25f);
    EXPECT_NEAR(p, -20.3f, 0.25f);
    EXPECT_NEAR(r, 10.6f, 0.25f);
    EXPECT_EQ(Chain(other).m_numTargetStates, 1) << "the model's IK state came along";

    // A node of another peer's own entity that this mesh lacks is not
    // followed.
    gcIkController* same = Ik(self);
    // Written by hand because a setter would look the node up by name. Index 100 passes through
    // the read unchanged; only the update drops it to -1, and the chain still gets a state.
    gcIkTarget far;
    far.m_kind = gcIkTarget::kKindEntityNode;
    far.m_mode = gcIkTarget::kModePosition;
    far.m_entity = self;
    far.m_node = 100;
    std::vector<uint8_t> group(64);
    cOutStream out(group.data(), static_cast<int>(group.size()));
    // The group in order: presence, active bit, three times, current target, applied target. The
    // applied one is left empty.
    out.Write(true);
    out.Write(true);
    for (int i = 0; i < 3; ++i)
        out.Write(0.0f, true);
    far.Write(out);
    gcIkTarget().Write(out);
    ASSERT_TRUE(ReadInto(*same, group, gcReplicationVisitor::kMemCardRead, false));
    EXPECT_EQ(same->GetTarget().m_node, 100);
    // The first part left a state on this chain, which could be mistaken for the one made by the
    // update below.
    Chain(self).RemoveAllStates();
    same->Update(20);
    ASSERT_NE(Chain(self).m_pCurrentState, nullptr);
    EXPECT_EQ(Chain(self).m_pCurrentState->m_node, -1);
    Chain(self).RemoveAllStates();
    Chain(other).RemoveAllStates();
}

// Groups (save, not full: presence, active bit, three times, two targets)
// whose targets hold a kind or mode the format does not have are refused
// whole: the controller keeps its target and times, and the stream fails.
TEST_F(IkControllerTest, UnknownKindsAndModesRefuseTheGroup)
{
    struct Case
    {
        int kind;
        int mode;
        bool accepted;
    };
    // Kinds run from 0 to 3, and only kind 0 goes with mode 0. Mode 4 is refused although the
    // model's own aim mode has that number, because the stream carries the controller's numbering,
    // where aim is 3.
    const Case cases[] = {
        {5, 1, false}, {4, 1, false}, {-1, 1, false}, {2, 0, false}, {1, 4, false}, {3, 7, false},
        {0, 0, true},  {3, 3, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(std::to_string(row.kind) + "/" + std::to_string(row.mode));
        gcIkController* c = Ik(self);
        // Known values to compare with afterwards: a refused group must leave 0.5 and the
        // transform target, an accepted one brings 0.125. In the 3/3 row the kind is the same
        // either way, so there the time is what tells them apart.
        c->TargetOCS(Frame(mVec3(1, 1, 1), 0, 0, 0), gcIkTarget::kModePosition);
        c->m_targetBlendTime = 0.5f;
        std::vector<uint8_t> group(64);
        cOutStream out(group.data(), static_cast<int>(group.size()));
        out.Write(true);
        out.Write(true);
        for (int i = 0; i < 3; ++i)
            out.Write(0.125f, true);
        out.Write(row.kind, 3, true);
        out.Write(row.mode, 3, true);
        // Of the two accepted rows only kind 3 has a body: position with 11 fraction bits, which
        // is the 1/2048 step, then angles with 2, the quarter degree.
        if (row.kind == 3)
        {
            for (int i = 0; i < 3; ++i)
                out.Write(0.0f, 14, 11, false);
            for (int i = 0; i < 3; ++i)
                out.Write(0.0f, 9, 2, true);
        }
        gcIkTarget().Write(out);
        // Trimmed to what was written, so the reader can't run on into the zeroed rest of the
        // buffer.
        group.resize(static_cast<size_t>(out.NumBytesWritten()));
        EXPECT_EQ(ReadInto(*c, group, gcReplicationVisitor::kMemCardRead, false), row.accepted);
        EXPECT_EQ(c->IsActive(), row.accepted);
        EXPECT_FLOAT_EQ(c->m_targetBlendTime, row.accepted ? 0.125f : 0.5f);
        EXPECT_EQ(c->GetTarget().m_kind, row.accepted ? row.kind : gcIkTarget::kKindTransform);
        c->Activate(false, -1);
    }
    Chain(self).RemoveAllStates();
}

// A stream names objects by key: an entity target's key resolves only to an
// entity, a point target's only to a point.
TEST_F(IkControllerTest, StreamReferencesResolveOnlyToTheirClasses)
{
    ePoint* point = PointAt(4, mVec3(0, 0, 0));
    point->SetFlags(point->GetFlags() | cObject::kFlagLoaded);
    struct Case
    {
        int kind;
        const cObject* named;
        bool resolves;
    };
    // Pairs both kinds with both classes. Kind 1 names an entity and kind 2 a point, so the
    // mismatched pairs must come out as null.
    const Case cases[] = {{1, point, false}, {1, other, true}, {2, other, false}, {2, point, true}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.kind);
        uint8_t buffer[32] = {};
        cOutStream out(buffer, sizeof buffer);
        out.Write(row.kind, 3, true);
        out.Write(1, 3, true);
        // An entity target carries its node index in 8 bits ahead of the object's key; a point
        // target has the key alone.
        if (row.kind == 1)
            out.Write(kHead, 8, true);
        cHandle(row.named).Write(out);
        cInStream in(buffer, out.NumBytesWritten());
        gcIkTarget target;
        // A key of the wrong class is not a format error: the read succeeds and just leaves the
        // reference empty.
        ASSERT_TRUE(target.Read(in));
        const cObject* found = row.kind == 1 ? static_cast<const cObject*>(target.m_entity.Get())
                                             : static_cast<const cObject*>(target.m_point.Get());
        EXPECT_EQ(found, row.resolves ? row.named : nullptr);
    }
}

TEST_F(IkControllerTest, ACutGroupChangesNothing)
{
    gcIkController* source = Ik(self);
    source->Activate(true, 60);
    source->TargetPoint(PointAt(3, mVec3(0, 1, 0)), gcIkTarget::kModePositionOrientation);
    source->Update(20);
    const std::vector<uint8_t> bytes = Written(*source, gcReplicationVisitor::kMemCardWrite, false);
    // Guarantees that the loop below runs at least for sizes 0 and 1.
    ASSERT_GT(bytes.size(), 2u);
    // Tries each prefix from empty up to two bytes short of the whole; a group of 10 bytes is cut
    // to 0 through 8. The empty stream must fail as well, not pass for a group marked absent.
    for (size_t size = 0; size + 1 < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        gcIkController* c = Ik(other);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_FALSE(ReadInto(*c, cut, gcReplicationVisitor::kMemCardRead, false));
        EXPECT_FALSE(c->IsActive());
        EXPECT_EQ(c->GetTarget().m_kind, gcIkTarget::kKindNone);
    }
    // The control case: the same bytes uncut are accepted, so the failures above come from the
    // cutting alone.
    gcIkController* whole = Ik(other);
    EXPECT_TRUE(ReadInto(*whole, bytes, gcReplicationVisitor::kMemCardRead, false));
    EXPECT_EQ(whole->GetTarget().m_kind, gcIkTarget::kKindPoint);
    Chain(self).RemoveAllStates();
    Chain(other).RemoveAllStates();
}
} // namespace
