#pragma once
// Gives a player slot a viewport: the player's camera is from then on that
// viewport's game camera.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

class gcDoPlayerSetViewport : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlayerSetViewport, gcAction)
    GC_NODE_FRAME(gcDoPlayerSetViewport)
public:
    explicit gcDoPlayerSetViewport(cBase* owner = nullptr) : gcAction(owner), m_player(this), m_viewport(this) {}

    // 0.0 always. The player (0-7) is evaluated and checked before the
    // viewport (0-4); either out of range changes nothing.
    float Evaluate() const override;

    gcDesiredValue& GetPlayer() { return m_player; }
    gcDesiredValue& GetViewport() { return m_viewport; }

private:
    gcDesiredValue m_player;
    gcDesiredValue m_viewport;
};
