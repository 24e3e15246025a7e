#pragma once
// The button widget's instance: a sprite widget that recomputes, at every
// appearance update of its dialog, whether a pointer presses it. A pointer
// presses it when the widget is under a pointer, that pointer's primary
// button is held, the widget can take focus and the dialog's record of the
// pointer names it as the widget the button went down on. The mouse is
// asked first, then each present controller with its pointer on: every
// pointer asked overwrites the bit, so the last one decides.
#include "game/ui/gcUISpriteInstance.h"

#include <cstdint>

class gcUIButtonInstance : public gcUISpriteInstance
{
    C_REFLECTED_CLASS(gcUIButtonInstance, gcUISpriteInstance)
public:
    static constexpr uint32_t kStatePressed = 0x1;

    explicit gcUIButtonInstance(cBase* owner = nullptr) : gcUISpriteInstance(owner) {}

    // With resetBase the sprite widget's reset; then, with a node, the
    // pressed bit clears.
    void Reset(cMemPool* pool, bool resetBase) override;
    // The sprite widget's copy, then the pressed bit.
    void AssignCopy(const cBase* source) override;
    // Inside a dialog: the pressed bit from the pointers; then the base's
    // appearance update.
    void OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData) override;

    uint32_t GetButtonState() const { return m_buttonState; }
    bool IsPressed() const { return (m_buttonState & kStatePressed) != 0; }

private:
    void SetPressed(bool pressed);

    uint32_t m_buttonState = 0;
};
