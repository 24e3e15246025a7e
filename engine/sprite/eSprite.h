#pragma once
// A flat image object stored in its own file ("Sprites"/"spr"), drawn as
// textured quads in the plane of a placement frame: the user interface's
// images, borders, cursors and pointers. The base of the sprite kinds.
#include "core/cObject.h"

#include <cstdint>

class eCamera;
class eDrawContext;
struct mOCS;
struct mVec2;

class eSprite : public cObject
{
    C_REFLECTED_CLASS(eSprite, cObject)
public:
    explicit eSprite(cBase* owner = nullptr) : cObject(owner) {}
    ~eSprite() override;

    // Draws the sprite centred at its origin offset plus offset (when given),
    // in the X-Z plane of frame, at size (null: its own), with the opacity
    // and draw flags.
    virtual void Draw(eDrawContext& context, const eCamera& camera, const mOCS& frame, const mVec2* size,
                      const mVec2* offset, float opacity, uint32_t flags) = 0;
};
