/*
 * Loads, copies and hands out a fixed table of material handles in which a slot's position is its
 * meaning, both in memory and in the file. Read therefore walks the slots strictly in order and
 * bridges the older layouts, while copying and reference visiting treat every slot alike.
 */
#include "engine/render/eRendererLightSet.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterial.h"

C_REFLECTED_TYPE(eRendererLightSet, "Renderer Light Set", 0x507E7DA2, &eRendererLightSet::New, "RendererLightSet",
                 "rls", 5)

namespace
{
constexpr int kDroppedAfterSurface = 6; // handles versions 1 and 2 hold after slot 12
} // namespace

eRendererLightSet::~eRendererLightSet() = default;

bool eRendererLightSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const uint32_t version = block.GetVersion();
    bool ok = true;
    for (int slot = 0; ok && slot < kNumSlots; ++slot)
    {
        // The dropped handles must be consumed exactly here, or every later slot would load its
        // neighbour's handle. A version 1 block holds 13 + 6 + 15 + 3 = 37 handles, a version 3
        // block 32.
        if (slot == kSpotOmni && version < 3)
        {
            cHandle dropped;
            for (int i = 0; ok && i < kDroppedAfterSurface; ++i)
                ok = dropped.SkipRead(block, pool);
        }
        // Version 1 stores nothing for slot 28, which keeps the value it had.
        if (ok && (slot != kSunPreviewBaked || version >= 2))
            ok = block.Read(m_slots[slot]);
    }
    // Runs after a failed read too; slots read before the failure keep their new handles.
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

void eRendererLightSet::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* other = static_cast<const eRendererLightSet*>(source);
    for (int i = 0; i < kNumSlots; ++i)
        m_slots[i] = other->m_slots[i];
}

void eRendererLightSet::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (const cHandleT<eMaterial>& slot : m_slots)
        cObject::VisitReference(slot.Get(), mark, this, callback, user, pass);
}

cHandleT<eMaterial> eRendererLightSet::GetSlot(int index) const
{
    if (index < 0 || index >= kNumSlots)
        return {};
    return m_slots[index];
}
