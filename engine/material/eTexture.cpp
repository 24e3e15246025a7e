/*
 * Implements what texture kinds share: the stored fields, the reference count, making contents on
 * demand and binding a render target. Ref and Unref bracket the use of a texture, and the last
 * Unref releases its contents. GenerateTexture calls the virtual AllocTexture when the contents
 * are missing or belong to another view. The generated flag and the stamp record what is current,
 * so they are reset wherever FreeTexture is called here. The remaining helpers report sizes and
 * formats and build source image paths.
 */
#include "engine/material/eTexture.h"

#include "core/cFilename.h"
#include "core/cLanguage.h"
#include "core/cReadBlock.h"
#include "core/cUpdateOS.h"
#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderTarget.h"

#include <cstdio>

C_REFLECTED_TYPE(eTexture, "Texture", 0xA, nullptr, "Textures", "txr", 5)

eTexture::~eTexture() = default;

bool eTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3, true);
    // The object part is read before the size test, so the 6 bytes are the fields after it: two
    // mode bytes and two 16-bit sizes.
    if (block.GetVersion() != 3 || !cObject::Read(file, pool) || block.GetRemaining() < 6)
    {
        block.Skip();
        return false;
    }
    uint8_t wrap = 0;
    uint8_t filter = 0;
    block.Read(wrap);
    block.Read(filter);
    block.Read(m_nWidth);
    block.Read(m_nHeight);
    m_eWrapMode = static_cast<eWrapMode>(wrap);
    m_eFilterMode = static_cast<eFilterMode>(filter);
    return true;
}

