#pragma once
// Plays a sound effect without a place in the world on one of the mixer's
// 2-D slots, and later stops, pauses, resumes or re-parameterises it: the
// one play a handle names, or (by effect) every 2-D play of the effect.
// Also answers whether such plays go on and how far the effect's streamed
// data is ready.
//
// Results: the new play's 16-bit handle as a number (play), the streamed
// status, 1.0 or 0.0 (is playing); 0.0 for everything else, also on
// success.
#include "game/ref/gcDesiredSoundEffect.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoPlay2dSound : public gcAction
{
    C_REFLECTED_CLASS(gcDoPlay2dSound, gcAction)
    GC_NODE_FRAME(gcDoPlay2dSound)
public:
    enum eOp : int32_t
    {
        kPlay = 0,
        kStop = 1,
        kPause = 2,
        kResume = 3,
        kSetParam = 4,
        kStreamedStatus = 5,
        kIsPlaying = 6,
    };

    explicit gcDoPlay2dSound(cBase* owner = nullptr)
        : gcAction(owner), m_soundEffect(this), m_time(this), m_handle(this), m_paramIndex(this), m_paramValue(this),
          m_controller(this)
    {
    }

    float Evaluate() const override;

    void SetOp(int32_t op) { m_op = op; }
    void SetByEffect(bool byEffect) { m_bByEffect = byEffect; }
    int32_t GetOp() const { return m_op; }
    bool IsByEffect() const { return m_bByEffect; }
    gcDesiredSoundEffect& GetSoundEffect() { return m_soundEffect; }
    gcDesiredValue& GetTime() { return m_time; }
    gcDesiredValue& GetHandle() { return m_handle; }
    gcDesiredValue& GetParamIndex() { return m_paramIndex; }
    gcDesiredValue& GetParamValue() { return m_paramValue; }
    gcDesiredValue& GetController() { return m_controller; }

private:
    // Blocks of versions 8 and 9 end after the effect.
    static bool EndsAfterMembers(uint32_t version) { return version < 10; }

    int32_t m_op = kPlay;
    gcDesiredSoundEffect m_soundEffect;
    gcDesiredValue m_time;
    gcDesiredValue m_handle;
    gcDesiredValue m_paramIndex;
    gcDesiredValue m_paramValue;
    bool m_bByEffect = false;
    gcDesiredValue m_controller;
};
