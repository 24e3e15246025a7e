#pragma once
// The eight full-screen effect slots that every camera carries. A slot is
// inactive, fading in, fully in or fading out; the effect it shows is held
// by handle, so an unloaded effect simply stops drawing.
#include "core/cHandle.h"
#include "core/cTimeValue.h"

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

    // Every slot inactive; intensity, rate, fade time and effect stay.
    void Reset();
    // Adds the camera's full-screen effects to the view being culled: the
    // number of active slots whose effect resolves (their drawing belongs
    // to the effects themselves).
    int AddDrawInfos(eDrawContext& dc, const eCamera& camera) const;

    eSlot m_slots[kNumSlots];
};
