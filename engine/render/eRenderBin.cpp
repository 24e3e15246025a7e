/*
 * Loads a bin from its stored versions, copies it, reports the objects it refers to and draws its
 * ring of info groups. Loading runs in two stages that share one block: the step settings first,
 * either from a nested block or inline, then the bin's own fields, where the version decides which
 * are present. Drawing depends on the material type and render pass both resolving, and that same
 * test decides whether the bin uses up a group index. State published to the draw context for the
 * records is withdrawn before Draw returns.
 */
#include "engine/render/eRenderBin.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTexture.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererObserver.h"

C_REFLECTED_TYPE(eRenderBin, "Render Bin", 0x8217718B, &eRenderBin::New, nullptr, nullptr, 0)

namespace
{
// The first version whose step settings are the step's own block.
constexpr uint32_t kEntryBlockVersion = 12;
} // namespace

eRenderBin::~eRenderBin() = default;

bool eRenderBin::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion))
    {
        block.Skip();
        return false;
    }
    // Version 12 and later nest a complete step block with a version number of its own, so it is
    // read from the file; version 11 and earlier continue in this block under the bin's version.
    const bool entry = block.GetVersion() >= kEntryBlockVersion ? eRenderEntry::Read(file, pool)
                                                                : ReadInlineEntry(block, pool);
    if (!entry)
    {
        block.Skip();
        return false;
    }
    const bool ok = ReadFields(block, pool);
    // Runs even when the fields ended early. From version 12 the step part has already called
    // Reset once, before the bin's fields were read, so this is the call that sees them.
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

bool eRenderBin::ReadInlineEntry(cReadBlock& block, cMemPool* pool)
{
    if (!cNamed::Read(block.GetFile(), pool))
        return false;
    const uint32_t version = block.GetVersion();
    if (version < 2)
        return true;
    // Old data has handles and a byte here that no field keeps, but they must still be consumed so
    // the following reads line up. Version 9, for example, holds one handle, the byte, three clear
    // bytes, the clear values and two wireframe switches; version 11 adds a second handle and the
    // two reserved words.
    cHandle dropped;
    uint8_t droppedByte = 0;
    bool ok = dropped.SkipRead(block, pool) && block.Read(droppedByte);
    if (ok && version >= 11)
        ok = dropped.SkipRead(block, pool);
    if (ok && version >= 10)
        ok = block.Read(m_nReserved1) && block.Read(m_nReserved2);
    uint8_t clears[3] = {};
    ok = ok && block.Read(3, clears);
    // Converted only after all three bytes arrived, so a short read leaves the earlier flags in
    // place.
    if (ok)
        m_nClearFlags = ClearFlagsFromBytes(clears);
    ok = ok && block.Read(m_nClearColor) && block.Read(m_fClearDepth) && block.Read(m_nClearStencil);
    if (ok && version >= 9)
        ok = block.Read(m_bAlwaysWireframe) && block.Read(m_bFollowWireframe);
    return ok;
}

bool eRenderBin::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const uint32_t version = block.GetVersion();
    if (!block.Read(m_materialType) || !block.Read(m_renderPass))
        return false;
    if (version >= 2)
    {
        if (!block.Read(m_layerOverride) || !block.Read(m_preQuadMaterial))
            return false;
        // Versions 2 and 3 store one more handle between the quad materials' places; it is read
        // past and not kept. Version 3 therefore goes from this handle straight to the four flags,
        // as the post-quad material starts at version 6.
        cHandle dropped;
        if (version <= 3 && !dropped.SkipRead(block, pool))
            return false;
        if (version >= 6 && !block.Read(m_postQuadMaterial))
            return false;
    }
    if (version >= 3 && !block.Read(kNumFlags, m_bFlags))
        return false;
    if (version >= 15 && !block.Read(m_nExcludeMask))
        return false;
    if (version >= 5)
    {
        m_reservedReference.Empty();
        if (!block.Read(m_nReservedValue) || !m_reservedReference.Read(block, pool))
            return false;
    }
    if (version >= 7 && !block.Read(m_materials))
        return false;
    if (version >= 8 && !block.Read(m_materialTypes))
        return false;
    // The last group in the block, so its result is the result of the whole read; older versions
    // leave the override as it was.
    if (version >= 14)
        return block.Read(m_bTextureOverride) && block.Read(m_overrideTextures) &&
               block.Read(kNumOverrideSwitches, m_bOverrideSwitches);
    return true;
}

