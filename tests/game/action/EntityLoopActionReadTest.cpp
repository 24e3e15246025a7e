// The entity loops and the cast ray as stored: every accepted version with
// the conversions of old records, records of other versions skipped whole,
// counts checked against the block, copies and the reference walk.
#include "core/cEnumeration.h"
#include "game/action/gcDoEntityCastRay.h"
#include "game/action/gcDoEntityFindAttached.h"
#include "game/action/gcDoEntityForEach.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredPoint.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"

#include <algorithm>
#include <vector>

namespace
{
using W = ObjectFileWriter;

// Each test fills a struct of record fields, lets ActionWriter store it as a block, reads the
// block back through Read and checks the members of the resulting object, or null where the record
// must be refused. The helpers make the writer callbacks that go into those structs for numbers,
// entity references, templates and category pairs. They capture by copy, since the callbacks run
// only after the helper has returned. Walk and Reaches show which objects a node hands to a
// reference visitor. The cast ray fixture further down inherits these helpers.
class EntityLoopReadTest : public ActionReadFixture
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
    ActionWriter::Body TemplateRef(const gcEntityTemplate* t)
    {
        RefWriter::EntityTemplate r;
        r.object = Stored(t);
        return [r](W& w) { RefWriter::EntityTemplateBlock(w, r); };
    }
    // The categories: each entry of the enumeration.
    ActionWriter::Categories CategoriesOf(const cEnumeration* e, int count)
    {
        ActionWriter::Categories c;
        c.count = static_cast<uint32_t>(count);
        const RefWriter::Explicit stored = Stored(e);
        // The closure keeps e as a raw pointer and reads the entries only when it runs, so the
        // enumeration has to outlive the writing. It has its own copy of count and does not follow
        // a test that later changes c.count.
        c.entries = [stored, e, count](W& w) {
            for (int i = 0; i < count; ++i)
            {
                // One pair per entry: the handle of the enumeration, then the sub-handle of the
                // value. For {a, b} the same handle is written twice.
                RefWriter::Handle(w, stored);
                w.U32(static_cast<uint32_t>(e->Get(i).GetSubHandle()));
            }
        };
        return c;
    }
    static std::vector<cBase*> Walk(cBase* node)
    {
        std::vector<cBase*> seen;
        // The visitor captures nothing and finds the vector through the user pointer, so the type
        // in its cast must match the &seen passed below exactly. Objects are kept in visiting
        // order, and one reported twice appears twice.
        node->VisitReferences(
            0x40001, nullptr, [](cBase*, cBase* object, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(object); },
            &seen, 0);
        return seen;
    }
    static bool Reaches(const std::vector<cBase*>& seen, const cBase* object)
    {
        return std::find(seen.begin(), seen.end(), object) != seen.end();
    }
};

TEST_F(EntityLoopReadTest, ForEachEveryVersionAndItsConversions)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("t");
    const cEnumeration* kinds = MakeEnumeration("kinds", {"a", "b"});
    for (uint32_t version = 4; version <= 9; ++version)
    {
        // 4 is the filter value that old records convert; 6 is the control that has to come
        // through untouched at every version.
        for (int32_t filter : {4, 6})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " filter " << filter);
            ActionWriter::EntityForEachFields f;
            f.version = version;
            f.filter = filter;
            f.source = 2;
            f.entityTemplate = TemplateRef(t);
            f.body.count = 1;
            f.body.entries = [](W& w) { ActionWriter::Comment(w, "each"); };
            f.categories = CategoriesOf(kinds, 2);
            f.groupMask = 0x30;
            f.groupNumber = Number(3.0f);
            f.centerEntity = EntityRef(4);
            f.radius = Number(7.5f);
            auto* a = Read<gcDoEntityForEach>([&](W& w) { ActionWriter::EntityForEach(w, f); });
            ASSERT_NE(a, nullptr);
            // Below version 7 a filter of 4 reads as filter 0 with source 3, and the stored source
            // 2 is overridden. Version 6 with filter 4 gives 0 and 3, version 7 with filter 4
            // gives 4 and 2, version 6 with filter 6 gives 6 and 2.
            const bool oldPlayers = version < 7 && filter == 4;
            EXPECT_EQ(a->m_nFilter, oldPlayers ? 0 : filter);
            EXPECT_EQ(a->m_nSource, oldPlayers ? 3 : 2);
            EXPECT_EQ(a->m_template.Get(true), t);
            EXPECT_EQ(a->m_body.GetSize(), 1);
            ASSERT_EQ(a->m_categories.GetSize(), 2);
            EXPECT_EQ(a->m_categories[1], Value(kinds, 1));
            // Version 4 falls back to all bits set, whereas the group number below falls back to
            // 0.
            EXPECT_EQ(a->m_nGroupMask, version >= 5 ? 0x30u : 0xFFFFFFFFu);
            EXPECT_EQ(a->m_groupNumber.Evaluate(), version >= 6 ? 3.0f : 0.0f);
            // Version 8 records never have a centre.
            EXPECT_EQ(a->m_centerEntity.GetHelper().m_primary, version == 9 ? 4 : 0);
            // The radius arrives one version ahead of the centre: version 8 reads 7.5 with a
            // centre primary of 0, and only version 9 brings both.
            EXPECT_EQ(a->m_radius.Evaluate(), version >= 8 ? 7.5f : 0.0f);
        }
    }
    for (uint32_t version : {3u, 10u})
    {
        ActionWriter::EntityForEachFields f;
        f.version = version;
        f.entityTemplate = TemplateRef(t);
        f.centerEntity = EntityRef(4);
        EXPECT_EQ(Read<gcDoEntityForEach>([&](W& w) { ActionWriter::EntityForEach(w, f); }), nullptr) << version;
    }
}

