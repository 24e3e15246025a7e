/*
 * Reads, inherits and merges drawing settings in groups selected by an override mask. After a
 * read, Reset fills a material's unset groups from its template, and GetEffective later picks a
 * source for each group of one draw. Both go through CopyGroup, which keeps a group's flag bits
 * and its separate setting together.
 */
#include "engine/material/eMaterialRenderState.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"

C_REFLECTED_TYPE(eMaterialRenderState, "MaterialRenderState", 0x1FBFA496, &eMaterialRenderState::New, nullptr, nullptr,
                 0)

namespace
{
// The flag bits each group carries.
constexpr uint16_t kGroupFlags[eMaterialRenderState::kNumGroups] = {
    eMaterialRenderState::kFlagAlphaTest,
    eMaterialRenderState::kFlagNoDepthWrite,
    eMaterialRenderState::kFlagBinMark04 | eMaterialRenderState::kFlagNoFog,
    eMaterialRenderState::kFlagNoColorWrite | eMaterialRenderState::kFlagNoAlphaWrite,
    eMaterialRenderState::kFlagForceAlphaBlend,
    0,
    eMaterialRenderState::kFlagBinMark20,
    0,
};

// blend, cull and depth (32 bits each), mask, cull flags and flags (16 bits
// each), alpha reference (8 bits).
constexpr unsigned kStoredSize = 3 * 4 + 3 * 2 + 1;
} // namespace

eMaterialRenderState::~eMaterialRenderState() = default;

bool eMaterialRenderState::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The stored fields take 12 + 6 + 1 = 19 bytes. Checking them all first means that a short
    // block cannot leave the state half read.
    if (block.GetVersion() != 1 || block.GetRemaining() < kStoredSize)
    {
        block.Skip();
        return false;
    }
    block.ReadEnum(m_eBlendMode);
    block.Read(m_nCullMode);
    block.Read(m_nDepthFunc);
    block.Read(m_nOverrideMask);
    block.Read(m_nCullFlags);
    block.Read(m_nFlags);
    block.Read(m_nAlphaRef);
    // Must follow the field reads, because Reset uses the override mask just loaded to decide
    // which groups to keep.
    Reset(pool, false);
    return true;
}

void eMaterialRenderState::Reset(cMemPool*, bool)
{
    const cBase* owner = GetOwner();
    if (!owner || !owner->IsA(eMaterial::Type()))
        return;
    // The template comes through the owning material, so its handle must already resolve for
    // inheritance to happen here.
    const eMaterialTemplate* materialTemplate = static_cast<const eMaterial*>(owner)->m_template.Get();
    if (!materialTemplate)
        return;
    const eMaterialRenderState* from = materialTemplate->m_renderState.Get();
    if (!from || from == this)
        return;
    // The mask itself is not changed, so a later Reset takes the inherited groups from the
    // template again.
    for (int g = 0; g < kNumGroups; ++g)
        if (!Overrides(g))
            CopyGroup(g, *from);
}

void eMaterialRenderState::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* from = static_cast<const eMaterialRenderState*>(source);
    m_eBlendMode = from->m_eBlendMode;
    m_nCullMode = from->m_nCullMode;
    m_nDepthFunc = from->m_nDepthFunc;
    // The mask is copied as well, so the copy overrides the same groups as its source; no
    // inheritance is run here.
    m_nOverrideMask = from->m_nOverrideMask;
    m_nCullFlags = from->m_nCullFlags;
    m_nFlags = from->m_nFlags;
    m_nAlphaRef = from->m_nAlphaRef;
}

void eMaterialRenderState::CopyGroup(int group, const eMaterialRenderState& from)
{
    if (group < 0 || group >= kNumGroups)
        return;
    const uint16_t bits = kGroupFlags[group];
    // Replaces only this group's bits. For the fog group (0x014), own flags 0x0C4 and source flags
    // 0x010 give 0x0C0 | 0x010 = 0x0D0.
    m_nFlags = static_cast<uint16_t>((m_nFlags & ~bits) | (from.m_nFlags & bits));
    switch (group)
    {
    case kGroupAlphaTest:
        m_nAlphaRef = from.m_nAlphaRef;
        break;
    case kGroupDepth:
        m_nDepthFunc = from.m_nDepthFunc;
        break;
    case kGroupBlend:
        m_eBlendMode = from.m_eBlendMode;
        break;
    case kGroupCull:
        m_nCullMode = from.m_nCullMode;
        break;
    case kGroupCullFlags:
        m_nCullFlags = from.m_nCullFlags;
        break;
    // The fog, writes and forced-blend groups consist of flags alone, already copied above.
    default:
        break;
    }
}

void eMaterialRenderState::GetEffective(const eMaterialRenderState* layer, const eMaterialRenderState* material,
                                        const eMaterialRenderState& templateState, eMaterialRenderState* out)
{
    for (int g = 0; g < kNumGroups; ++g)
    {
        // Starts from the template; the layer is tested first, so it wins over the material when
        // both set the group.
        const eMaterialRenderState* from = &templateState;
        if (layer && layer->Overrides(g))
            from = layer;
        else if (material && material->Overrides(g))
            from = material;
        out->CopyGroup(g, *from);
    }
    // Without a layer cull override, the loop's choice stands.
    if (layer && layer->Overrides(kGroupCull))
    {
        const bool materialCullsNone =
            material && material->Overrides(kGroupCull) && material->m_nCullMode == kCullNone;
        // The template's mode counts even if the material overrides it: template 2, material 0 and
        // layer 1 still give 2. Only the mode changes; flag 0x020 stays the layer's.
        if (materialCullsNone || templateState.m_nCullMode == kCullNone)
            out->m_nCullMode = kCullNone;
    }
    // With eight groups this is 0xFF, so Overrides is true for every group of the result.
    out->m_nOverrideMask = (1u << kNumGroups) - 1;
}
