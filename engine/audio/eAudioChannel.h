#pragma once
// One mixer channel: the sample it plays (or last played) and the platform
// voice playing it. A channel is free exactly when its voice is null.
#include "core/cHandle.h"
#include "engine/audio/eSoundData.h"

class eAudioPlatformChannel;

class eAudioChannel
{
public:
    cHandleT<eSoundData> m_sampleData;
    eAudioPlatformChannel* m_pVoice = nullptr;
};