TEST_F(EntityLoopReadTest, AttachmentActionsWrapTheSharedRecord)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("t");
    const cEnumeration* kinds = MakeEnumeration("kinds", {"a", "b", "c"});
    ActionWriter::EntityAttachedFields f;
    f.entity = EntityRef(10);
    f.relation = 1;
    f.filter = 2;
    f.activity = 0;
    f.direction = 1;
    f.entityTemplate = TemplateRef(t);
    f.categories = CategoriesOf(kinds, 3);
    ActionWriter::ListOf body;
    body.count = 2;
    body.entries = [](W& w) {
        ActionWriter::Break(w);
        ActionWriter::Continue(w);
    };

    auto* each = Read<gcDoEntityForEachAttached>([&](W& w) { ActionWriter::EntityForEachAttached(w, f, body); });
    auto* find = Read<gcDoEntityFindAttached>([&](W& w) { ActionWriter::EntityFindAttached(w, f, 4); });
    ASSERT_NE(each, nullptr);
    ASSERT_NE(find, nullptr);
    // The casts give both pointers one type; a braced list of two different pointer types would
    // not compile in a range-based for.
    for (const gcDoEntityFindAttachedBase* a : {static_cast<gcDoEntityFindAttachedBase*>(each),
                                                static_cast<gcDoEntityFindAttachedBase*>(find)})
    {
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 10);
        EXPECT_EQ(a->m_nRelation, 1);
        EXPECT_EQ(a->m_nFilter, 2);
        EXPECT_EQ(a->m_nActivity, 0);
        EXPECT_EQ(a->m_nDirection, 1);
        EXPECT_EQ(a->m_template.Get(true), t);
        ASSERT_EQ(a->m_categories.GetSize(), 3);
        EXPECT_EQ(a->m_categories[2], Value(kinds, 2));
    }
    EXPECT_EQ(each->m_body.GetSize(), 2);
    EXPECT_EQ(find->m_nSlot, 4);

    // A shared record of another version fails the action and its own
    // block is skipped with it; so is an own block of another version.
    for (const auto& [own, shared] : {std::pair{1u, 1u}, std::pair{1u, 3u}, std::pair{2u, 2u}, std::pair{0u, 2u}})
    {
        SCOPED_TRACE(testing::Message() << own << "/" << shared);
        ActionWriter::EntityAttachedFields g = f;
        // The accepted pair is 1 here and 2 below. The cases miss it by one number at a time: 1/1
        // and 1/3 in the shared record, 2/2 and 0/2 in the own block.
        g.version = own;
        g.baseVersion = shared;
        EXPECT_EQ(Read<gcDoEntityForEachAttached>([&](W& w) { ActionWriter::EntityForEachAttached(w, g, body); }),
                  nullptr);
        EXPECT_EQ(Read<gcDoEntityFindAttached>([&](W& w) { ActionWriter::EntityFindAttached(w, g, 1); }), nullptr);
    }
}

