// Skins: the stored block by version, counts the block cannot hold, copies
// that share the referenced sets and the order of the reference walk.
#include "engine/material/eSkin.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace eSkinTestNs
{
// Written straight after each block. Reading it back shows that the stream stands at the block's
// end, whether the skin was accepted or refused.
constexpr uint32_t kMarker = 0x5C1A0001;
// The mark handed to both reference walks. They must use the same value, since the second reports
// what the first marked.
constexpr unsigned kMark = 0x40000;

class SkinTest : public ObjectFileFixture
{
protected:
    cDynamicMemPool m_pool{"skins", 64 * 1024, 0};
};

TEST_F(SkinTest, ReadsItsListsByVersion)
{
    // The three counts are written to the block and the want fields are the list sizes after Read.
    // For a refused version all lists must stay empty, even though the block holds entries.
    struct Row
    {
        const char* name;
        uint32_t version;
        uint32_t materials, masks, surfaces;
        bool ok;
        int wantMaterials, wantMasks, wantSurfaces;
    };
    const Row rows[] = {
        {"version 1: no surface list", 1, 2, 1, 0, true, 2, 1, 0},
        {"two material sets, no mask sets", 2, 2, 0, 3, true, 2, 0, 3},
        {"empty", 2, 0, 0, 0, true, 0, 0, 0},
        {"version 3 is skipped", 3, 2, 1, 1, false, 0, 0, 0},
        {"version 0 is skipped", 0, 2, 1, 1, false, 0, 0, 0},
    };
    for (const Row& r : rows)
    {
        ObjectFileWriter w;
        WriteSkinBlock(w, r.version, r.materials, r.masks, r.surfaces).U32(kMarker);
        auto file = Open(w);
        eSkin* skin = new (&m_pool) eSkin(nullptr);
        EXPECT_EQ(skin->Read(*file, &m_pool), r.ok) << r.name;
        EXPECT_EQ(skin->m_materialSets.GetSize(), r.wantMaterials) << r.name;
        EXPECT_EQ(skin->m_collisionMaskSets.GetSize(), r.wantMasks) << r.name;
        EXPECT_EQ(skin->m_surfacePropertySets.GetSize(), r.wantSurfaces) << r.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << r.name << ": the block is left whole";
        delete skin;
    }
}

TEST_F(SkinTest, ACountPastTheBlockFailsWithoutGrowingTheList)
{
    // The larger counts also probe the arithmetic of a size check: 0x10000000 times 16 wraps to 0
    // in 32 bits, and 0xFFFFFFFF is -1 as a signed int.
    for (uint32_t count : {1000u, 0x10000000u, 0xFFFFFFFFu})
    {
        ObjectFileWriter w;
        // Written by hand because the count must disagree with the data. One material set reads
        // normally, so the failure can only come from the mask list that follows.
        w.BeginBlock(2);
        WriteObjectPart(w, "skin");
        w.U32(1);
        WriteNoHandle(w);
        w.U32(count); // mask sets: only two references follow
        WriteNoHandle(w);
        WriteNoHandle(w);
        w.EndBlock().U32(kMarker);
        auto file = Open(w);
        eSkin* skin = new (&m_pool) eSkin(nullptr);
        EXPECT_FALSE(skin->Read(*file, &m_pool)) << count;
        EXPECT_EQ(skin->m_collisionMaskSets.GetSize(), 0) << count;
        EXPECT_EQ(skin->m_surfacePropertySets.GetSize(), 0) << count;
        EXPECT_EQ(ReadMarker(*file), kMarker) << count;
        delete skin;
    }
}

// Callback for the reference walk. The user pointer is the vector to fill, and targets are
// appended in the order the walk reports them, repeats included.
void RecordVisit(cBase*, cBase* to, void* user)
{
    static_cast<std::vector<cBase*>*>(user)->push_back(to);
}

TEST_F(SkinTest, ACopyNamesTheSameSetsAndTheWalkKeepsListOrder)
{
    auto* materials0 = new (&m_pool) eMaterialSet(nullptr);
    auto* materials1 = new (&m_pool) eMaterialSet(nullptr);
    auto* masks = new (&m_pool) eCollisionMaskSet(nullptr);
    auto* surfaces = new (&m_pool) eSurfacePropertySet(nullptr);
    // The sets are registered before any handle names them, as the handles are resolved with Get
    // further down.
    for (cObject* o : std::initializer_list<cObject*>{materials0, materials1, masks, surfaces})
        cManager::Add(o);

    auto* skin = new (&m_pool) eSkin(nullptr);
    skin->m_materialSets.SetSize(2);
    // Listed in the reverse of their creation order, so a walk that followed creation order would
    // fail.
    skin->m_materialSets[0] = materials1;
    skin->m_materialSets[1] = materials0;
    skin->m_collisionMaskSets.SetSize(1);
    skin->m_collisionMaskSets[0] = masks;
    skin->m_surfacePropertySets.SetSize(1);
    skin->m_surfacePropertySets[0] = surfaces;

    auto* copy = new (&m_pool) eSkin(nullptr);
    // The copy starts with more entries than its source, so AssignCopy has to shrink the list from
    // 5 to 2 and not merely overwrite the first two.
    copy->m_materialSets.SetSize(5);
    copy->AssignCopy(skin);
    ASSERT_EQ(copy->m_materialSets.GetSize(), 2);
    EXPECT_EQ(copy->m_materialSets[0].Get(), materials1);
    EXPECT_EQ(copy->m_materialSets[1].Get(), materials0);
    ASSERT_EQ(copy->m_collisionMaskSets.GetSize(), 1);
    EXPECT_EQ(copy->m_collisionMaskSets[0].Get(), masks);
    ASSERT_EQ(copy->m_surfacePropertySets.GetSize(), 1);
    EXPECT_EQ(copy->m_surfacePropertySets[0].Get(), surfaces);

    // The first walk marks the sets; the second reports each marked one.
    std::vector<cBase*> visited;
    copy->VisitReferences(kMark, nullptr, nullptr, nullptr, 0);
    copy->VisitReferences(kMark, nullptr, &RecordVisit, &visited, 0);
    std::vector<cBase*> sets;
    // The walk may report other objects too. Filtering keeps the order and any repeats, so a set
    // visited twice would still fail the comparison.
    for (cBase* b : visited)
        if (b == materials0 || b == materials1 || b == masks || b == surfaces)
            sets.push_back(b);
    EXPECT_EQ(sets, (std::vector<cBase*>{materials1, materials0, masks, surfaces}));

    // Both skins go before the sets they name. Neither owns them, so each set is deleted exactly
    // once in the loop below.
    delete copy;
    delete skin;
    for (cObject* o : std::initializer_list<cObject*>{surfaces, masks, materials1, materials0})
        delete o;
}
} // namespace eSkinTestNs
