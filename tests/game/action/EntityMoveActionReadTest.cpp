// The move, attach and path actions as stored: every accepted version with
// what older records lack or convert, node names lower-cased, and records
// of other versions skipped whole.
#include "engine/world/ePath.h"
#include "engine/world/ePoint.h"
#include "game/action/gcDoEntityAssignPath.h"
#include "game/action/gcDoEntityAttach.h"
#include "game/action/gcDoEntityMoveToPoint.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"

namespace
{
using W = ObjectFileWriter;

// Records are built from structs of fields, read back through Read and compared member by member;
// a version outside the accepted range must give null. The helpers supply callbacks that write a
// number, an entity reference or an object reference, and MoveRecord combines them into a full
// move record. The fields stay the same from version to version, so the expectations spell out
// where a member first arrives and what value it has before that. The attach and path loops also
// run over the neighbouring versions and expect null for those.
class EntityMoveReadTest : public ActionReadFixture
{
protected:
    static ActionWriter::Body Number(float value)
    {
        return [value](W& w) { RefWriter::Constant(w, value); };
    }
    static ActionWriter::Body EntityRef(uint8_t primary)
    {
        RefWriter::Entity e;
        e.primary = primary;
        return [e](W& w) { RefWriter::EntityBlock(w, e); };
    }
    // Takes any cObject, so one helper serves both the point of a move and the path of an
    // assignment. The stored form is worked out here, before the callback runs.
    static ActionWriter::Body ObjectRef(const cObject* object)
    {
        RefWriter::Common c;
        c.object = Stored(object);
        return [c](W& w) { RefWriter::CommonBlock(w, c); };
    }
    // A move record of the version with every field set to its own value.
    ActionWriter::EntityMoveTo MoveRecord(uint32_t version, int32_t flags, const ePoint* point)
    {
        ActionWriter::EntityMoveTo f;
        f.version = version;
        f.entity = EntityRef(4);
        f.point = ObjectRef(point);
        f.targetEntity = EntityRef(5);
        f.time = Number(1.0f);
        f.offsetHeading = Number(2.0f);
        f.offsetPitch = Number(3.0f);
        // Gives 4, 5 and 6, which fit between the offset pitch of 3 and the node index of 7, so no
        // two number fields of the record share a value.
        for (int i = 0; i < 3; ++i)
            f.offset[i] = Number(4.0f + static_cast<float>(i));
        f.targetKind = 3;
        // A parameter because version 5 records derive their offset frame mode from the flags.
        f.flags = flags;
        f.node = "Gun_Barrel";
        f.nodeIndex = Number(7.0f);
        f.forward = 1;
        // 5, and the 9 below, are outside what version 5 falls back to (0 or 1 for the frame, 2
        // for the orientation), so stored and derived modes stay apart.
        f.offsetFrameMode = 5;
        f.orientationMode = 9;
        f.offsetRoll = Number(8.0f);
        f.heading = Number(9.0f);
        f.pitch = Number(10.0f);
        f.roll = Number(11.0f);
        f.camera = [](W& w) { RefWriter::CameraBlock(w, 6, RefWriter::Entity()); };
        f.speed = Number(12.0f);
        f.accel = Number(13.0f);
        f.decel = Number(14.0f);
        return f;
    }
};

TEST_F(EntityMoveReadTest, MoveToEveryVersion)
{
    const ePoint* point = Make<ePoint>("point");
    for (uint32_t version = 5; version <= 8; ++version)
    {
        // One set without bit 0x4 and one with it. The second also carries 0x20, which must
        // survive in m_nFlags but changes nothing else checked here.
        for (int32_t flags : {0x1, 0x4 | 0x20})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " flags " << flags);
            const ActionWriter::EntityMoveTo f = MoveRecord(version, flags, point);
            auto* a = Read<gcDoEntityMoveToPoint>([&](W& w) { ActionWriter::EntityMoveToNode(w, f); });
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->m_entity.GetHelper().m_primary, 4);
            EXPECT_EQ(a->m_point.Get(true), point);
            EXPECT_EQ(a->m_targetEntity.GetHelper().m_primary, 5);
            EXPECT_EQ(a->m_time.Evaluate(), 1.0f);
            EXPECT_EQ(a->m_offsetHeading.Evaluate(), 2.0f);
            EXPECT_EQ(a->m_offsetPitch.Evaluate(), 3.0f);
            EXPECT_EQ(a->m_offset[0].Evaluate(), 4.0f);
            EXPECT_EQ(a->m_offset[2].Evaluate(), 6.0f);
            EXPECT_EQ(a->m_nTargetKind, 3);
            EXPECT_EQ(a->m_nFlags, flags);
            EXPECT_EQ(a->m_targetNode, cName("gun_barrel"));
            EXPECT_EQ(a->m_targetNodeIndex.Evaluate(), 7.0f);
            EXPECT_TRUE(a->m_bForward);
            // Version 5 has no modes: position-only records start the offset
            // frame from the entity.
            const int32_t oldFrameMode = (flags & 0x4) ? 0 : 1;
            // In version 5, flags of 0x1 lack the bit and give 1, while 0x24 has it and gives 0.
            // From version 6 on the stored 5 is used for both.
            EXPECT_EQ(a->m_nOffsetFrameMode, version >= 6 ? 5 : oldFrameMode);
            EXPECT_EQ(a->m_nOrientationMode, version >= 6 ? 9 : 2);
            EXPECT_EQ(a->m_offsetRoll.Evaluate(), version >= 6 ? 8.0f : 0.0f);
            EXPECT_EQ(a->m_heading.Evaluate(), version >= 6 ? 9.0f : 0.0f);
            EXPECT_EQ(a->m_roll.Evaluate(), version >= 6 ? 11.0f : 0.0f);
            // The camera joins at version 7 and the speeds at 8, so a version 6 record has its
            // modes but still a camera kind of 0 and speeds of 0.
            EXPECT_EQ(a->m_camera.GetKind(), version >= 7 ? 6 : 0);
            EXPECT_EQ(a->m_speed.Evaluate(), version >= 8 ? 12.0f : 0.0f);
            EXPECT_EQ(a->m_decel.Evaluate(), version >= 8 ? 14.0f : 0.0f);
        }
    }
    for (uint32_t version : {4u, 9u})
    {
        const ActionWriter::EntityMoveTo f = MoveRecord(version, 0, point);
        EXPECT_EQ(Read<gcDoEntityMoveToPoint>([&](W& w) { ActionWriter::EntityMoveToNode(w, f); }), nullptr)
            << version;
    }
}

