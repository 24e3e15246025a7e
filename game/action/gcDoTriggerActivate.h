#pragma once
// Switches triggers on or off: the referenced one, or (selection mode 1)
// every trigger of the running map and of its two loaded regions whose mask
// word shares a bit with the action's mask. Refused on a peer without full
// authority over the game.
#include "game/ref/gcDesiredTrigger.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class cFactory;

class gcDoTriggerActivate : public gcAction
{
    C_REFLECTED_CLASS(gcDoTriggerActivate, gcAction)
    GC_NODE_FRAME(gcDoTriggerActivate)
public:
    static constexpr int32_t kSelectByMask = 1;

    explicit gcDoTriggerActivate(cBase* owner = nullptr) : gcAction(owner), m_trigger(this) {}

    // 1.0; 0.0 when refused, without a map (by mask) or without a trigger
    // (by reference). By mask it answers 1.0 whether or not a trigger
    // matched.
    float Evaluate() const override;

    gcDesiredTrigger& GetTrigger() { return m_trigger; }
    void SetActivate(bool on) { m_bActivate = on; }
    void SetMask(uint32_t mask) { m_nMask = mask; }
    void SetSelectionMode(int32_t mode) { m_nSelectionMode = mode; }
    bool GetActivate() const { return m_bActivate; }
    uint32_t GetMask() const { return m_nMask; }
    int32_t GetSelectionMode() const { return m_nSelectionMode; }

private:
    // Switches the masked triggers of one map or region in group order.
    void ActivateMasked(const cFactory* factory) const;

    gcDesiredTrigger m_trigger;
    bool m_bActivate = true;
    uint32_t m_nMask = 0;
    int32_t m_nSelectionMode = 0;
};
