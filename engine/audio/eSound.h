#pragma once
// A sound emitter. Declared here with what the console voices use of it.
class eSound
{
public:
    // The twelfth root of 2: a semitone as a frequency ratio.
    static const float s_f12thRoot2;
};
