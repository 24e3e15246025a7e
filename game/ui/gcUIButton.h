#pragma once
// The button widget kind: a sprite widget with its own type and stored
// form. A version-1 block also carries a list of sprites, of which the
// first replaces the sprite part's.
#include "game/ui/gcUISprite.h"

#include <cstdint>

class gcUIButton : public gcUISprite
{
    C_REFLECTED_CLASS(gcUIButton, gcUISprite)
public:
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kVersionSpriteList = 1;

    explicit gcUIButton(cBase* owner = nullptr) : gcUISprite(owner) {}

    // Versions 1 and 2: the sprite block nested; in version 1 then a count
    // and that many sprite references, the first of which (null for a count
    // of 0 or less) becomes the sprite. A count larger than the references
    // the block can hold, another version or a failing sprite part skip the
    // block and fail the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // As the sprite node copies.
    void AssignCopy(const cBase* source) override;
    // gcUIButtonInstance.
    const cType* GetInstanceType() const override;
};
