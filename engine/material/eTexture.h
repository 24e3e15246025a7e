#pragma once
// The abstract base of everything a material can sample. Every kind is
// stored under "Textures" with the extension "txr" and binds itself to a
// texture stage of the draw (Apply).
//
// Textures produced while a frame is drawn are counted while draw records
// use them (Ref, Unref) and made on demand (GenerateTexture): once, or once
// per view for kinds that carry the per-view flag.
#include "core/cObject.h"
#include "core/cVector.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderSurface.h"

#include <cstdint>

class cFilename;
class eCamera;
class eRenderTarget;
class eViewport;

class eTexture : public cObject
{
    C_REFLECTED_CLASS(eTexture, cObject)
public:
    // Addressing at the edges.
    enum eWrapMode : int8_t
    {
        kWrapRepeat = 0,
        kWrapClamp = 1,
        kWrapClampURepeatV = 2,
        kWrapRepeatUClampV = 3,
    };
    // 1 filters linearly (and between mip levels when mip-mapped).
    enum eFilterMode : int8_t
    {
        kFilterNearest = 0,
        kFilterLinear = 1,
    };
    enum eFilterType : int32_t
    {
    };

    // Texture flags.
    static constexpr uint8_t kFlagProcedural = 0x02;    // produced at draw time
    static constexpr uint8_t kFlagGenerated = 0x04;     // AllocTexture ran and its result is current
    static constexpr uint8_t kFlagPerView = 0x08;       // the result holds for one primary cull only
    static constexpr uint8_t kFlagViewRequested = 0x10; // cleared with the generated flag
    // Object flags that place the source image files of a stored texture
    // under the text language's and the platform's folders.
    static constexpr unsigned kObjectFlagLocalizedSource = 0x200;
    static constexpr unsigned kObjectFlagPlatformSource = 0x400;

    explicit eTexture(cBase* owner = nullptr, uint8_t textureFlags = 0) : cObject(owner), m_nTextureFlags(textureFlags) {}
    ~eTexture() override;

    // The texture block (version 3 only): the object part, wrap and filter
    // modes, width and height. Another version, or a block too short for its
    // fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // Any out pointer may be null.
    virtual void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                               eRenderSurface::eFormat* depth) const = 0;
    // Binds the texture to a texture stage of the draw being set up.
    virtual void Apply(eDrawContext& dc, int stage) const = 0;
    // Release and make the produced contents.
    virtual void FreeTexture() {}
    virtual void AllocTexture(eDrawContext&, const eCamera&) {}
    // Takes a reference; true when it is the first.
    virtual bool Ref(eDrawContext& dc);
    // Drops a reference; the last one frees the produced contents. True when
    // no reference remains; dropping one that was never taken changes
    // nothing.
    virtual bool Unref();

    // Makes the contents current for the draw context's primary cull.
    void GenerateTexture(eDrawContext& dc, const eCamera& camera);
    bool IsProcedural() const { return (m_nTextureFlags & kFlagProcedural) != 0; }

    // Console half: sampling state of a stage and the default texture (both
    // live in the texture objects on this console).
    static void SetTextureState(int stage, eWrapMode wrap, eFilterMode filter, eFilterType type, bool, bool);
    static void ApplyDefaultTexture(int stage, bool, bool);
    // Binds the first surface of a target present in the order colour 0-3,
    // depth; without one, the default texture.
    static void ApplyRenderTarget(eDrawContext& dc, int stage, const eRenderTarget* target, const eViewport* viewport);
    // Writes the outputs that are given.
    static void PutSizeFormat(int w, int h, eRenderSurface::eFormat c, eRenderSurface::eFormat d, int* width,
                              int* height, eRenderSurface::eFormat* colour, eRenderSurface::eFormat* depth);
    // A target's size, the format of its colour surface 0 and of its depth
    // surface (none when absent); all zero without a target.
    static void PutTargetSizeFormat(const eRenderTarget* target, int* width, int* height,
                                    eRenderSurface::eFormat* colour, eRenderSurface::eFormat* depth);

    eWrapMode m_eWrapMode = kWrapClamp;
    eFilterMode m_eFilterMode = kFilterLinear;
    uint8_t m_nTextureFlags;
    int32_t m_nRefCount = 0;
    // The low 16 bits of the frame counter when the count last rose from 0;
    // the counter minus 1 when it last fell to 0.
    uint16_t m_nRefFrame = 0;
    // The primary cull the contents were last generated for; null for none.
    const eDrawContext::ePrimaryCull* m_pGenerationStamp = nullptr;
    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;

protected:
    // Every texture field, the reference count, frame and stamp included.
    void CopyTextureFields(const eTexture& from);
    // Width and height, colour format 1 and no depth: what stored images
    // report.
    void GetStoredSizeFormat(int* width, int* height, eRenderSurface::eFormat* colour,
                             eRenderSurface::eFormat* depth) const;
    // Appends the path of a source image of this texture: the image format's
    // folder, the language and platform folders its object flags ask for,
    // then the name with the format's extension.
    void AppendSourceFile(cVector<cFilename>& out, const char* name) const;
    // Opens the block of an intermediate class (version 1 only) around the
    // texture block.
    bool ReadIntermediate(cFile& file, cMemPool* pool);
};
