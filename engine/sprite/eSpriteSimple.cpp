/*
 * Loads, copies and draws a quad that shows a region of a material's diffuse texture. Draw chooses
 * between a stretched and a tiled path by flag; both ask Drawable and BottomLeft for the size and
 * corner, build an eSpriteDrawState and then fill and draw a single vertex chunk. Region corners
 * are held as fractions of the texture size, and the members that work in texels convert through
 * GetTextureSize. That lookup depends on the material and its texture resolving, so callers have a
 * fallback for when it fails.
 */
#include "engine/sprite/eSpriteSimple.h"

#include "core/cReadBlock.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexture.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteDrawState.h"

#include <cmath>

C_REFLECTED_TYPE(eSpriteSimple, "Sprite", 0x3D, &eSpriteSimple::New, nullptr, nullptr, 0)

namespace
{
// Must name the same attributes that AddVertex writes for each vertex.
constexpr unsigned kVertexFormat = eVertChunk::kPosition | eVertChunk::kTexCoord | eVertChunk::kColor;

// Stops at the first component that fails, so x may already be replaced when the result is false.
bool ReadVec(cReadBlock& block, mVec2& v)
{
    return block.Read(v.x) && block.Read(v.y);
}

// The sprite lies in the frame's x-z plane: its vertical axis becomes z and y stays 0. Vertices
// are plain white because the opacity goes to the draw state instead.
void AddVertex(eVertChunk& chunk, float x, float y, const mVec2& uv)
{
    chunk.AddPosition(mVec3(x, 0.0f, y));
    chunk.AddColor(0xFFFFFFFFu);
    chunk.AddTexCoord(uv);
}

// What every draw of a simple sprite starts with: the material and its
// template, and the size, or false when nothing is to be drawn.
bool Drawable(const eSpriteSimple& sprite, const mVec2* size, float opacity, mVec2* s, const eMaterial** material,
              const eMaterialTemplate** materialTemplate)
{
    *material = sprite.m_material.Get();
    *materialTemplate = *material ? (*material)->m_template.Get() : nullptr;
    if (!*materialTemplate)
        return false;
    *s = size ? *size : sprite.m_size;
    // Written as "greater than 0" so that a NaN size is turned away along with zero and negative
    // ones.
    return s->x > 0.0f && s->y > 0.0f && opacity != 0.0f;
}

// The quad is centred on the frame's origin, then moved by the sprite's own offset and the
// caller's. A 10 x 4 sprite with no origin offset and a caller offset of (1, 1) starts at (-5 + 1,
// -2 + 1) = (-4, -1).
mVec2 BottomLeft(const eSprite& sprite, const mVec2& s, const mVec2* offset)
{
    mVec2 p(-0.5f * s.x + sprite.m_originOffset.x, -0.5f * s.y + sprite.m_originOffset.y);
    if (offset)
        p = mVec2(p.x + offset->x, p.y + offset->y);
    return p;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
float RoundHalfAway(float v)
{
    return std::round(v);
}
} // namespace

eSpriteSimple::~eSpriteSimple() = default;

bool eSpriteSimple::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5, true);
    const uint32_t version = block.GetVersion();
    bool ok = version <= 5;
    if (ok && version == 5)
    {
        // A failed nested block has skipped itself; the rest still reads.
        eSprite::Read(file, pool);
        // The && chain follows the stored order and stops at the first failure, so reordering the
        // terms would misread the block.
        ok = block.Read(m_material) && ReadVec(block, m_texCoord1) && ReadVec(block, m_texCoord2) &&
             block.Read(m_texOrientation);
    }
    else if (ok)
    {
        // Before version 5 the size and origin offset lie in this block, between and after the
        // sprite's own fields, so cObject::Read is called directly in place of eSprite::Read.
        ok = cObject::Read(file, pool) && block.Read(m_texOrientation) && ReadVec(block, m_size) &&
             block.Read(m_material) && ReadVec(block, m_texCoord1) && ReadVec(block, m_texCoord2) &&
             ReadVec(block, m_originOffset);
        mVec2 texels;
        // Needs m_material to be read already, since the texel size comes from its texture. On a
        // texture 64 texels wide, a stored 16 becomes 0.25. If the texture does not resolve, the
        // corners stay as stored.
        if (ok && version <= 3 && GetTextureSize(&texels))
        {
            m_texCoord1 = mVec2(m_texCoord1.x / texels.x, m_texCoord1.y / texels.y);
            m_texCoord2 = mVec2(m_texCoord2.x / texels.x, m_texCoord2.y / texels.y);
        }
    }
    if (!ok)
    {
        // Fields are read straight into the members, so those read before the failure keep their
        // new values.
        block.Skip();
        return false;
    }
    return true;
}

void eSpriteSimple::AssignCopy(const cBase* source)
{
    // The type test must come before the cast; a null or unrelated source leaves this sprite
    // unchanged.
    if (!source || !source->IsA(Type()))
        return;
    const eSpriteSimple& from = *static_cast<const eSpriteSimple*>(source);
    CopySpriteFields(from);
    m_material = from.m_material;
    m_texCoord1 = from.m_texCoord1;
    m_texCoord2 = from.m_texCoord2;
    m_texOrientation = from.m_texOrientation;
}

