#pragma once
// The check box widget kind: a sprite widget with its own type and stored
// form (version 4: the sprite block nested, nothing more).
#include "game/ui/gcUISprite.h"

#include <cstdint>

class gcUICheckBox : public gcUISprite
{
    C_REFLECTED_CLASS(gcUICheckBox, gcUISprite)
public:
    static constexpr uint32_t kVersion = 4;

    explicit gcUICheckBox(cBase* owner = nullptr) : gcUISprite(owner) {}

    // Version 4 only; another version or a failing sprite part skip the
    // block and fail the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // As the sprite node copies.
    void AssignCopy(const cBase* source) override;
    // gcUICheckBoxInstance.
    const cType* GetInstanceType() const override;
};
