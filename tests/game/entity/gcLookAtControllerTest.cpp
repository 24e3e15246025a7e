// The look-at controller: explicit angles (dropping the target, zeroing the
// other angles on a change of space), the joint switched on and off, the
// tracked targets and their loss, the inert controller of an index the
// model lacks, and the look-at group.
#include "engine/anim/eModelLookAtController.h"
#include "engine/world/ePoint.h"
#include "game/entity/gcLookAtController.h"
#include "tests/game/entity/PartialKindsFixture.h"

#include <functional>
#include <vector>

namespace
{
using namespace PartialKindsTesting;

// Drives look-at controllers on the models of the fixture's two entities and reads the outcome
// from the joint itself: its target, flags and angles. Explicit angles are written to the joint as
// soon as they are set, whereas a tracked entity, point or node is resolved and written in Update,
// so those tests update before they check. The replication tests write a controller on self and
// read the bytes into one on other. Joints belong to the models and outlive a single controller,
// so state left in them carries over within a test.
class LookAtControllerTest : public PartialKindsFixture
{
protected:
    // The points were allocated from game.pool, so they go before the base fixture is torn down.
    // Each is taken out of cManager before it is deleted, which is why a test that removes a point
    // itself has to add it back.
    void TearDown() override
    {
        for (ePoint* point : points)
        {
            cManager::Remove(point);
            delete point;
        }
        PartialKindsFixture::TearDown();
    }
    // Makes a new template per call. Controllers made for the same entity and index drive the same
    // joint.
    gcLookAtController* LookAt(gcEntity* entity, int index = 0)
    {
        auto* t = NewTemplate<gcLookAtControllerTemplate>();
        t->SetLookAtIndex(index);
        return ControllerOf<gcLookAtController>(t, entity);
    }
    // The index is not checked here, so it must name an existing joint, 0 or 1 in these tests,
    // even where the controller under test has a bad index.
    eModelLookAtController& Joint(gcEntity* entity, int index = 0)
    {
        return entity->GetModel()->GetLookAtControllers()[index];
    }
    // Registers the point so that handles to it resolve, and records it for TearDown. Points alive
    // together are given different guid values.
    ePoint* PointAt(uint32_t guid, const mVec3& position)
    {
        auto* point = cPoolNew<ePoint>(&game.pool);
        point->SetGUID(cGUID(0x5F, guid));
        point->SetFlags(point->GetFlags() | cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(point));
        points.push_back(point);
        point->m_frame.position = position;
        return point;
    }
    std::vector<ePoint*> points;
};

TEST_F(LookAtControllerTest, AnExplicitAngleAfterAPointTargetStartsFromZero)
{
    gcLookAtController* c = LookAt(self);
    c->Activate(true, 0);
    c->LookAt(cHandleT<ePoint>(PointAt(1, mVec3(5, 6, 7))));
    c->Update(20);
    ASSERT_TRUE(Joint(self).IsLookAtPoint());
    EXPECT_EQ(Joint(self).m_target, mVec3(5, 6, 7));

    c->SetHeading(30.0f, false);
    // The joint keeps heading, pitch and roll in x, y and z, the same vector that held the point.
    // Without the zeroing, the 6 and 7 of the old position would be taken for pitch and roll.
    EXPECT_EQ(Joint(self).m_target, mVec3(30, 0, 0));
    EXPECT_FALSE(Joint(self).IsLookAtPoint());
    EXPECT_FALSE(c->IsWorldLAEnabled());
    EXPECT_EQ(c->GetTargetKind(), gcLookAtController::kTargetNone);
    EXPECT_TRUE(c->GetTargetPoint().IsEmpty());
    // A target that was not really dropped would overwrite the angles in this update.
    c->Update(20);
    EXPECT_EQ(Joint(self).m_target, mVec3(30, 0, 0)) << "explicit angles stay";
}

TEST_F(LookAtControllerTest, AChangeOfSpaceZeroesTheOtherAnglesFirst)
{
    gcLookAtController* c = LookAt(self);
    c->SetHeading(5.0f, false);
    c->SetRoll(7.0f, false);
    // The first two angles are local and this one is in world space, so (5, 0, 7) is cleared
    // before the pitch goes in.
    c->SetPitch(10.0f, true);
    EXPECT_EQ(Joint(self).m_target, mVec3(0, 10, 0));
    EXPECT_TRUE(c->IsWorldLAEnabled());

    c->SetHeading(5.0f, true);
    c->SetRoll(7.0f, true);
    // A repeated angle replaces the earlier one and is not added to it.
    c->SetRoll(8.0f, true);
    EXPECT_EQ(Joint(self).m_target, mVec3(5, 10, 8)) << "the same space keeps the other angles";
    // Going back to local space clears the angles too: (5, 10, 8) becomes (0, 0, 9).
    c->SetRoll(9.0f, false);
    EXPECT_EQ(Joint(self).m_target, mVec3(0, 0, 9));
}

TEST_F(LookAtControllerTest, GettersReportTheJointsCurrentAngles)
{
    gcLookAtController* c = LookAt(self);
    // Set by hand, because no model update runs here to turn the joint towards its aim.
    Joint(self).m_angles = mVec3(11, 12, 13);
    c->SetHeading(40.0f, false);
    EXPECT_EQ(c->GetHeading(), 11.0f) << "the turned angle, not the aim";
    EXPECT_EQ(c->GetPitch(), 12.0f);
    EXPECT_EQ(c->GetRoll(), 13.0f);
}

TEST_F(LookAtControllerTest, ActivationEnablesTheJointAndDeactivationLeavesItActive)
{
    gcLookAtController* c = LookAt(self);
    // Updates the model first, so that bit 0x40 is clear and its return can be put down to the
    // activation.
    self->GetModel()->Update(0, 0);
    ASSERT_EQ(self->GetModel()->GetUpdateFlags() & 0x40u, 0u);
    c->Activate(true, 300);
    EXPECT_EQ(Joint(self).m_flags & 0x3, 0x3);
    EXPECT_EQ(self->GetModel()->GetUpdateFlags() & 0x42u, 0x42u);
    c->Activate(false, 300);
    // Bit 0x1 is dropped at once and 0x2 stays. Clearing both here would leave the joint no active
    // time in which to turn back.
    EXPECT_EQ(Joint(self).m_flags & 0x3, 0x2) << "disabled, still active while it turns back";
    EXPECT_EQ(Joint(self, 1).m_flags, 0) << "the other joint is not touched";
}

TEST_F(LookAtControllerTest, TrackedTargetsAimEveryUpdate)
{
    gcLookAtController* c = LookAt(self);
    c->Activate(true, 0);
    c->LookAt(cHandleT<gcEntity>(other), cName("Head"));
    // The node is looked up by name when the target is set, before the first update.
    EXPECT_EQ(c->GetNode(), kHead);
    c->Update(20);
    EXPECT_TRUE(Joint(self).IsLookAtPoint());
    EXPECT_EQ(Joint(self).m_target, mVec3(10, 20, 2)) << "the other entity's head in the world";

    c->AlignTo(cName("Spine"));
    EXPECT_TRUE(c->GetTargetEntity().IsEmpty());
    c->Update(20);
    // An alignment is handed to the joint as a distant point: from the spine at (0, 0, 1), 1000000
    // units along y. At that distance the direction to the point is practically the axis itself.
    EXPECT_EQ(Joint(self).m_target, mVec3(0, 1000000, 1)) << "far along the spine's forward axis";

    c->LookAt(cHandleT<ePoint>(PointAt(2, mVec3(1, 2, 3))));
    EXPECT_EQ(c->GetNode(), 1) << "a point keeps the node";
    c->Update(20);
    EXPECT_EQ(Joint(self).m_target, mVec3(1, 2, 3));
}

TEST_F(LookAtControllerTest, ALostTargetReturnsTheJointToZeroLocalAngles)
{
    gcLookAtController* c = LookAt(self);
    c->Activate(true, 0);
    // Gives the joint a world-space angle first, so that the return to zero and to local space is
    // a visible change.
    c->SetHeading(20.0f, true);
    c->LookAt(cHandleT<gcEntity>(), cName("Head"));
    // An empty handle is accepted here: the kind is set and the node is -1. The loss is noticed in
    // the next Update.
    EXPECT_EQ(c->GetTargetKind(), gcLookAtController::kTargetEntityNode);
    EXPECT_EQ(c->GetNode(), -1);
    c->Update(20);
    EXPECT_EQ(c->GetTargetKind(), gcLookAtController::kTargetNone);
    EXPECT_EQ(Joint(self).m_target, mVec3(0, 0, 0));
    EXPECT_FALSE(Joint(self).IsLookAtPoint());
    EXPECT_FALSE(Joint(self).IsWorldLAEnabled());

    ePoint* point = PointAt(3, mVec3(1, 1, 1));
    c->LookAt(cHandleT<ePoint>(point));
    c->Update(20);
    EXPECT_TRUE(Joint(self).IsLookAtPoint());
    // The point is unregistered but not freed, which is enough for its handle to stop resolving.
    cManager::Remove(point);
    c->Update(20);
    EXPECT_EQ(c->GetTargetKind(), gcLookAtController::kTargetNone);
    // The handle is emptied along with the kind, so nothing is left that could resolve again when
    // the point is registered once more.
    EXPECT_TRUE(c->GetTargetPoint().IsEmpty());
    EXPECT_EQ(Joint(self).m_target, mVec3(0, 0, 0));
    EXPECT_FALSE(Joint(self).IsLookAtPoint());
    // Registers the point again for the Remove in TearDown.
    cManager::Add(point);
}

// Index 1 names a look-at the model template does not configure, 2 and -1
// none at all: the controller is inert and its getters answer 0.
TEST_F(LookAtControllerTest, AnIndexTheModelLacksLeavesTheModelAlone)
{
    for (int index : {1, 2, -1})
    {
        SCOPED_TRACE(index);
        gcLookAtController* c = LookAt(self, index);
        // Values other than 0 in the second joint, so that a getter which read it in spite of the
        // missing configuration would be caught.
        Joint(self, 1).m_angles = mVec3(1, 2, 3);
        EXPECT_EQ(c->GetJoint(), nullptr);
        c->Activate(true, 0);
        c->SetHeading(10.0f, true);
        c->AlignTo(cName("Head"));
        c->Update(20);
        c->Activate(false, 0);
        EXPECT_EQ(c->GetHeading(), 0.0f);
        EXPECT_EQ(c->GetPitch(), 0.0f);
        EXPECT_EQ(c->GetRoll(), 0.0f);
        EXPECT_FALSE(c->IsWorldLAEnabled());
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(Joint(self, i).m_flags, 0);
            EXPECT_EQ(Joint(self, i).m_target, mVec3(0, 0, 0));
        }
        // The controller has been switched off and the pass is not a full one, so no other group
        // adds bytes either.
        EXPECT_TRUE(Written(*c, gcReplicationVisitor::kMemCardWrite, false).empty()) << "no look-at group";
    }
}

