#pragma once
// The mixer. Only what start-up and the reset handler call exists so far.
class eAudio
{
public:
    // Stops every playing sound; with wait, also waits until the voices
    // have fallen silent.
    static void StopAllSounds(bool wait);
};
