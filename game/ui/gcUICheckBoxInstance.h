#pragma once
// The check box widget's instance: a sprite widget holding a checked bit
// that only Check changes. Each real change sends message 30 (check
// changed) to the box's own handlers, after the bit has changed, with the
// box as the first object and 1 (checked) or 0 as the first argument.
#include "game/ui/gcUISpriteInstance.h"

#include <cstdint>

class gcUICheckBoxInstance : public gcUISpriteInstance
{
    C_REFLECTED_CLASS(gcUICheckBoxInstance, gcUISpriteInstance)
public:
    static constexpr uint32_t kStateChecked = 0x1;
    static constexpr int kMessageCheckChanged = 30;

    explicit gcUICheckBoxInstance(cBase* owner = nullptr) : gcUISpriteInstance(owner) {}

    // With resetBase the sprite widget's reset; then, with a node,
    // unchecked. No message.
    void Reset(cMemPool* pool, bool resetBase) override;
    // The sprite widget's copy, then the checked bit. No message.
    void AssignCopy(const cBase* source) override;

    // Nothing when checked is the current state; else changes the bit and
    // sends message 30 through Send.
    void Check(bool checked);
    bool IsChecked() const { return (m_checkState & kStateChecked) != 0; }
    uint32_t GetCheckState() const { return m_checkState; }

private:
    uint32_t m_checkState = 0;
};
