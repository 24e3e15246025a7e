#include "engine/audio/eSound.h"

#include "engine/audio/eSoundEffect.h"

const float eSound::s_f12thRoot2 = 1.0594631f;
int eSound::s_nMuteAll3D = 0;
eSound* eSound::s_sounds2D = nullptr;
int eSound::s_nSounds2D = 0;
uint8_t eSound::s_n2DHandleSeed = 0;
eSound::tEventCallback eSound::s_pCinematicEvent = nullptr;

eSound* eSound2DHandle::Get() const
{
    const int slot = m_value & 0xFF;
    if (m_value == 0 || !eSound::s_sounds2D || slot >= eSound::s_nSounds2D)
        return nullptr;
    eSound* sound = &eSound::s_sounds2D[slot];
    return sound->Get2DHandle() == *this && sound->IsPlaying() ? sound : nullptr;
}

eSound2DHandle eSound::Play2D(const eSoundEffect* effect, cTimeValue start, tEventCallback callback, void* userData,
                              int userValue, int, int)
{
    if (!effect)
        return eSound2DHandle();
    for (int i = 0; i < s_nSounds2D; ++i)
    {
        eSound& slot = s_sounds2D[i];
        if (slot.IsPlaying())
            continue;
        s_n2DHandleSeed = static_cast<uint8_t>(s_n2DHandleSeed + 1);
        if (s_n2DHandleSeed == 0)
            s_n2DHandleSeed = 1;
        slot.m_n2DHandle = static_cast<uint16_t>(i + s_n2DHandleSeed * 256);
        if (callback)
            s_pCinematicEvent = callback;
        slot.m_pUserData = userData;
        slot.m_nUserValue = userValue;
        slot.m_effect = cHandleT<eSoundEffect>(effect);
        slot.m_start = start;
        return slot.Get2DHandle();
    }
    return eSound2DHandle();
}

void eSound::Stop(bool)
{
    m_effect.Empty();
}