void eRenderBin::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    eRenderEntry::AssignCopy(source);
    const auto* other = static_cast<const eRenderBin*>(source);
    // Assigned field by field, so a new member must be added here as well as to ReadFields, or
    // copies will lose it.
    m_materialType = other->m_materialType;
    m_renderPass = other->m_renderPass;
    m_layerOverride = other->m_layerOverride;
    m_preQuadMaterial = other->m_preQuadMaterial;
    m_postQuadMaterial = other->m_postQuadMaterial;
    for (int i = 0; i < kNumFlags; ++i)
        m_bFlags[i] = other->m_bFlags[i];
    m_nExcludeMask = other->m_nExcludeMask;
    m_nReservedValue = other->m_nReservedValue;
    m_reservedReference = other->m_reservedReference;
    m_materials = other->m_materials;
    m_materialTypes = other->m_materialTypes;
    m_bTextureOverride = other->m_bTextureOverride;
    m_overrideTextures = other->m_overrideTextures;
    for (int i = 0; i < kNumOverrideSwitches; ++i)
        m_bOverrideSwitches[i] = other->m_bOverrideSwitches[i];
}

void eRenderBin::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    eRenderEntry::VisitReferences(mark, from, callback, user, pass);
    cObject* const single[] = {m_materialType.Get(), m_renderPass.Get(), m_layerOverride.Get(),
                               m_preQuadMaterial.Get(), m_postQuadMaterial.Get()};
    for (cObject* object : single)
        cObject::VisitReference(object, mark, this, callback, user, pass);
    for (int i = 0; i < m_materials.GetSize(); ++i)
        cObject::VisitReference(m_materials[i].Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_materialTypes.GetSize(); ++i)
        cObject::VisitReference(m_materialTypes[i].Get(), mark, this, callback, user, pass);
}

bool eRenderBin::TakesInfoGroup() const
{
    return m_materialType.Get() && m_renderPass.Get();
}

int eRenderBin::Draw(eDrawContext& dc, bool wireframe, const eCamera& camera, const eViewport& viewport,
                     eDrawContext::eInfoGroup* group, int groupIndex) const
{
    // The index must move exactly as the groups were handed out. Given index 3, a bin whose type
    // or pass does not resolve returns 3, while one that takes a group returns 4 even if the group
    // is null, so the next step still gets its own.
    if (!TakesInfoGroup())
        return groupIndex;
    if (!group)
        return groupIndex + 1;
    if (const eMaterial* material = m_preQuadMaterial.Get())
        dc.DrawQuad(camera, material, viewport, 0, 0);
    if (m_bTextureOverride)
    {
        // Set after the pre-quad, which is therefore drawn without this bin's override. The
        // context receives pointers to this bin's members, not copies, so the bin must stay alive
        // and unchanged until they are cleared below.
        dc.m_nRenderBinFlag = 1;
        dc.m_pRenderBinTextures = &m_overrideTextures;
        dc.m_pRenderBinSwitches = m_bOverrideSwitches;
    }
    const eRenderer* renderer = GetRenderer();
    eRendererObserver* observer = renderer ? renderer->GetObserver() : nullptr;
    // The bin's own switch wins outright; the caller's wireframe counts only if the bin follows
    // it.
    dc.EnableWireframe(m_bAlwaysWireframe || (wireframe && m_bFollowWireframe));
    if (observer)
        observer->OnBinBegin(&m_materialType, &m_renderPass);
    eDrawContext::eInfoGroup* g = group;
    // The test comes last because the starting group is also the end mark: a ring of one group
    // points to itself and is drawn once. A null link ends the walk too, so an unclosed chain also
    // works.
    do
    {
        dc.DrawInfoGroup(g, camera);
        g = g->m_pNext;
    } while (g && g != group);
    if (observer)
        observer->OnBinEnd(&m_materialType, &m_renderPass);
    // Wireframe and the override are both put back before the post-quad, so neither affects it or
    // later steps.
    dc.EnableWireframe(false);
    if (m_bTextureOverride)
    {
        dc.m_nRenderBinFlag = 0;
        dc.m_pRenderBinTextures = nullptr;
        dc.m_pRenderBinSwitches = nullptr;
    }
    if (const eMaterial* material = m_postQuadMaterial.Get())
        dc.DrawQuad(camera, material, viewport, 0, 0);
    return groupIndex + 1;
}
