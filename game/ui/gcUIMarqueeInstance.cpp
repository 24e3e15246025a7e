/*
 * Scrolls text that is wider than its window. OnUpdateAppearance moves the offset with time on the
 * update side, OnUpdateState hands it to the draw side, and OnDraw shifts the text by that copy.
 * Offset 0 is the start position, negative offsets lie to its left, and an offset equal to the
 * window width brings the text back in at the right.
 */
#include "game/ui/gcUIMarqueeInstance.h"

#include "engine/render/eDrawContext.h"
#include "engine/render/eViewport.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIMarquee.h"

C_REFLECTED_TYPE(gcUIMarqueeInstance, "UI Marquee Instance", 0xD908849F, &gcUIMarqueeInstance::New, nullptr,
                 nullptr, 0)

const gcUIMarquee* gcUIMarqueeInstance::GetMarquee() const
{
    return m_node && m_node->IsA(gcUIMarquee::Type()) ? static_cast<const gcUIMarquee*>(m_node) : nullptr;
}

mVec2 gcUIMarqueeInstance::WindowSize(const gcDrawState& s)
{
    // The width leaves the text out, since text wider than this result is what makes the marquee
    // scroll; the height takes the text in.
    const float w = s.m_localSize.x > s.m_maxSize.x ? s.m_localSize.x : s.m_maxSize.x;
    float h = s.m_localSize.y > s.m_maxSize.y ? s.m_localSize.y : s.m_maxSize.y;
    if (s.m_textInfo.height > h)
        h = s.m_textInfo.height;
    return mVec2(w, h);
}

void gcUIMarqueeInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIMarqueeInstance::Type()))
        return;
    gcUITextBoxInstance::AssignCopy(source);
    const gcUIMarqueeInstance& other = *static_cast<const gcUIMarqueeInstance*>(source);
    m_scrollTime = other.m_scrollTime;
    m_scrollOffset = other.m_scrollOffset;
    m_drawScrollOffset = other.m_drawScrollOffset;
}

void gcUIMarqueeInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUITextBoxInstance::Reset(pool, true);
    if (m_node)
    {
        m_scrollTime = 0;
        m_scrollOffset = 0.0f;
    }
}

bool gcUIMarqueeInstance::SetLocalSize(const mVec2& size)
{
    mVec2& window = m_updateState.m_maxSize;
    if (size.x == window.x && size.y == window.y)
        return false;
    window = size;
    SetDirtySize();
    return true;
}

void gcUIMarqueeInstance::SetScrollOffset(float offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    SetDirtyState();
}

void gcUIMarqueeInstance::OnTextChanged()
{
    gcUITextBoxInstance::OnTextChanged();
    SetScrollOffset(0.0f);
    m_scrollTime = 0;
}

void gcUIMarqueeInstance::OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData)
{
    gcUIWidgetInstance::OnUpdateAppearance(step, stackData);
    if (static_cast<int>(step) == 0)
        return;
    const float textWidth = m_updateState.m_textInfo.width;
    const float w = WindowSize(m_updateState).x;
    if (textWidth <= w)
    {
        SetScrollOffset(0.0f);
        return;
    }
    const gcUIMarquee* node = GetMarquee();
    if (!node)
        return;
    m_scrollTime += step;
    // At 600 ticks a second, a speed of 32 and a step of 60 ticks move the text 3.2 units left.
    const float next = m_scrollOffset -
                       static_cast<float>(node->m_scrollSpeed) *
                           (static_cast<float>(static_cast<int>(step)) / static_cast<float>(cTimeValue::TICKS_PER_SECOND));
    if (!(node->m_marqueeFlags & gcUIMarquee::kFlagNoPause))
    {
        // m_scrollTime runs on while the text moves, so it stays above the pause until the return
        // to the start clears it.
        if (static_cast<int>(m_scrollTime) <= node->m_pauseTime)
            return;
        if (m_scrollOffset > 0.0f && next <= 0.0f)
        {
            // Back at the start: hold there for a new pause.
            m_scrollTime = 0;
            SetScrollOffset(0.0f);
            return;
        }
    }
    // Text 200 wide in a window 100 wide runs from 0 to -200, jumps to 100 and runs down to 0
    // again.
    if (m_scrollOffset >= 0.0f || next >= -textWidth)
        SetScrollOffset(next);
    else
        SetScrollOffset(w); // wholly out on the left: in again at the right edge
}

void gcUIMarqueeInstance::OnUpdateSize()
{
    // This comes first because WindowSize reads the measured text height.
    UpdateTextSize();
    const mVec2 size = WindowSize(m_updateState);
    m_bounds = mBox(mVec3(-size.x * 0.5f, 0.0f, -size.y * 0.5f), mVec3(size.x * 0.5f, 0.0f, size.y * 0.5f));
}

void gcUIMarqueeInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    const mVec2 window = WindowSize(m_drawState);
    eViewport saved;
    BeginDrawMask(dc, camera, world, window, &saved);
    // Text 200 wide in a window 100 wide gets 50 added, so a run centred on the frame begins at
    // the window's left edge when the offset is 0.
    const float s = m_drawScrollOffset + (m_drawState.m_textInfo.width - window.x) * 0.5f;
    mVec3 shift;
    shift.Xform(mVec3(s, 0.0f, 0.0f), world.basis);
    mOCS textFrame = world;
    textFrame.position.Add(shift);
    DrawText(dc, camera, textFrame, opacity);
    // The children get the unshifted frame, so they do not scroll with the text, but they are
    // still drawn under the mask.
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
    dc.SetScissor(&saved, false);
    if (m_dialog && m_dialog->IsDrawnGeom())
        dc.SetStencilEnable(false);
}

void gcUIMarqueeInstance::OnUpdateState()
{
    gcUITextBoxInstance::OnUpdateState();
    m_drawScrollOffset = m_scrollOffset;
}
