/*
 * Sizes and draws a frame around a group's content. OnPreUpdateSize adds the minimum content
 * rectangle to the bounds, and OnUpdateSize then asks the sprite for a frame size and widens those
 * bounds, so the two must run in that order. The setters touch only m_sprite and m_minContentSize
 * and mark the size dirty. OnUpdateState hands the sprite over to m_drawSprite, which the drawing
 * methods use together with m_stateBounds.
 */
#include "game/ui/gcUIBorderInstance.h"

#include "engine/sprite/eSprite.h"
#include "game/ui/gcUIBorder.h"

#include <cmath>

C_REFLECTED_TYPE(gcUIBorderInstance, "UI Border Group Instance", 0x4FDAC398, &gcUIBorderInstance::New, nullptr,
                 nullptr, 0)

const gcUIBorder* gcUIBorderInstance::GetBorder() const
{
    return m_node && m_node->IsA(gcUIBorder::Type()) ? static_cast<const gcUIBorder*>(m_node) : nullptr;
}

void gcUIBorderInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIBorderInstance::Type()))
        return;
    gcUIGroupInstance::AssignCopy(source);
    const gcUIBorderInstance& other = *static_cast<const gcUIBorderInstance*>(source);
    m_minContentSize = other.m_minContentSize;
    m_sprite = other.m_sprite;
    m_drawSprite = other.m_drawSprite;
}

void gcUIBorderInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIGroupInstance::Reset(pool, resetBase);
    // The node's values are taken again even without resetBase. m_drawSprite is not touched here
    // and follows at the next OnUpdateState.
    if (const gcUIBorder* border = GetBorder())
    {
        m_minContentSize = border->m_minContentSize;
        m_sprite = border->m_sprite;
    }
}

bool gcUIBorderInstance::SetSprite(cHandleT<eSprite> sprite)
{
    if (sprite == m_sprite)
        return false;
    m_sprite = sprite;
    SetDirtySize();
    return true;
}

bool gcUIBorderInstance::SetLocalSize(const mVec2& size)
{
    if (size.x == m_minContentSize.x && size.y == m_minContentSize.y)
        return false;
    m_minContentSize = size;
    SetDirtySize();
    return true;
}

void gcUIBorderInstance::OnPreUpdateSize()
{
    gcUIGroupInstance::OnPreUpdateSize();
    if (GetBorder())
        m_bounds.Extend(CentredRect(m_minContentSize));
}

void gcUIBorderInstance::OnUpdateSize()
{
    const gcUIBorder* border = GetBorder();
    if (!border)
        return;
    // Taken before the bounds change. An empty box has no meaningful max minus min, so its extent
    // stays 0.
    const bool empty = m_bounds.IsEmpty();
    mVec3 extent(0.0f, 0.0f, 0.0f);
    if (!empty)
        extent.Sub(m_bounds.max, m_bounds.min);
    // A sprite may answer a frame that is not finite (a tiled sprite of no
    // size): that is no frame, so the bounds stay finite.
    mVec2 frame(0.0f, 0.0f);
    bool framed = false;
    if (const eSprite* sprite = m_sprite.Get())
    {
        mVec2 asked(0.0f, 0.0f);
        sprite->GetBorderSize(mVec2(extent.x, extent.z), m_minContentSize, border->IsTiled(), &asked);
        if (std::isfinite(asked.x) && std::isfinite(asked.y))
        {
            frame = asked;
            framed = true;
        }
    }
    // Half of what the frame has over the content on each axis; frame.y belongs to z. Content 100
    // wide in a frame of 120 gives d.x = 10. Without a frame d.x is -50, which moves both edges to
    // the centre, so a margin counts from there and widens the box only when it exceeds 50.
    const mVec3 d(0.5f * (frame.x - extent.x), -0.5f * extent.y, 0.5f * (frame.y - extent.z));
    const float* margins = border->m_margins;
    if (!empty)
    {
        // The box grows to the frame and the margins; it never shrinks.
        mVec3 low;
        mVec3 high;
        low.Sub(m_bounds.min, d);
        high.Add(m_bounds.max, d);
        // With x from -50 to 50, a frame of 120 and a left margin of 5, low.x is -60 and the edge
        // becomes -65. With a frame of 80, low.x is -40, the candidate is -45 and the edge stays
        // at -50. The y range is left alone.
        m_bounds.min.x = std::fmin(m_bounds.min.x, low.x - margins[gcUIBorder::kLeft]);
        m_bounds.min.z = std::fmin(m_bounds.min.z, low.z - margins[gcUIBorder::kBottom]);
        m_bounds.max.x = std::fmax(m_bounds.max.x, high.x + margins[gcUIBorder::kRight]);
        m_bounds.max.z = std::fmax(m_bounds.max.z, high.z + margins[gcUIBorder::kTop]);
    }
    else if (framed)
    {
        // The extent is 0 here, so d is half the frame and the box lies around the origin: a frame
        // of 40 by 20 spans x -20 to 20 and z -10 to 10 before the margins. Without a frame the
        // bounds stay empty.
        m_bounds.Set(mVec3(-d.x - margins[gcUIBorder::kLeft], 0.0f, -d.z - margins[gcUIBorder::kBottom]),
                     mVec3(d.x + margins[gcUIBorder::kRight], 0.0f, d.z + margins[gcUIBorder::kTop]));
    }
}

void gcUIBorderInstance::OnRefTextures(eDrawContext& dc, bool ref) const
{
    // The same conditions as in OnDraw, so the textures referenced are those of the frame that
    // gets drawn.
    if (GetBorder() && !m_stateBounds.IsEmpty())
        if (eSprite* sprite = m_drawSprite.Get())
            sprite->RefTextures(dc, ref);
    gcUIWidgetInstance::OnRefTextures(dc, ref);
}

void gcUIBorderInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    const gcUIBorder* border = GetBorder();
    if (border && !m_stateBounds.IsEmpty())
        if (eSprite* sprite = m_drawSprite.Get())
        {
            mVec3 extent;
            extent.Sub(m_stateBounds.max, m_stateBounds.min);
            const mVec2 size(extent.x, extent.z);
            // Uneven margins move the box off the origin, so the centre is worked out from the
            // bounds: x from -65 to 60 gives -2.5.
            const mVec2 centre(m_stateBounds.min.x + 0.5f * extent.x, m_stateBounds.min.z + 0.5f * extent.z);
            const uint32_t flags = eSprite::kDrawBorder | (border->IsTiled() ? eSprite::kDrawTile : 0u);
            sprite->Draw(dc, camera, world, &size, &centre, opacity, flags);
        }
    // Comes after the frame, which would otherwise cover the children.
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
}

void gcUIBorderInstance::OnUpdateState()
{
    gcUIGroupInstance::OnUpdateState();
    // A sprite set after this point is not drawn until the next state update.
    m_drawSprite = m_sprite;
}
