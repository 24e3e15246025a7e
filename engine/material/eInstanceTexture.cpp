/*
 * Binds a render target that the drawing code publishes through static pointers, choosing input or
 * output by the source number read from the file. The pointers must be set before Apply or
 * GetSizeFormat is called for a step; this class reads them without making or freeing the targets.
 */
#include "engine/material/eInstanceTexture.h"

#include "core/cReadBlock.h"
#include "engine/render/eRenderTarget.h"

C_REFLECTED_TYPE(eInstanceTexture, "Instance Texture", 0x281, &eInstanceTexture::New, nullptr, nullptr, 0)

eRenderTarget* eInstanceTexture::s_pInstanceInput = nullptr;
eRenderTarget* eInstanceTexture::s_pInstanceOutput = nullptr;
const eViewport* eInstanceTexture::s_pViewport = nullptr;

eInstanceTexture::~eInstanceTexture() = default;

bool eInstanceTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The version is tested first, so the texture part is read only from a known layout. The last
    // test makes sure the four bytes of the target source are there.
    if (block.GetVersion() != 1 || !eTexture::Read(file, pool) || block.GetRemaining() < 4)
    {
        block.Skip();
        return false;
    }
    block.Read(m_nTargetSource);
    return true;
}

void eInstanceTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eInstanceTexture*>(source);
    CopyTextureFields(*from);
    m_nTargetSource = from->m_nTargetSource;
}

void eInstanceTexture::GetSizeFormat(eDrawContext&, int* width, int* height, eRenderSurface::eFormat* colour,
                                     eRenderSurface::eFormat* depth) const
{
    const eRenderTarget* target = m_nTargetSource == kSourceInput    ? s_pInstanceInput
                                  : m_nTargetSource == kSourceOutput ? s_pInstanceOutput
                                                                     : nullptr;
    PutTargetSizeFormat(target, width, height, colour, depth);
}

void eInstanceTexture::Apply(eDrawContext& dc, int stage) const
{
    const eRenderTarget* target = m_nTargetSource == kSourceInput ? s_pInstanceInput : s_pInstanceOutput;
    // With nothing published the default texture is bound, so the stage does not depend on what
    // was bound before.
    if (target)
        ApplyRenderTarget(dc, stage, target, s_pViewport);
    else
        ApplyDefaultTexture(stage, false, true);
    SetTextureState(stage, m_eWrapMode, m_eFilterMode, eFilterType{}, false, false);
}
