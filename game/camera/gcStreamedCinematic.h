#pragma once
// A cinematic streamed into one of the game's two cinematic pools. So far
// what the frame loops and the game's pool resets ask of it: the two that
// may be loaded (none is before streamed cinematics land), the current one
// with its cinematic instance and whether it may be skipped, and whether
// one plays full-screen.
class cBase;
class gcCinematicInstance;

class gcStreamedCinematic
{
public:
    static constexpr int kSlots = 2;

    virtual ~gcStreamedCinematic() = default;

    // The running map's flags say a cinematic fills the screen: 0x4000 and
    // 0x1000 together, or 0x200000.
    static bool IsFullscreenPlaying();
    // Stops and deletes the loaded streamed cinematics that owner owns;
    // none is loaded before streamed cinematics land.
    static void Delete(cBase*) {}
    // The current streamed cinematic (the slot s_nStreamedCinematic
    // selects); null when none.
    static gcStreamedCinematic* Get();
    // Leaves the world; nothing of it is in the world yet.
    void RemoveFromWorld() {}

    // The instance that plays it; null before it starts.
    gcCinematicInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(gcCinematicInstance* instance) { m_pInstance = instance; }
    // Its cinematic lets the player skip it.
    bool CanSkip() const { return m_bCanSkip; }
    void SetCanSkip(bool on) { m_bCanSkip = on; }

    static gcStreamedCinematic* s_pStreamedCinematics[kSlots];
    static int s_nStreamedCinematic;

private:
    gcCinematicInstance* m_pInstance = nullptr;
    bool m_bCanSkip = false;
};
