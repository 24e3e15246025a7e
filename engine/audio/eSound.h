#pragma once
// A sound emitter. Declared here with what the console voices use of it.
class eSound
{
public:
    // The twelfth root of 2: a semitone as a frequency ratio.
    static const float s_f12thRoot2;
    // Above 0 while 3-D sounds are muted (a paused game raises it).
    static int s_nMuteAll3D;
};
