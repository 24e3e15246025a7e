#pragma once
// The eight full-screen effect slots that every camera carries. A slot is
// inactive, fading in, fully in or fading out; the effect it shows is held
// by handle, so an unloaded effect simply stops drawing. The slots go into
// the save data with the game camera.
#include "core/cHandle.h"
#include "core/cTimeValue.h"

class cInStream;
class cOutStream;
class eCamera;
class eCameraEffect;
class eDrawContext;

class eCameraEffectMgr
{
public:
    static constexpr int kNumSlots = 8;

    struct eSlot
    {
        bool m_bActive = false;
        float m_fIntensity = 1.0f; // 0 to 1
        float m_fRate = 0.0f;      // +1 fading in, -1 fading out
        cTimeValue m_fadeTime;
        cHandleT<eCameraEffect> m_effect;
    };

    // Turns a slot's effect on (fading in from where it stands, or from 0
    // for a different effect) or off (fading out; the slot keeps its
    // effect). A fade time of 0 jumps to the end. Slots outside 0-7 are
    // ignored.
    void EnableEffect(int slot, bool enable, cTimeValue fadeTime, cHandleT<eCameraEffect> effect);
    // Advances the fades of the active slots by a time step.
    void Update(cTimeValue dt);
    // Every slot inactive; intensity, rate, fade time and effect stay.
    void Reset();
    // Queues one record per resolving layer material of every active slot's
    // effect, drawn by the effect's quad at the slot's intensity.
    void AddDrawInfos(eDrawContext& dc, const eCamera& camera) const;

    // The slots in order as bits: active, intensity, rate, fade time and
    // effect key each. Read gives the null handle for a key that names no
    // loaded camera effect.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    eSlot m_slots[kNumSlots];
};
