#pragma once
// The group kind's widget instance: the root of every UI template instance
// and the base of the framing and clipping kinds. It resolves its node's
// size codes at each size pass (unless a script pinned an axis through
// SetLocalSize) and puts the rectangle of that size, centred on its origin,
// into its bounds before the children's bounds join them. Drawing reads
// only the draw-side size.
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mVec2.h"

class gcUIGroup;

class gcUIGroupInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUIGroupInstance, gcUIWidgetInstance)
public:
    explicit gcUIGroupInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}

    // The widget part (as widgets copy: no links, owner or children), then
    // both sizes.
    gcUIGroupInstance& operator=(const gcUIGroupInstance& source);
    // The same from a source of the group's type; nothing from another.
    void AssignCopy(const cBase* source) override;
    // With resetBase the widget part first (children included); then, with
    // a group node, the node's stored size, codes included. The width-set
    // and height-set flags stay.
    void Reset(cMemPool* pool, bool resetBase) override;

    mVec2 GetLocalSize() const override { return m_size; }
    // False when the size is unchanged; else pins each axis that changes,
    // stores the size, marks the size and answers true.
    bool SetLocalSize(const mVec2& size) override;
    // Resolves the node's size codes on the axes not pinned and merges the
    // own rectangle into the bounds. Nothing without a group node.
    void OnPreUpdateSize() override;
    // The widget's draw state, then the draw-side size.
    void OnUpdateState() override;
    // The size: 8 raw bytes, width then height, big-endian floats.
    void OnWrite(cOutStream& stream) const override;
    // Reads the size back; false, with nothing changed, for a stream that
    // ends early. Marks nothing.
    bool OnRead(cInStream& stream) override;

    const mVec2& GetSize() const { return m_size; }
    const mVec2& GetDrawSize() const { return m_drawSize; }

protected:
    // The node when it is a group (or a kind built on it), else null.
    const gcUIGroup* GetGroup() const;

    mVec2 m_size{0.0f, 0.0f};
    mVec2 m_drawSize{0.0f, 0.0f};
};
