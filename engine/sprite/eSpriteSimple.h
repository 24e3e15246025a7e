#pragma once
// A sprite showing a rectangular region of one material's diffuse texture,
// optionally turned by a quarter turn, stretched over the drawn size or
// tiled across it.
#include "core/cHandle.h"
#include "engine/material/eMaterial.h"
#include "engine/sprite/eSprite.h"

#include <cstdint>

class eTexture;

class eSpriteSimple : public eSprite
{
    C_REFLECTED_CLASS(eSpriteSimple, eSprite)
public:
    // How the region is turned on the quad.
    enum eOrientation : int32_t
    {
        kUpright = 0,
        kClockwise = 1,        // the image's top edge on the right
        kCounterClockwise = 2, // the image's top edge on the left
    };

    explicit eSpriteSimple(cBase* owner = nullptr) : eSprite(owner) {}
    ~eSpriteSimple() override;

    // Versions 0 to 5; 0-3 store texture coordinates in texels. A version-5
    // block whose nested sprite block fails still reads the rest and
    // succeeds. A newer version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // From the texture's size when it resolves, else from the own size.
    float GetDisplayRadius() const override;
    void RefTextures(eDrawContext& context, bool ref) override;
    // Stretched, or tiled with kDrawTile.
    void Draw(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
              const mVec2* offset, float opacity, uint32_t flags) override;

    // The diffuse texture's size in texels; (0, 0) and false when the
    // material or its texture does not resolve.
    bool GetTextureSize(mVec2* size) const;
    // The corners in texels (rounded) when the texture resolves, else as
    // stored.
    mVec2 GetTexCoord1() const;
    mVec2 GetTexCoord2() const;
    // From texels; nothing without a texture.
    void SetTexCoord2(mVec2 texels);
    // Bottom-left, bottom-right, top-left and top-right coordinates of the
    // region as turned.
    void GetTexCoordsOriented(mVec2* bottomLeft, mVec2* bottomRight, mVec2* topLeft, mVec2* topRight) const;

    void DrawHelper(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                    const mVec2* offset, float opacity);
    void DrawHelperTiled(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                         const mVec2* offset, float opacity);

    cHandleT<eMaterial> m_material;
    mVec2 m_texCoord1{0.0f, 0.0f}; // top-left (v grows downwards)
    mVec2 m_texCoord2{1.0f, 1.0f}; // bottom-right
    int32_t m_texOrientation = kUpright;

private:
    const eTexture* GetTexture() const;
};
