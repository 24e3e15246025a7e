#pragma once
// The console back end of audio. Only start-up and shut-down exist so far.
class eAudioPlatform
{
public:
    // Starts the console's audio; true when it runs.
    static bool Initialize();
    static void Uninitialize();
};
