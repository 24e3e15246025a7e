#pragma once
// The sprite widget kind: a node that shows one sprite, sized by a literal
// width and height or by size codes (the current UI's safe frame or screen,
// the parent widget, the sprite's own size), drawn under its children. The
// base of the button and the check box.
#include "core/cHandle.h"
#include "game/ui/gcUIWidget.h"
#include "math/mVec2.h"

#include <cstdint>

class eSprite;

class gcUISprite : public gcUIWidget
{
    C_REFLECTED_CLASS(gcUISprite, gcUIWidget)
public:
    static constexpr uint32_t kVersion = 8;
    // The draw flags the sprite is given: tiled, border mode.
    static constexpr uint32_t kDrawFlagMask = 0x3;

    explicit gcUISprite(cBase* owner = nullptr) : gcUIWidget(owner) {}

    // A block of version 8: the node block, the draw flags, the sprite and
    // the size. Another version, a failing node block or data that ends
    // early skip the whole block, leave the fields as they were and fail
    // the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The node copy (children included), then the draw flags, sprite and
    // size.
    void AssignCopy(const cBase* source) override;
    // The node's visit, then the sprite.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // gcUISpriteInstance.
    const cType* GetInstanceType() const override;

    uint32_t m_drawFlags = 0;
    cHandleT<eSprite> m_sprite;
    // Per axis a length or a size code; -4 takes the sprite's own size.
    mVec2 m_size{-4.0f, -4.0f};
};
