/*
 * Loads, copies and numbers a render pass. Read takes the object part and, from version 2, the
 * flags, then calls Reset, which brings the flag list to its fixed length and looks up a missing
 * index by GUID in the renderer configuration.
 */
#include "engine/render/eRenderPass.h"

#include "core/cReadBlock.h"
#include "engine/render/eRendererConfig.h"

C_REFLECTED_TYPE(eRenderPass, "Render Pass", 0x29F3415A, &eRenderPass::New, "RenderPasses", "rps", 5)

eRenderPass::~eRenderPass() = default;

bool eRenderPass::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Version 1 stores no flags and still succeeds; Reset then supplies six false ones.
    const bool ok = block.GetVersion() < 2 || block.Read(m_flags);
    Reset(pool, false);
    if (!ok)
        block.Skip();
    return ok;
}

void eRenderPass::Reset(cMemPool*, bool)
{
    m_flags.SetSize(kNumFlags, false);
    const eRendererConfig* config = eRendererConfig::Get();
    // An index already set is kept, so a repeated Reset cannot renumber the pass.
    if (m_nIndex >= 0 || !config)
        return;
    const cArray<cHandleT<eRenderPass>>& passes = config->m_renderPasses;
    for (int i = 0; i < passes.GetSize(); ++i)
    {
        const eRenderPass* listed = passes[i].Get();
        if (listed && listed->GetGUID() == GetGUID())
            m_nIndex = listed->m_nIndex;
    }
}

void eRenderPass::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* other = static_cast<const eRenderPass*>(source);
    m_flags = other->m_flags;
    m_nIndex = other->m_nIndex;
}
