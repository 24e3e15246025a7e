#pragma once
// The border widget's instance: a group whose size pass asks its sprite how
// large a frame must be to hold everything in its bounds (at least its
// minimum content size), grows the bounds by the frame and the node's
// margins (never shrinking them), and whose drawing puts the frame over the
// whole bounds, behind the children. Its local size is the minimum content
// size.
#include "core/cHandle.h"
#include "game/ui/gcUIGroupInstance.h"
#include "math/mVec2.h"

class eSprite;
class gcUIBorder;

class gcUIBorderInstance : public gcUIGroupInstance
{
    C_REFLECTED_CLASS(gcUIBorderInstance, gcUIGroupInstance)
public:
    explicit gcUIBorderInstance(cBase* owner = nullptr) : gcUIGroupInstance(owner) {}

    // The group part, then the minimum content size and both sprites.
    // Nothing from another kind.
    void AssignCopy(const cBase* source) override;
    // With resetBase the group part first; then, with a border node, the
    // node's minimum content size and sprite.
    void Reset(cMemPool* pool, bool resetBase) override;

    cHandleT<eSprite> GetSprite() const override { return m_sprite; }
    // False for the sprite held; else stores it, marks the size and
    // answers true.
    bool SetSprite(cHandleT<eSprite> sprite) override;
    mVec2 GetLocalSize() const override { return m_minContentSize; }
    // Sets the minimum content size: false when unchanged; else stores it,
    // marks the size and answers true. Pins no axis of the group size.
    bool SetLocalSize(const mVec2& size) override;
    // The group's rectangle, then the minimum content rectangle.
    void OnPreUpdateSize() override;
    // Grows the bounds by the frame the sprite gives for them and by the
    // margins. A frame size that is not finite counts as no frame.
    void OnUpdateSize() override;
    // The frame's textures (draw side), then the children's.
    void OnRefTextures(eDrawContext& dc, bool ref) const override;
    // The frame over the draw bounds in border mode (tiled when the node
    // says so), then the children as the base draws them.
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // The group's state copy, then the draw-side sprite.
    void OnUpdateState() override;

    const mVec2& GetMinContentSize() const { return m_minContentSize; }
    const cHandleT<eSprite>& GetDrawSprite() const { return m_drawSprite; }

private:
    // The node when it is a border, else null.
    const gcUIBorder* GetBorder() const;

    mVec2 m_minContentSize{0.0f, 0.0f};
    cHandleT<eSprite> m_sprite;
    cHandleT<eSprite> m_drawSprite;
};
