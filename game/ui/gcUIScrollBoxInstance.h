#pragma once
// The scroll box's instance: a group whose bounds are its own rectangle
// alone, whatever its children, and which draws its children clipped to
// that rectangle and moved along its own x and z axes by the scroll
// position. Any position is kept as given; it is not part of the saved
// state.
#include "game/ui/gcUIGroupInstance.h"
#include "math/mVec2.h"

class gcUIScrollBoxInstance : public gcUIGroupInstance
{
    C_REFLECTED_CLASS(gcUIScrollBoxInstance, gcUIGroupInstance)
public:
    explicit gcUIScrollBoxInstance(cBase* owner = nullptr) : gcUIGroupInstance(owner) {}

    // The group part, then both scroll positions. Nothing from another kind.
    void AssignCopy(const cBase* source) override;
    // With resetBase the group part first; then, with a node, the scroll
    // position back to (0, 0).
    void Reset(cMemPool* pool, bool resetBase) override;

    // False when the position is unchanged; else stores it, marks the size
    // and answers true.
    bool SetScrollPos(const mVec2& position) override;
    mVec2 GetScrollPos() const override { return m_scrollPos; }
    // The bounds become the own rectangle.
    void OnUpdateSize() override;
    // The children, moved by the draw-side scroll position, inside a mask
    // of the draw-side size; the scissor in force before is restored (and
    // the stencil test switched off for a dialog shown in the world).
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // The group's state copy, then the draw-side scroll position.
    void OnUpdateState() override;

    const mVec2& GetDrawScrollPos() const { return m_drawScrollPos; }

private:
    mVec2 m_scrollPos{0.0f, 0.0f};
    mVec2 m_drawScrollPos{0.0f, 0.0f};
};
