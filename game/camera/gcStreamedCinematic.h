#pragma once
// A streamed cinematic ("Cinematics", "cin"): a cinematic that brings its
// own content. A factory whose groups hold what only it needs, with the
// cinematic that plays over them, loaded on demand into the game's loading
// pool or into one of its two cinematic halves.
//
// Two may be loaded at a time, one per slot: the current slot holds the one
// that plays or is about to; a new one takes the other slot. So far what the
// game's loading and movies, the frame loops and the pool resets ask of it;
// playing, removal and deletion by owner come with the map's handling of
// streamed cinematics.
#include "core/cFactory.h"
#include "game/camera/gcCinematic.h"

class gcCinematicInstance;

class gcStreamedCinematic : public cFactory
{
    C_REFLECTED_CLASS(gcStreamedCinematic, cFactory)
public:
    static constexpr int kSlots = 2;
    static constexpr unsigned kVersion = 2;
    // Clean mark of the streamed cinematic in slot s: kSlotMark << s.
    static constexpr unsigned kSlotMark = kDefaultCleanMark << 4;

    // Takes the slot that is not current (GetFreeSlot). The pool that holds
    // it, and that pool's video and audio pools, get it as their factory.
    // halfPool: it lives in its slot's half of the loading pool.
    explicit gcStreamedCinematic(cBase* owner = nullptr, bool halfPool = false);
    // Deletes its groups and empties its slot.
    ~gcStreamedCinematic() override;

    // A block of version 1 or 2: the factory record, from version 2 the
    // groups, then the cinematic's block. Another version, or broken data,
    // is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies nothing.
    void AssignCopy(const cBase*) override {}

    // The running map's flags say a cinematic fills the screen: 0x4000 and
    // 0x1000 together, or 0x200000.
    static bool IsFullscreenPlaying();
    // A full-screen streamed cinematic is loading or playing: 0x4000 and
    // 0x2000 together. False without a map.
    static bool IsFullscreenInProgress();
    // Stops and deletes the loaded streamed cinematics that owner owns;
    // deletion by owner comes with the map's handling of streamed
    // cinematics.
    static void Delete(cBase*) {}
    // The current streamed cinematic (the slot s_nStreamedCinematic
    // selects); null when none.
    static gcStreamedCinematic* Get();
    // The slot a new streamed cinematic takes: the one that is not current.
    static int GetFreeSlot() { return s_nStreamedCinematic == 0 ? 1 : 0; }
    // Leaves the world; nothing of it is in the world yet.
    void RemoveFromWorld() {}

    int GetSlot() const { return m_nSlot; }
    bool IsHalfPool() const { return m_bHalfPool; }
    gcCinematic& GetCinematic() { return m_cinematic; }
    // The instance that plays it; null before it starts.
    gcCinematicInstance* GetInstance() const { return m_pInstance; }
    void SetInstance(gcCinematicInstance* instance) { m_pInstance = instance; }
    // Its cinematic lets the player skip it.
    bool CanSkip() const { return m_bCanSkip; }
    void SetCanSkip(bool on) { m_bCanSkip = on; }
    // Its instance stopped: it is to be removed, and it has finished.
    bool IsRemovePending() const { return m_bRemovePending; }
    void SetRemovePending(bool on) { m_bRemovePending = on; }
    bool IsFinished() const { return m_bFinished; }
    void SetFinished(bool on) { m_bFinished = on; }

    static gcStreamedCinematic* s_pStreamedCinematics[kSlots];
    static int s_nStreamedCinematic;

private:
    gcCinematic m_cinematic;
    gcCinematicInstance* m_pInstance = nullptr;
    bool m_bHalfPool;
    bool m_bCanSkip = false;
    bool m_bRemovePending = false;
    bool m_bFinished = false;
    int32_t m_nSlot;
};
