#include "engine/sprite/eSprite.h"

#include "core/cReadBlock.h"
#include "engine/render/eRect.h"

#include <cmath>

C_REFLECTED_TYPE(eSprite, "Sprite", 0x0000004C, nullptr, "Sprites", "spr", 5)

namespace
{
// Column (x) and row (y) factors of the free space: 0 at the left or
// bottom, 1/2 in the middle, 1 at the right or top; the box-centre offsets
// are the negated half steps.
struct Anchor
{
    float column;
    float row;
};
constexpr Anchor kAnchors[10] = {{0, 0},      {0, 1},   {0.5f, 1},   {1, 1}, {0, 0.5f},
                                 {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}};

const Anchor& AnchorOf(eSprite::eOrigin origin)
{
    return kAnchors[origin >= 1 && origin <= 9 ? origin : 0];
}
} // namespace

eSprite::~eSprite() = default;

bool eSprite::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !block.Read(m_size.x) || !block.Read(m_size.y) ||
        !block.Read(m_originOffset.x) || !block.Read(m_originOffset.y))
    {
        block.Skip();
        return false;
    }
    return true;
}

float eSprite::GetDisplayRadius() const
{
    return 0.5f * std::sqrt(m_size.x * m_size.x + m_size.y * m_size.y);
}

float eSprite::SnapUp(float length, float pitch)
{
    // Without a positive pitch there are no whole tiles to grow to.
    return pitch > 0.0f ? pitch * std::ceil(length / pitch) : length;
}

void eSprite::GetBorderSize(const mVec2& a, const mVec2& b, bool snap, mVec2* out) const
{
    mVec2 r(std::fmax(std::fmax(a.x, b.x), m_size.x), std::fmax(std::fmax(a.y, b.y), m_size.y));
    if (snap)
    {
        r.x = SnapUp(r.x, m_size.x);
        r.y = SnapUp(r.y, m_size.y);
    }
    *out = r;
}

void eSprite::CalcAnchoredPos(eOrigin origin, const mVec2& size, const eRect& rect, mVec2* out)
{
    const Anchor& a = AnchorOf(origin);
    *out = mVec2(rect.x + (rect.w - size.x) * a.column, rect.y + (rect.h - size.y) * a.row);
}

void eSprite::CalcAnchoredOffset(eOrigin origin, const mVec2& size, mVec2* out)
{
    if (origin < 1 || origin > 9)
    {
        *out = mVec2(0.0f, 0.0f);
        return;
    }
    const Anchor& a = AnchorOf(origin);
    *out = mVec2((0.5f - a.column) * size.x, (0.5f - a.row) * size.y);
}

void eSprite::CopySpriteFields(const eSprite& from)
{
    cObject::AssignCopy(&from);
    m_size = from.m_size;
    m_originOffset = from.m_originOffset;
}
