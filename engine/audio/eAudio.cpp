#include "engine/audio/eAudio.h"

#include "core/cMemPool.h"

int32_t eAudio::s_nChannels = 0;
int32_t eAudio::s_nAllPausedCount = 0;
float eAudio::s_fMasterVolume = 1.0f;
cDynamicMemPool eAudio::s_instancePool("SoundInstances", 0, 0);

bool eAudio::Initialize(cTimeValue)
{
    s_nChannels = GetNumPlatformChannels();
    return true;
}

void eAudio::Uninitialize() {}

void eAudio::StopAllSounds(bool wait)
{
    if (wait)
        PlatformWaitForStop();
}

void eAudio::PauseAllSounds()
{
    ++s_nAllPausedCount;
}

void eAudio::ResumeAllSounds()
{
    --s_nAllPausedCount;
}

void eAudio::Update(cTimeValue step, int, const mOCS*, const mVec3*)
{
    PlatformUpdate(step);
}