// The first joint uses heading and pitch only: a kind-0 group carries the
// world bit, heading and pitch, and the reader sets roll 0.
TEST_F(LookAtControllerTest, ExplicitAnglesTravelWithTheAnglesTheJointUses)
{
    for (uint32_t mode : {gcReplicationVisitor::kMemCardWrite, gcReplicationVisitor::kUpdateWrite})
    {
        SCOPED_TRACE(mode);
        gcLookAtController* source = LookAt(self);
        source->Activate(true, 0);
        source->SetHeading(30.0f, true);
        source->SetPitch(-10.25f, true);
        source->SetRoll(20.0f, true);
        // Angles and speeds that differ from the reader's zeros, to show which mode carries them.
        Joint(self).m_angles = mVec3(1.5f, 2.5f, 3.5f);
        Joint(self).m_angularSpeeds = mVec3(-4.0f, 5.0f, 6.0f);
        const std::vector<uint8_t> bytes = Written(*source, mode, false);

        gcLookAtController* target = LookAt(other);
        // A leftover roll in the other space: the reader has to set the unused roll to 0, not
        // leave the 7 standing.
        target->SetRoll(7.0f, false);
        const bool save = mode == gcReplicationVisitor::kMemCardWrite;
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        // The read mode has to match the mode the bytes were written in, since saves hold more
        // than updates.
        gcReplicationVisitor reader(save ? gcReplicationVisitor::kMemCardRead : gcReplicationVisitor::kUpdateRead, &in);
        reader.SetFullReplication(false);
        reader.SetNetConnection(0);
        target->Replicate(&reader);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_TRUE(target->IsActive());
        EXPECT_EQ(Joint(other).m_target, mVec3(30, -10.25f, 0));
        EXPECT_TRUE(target->IsWorldLAEnabled());
        EXPECT_EQ(Joint(other).m_angles, save ? mVec3(1.5f, 2.5f, 3.5f) : mVec3(0, 0, 0))
            << "the joint's turning state only in saves";
        EXPECT_EQ(Joint(other).m_angularSpeeds, save ? mVec3(-4, 5, 6) : mVec3(0, 0, 0));
        source->Activate(false, 0);
        target->Activate(false, 0);
        // Both joints go back to their defaults for the second pass. Otherwise the angles restored
        // by the save pass would still be in the other entity's joint when the update pass expects
        // zeros.
        Joint(self) = eModelLookAtController();
        Joint(other) = eModelLookAtController();
    }
}

