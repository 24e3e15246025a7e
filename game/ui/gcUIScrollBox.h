#pragma once
// The scroll box widget kind: a group that shows its children through a
// window of its own size, shifted by a scroll position that scripts set.
#include "game/ui/gcUIGroup.h"

#include <cstdint>

class gcUIScrollBox : public gcUIGroup
{
    C_REFLECTED_CLASS(gcUIScrollBox, gcUIGroup)
public:
    static constexpr uint32_t kVersion = 1;

    explicit gcUIScrollBox(cBase* owner = nullptr) : gcUIGroup(owner) {}

    // A block of version 1 holding the group block (version 10). Another
    // version or a failing group block skip the whole block, leave the size
    // as it was and fail the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcUIScrollBoxInstance.
    const cType* GetInstanceType() const override;
};
