#pragma once
// A flat image object stored in its own file ("Sprites"/"spr"), drawn as
// textured quads in the X-Z plane of a placement frame: the user
// interface's images, borders, cursors and pointers, and images inline in
// printed text. The base of the sprite kinds (eSpriteSimple, eSpriteGrid),
// with the anchoring rules of a box in a rectangle.
#include "core/cObject.h"
#include "math/mVec2.h"

#include <cstdint>

class eCamera;
class eDrawContext;
struct eRect;
struct mOCS;

class eSprite : public cObject
{
    C_REFLECTED_CLASS(eSprite, cObject)
public:
    // Where a box sits in a rectangle, row by row from the top left (1) to
    // the bottom right (9); 0 and anything else place it at the
    // rectangle's corner.
    enum eOrigin : int32_t
    {
        kOriginNone = 0,
        kOriginTopLeft = 1,
        kOriginTopCentre = 2,
        kOriginTopRight = 3,
        kOriginMiddleLeft = 4,
        kOriginCentre = 5,
        kOriginMiddleRight = 6,
        kOriginBottomLeft = 7,
        kOriginBottomCentre = 8,
        kOriginBottomRight = 9,
    };

    // Draw flags.
    static constexpr uint32_t kDrawTile = 0x1;   // simple sprites tile instead of stretching
    static constexpr uint32_t kDrawBorder = 0x2; // grids draw the border layout

    explicit eSprite(cBase* owner = nullptr) : cObject(owner) {}
    ~eSprite() override;

    // The sprite block alone (version 1 only): the object part, size and
    // origin offset. Another version, or a block too short for its fields,
    // is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // Radius of a circle around the sprite.
    virtual float GetDisplayRadius() const;
    // Takes (ref) or drops the references of the produced textures that
    // drawing the sprite needs.
    virtual void RefTextures(eDrawContext& context, bool ref) = 0;
    // Draws the sprite centred at its origin offset plus offset (when given),
    // in the X-Z plane of frame, at size (null: its own), with the opacity
    // and draw flags.
    virtual void Draw(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                      const mVec2* offset, float opacity, uint32_t flags) = 0;
    // The size the sprite takes to hold a and b: per axis the largest of
    // a, b and its own size; with snap, a whole multiple of its own size
    // (an axis of no positive size is not snapped).
    virtual void GetBorderSize(const mVec2& a, const mVec2& b, bool snap, mVec2* out) const;

    // The bottom-left corner of a box of the size placed in rect.
    static void CalcAnchoredPos(eOrigin origin, const mVec2& size, const eRect& rect, mVec2* out);
    // From the anchor point to the centre of a box of the size.
    static void CalcAnchoredOffset(eOrigin origin, const mVec2& size, mVec2* out);

    mVec2 m_size{32.0f, 32.0f};
    mVec2 m_originOffset{0.0f, 0.0f};

protected:
    void CopySpriteFields(const eSprite& from);
    // length rounded up to a whole multiple of pitch; length itself when
    // the pitch is not positive.
    static float SnapUp(float length, float pitch);
};
