#pragma once
// The marquee widget kind: a text box whose text, when wider than its
// window, scrolls left through it, pausing at its start position each time
// it gets back there (gcUIMarqueeInstance).
#include "game/ui/gcUITextBox.h"

#include <cstdint>

class gcUIMarquee : public gcUITextBox
{
    C_REFLECTED_CLASS(gcUIMarquee, gcUITextBox)
public:
    static constexpr uint32_t kNewestVersion = 3;
    // m_marqueeFlags.
    static constexpr uint32_t kFlagNoPause = 0x1; // the text keeps moving through its start position

    explicit gcUIMarquee(cBase* owner = nullptr) : gcUITextBox(owner) {}

    // A block of version 1 to 3: the text box block, the flags, the pause
    // and the speed; version 2 then holds 8 bytes that are passed over.
    // Another version, data that ends early or a failing text box block skip
    // the whole block and fail the read, leaving the marquee fields alone.
    bool Read(cFile& file, cMemPool* pool) override;
    // The text box copy, then the three fields.
    void AssignCopy(const cBase* source) override;
    // gcUIMarqueeInstance.
    const cType* GetInstanceType() const override;

    // 0 until a stored block sets it.
    uint32_t m_marqueeFlags = 0;
    // Ticks of 1/600 s the text holds at its start position.
    int32_t m_pauseTime = 600;
    // Units per second the text moves left.
    int32_t m_scrollSpeed = 32;
};
