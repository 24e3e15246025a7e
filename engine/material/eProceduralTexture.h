#pragma once
// Textures whose image is drawn on demand with a material into a target
// they then bind: a full-target quad for the 2-D kind, the six inner faces
// of a cube for the cube kind (eProceduralCube). Drawn once per reference
// period, or once and kept with the keep-target flag.
#include "core/cHandle.h"
#include "engine/material/eTexture2D.h"

#include <cstdint>

class cReadBlock;
class eMaterial;
class eMaterialTemplate;

// What both procedural kinds hold after the texture fields, and the steps
// they share.
class eProceduralParams
{
public:
    // Clear flag bits (eRenderTarget::Select).
    static constexpr uint32_t kClearColor = 0x1;
    static constexpr uint32_t kClearDepth = 0x2;

    cHandleT<eMaterial> m_material;
    uint32_t m_nClearColor = 0;
    bool m_bKeepTarget = false;
    uint32_t m_nClearFlags = 0;
    uint32_t m_nSizeMode = 0;
    uint32_t m_nSizeShift = 0; // the 2-D kind's only
    cHandleT<eTexture> m_sourceTexture;
    eRenderSurface::eFormat m_colorFormat = eRenderSurface::kFormatColor;
    eRenderSurface::eFormat m_depthFormat = eRenderSurface::kFormatNone;
    eRenderTarget* m_pRenderTarget = nullptr;

protected:
    // The fields after the material, keep flag and size mode that both
    // kinds store alike: the source texture, the formats (a depth code
    // before version 5), the clear colour, then the instance-output flag
    // in the given version (it sets the instance mode) and the clear
    // flags (two bytes in versions 4-5, a word in 6). False when the block
    // ends early.
    bool ReadTail(cReadBlock& block, uint32_t version, uint32_t instanceVersion, uint32_t instanceMode);
    // Every field but the target: a copy makes its own.
    void CopyParams(const eProceduralParams& from);
    void VisitParams(cBase* self, unsigned mark, cVisitCallback callback, void* user, unsigned pass);
    // The instance output is forgotten, a kept target stays, and so does
    // the target while the material does not resolve; otherwise it is
    // freed.
    void FreeParams(bool instanceMode);
    // Frees the target the texture holds (kept, or held while its material
    // did not resolve): with the texture, and before a new target is taken.
    // The instance output is never the texture's to free.
    void FreeOwnTarget(bool instanceMode);
    // Steps common to both kinds before drawing: the size and formats come
    // from the texture's size mode; false (nothing to draw) without a
    // reference or a resolving material, or with a kept target.
    // Otherwise the target (the instance output in instance mode) is
    // taken and stored; the template is given when a target was had and
    // the material's template resolves.
    bool TakeTarget(eDrawContext& dc, const eTexture& texture, bool instanceMode, eRenderSurface::eSurfaceType type,
                    int* width, int* height, const eMaterialTemplate** materialTemplate);
    // Binds the target, or the default texture without one.
    void ApplyTarget(eDrawContext& dc, int stage, bool cube) const;

    // Where the size modes that do not use the texture's own size take it
    // from.
    enum class eSizeFrom
    {
        kNothing,
        kSource,            // the source's size and formats
        kInstanceOutput,    // the instance output's size and formats
        kSourceOwnFormats,  // the source's size, the own formats
    };
    // Size and formats from there; zeros when it is missing.
    void PutSizeFrom(eDrawContext& dc, eSizeFrom from, int* width, int* height, eRenderSurface::eFormat* colour,
                     eRenderSurface::eFormat* depth) const;
};

class eProceduralTexture : public eTexture2D, public eProceduralParams
{
    C_REFLECTED_CLASS(eProceduralTexture, eTexture2D)
public:
    // Size modes.
    static constexpr uint32_t kSizeOwn = 0;
    static constexpr uint32_t kSizeSource = 1;
    static constexpr uint32_t kSizeViewport = 2;
    static constexpr uint32_t kSizeInstanceOutput = 3;
    static constexpr uint32_t kSizeSourceOwnFormats = 4;

    explicit eProceduralTexture(cBase* owner = nullptr);
    ~eProceduralTexture() override;

    // Versions 1 to 6; another version, or a block too short for its
    // fields, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the texture fields and every field but the target.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                       eRenderSurface::eFormat* depth) const override;
    void Apply(eDrawContext& dc, int stage) const override;
    void FreeTexture() override;
    // Draws the material over the whole target.
    void AllocTexture(eDrawContext& dc, const eCamera& camera) override;
};
