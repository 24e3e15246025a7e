#pragma once
// The abstract base of everything a material can sample. Every kind is
// stored under "Textures" with the extension "txr" and binds itself to a
// texture stage of the draw (Apply).
#include "core/cObject.h"

class eDrawContext;

class eTexture : public cObject
{
    C_REFLECTED_CLASS(eTexture, cObject)
public:
    explicit eTexture(cBase* owner = nullptr) : cObject(owner) {}
    ~eTexture() override;

    // Binds the texture to stage 0 or 1 of the draw being set up.
    virtual void Apply(eDrawContext& dc, int stage) const = 0;
};
