// Renderer light sets: which stored handle lands in which slot for every
// version.
#include "engine/render/eRendererLightSet.h"

#include "engine/material/eMaterial.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/RendererFiles.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <vector>

namespace light_set_test
{
using namespace renderer_files;
// Written after each block and read back: a reader that stops short or runs past the end gets some
// other value.
constexpr uint32_t kMarker = 0x600DF00D;

// Creates 38 materials with GUIDs numbered 1 to 38. The first 32 stand for the slots, with slot n
// holding number n + 1, and the last six for handles that are stored but land in no slot. As all
// differ, a handle in the wrong slot is noticed.
class RendererLightSetTest : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        for (uint32_t i = 0; i < 38; ++i)
        {
            const cGUID guid(0x11, i + 1);
            // The materials must exist, because GuidOf reports a handle that finds no object as
            // the default GUID.
            ASSERT_NE(game->CreateObject(eMaterial::Type(), guid, false, 0, false), nullptr);
            m_guids.push_back(guid);
        }
    }
    const cGUID& SlotGuid(int slot) const { return m_guids[slot]; }
    std::vector<cGUID> Slots() const { return {m_guids.begin(), m_guids.begin() + 32}; }
    std::vector<cGUID> Dropped() const { return {m_guids.begin() + 32, m_guids.end()}; }
    cGUID GuidOf(const cHandleT<eMaterial>& h) const { return h.Get() ? h.Get()->GetGUID() : cGUID(); }

    PooledFactory<cTestGame> game{"game"};
    std::vector<cGUID> m_guids;
};

TEST_F(RendererLightSetTest, EveryVersionFillsTheSlotsItHolds)
{
    for (uint32_t version = 1; version <= 3; ++version)
    {
        SCOPED_TRACE(version);
        ObjectFileWriter w;
        // The dropped handles are passed for all versions. If a reader failed to step over the
        // ones it meets, later slots or the marker would be wrong.
        LightSetBlock(w, version, Slots(), Dropped());
        w.U32(kMarker);
        auto file = Open(w);
        auto* set = new (&game.pool) eRendererLightSet(nullptr);
        ASSERT_TRUE(set->Read(*file, &game.pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        for (int slot = 0; slot < eRendererLightSet::kNumSlots; ++slot)
        {
            // This one slot is stored from version 2 on, so after a version 1 read it has to be
            // empty.
            const bool held = slot != eRendererLightSet::kSunPreviewBaked || version >= 2;
            EXPECT_EQ(GuidOf(set->GetSlot(slot)), held ? SlotGuid(slot) : cGUID()) << "slot " << slot;
        }
        auto* copy = new (&game.pool) eRendererLightSet(nullptr);
        copy->AssignCopy(set);
        EXPECT_EQ(GuidOf(copy->GetSlot(31)), SlotGuid(31));
        EXPECT_EQ(GuidOf(copy->GetSlot(6)), SlotGuid(6));
        // Slots run from 0 to 31. The numbers just outside give an empty handle instead of reading
        // past the array.
        EXPECT_TRUE(copy->GetSlot(-1).IsEmpty());
        EXPECT_TRUE(copy->GetSlot(32).IsEmpty());
        delete copy;
        delete set;
    }
    // Unknown versions are refused, yet the reader still moves to the end of the block.
    for (uint32_t version : {0u, 4u})
    {
        SCOPED_TRACE(version);
        ObjectFileWriter w;
        LightSetBlock(w, version, Slots());
        w.U32(kMarker);
        auto file = Open(w);
        auto* set = new (&game.pool) eRendererLightSet(nullptr);
        EXPECT_FALSE(set->Read(*file, &game.pool));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        delete set;
    }
}

// The user pointer is the address of the caller's int counter.
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

TEST_F(RendererLightSetTest, EverySlotIsVisitedIncludingThoseNoQueryReads)
{
    ObjectFileWriter w;
    // 32 default GUIDs, of which four are filled in; the others stay empty handles.
    std::vector<cGUID> slots(32);
    for (int slot : {0, 6, 29, 31})
        slots[slot] = SlotGuid(slot);
    LightSetBlock(w, 3, slots);
    auto* set = new (&game.pool) eRendererLightSet(nullptr);
    ASSERT_TRUE(set->Read(*Open(w), &game.pool));
    int visits = 0;
    set->VisitReferences(0, nullptr, &CountVisit, &visits, 0);
    // Empty slots are not visited, so the count is 1 + 4 = 5 and not 33.
    EXPECT_EQ(visits, 1 + 4) << "the set, then each material";
    delete set;
}
} // namespace light_set_test
