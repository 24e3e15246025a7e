#pragma once
// The group widget kind: a node with a size of its own (each component a
// length or a size code that the instances resolve) that holds child widgets.
// The root of every UI template is a group, and the border and the scroll
// box are groups.
#include "game/ui/gcUIWidget.h"
#include "math/mVec2.h"

class cReadBlock;

class gcUIGroup : public gcUIWidget
{
    C_REFLECTED_CLASS(gcUIGroup, gcUIWidget)
public:
    static constexpr uint32_t kVersion = 10;

    explicit gcUIGroup(cBase* owner = nullptr) : gcUIWidget(owner) {}

    // A block of version 10: the node block, then the width and height. A
    // block of another version, or whose node block fails, is skipped to its
    // end and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // A sized widget's block of the given version: the node block, then the
    // width and height. A damaged block marks the tree; a failing block is
    // skipped whole and leaves size as it was.
    static bool ReadSizedNode(cFile& file, cMemPool* pool, gcUIWidget& node, uint32_t version, mVec2& size);
    // The start of a kind built on the group: its own block (open in block)
    // must be of version and hold the group block first, whose size goes to
    // size. Otherwise the block is skipped and the answer is false.
    bool ReadGroupPart(cReadBlock& block, cFile& file, cMemPool* pool, uint32_t version, mVec2& size);
    // The node copy (children included), then the size.
    void AssignCopy(const cBase* source) override;
    // gcUIGroupInstance.
    const cType* GetInstanceType() const override;

    const mVec2& GetSize() const { return m_size; }
    void SetSize(const mVec2& size) { m_size = size; }

private:
    mVec2 m_size{0.0f, 0.0f};
};