TEST_F(EntityLoopReadTest, CategoryCountsAreCheckedAgainstTheBlock)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("t");
    ActionWriter::EntityForEachFields f;
    f.entityTemplate = TemplateRef(t);
    f.centerEntity = EntityRef(1);
    ASSERT_NE(Read<gcDoEntityForEach>([&](W& w) { ActionWriter::EntityForEach(w, f); }), nullptr);
    // Far more entries than the block holds. Multiplied by an entry size divisible by four,
    // 0x40000000 gives a multiple of 2^32, which is 0 in 32 bits, so a check on a 32-bit product
    // would let it pass.
    f.categories.count = 0x40000000;
    EXPECT_EQ(Read<gcDoEntityForEach>([&](W& w) { ActionWriter::EntityForEach(w, f); }), nullptr);
    ActionWriter::EntityAttachedFields g;
    g.entity = EntityRef(1);
    g.entityTemplate = TemplateRef(t);
    ASSERT_NE(Read<gcDoEntityFindAttached>([&](W& w) { ActionWriter::EntityFindAttached(w, g, 0); }), nullptr);
    // A small count with no overflow in play, so it takes a comparison with the bytes left in the
    // block to refuse it.
    g.categories.count = 3; // no pairs follow
    EXPECT_EQ(Read<gcDoEntityFindAttached>([&](W& w) { ActionWriter::EntityFindAttached(w, g, 0); }), nullptr);
}

