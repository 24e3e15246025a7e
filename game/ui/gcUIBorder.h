#pragma once
// The border widget kind: a group that frames its content (its own
// rectangle, a rectangle of its minimum content size and its children) with
// a sprite, widened by four margins.
#include "core/cHandle.h"
#include "game/ui/gcUIGroup.h"
#include "math/mVec2.h"

#include <cstdint>

class eSprite;

class gcUIBorder : public gcUIGroup
{
    C_REFLECTED_CLASS(gcUIBorder, gcUIGroup)
public:
    static constexpr uint32_t kVersion = 1;
    // m_borderFlags: the sprite makes the frame a whole number of its tiles
    // and draws itself tiled.
    static constexpr uint32_t kFlagTiled = 0x1;
    // m_margins, by side.
    enum eMargin : int
    {
        kLeft = 0,
        kBottom = 1,
        kRight = 2,
        kTop = 3,
        kNumMargins = 4,
    };

    explicit gcUIBorder(cBase* owner = nullptr) : gcUIGroup(owner) {}

    // A block of version 1: the group block (version 10), the flags, the
    // minimum content size, the margins and the sprite. Another version, a
    // failing group block or data that ends early skip the whole block,
    // leave the fields as they were and fail the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The group copy, then the flags, minimum content size, margins and
    // sprite.
    void AssignCopy(const cBase* source) override;
    // The node's visit, then the sprite.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // gcUIBorderInstance.
    const cType* GetInstanceType() const override;

    bool IsTiled() const { return (m_borderFlags & kFlagTiled) != 0; }

    uint32_t m_borderFlags = 0;
    mVec2 m_minContentSize{0.0f, 0.0f};
    float m_margins[kNumMargins] = {};
    cHandleT<eSprite> m_sprite;
};