void eSpriteSimple::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Reports the material with this sprite as the referrer.
    cObject::VisitReference(m_material.Get(), mark, this, callback, user, pass);
}

// Gives null for a missing material, a missing diffuse map or a zero width or height, which is
// what lets callers divide by the size once GetTextureSize succeeds.
const eTexture* eSpriteSimple::GetTexture() const
{
    const eMaterial* material = m_material.Get();
    const eTexture* texture = material ? material->GetDiffuseMap() : nullptr;
    // A texture without a size cannot scale coordinates.
    return texture && texture->m_nWidth && texture->m_nHeight ? texture : nullptr;
}

bool eSpriteSimple::GetTextureSize(mVec2* size) const
{
    const eTexture* texture = GetTexture();
    *size = texture ? mVec2(texture->m_nWidth, texture->m_nHeight) : mVec2(0.0f, 0.0f);
    return texture != nullptr;
}

mVec2 eSpriteSimple::GetTexCoord1() const
{
    mVec2 t;
    if (!GetTextureSize(&t))
        return m_texCoord1;
    // Rounding hides the small error left by storing a fraction: 0.25 on a 64-texel texture gives
    // 16 again.
    return mVec2(RoundHalfAway(m_texCoord1.x * t.x), RoundHalfAway(m_texCoord1.y * t.y));
}

mVec2 eSpriteSimple::GetTexCoord2() const
{
    mVec2 t;
    if (!GetTextureSize(&t))
        return m_texCoord2;
    return mVec2(RoundHalfAway(m_texCoord2.x * t.x), RoundHalfAway(m_texCoord2.y * t.y));
}

void eSpriteSimple::SetTexCoord2(mVec2 texels)
{
    mVec2 t;
    // The inverse of GetTexCoord2, without rounding: 48 texels on a width of 64 store 0.75.
    if (GetTextureSize(&t))
        m_texCoord2 = mVec2(texels.x / t.x, texels.y / t.y);
}

// Turning only reassigns the region's four corners; the quad keeps its shape. With the region (0,
// 0) to (1, 1), kClockwise gives the bottom right (1, 0) and the top right (0, 0), so the v = 0
// edge, the image's top, runs up the right side.
void eSpriteSimple::GetTexCoordsOriented(mVec2* bottomLeft, mVec2* bottomRight, mVec2* topLeft,
                                         mVec2* topRight) const
{
    const float uL = m_texCoord1.x;
    const float vT = m_texCoord1.y;
    const float uR = m_texCoord2.x;
    const float vB = m_texCoord2.y;
    switch (m_texOrientation)
    {
    case kUpright:
        *bottomLeft = mVec2(uL, vB), *bottomRight = mVec2(uR, vB), *topLeft = mVec2(uL, vT), *topRight = mVec2(uR, vT);
        break;
    case kClockwise:
        *bottomLeft = mVec2(uR, vB), *bottomRight = mVec2(uR, vT), *topLeft = mVec2(uL, vB), *topRight = mVec2(uL, vT);
        break;
    case kCounterClockwise:
        *bottomLeft = mVec2(uL, vT), *bottomRight = mVec2(uL, vB), *topLeft = mVec2(uR, vT), *topRight = mVec2(uR, vB);
        break;
    // The orientation is read from the file without a range check, so another value can arrive
    // here; all corners then sample the single point (0, 0).
    default: *bottomLeft = *bottomRight = *topLeft = *topRight = mVec2(0.0f, 0.0f); break;
    }
}

float eSpriteSimple::GetDisplayRadius() const
{
    mVec2 t;
    if (!GetTextureSize(&t))
        return eSprite::GetDisplayRadius();
    // Half the diagonal of the whole texture, not of the region: 64 x 48 texels give 0.5 * 80 =
    // 40.
    return 0.5f * std::sqrt(t.x * t.x + t.y * t.y);
}

void eSpriteSimple::RefTextures(eDrawContext& context, bool ref)
{
    const eMaterial* material = m_material.Get();
    const eMaterialTemplate* materialTemplate = material ? material->m_template.Get() : nullptr;
    // Only procedural materials or templates are referenced here. A non-null template implies a
    // non-null material, so the later dereferences hold.
    if (!materialTemplate || !(material->m_bHasProcedural || materialTemplate->m_bHasProcedural))
        return;
    const int pass = eDrawContext::GetDefaultRenderPassIndex();
    // Both branches pass the same pass index and pixel format, so that an unref matches its
    // earlier ref.
    if (ref)
        context.RefTextures(material, materialTemplate, pass, 0, material->GetPixelFormat());
    else
        context.UnrefTextures(material, materialTemplate, pass, 0, material->GetPixelFormat());
}

void eSpriteSimple::Draw(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                         const mVec2* offset, float opacity, uint32_t flags)
{
    if (flags & kDrawTile)
        DrawHelperTiled(context, camera, frame, size, offset, opacity);
    else
        DrawHelper(context, camera, frame, size, offset, opacity);
}

