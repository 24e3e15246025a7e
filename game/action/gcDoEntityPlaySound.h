#pragma once
// Plays a sound effect on one of an entity's sound channels (the emitter
// of one of its template's sound configs), stops the channel, moves a
// script parameter of what the channel plays, or asks whether it plays. A
// channel whose config is replicated is left to the machine that controls
// the entity; the others play on every machine.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredSoundEffect.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eSound;
class gcEntity;

class gcDoEntityPlaySound : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityPlaySound, gcAction)
    GC_NODE_FRAME(gcDoEntityPlaySound)
public:
    enum : int32_t
    {
        kModePlay = 0,
        kModeStop = 1,
        kModeSetParam = 2,
        kModeIsPlaying = 3,
    };

    explicit gcDoEntityPlaySound(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_channel(this), m_soundEffect(this), m_time(this), m_paramIndex(this),
          m_paramValue(this), m_controller(this)
    {
    }

    // Only asking (mode 3) answers 1, while the channel's emitter plays;
    // every other mode answers 0, also when it did its work.
    float Evaluate() const override;

    // The Wii Remote speaker a play takes: the operand truncated toward
    // zero when it names one of the four, else -1 (none: the emitter leaves
    // every speaker), also when it is empty.
    int GetController() const;

    int32_t m_nMode = kModePlay;
    gcDesiredEntity m_entity;
    gcDesiredValue m_channel;
    gcDesiredSoundEffect m_soundEffect;
    // Seconds, 0 when negative: where a play starts in the effect, or how
    // long a parameter takes to move.
    gcDesiredValue m_time;
    gcDesiredValue m_paramIndex;
    gcDesiredValue m_paramValue;
    // The emitter's sound events go to the entity.
    bool m_bRouteEvents = false;
    gcDesiredValue m_controller;

private:
    // Records of versions 3 and 4 hold nothing of the action's own: what
    // follows the action base is passed over.
    static bool EndsAfterMembers(uint32_t version) { return version <= 4; }
    // The emitter of the channel; null outside the entity's channels.
    static eSound* Channel(const gcEntity& entity, int channel);
};
