#pragma once
// The marquee's instance: a text box whose window is its maximum size (also
// what it reports and accepts as its local size). Text wider than the
// window holds at its start for the node's pause, moves left at the node's
// speed, comes back in at the right edge once it has left on the left, and
// holds again when it is back at its start. The scroll state lives only in
// memory: the save stream is the text box's.
#include "core/cTimeValue.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "math/mVec2.h"

class gcUIMarquee;

class gcUIMarqueeInstance : public gcUITextBoxInstance
{
    C_REFLECTED_CLASS(gcUIMarqueeInstance, gcUITextBoxInstance)
public:
    explicit gcUIMarqueeInstance(cBase* owner = nullptr) : gcUITextBoxInstance(owner) {}

    // The text box part, then the scroll state.
    void AssignCopy(const cBase* source) override;
    // With resetBase the text box part first; then, with a node, the text
    // back at its start with the pause starting again.
    void Reset(cMemPool* pool, bool resetBase) override;

    // The window size is the maximum size of the update record.
    mVec2 GetLocalSize() const override { return m_updateState.m_maxSize; }
    bool SetLocalSize(const mVec2& size) override;

    // A new text starts again at 0 with a new pause.
    void OnTextChanged() override;
    // The children's appearance first; then the scroll step.
    void OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData) override;
    // Measures the text; the bounds become the window.
    void OnUpdateSize() override;
    // The text moved by the draw-side offset and the children, clipped to
    // the window; the scissor in force before is restored (and the stencil
    // test switched off for a dialog shown in the world).
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // The text box's state copy, then the draw-side offset.
    void OnUpdateState() override;

    // The window: the larger of the local and maximum widths; the largest of
    // the local and maximum heights and the measured text height.
    static mVec2 WindowSize(const gcDrawState& state);

    cTimeValue GetScrollTime() const { return m_scrollTime; }
    float GetScrollOffset() const { return m_scrollOffset; }
    float GetDrawScrollOffset() const { return m_drawScrollOffset; }
    // The node as a marquee; null without one.
    const gcUIMarquee* GetMarquee() const;

private:
    // Stores a new offset; a change marks the state.
    void SetScrollOffset(float offset);

    cTimeValue m_scrollTime;
    float m_scrollOffset = 0.0f;
    float m_drawScrollOffset = 0.0f;
};