bool eTexture::ReadIntermediate(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // The qualified call reads the base texture block. A virtual call could land in a subclass's
    // own Read and come back here.
    if (block.GetVersion() != 1 || !eTexture::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

bool eTexture::Ref(eDrawContext&)
{
    // Taken before the increment, because both the frame stamp and the result depend on the count
    // as it was.
    const bool first = m_nRefCount == 0;
    if (first)
        m_nRefFrame = static_cast<uint16_t>(eVideo::s_nCurFrame);
    ++m_nRefCount;
    return first;
}

bool eTexture::Unref()
{
    // An unpaired release would drive the count below zero and free the
    // contents of a texture nobody holds.
    if (m_nRefCount <= 0)
        return true;
    if (--m_nRefCount != 0)
        return false;
    // With the stamp and flag cleared, the next GenerateTexture makes the contents again instead
    // of taking the freed ones as current.
    m_pGenerationStamp = nullptr;
    m_nTextureFlags &= static_cast<uint8_t>(~(kFlagGenerated | kFlagViewRequested));
    FreeTexture();
    // One less than the counter, so the stored frame differs from the current one. At counter 0
    // the cast wraps it to 65535.
    m_nRefFrame = static_cast<uint16_t>(eVideo::s_nCurFrame - 1);
    return true;
}

void eTexture::GenerateTexture(eDrawContext& dc, const eCamera& camera)
{
    const eDrawContext::ePrimaryCull* view = dc.GetCurPrimaryCull();
    const bool generated = (m_nTextureFlags & kFlagGenerated) != 0;
    const bool perView = (m_nTextureFlags & kFlagPerView) != 0;
    // Contents made once serve every view, unless the per-view flag ties them to the primary cull
    // they were made for. Culls are compared by address, not by what they hold.
    if (generated && (!perView || m_pGenerationStamp == view))
        return;
    // Contents made for another view are released before new ones are made. The reference count
    // isn't touched, so holders keep their claim across the change.
    if (generated)
    {
        m_pGenerationStamp = nullptr;
        m_nTextureFlags &= static_cast<uint8_t>(~(kFlagGenerated | kFlagViewRequested));
        FreeTexture();
    }
    // Both marks are set before AllocTexture runs. If drawing the contents leads back to this
    // texture in the same view, the nested call returns at once instead of recursing without end.
    m_pGenerationStamp = view;
    m_nTextureFlags |= kFlagGenerated;
    AllocTexture(dc, camera);
}

void eTexture::ApplyRenderTarget(eDrawContext& dc, int stage, const eRenderTarget* target, const eViewport* viewport)
{
    const eRenderSurface* surface = nullptr;
    // A null target skips the loop and leaves surface null, which leads to the default texture
    // below.
    for (int i = 0; target && i < eRenderTarget::kNumSurfaces && !surface; ++i)
        surface = target->m_pSurfaces[i];
    if (surface)
    {
        surface->Apply(dc, stage, viewport);
        return;
    }
    ApplyDefaultTexture(stage, false, false);
    SetTextureState(stage, kWrapClamp, kFilterNearest, eFilterType{}, false, false);
}

void eTexture::CopyTextureFields(const eTexture& from)
{
    m_eWrapMode = from.m_eWrapMode;
    m_eFilterMode = from.m_eFilterMode;
    m_nTextureFlags = from.m_nTextureFlags;
    m_nRefCount = from.m_nRefCount;
    m_nRefFrame = from.m_nRefFrame;
    m_pGenerationStamp = from.m_pGenerationStamp;
    m_nWidth = from.m_nWidth;
    m_nHeight = from.m_nHeight;
}

void eTexture::GetStoredSizeFormat(int* width, int* height, eRenderSurface::eFormat* colour,
                                   eRenderSurface::eFormat* depth) const
{
    PutSizeFormat(m_nWidth, m_nHeight, eRenderSurface::kFormatColor, eRenderSurface::kFormatNone, width, height,
                  colour, depth);
}

void eTexture::PutSizeFormat(int w, int h, eRenderSurface::eFormat c, eRenderSurface::eFormat d, int* width,
                             int* height, eRenderSurface::eFormat* colour, eRenderSurface::eFormat* depth)
{
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (colour)
        *colour = c;
    if (depth)
        *depth = d;
}

void eTexture::PutTargetSizeFormat(const eRenderTarget* target, int* width, int* height,
                                   eRenderSurface::eFormat* colour, eRenderSurface::eFormat* depth)
{
    int w = 0;
    int h = 0;
    eRenderSurface::eFormat c = eRenderSurface::kFormatNone;
    eRenderSurface::eFormat d = eRenderSurface::kFormatNone;
    if (target)
    {
        w = target->m_nWidth;
        h = target->m_nHeight;
        if (const eRenderSurface* s = target->GetColorSurface(0))
            c = s->m_format;
        if (const eRenderSurface* s = target->GetDepthSurface())
            d = s->m_format;
    }
    PutSizeFormat(w, h, c, d, width, height, colour, depth);
}

void eTexture::AppendSourceFile(cVector<cFilename>& out, const char* name) const
{
    // Indexed by the result of cGetCurrentPlatform, so the order must follow that numbering, and
    // the bound of 6 below must match the table's length.
    static const char* const kPlatformNames[] = {"pc", "ps3", "x360", "wii", "ps2", "psp"};
    const char* format = eConfigBase::GetImageFileFormatName();
    // Each optional folder brings its own slash, so when its flag is unset the empty string drops
    // out of the path entirely.
    char language[64] = "";
    char platform[16] = "";
    if (GetFlags() & kObjectFlagLocalizedSource)
        std::snprintf(language, sizeof language, "%s/",
                      cLanguage::GetLanguageShortName(static_cast<int>(cLanguage::s_textLanguage)));
    if (GetFlags() & kObjectFlagPlatformSource)
    {
        const int p = cGetCurrentPlatform();
        std::snprintf(platform, sizeof platform, "%s/", p >= 0 && p < 6 ? kPlatformNames[p] : "");
    }
    // The format name is used twice, as the folder with an s added and as the extension. For
    // format tga, language en, platform wii and name rock, with both flags set, the path is
    // tgas/en/wii/rock.tga.
    out.Append(cFilename("%ss/%s%s%s.%s", format, language, platform, name, format));
}
