#pragma once
// Starts (optionally from zero) or stops the referenced timer. Refused on a
// peer without full authority over the game.
#include "game/ref/gcDesiredTimer.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoTimerActivate : public gcAction
{
    C_REFLECTED_CLASS(gcDoTimerActivate, gcAction)
    GC_NODE_FRAME(gcDoTimerActivate)
public:
    explicit gcDoTimerActivate(cBase* owner = nullptr) : gcAction(owner), m_timer(this) {}

    // 1.0; 0.0 when refused or without a timer.
    float Evaluate() const override;

    gcDesiredTimer& GetTimer() { return m_timer; }
    void SetActivate(bool on) { m_bActivate = on; }
    void SetRestart(bool restart) { m_bRestart = restart; }
    bool GetActivate() const { return m_bActivate; }
    bool GetRestart() const { return m_bRestart; }

private:
    gcDesiredTimer m_timer;
    bool m_bActivate = true;
    bool m_bRestart = false;
};