void eSpriteSimple::DrawHelper(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                               const mVec2* offset, float opacity)
{
    const eMaterial* material = nullptr;
    const eMaterialTemplate* materialTemplate = nullptr;
    mVec2 s;
    if (!Drawable(*this, size, opacity, &s, &material, &materialTemplate))
        return;
    const mVec2 p = BottomLeft(*this, s, offset);
    // Not used by name below: constructing it sets up the render state, and it stays alive until
    // the chunk has been drawn.
    const eSpriteDrawState state(context, &camera, *material, materialTemplate, context.GetSpriteRenderPass(),
                                 eSpriteDrawState::SpriteLayer(context, *material), frame, opacity, eColor(0xFFFFFFFFu));
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kQuads, 1, 4, kVertexFormat, 0))
        return;
    mVec2 bl, br, tl, tr;
    GetTexCoordsOriented(&bl, &br, &tl, &tr);
    // Corners go round the outline, so the top right comes before the top left, unlike the
    // argument order of GetTexCoordsOriented. Swapping them would make the quad cross itself.
    AddVertex(chunk, p.x, p.y, bl);
    AddVertex(chunk, p.x + s.x, p.y, br);
    AddVertex(chunk, p.x + s.x, p.y + s.y, tr);
    AddVertex(chunk, p.x, p.y + s.y, tl);
    chunk.End();
    chunk.Draw(context);
}

// Repeats the region at a pitch of m_size from the bottom-left corner and cuts the last row and
// column at the drawn size. The corners are used as stored, so m_texOrientation has no effect
// here.
void eSpriteSimple::DrawHelperTiled(eDrawContext& context, const eCamera& camera, const mOCS& frame,
                                    const mVec2* size, const mVec2* offset, float opacity)
{
    const eMaterial* material = nullptr;
    const eMaterialTemplate* materialTemplate = nullptr;
    mVec2 s;
    if (!Drawable(*this, size, opacity, &s, &material, &materialTemplate))
        return;
    mVec2 t;
    // Without a texture, or without a tile pitch on an axis, there is
    // nothing to tile by: the sprite is stretched.
    if (!GetTextureSize(&t) || !(m_size.x > 0.0f) || !(m_size.y > 0.0f))
    {
        DrawHelper(context, camera, frame, size, offset, opacity);
        return;
    }
    const float uL = m_texCoord1.x;
    const float vB = m_texCoord2.y;
    // The region's extent in texels; the loop below counts one texel as one unit of sprite space.
    const float rw = t.x * (m_texCoord2.x - m_texCoord1.x);
    const float rh = t.y * (m_texCoord2.y - m_texCoord1.y);
    if (!(rw > 0.0f) || !(rh > 0.0f))
        return;
    const mVec2 p = BottomLeft(*this, s, offset);
    const mVec2 e(p.x + s.x, p.y + s.y);
    // One chunk holds at most eDisplayList's vertex limit: counts past it
    // could not be reserved anyway, and the product cannot overflow.
    const double nxd = std::ceil(static_cast<double>(s.x) / m_size.x);
    const double nyd = std::ceil(static_cast<double>(s.y) / m_size.y);
    // At four vertices a quad, 16383 quads is the most that fits. The negated test also rejects
    // NaN, and both counts are small enough for the int casts that follow.
    if (!(nxd * nyd >= 1.0) || nxd * nyd > 0xFFFF / 4)
        return;
    const int nx = static_cast<int>(nxd);
    const int ny = static_cast<int>(nyd);
    const eSpriteDrawState state(context, &camera, *material, materialTemplate, context.GetSpriteRenderPass(),
                                 eSpriteDrawState::SpriteLayer(context, *material), frame, opacity, eColor(0xFFFFFFFFu));
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kQuads, nx * ny, 4 * nx * ny, kVertexFormat, 0))
        return;
    float y = p.y;
    for (int row = 0; row < ny; ++row, y += m_size.y)
    {
        // v grows downwards, so the top edge of a tile subtracts from vB.
        const float top = std::fmin(y + m_size.y, e.y);
        const float vTop = vB - (std::fmin(y + rh, e.y) - y) / t.y;
        float x = p.x;
        for (int column = 0; column < nx; ++column, x += m_size.x)
        {
            const float right = std::fmin(x + m_size.x, e.x);
            // A cut tile shows only part of the region. With a width of 100, p.x = -50, a pitch
            // and region of 32 and a 64-texel texture, the fourth column starts at 46, ends at 50
            // and spans 4 / 64 = 0.0625 in u.
            const float uRight = uL + (std::fmin(x + rw, e.x) - x) / t.x;
            AddVertex(chunk, x, y, mVec2(uL, vB));
            AddVertex(chunk, right, y, mVec2(uRight, vB));
            AddVertex(chunk, right, top, mVec2(uRight, vTop));
            AddVertex(chunk, x, top, mVec2(uL, vTop));
        }
    }
    chunk.End();
    chunk.Draw(context);
}
