#include "engine/platform/wii/eAudioPlatform.h"

// Nothing plays yet: there are no voices to start or stop.
bool eAudioPlatform::Initialize()
{
    return true;
}

void eAudioPlatform::Uninitialize() {}