TEST_F(EntityLoopReadTest, CopiesAndTheWalk)
{
    const gcEntityTemplate* t = Make<gcEntityTemplate>("t");
    const cEnumeration* kinds = MakeEnumeration("kinds", {"a"});
    ActionWriter::EntityForEachFields f;
    f.entityTemplate = TemplateRef(t);
    f.categories = CategoriesOf(kinds, 1);
    f.filter = 5;
    f.groupMask = 0x8;
    f.centerEntity = EntityRef(1);
    f.radius = Number(2.0f);
    auto* each = Read<gcDoEntityForEach>([&](W& w) { ActionWriter::EntityForEach(w, f); });
    ASSERT_NE(each, nullptr);
    const std::vector<cBase*> seen = Walk(each);
    EXPECT_TRUE(Reaches(seen, t));
    EXPECT_TRUE(Reaches(seen, kinds));
    // The radius, group number and centre are not walked.
    EXPECT_FALSE(Reaches(seen, each->m_radius.GetValue()));

    auto* copy = static_cast<gcDoEntityForEach*>(each->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    // 5, 0x8 and the radius of 2 all differ from what older records fall back to (0, 0xFFFFFFFF
    // and 0), so a member left out of the copy is unlikely to go unnoticed.
    EXPECT_EQ(copy->m_nFilter, 5);
    EXPECT_EQ(copy->m_nGroupMask, 0x8u);
    EXPECT_EQ(copy->m_template.Get(true), t);
    EXPECT_EQ(copy->m_categories.GetSize(), 1);
    EXPECT_EQ(copy->m_radius.Evaluate(), 2.0f);
    delete copy;

    ActionWriter::EntityAttachedFields g;
    g.entity = EntityRef(1);
    g.entityTemplate = TemplateRef(t);
    g.categories = CategoriesOf(kinds, 1);
    ActionWriter::ListOf body;
    body.count = 1;
    body.entries = [](W& w) { ActionWriter::Comment(w, "x"); };
    auto* attached = Read<gcDoEntityForEachAttached>([&](W& w) { ActionWriter::EntityForEachAttached(w, g, body); });
    ASSERT_NE(attached, nullptr);
    const std::vector<cBase*> attachedSeen = Walk(attached);
    EXPECT_TRUE(Reaches(attachedSeen, t));
    EXPECT_TRUE(Reaches(attachedSeen, kinds));
    EXPECT_TRUE(Reaches(attachedSeen, attached->m_body[0]));
    auto* attachedCopy = static_cast<gcDoEntityForEachAttached*>(attached->Copy(Pool(), nullptr));
    ASSERT_NE(attachedCopy, nullptr);
    EXPECT_EQ(attachedCopy->m_body.GetSize(), 1);
    EXPECT_EQ(attachedCopy->m_template.Get(true), t);
    delete attachedCopy;
}

class EntityCastRayReadTest : public EntityLoopReadTest
{
protected:
    // The values are the same for each version, so the version number alone decides what arrives.
    // The camera, the old entry and the two dropped bytes are set too, but no test expects them
    // back. kind is a parameter because records up to version 24 derive other members from it.
    ActionWriter::EntityCastRayFields Full(uint32_t version, int32_t kind, const ePoint* point)
    {
        ActionWriter::EntityCastRayFields f;
        f.version = version;
        f.sourceEntity = EntityRef(3);
        f.sourceNode = "Hand_L";
        f.camera = [](W& w) { RefWriter::CameraBlock(w, 2, RefWriter::Entity()); };
        f.length = Number(50.0f);
        f.onCollide.count = 1;
        f.onCollide.actions = [](W& w) { ActionWriter::Comment(w, "hit"); };
        f.sourceKind = kind;
        f.heading = Number(10.0f);
        f.pitch = Number(20.0f);
        RefWriter::Common target;
        target.object = Stored(point);
        f.target = [target](W& w) {
            w.TypeId(gcDesiredPoint::Type()->GetTypeId());
            RefWriter::CommonBlock(w, target);
        };
        f.targetNode = "TIP";
        f.ignoreList.count = 2;
        f.ignoreList.entries = [](W& w) {
            // The first byte of each entry, 5 here and 11 in the next, is what comes back as
            // m_primary; the handle is a default one.
            w.BeginBlock(2).U8(5).U8(1).U8(0);
            RefWriter::Handle(w, {});
            w.EndBlock();
            w.BeginBlock(2).U8(11).U8(0).U8(0);
            RefWriter::Handle(w, {});
            w.EndBlock();
        };
        for (int i = 0; i < 3; ++i)
        {
            f.startOffset[i] = Number(1.0f + i);
            f.endOffset[i] = Number(4.0f + i);
        }
        f.mask0 = 0x0F;
        // No member is checked against this byte, yet it takes part in the layout: a reader that
        // did not step over it would take the fields behind it from the wrong offset.
        f.droppedByte = 0xEE;
        f.anyHit = true;
        f.oldEntry = [](W& w) { RefWriter::EntryBlock(w, RefWriter::Entry()); };
        f.sourceNodeIndex = Number(2.0f);
        f.targetNodeIndex = Number(3.0f);
        f.radius = Number(0.5f);
        f.slideCount = Number(2.0f);
        f.surfacePoint = true;
        f.hitSoft = true;
        f.checkBackfaces = true;
        f.surface = [](W& w) {
            // Two nested blocks with versions of their own, 1 outside and 2 inside. The first byte
            // of the inner one returns as the selector's m_source. The value is written after the
            // inner block has closed but still inside the outer one, so the order of the EndBlock
            // calls matters.
            w.BeginBlock(1);
            w.BeginBlock(2).U8(1).U8(2);
            RefWriter::Handle(w, {});
            w.U32(0);
            w.EndBlock();
            RefWriter::Value(w);
            w.EndBlock();
        };
        f.droppedByte22 = 0xDD;
        f.mask1 = 0xF0;
        // 2, 4 and 3 match nothing that the conversion from the source kind yields for these
        // members (rotation 1, start 1 to 3, end 1 or 4), so a stored value and a derived one
        // cannot be confused.
        f.rotationMode = 2;
        f.startOffsetSpace = 4;
        f.endOffsetSpace = 3;
        return f;
    }
};

TEST_F(EntityCastRayReadTest, EveryStoredVersion)
{
    const ePoint* point = Make<ePoint>("point");
    for (uint32_t version = 16; version <= 25; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        auto* a = Read<gcDoEntityCastRay>([&](W& w) { ActionWriter::EntityCastRay(w, Full(version, 6, point)); });
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_sourceEntity.GetHelper().m_primary, 3);
        EXPECT_STREQ(a->m_sourceNode.Get(), "hand_l");
        EXPECT_EQ(a->m_length.Evaluate(), 50.0f);
        EXPECT_EQ(a->m_onCollide.GetActions().GetSize(), 1);
        EXPECT_STREQ(a->m_onCollide.GetEventName(), "OnCollide");
        EXPECT_EQ(a->m_nSourceKind, 6);
        EXPECT_EQ(a->m_heading.Evaluate(), 10.0f);
        EXPECT_EQ(a->m_pitch.Evaluate(), 20.0f);
        ASSERT_NE(a->m_pTarget.Get(), nullptr);
        EXPECT_EQ(a->m_pTarget->GetObject(true), point);
        EXPECT_STREQ(a->m_targetNode.Get(), "tip");
        ASSERT_EQ(a->m_ignoreList.GetSize(), 2);
        EXPECT_EQ(a->m_ignoreList[0].m_primary, 5);
        EXPECT_EQ(a->m_ignoreList[1].m_primary, 11);
        EXPECT_EQ(a->m_startOffset[2].Evaluate(), 3.0f);
        EXPECT_EQ(a->m_endOffset[0].Evaluate(), 4.0f);
        EXPECT_EQ(a->m_mask0, 0x0Fu);
        EXPECT_TRUE(a->m_bAnyHit);
        EXPECT_EQ(a->m_sourceNodeIndex.Evaluate(), 2.0f);
        EXPECT_EQ(a->m_targetNodeIndex.Evaluate(), 3.0f);
        // From here on the checks depend on the version: 18, 19, 20, 21, 24 and 25 each add
        // members. The versions between them, 22 and 23, must give the same checked values as 21.
        EXPECT_EQ(a->m_radius.Evaluate(), version >= 18 ? 0.5f : 0.0f);
        EXPECT_EQ(a->m_slideCount.Evaluate(), version >= 18 ? 2.0f : 0.0f);
        EXPECT_EQ(a->m_bSurfacePoint, version >= 18);
        EXPECT_EQ(a->m_bHitSoft, version >= 19);
        EXPECT_EQ(a->m_bCheckBackfaces, version >= 20);
        EXPECT_EQ(a->m_surface.GetSelector().m_source, version >= 21 ? 1 : 0);
        EXPECT_EQ(a->m_mask1, version >= 24 ? 0xF0u : 0u);
        // Older records take the rotation mode and offset spaces from the
        // source kind: kind 6 turns the start offset with the source.
        EXPECT_EQ(a->m_nRotationMode, version >= 25 ? 2 : 1);
        EXPECT_EQ(a->m_nStartOffsetSpace, version >= 25 ? 4 : 3);
        EXPECT_EQ(a->m_nEndOffsetSpace, version >= 25 ? 3 : 1);
    }
    for (uint32_t version : {15u, 26u})
        EXPECT_EQ(Read<gcDoEntityCastRay>([&](W& w) { ActionWriter::EntityCastRay(w, Full(version, 1, point)); }),
                  nullptr)
            << version;
}

