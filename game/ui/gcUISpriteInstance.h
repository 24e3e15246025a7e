#pragma once
// The sprite widget's instance: a sprite and its size on the update side,
// both copied to the draw side at the frame's hand-over. The size pass
// resolves the node's size codes (-4: the sprite's own size) on the axes no
// script pinned, and puts the sprite's rectangle, centred on the origin,
// into the bounds after the children's. Drawing shows the sprite under the
// children.
#include "core/cHandle.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mVec2.h"

class eSprite;
class gcUISprite;

class gcUISpriteInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUISpriteInstance, gcUIWidgetInstance)
public:
    explicit gcUISpriteInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}

    // The widget part, then the sprite, the size and both draw copies.
    // Nothing from another kind.
    void AssignCopy(const cBase* source) override;
    // With resetBase the widget part first; then, with a sprite node, the
    // node's sprite and size (codes included).
    void Reset(cMemPool* pool, bool resetBase) override;

    cHandleT<eSprite> GetSprite() const override { return m_sprite; }
    // False for the sprite held; else stores it, marks the size and
    // answers true.
    bool SetSprite(cHandleT<eSprite> sprite) override;
    mVec2 GetLocalSize() const override { return m_size; }
    // False when the size is unchanged; else pins each axis that changes,
    // stores the size, marks the size and answers true.
    bool SetLocalSize(const mVec2& size) override;
    // Resolves the node's size codes on the axes not pinned.
    void OnPreUpdateSize() override;
    // Merges the sprite's rectangle into the bounds.
    void OnUpdateSize() override;
    // The sprite's textures (draw side, with a node), then the children's.
    void OnRefTextures(eDrawContext& dc, bool ref) const override;
    // The draw-side sprite at the draw-side size with the node's tiled and
    // border-mode bits, then the children as the base draws them.
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // The widget's draw state, then the draw copies of sprite and size.
    void OnUpdateState() override;
    // The sprite's key, then the size as 8 raw big-endian bytes.
    void OnWrite(cOutStream& stream) const override;
    // Reads the same back; false, with nothing changed, for a stream that
    // ends early. Marks nothing.
    bool OnRead(cInStream& stream) override;

    const mVec2& GetSize() const { return m_size; }
    const mVec2& GetDrawSize() const { return m_drawSize; }
    const cHandleT<eSprite>& GetDrawSprite() const { return m_drawSprite; }

private:
    // The node when it is a sprite node (or a kind built on it), else null.
    const gcUISprite* GetSpriteNode() const;

    cHandleT<eSprite> m_sprite;
    cHandleT<eSprite> m_drawSprite;
    mVec2 m_size{0.0f, 0.0f};
    mVec2 m_drawSize{0.0f, 0.0f};
};
