#pragma once
// A cinematic streamed into one of the game's two cinematic pools. So far
// what the frame loops and the game's pool resets ask of it: the two that
// may be loaded (none is before streamed cinematics land) and whether one
// plays full-screen.
class gcStreamedCinematic
{
public:
    static constexpr int kSlots = 2;

    virtual ~gcStreamedCinematic() = default;

    static bool IsFullscreenPlaying() { return false; }

    static gcStreamedCinematic* s_pStreamedCinematics[kSlots];
};