TEST_F(EntityCastRayReadTest, OldRecordsTakeOffsetSpacesFromTheSourceKind)
{
    const ePoint* point = Make<ePoint>("point");
    // kind -> start space, end space
    const struct
    {
        // Three outcomes cover the seven kinds: 1 and 6 give 3 and 1, 3 and 4 give 2 and 4, and 2,
        // 5 and 0 give 1 and 1.
        int32_t kind;
        int32_t start;
        int32_t end;
    } cases[] = {{1, 3, 1}, {2, 1, 1}, {3, 2, 4}, {4, 2, 4}, {5, 1, 1}, {6, 3, 1}, {0, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        auto* a = Read<gcDoEntityCastRay>([&](W& w) { ActionWriter::EntityCastRay(w, Full(24, c.kind, point)); });
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_nRotationMode, 1);
        EXPECT_EQ(a->m_nStartOffsetSpace, c.start);
        EXPECT_EQ(a->m_nEndOffsetSpace, c.end);
    }
}

TEST_F(EntityCastRayReadTest, IgnoreListCountsAreCheckedAndCopiesKeepEverything)
{
    const ePoint* point = Make<ePoint>("point");
    ActionWriter::EntityCastRayFields f = Full(25, 3, point);
    // Another count whose product can wrap: times 16 it is 2^32, or 0 in 32 bits. The rest of the
    // record is complete, so the count alone is refused.
    f.ignoreList.count = 0x10000000;
    EXPECT_EQ(Read<gcDoEntityCastRay>([&](W& w) { ActionWriter::EntityCastRay(w, f); }), nullptr);

    // Built anew from Full, because f still carries the oversized count.
    auto* a = Read<gcDoEntityCastRay>([&](W& w) { ActionWriter::EntityCastRay(w, Full(25, 3, point)); });
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(Reaches(Walk(a), point));
    auto* copy = static_cast<gcDoEntityCastRay*>(a->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_ignoreList.GetSize(), 2);
    EXPECT_EQ(copy->m_ignoreList[1].m_primary, 11);
    EXPECT_EQ(copy->m_pTarget->GetObject(true), point);
    EXPECT_EQ(copy->m_onCollide.GetActions().GetSize(), 1);
    EXPECT_STREQ(copy->m_sourceNode.Get(), "hand_l");
    EXPECT_EQ(copy->m_endOffset[2].Evaluate(), 6.0f);
    // Kind 3 would derive 2 in an older record, so 4 shows that the copy has the stored space and
    // did not work it out again.
    EXPECT_EQ(copy->m_nStartOffsetSpace, 4);
    EXPECT_EQ(copy->m_mask1, 0xF0u);
    delete copy;
}
} // namespace