TEST_F(EntityMoveReadTest, AttachAndAssignPathEveryVersion)
{
    for (uint32_t version = 4; version <= 7; ++version)
    {
        SCOPED_TRACE(testing::Message() << "attach version " << version);
        ActionWriter::EntityAttach f;
        f.version = version;
        f.mode = 3;
        f.child = EntityRef(4);
        f.parent = EntityRef(5);
        f.node = "Left_Hand";
        f.nodeIndex = Number(2.0f);
        f.launchSpeed = Number(10.0f);
        f.launchHeading = Number(20.0f);
        f.launchPitch = Number(30.0f);
        f.launchRoll = Number(40.0f);
        auto* a = Read<gcDoEntityAttach>([&](W& w) { ActionWriter::EntityAttachNode(w, f); });
        if (version < 5 || version > 6)
        {
            EXPECT_EQ(a, nullptr);
            // Ends this round, since the checks below dereference the null pointer otherwise.
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nMode, 3);
        EXPECT_EQ(a->m_child.GetHelper().m_primary, 4);
        EXPECT_EQ(a->m_parent.GetHelper().m_primary, 5);
        EXPECT_EQ(a->m_node, cName("left_hand"));
        cName node;
        // The attach node is made from the name and the evaluated index: left_hand with 2.0
        // becomes left_hand2, without a decimal point. m_node itself keeps the plain name.
        a->GetAttachNode(&node);
        EXPECT_EQ(node, cName("left_hand2"));
        EXPECT_EQ(a->m_launchSpeed.Evaluate(), 10.0f);
        EXPECT_EQ(a->m_launchHeading.Evaluate(), version >= 6 ? 20.0f : 0.0f);
        EXPECT_EQ(a->m_launchRoll.Evaluate(), version >= 6 ? 40.0f : 0.0f);
    }

    const ePath* path = Make<ePath>("path");
    for (uint32_t version = 1; version <= 3; ++version)
    {
        SCOPED_TRACE(testing::Message() << "assign path version " << version);
        ActionWriter::EntityAssignPath f;
        f.version = version;
        f.flags = 0x41;
        f.entity = EntityRef(4);
        f.path = ObjectRef(path);
        // 0.25 and 0.75 have exact binary forms, so the exact comparisons below hold.
        f.start = Number(0.25f);
        f.end = Number(0.75f);
        f.onCompleted.count = 1;
        f.onCompleted.actions = [](W& w) { ActionWriter::Comment(w, "done"); };
        auto* a = Read<gcDoEntityAssignPath>([&](W& w) { ActionWriter::EntityAssignPathNode(w, f); });
        if (version != 2)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nPathFlags, 0x41);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 4);
        EXPECT_EQ(a->m_path.Get(true), path);
        EXPECT_EQ(a->m_start.Evaluate(), 0.25f);
        EXPECT_EQ(a->m_end.Evaluate(), 0.75f);
        EXPECT_EQ(a->m_onCompleted.GetActions().GetSize(), 1);
    }
}

} // namespace