TEST_F(LookAtControllerTest, TargetsTravelThroughTheGroup)
{
    gcLookAtController* source = LookAt(self);
    gcLookAtController* target = LookAt(other);
    ePoint* point = PointAt(4, mVec3(1, 2, 3));
    // Stored as functions so that they run after the resets in the loop below.
    const std::function<void()> setters[] = {
        [&] { source->LookAt(cHandleT<gcEntity>(other), cName("Hand")); },
        [&] { source->LookAt(cHandleT<ePoint>(point)); },
        [&] { source->AlignTo(cName("Head")); },
    };
    for (const auto& set : setters)
    {
        // Both controllers are reset for each case, so a target left from the case before cannot
        // pass for one that was read.
        source->Reset(&game.pool, true);
        target->Reset(&game.pool, true);
        set();
        const std::vector<uint8_t> bytes = Written(*source, gcReplicationVisitor::kMemCardWrite, true);
        ASSERT_TRUE(ReadInto(*target, bytes, gcReplicationVisitor::kMemCardRead, true));
        EXPECT_FALSE(target->IsActive()) << "a save carries an inactive controller's group";
        EXPECT_EQ(target->GetTargetKind(), source->GetTargetKind());
        EXPECT_EQ(target->GetTargetEntity(), source->GetTargetEntity());
        EXPECT_EQ(target->GetTargetPoint(), source->GetTargetPoint());
        // A point target leaves the node at whatever it was before, so the two sides need not
        // agree on it.
        if (source->GetTargetKind() != gcLookAtController::kTargetPoint)
        {
            EXPECT_EQ(target->GetNode(), source->GetNode());
        }
    }
}

TEST_F(LookAtControllerTest, ACutGroupChangesNothing)
{
    gcLookAtController* source = LookAt(self);
    source->Activate(true, 0);
    source->LookAt(cHandleT<gcEntity>(other), cName("Hand"));
    const std::vector<uint8_t> bytes = Written(*source, gcReplicationVisitor::kMemCardWrite, false);
    // Cuts run from no bytes up to two short of the whole: for 10 bytes, the sizes 0 to 8.
    for (size_t size = 0; size + 1 < bytes.size(); ++size)
    {
        SCOPED_TRACE(size);
        gcLookAtController* c = LookAt(other);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_FALSE(ReadInto(*c, cut, gcReplicationVisitor::kMemCardRead, false));
        EXPECT_FALSE(c->IsActive());
        EXPECT_EQ(c->GetTargetKind(), gcLookAtController::kTargetNone);
        // The joint is shared by the controllers of all the cuts, so a write by an earlier failed
        // read would show here as well.
        EXPECT_EQ(Joint(other).m_flags, 0);
    }
}
} // namespace
