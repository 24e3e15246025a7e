#pragma once
// A cinematic streamed into one of the game's two cinematic pools. So far
// what the frame loops and the game's pool resets ask of it: the two that
// may be loaded (none is before streamed cinematics land) and whether one
// plays full-screen.
class cBase;

class gcStreamedCinematic
{
public:
    static constexpr int kSlots = 2;

    virtual ~gcStreamedCinematic() = default;

    static bool IsFullscreenPlaying() { return false; }
    // Stops and deletes the loaded streamed cinematics that owner owns;
    // none is loaded before streamed cinematics land.
    static void Delete(cBase*) {}

    static gcStreamedCinematic* s_pStreamedCinematics[kSlots];
};
