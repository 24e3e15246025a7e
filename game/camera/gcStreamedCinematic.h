#pragma once
// A streamed cinematic ("Cinematics", "cin"): a cinematic that brings its
// own content. A factory whose groups hold what only it needs, with the
// cinematic that plays over them, loaded on demand into the game's loading
// pool or into one of its two cinematic halves.
//
// Two may be loaded at a time, one per slot: the current slot holds the one
// that plays or is about to; a new one takes the other slot. The map starts,
// retires and deletes them (gcMap::HandleStreamedCinematicLoading).
//
// The slots are shared with the background loader's thread, which builds a
// streamed cinematic while the main thread runs the map: a new one publishes
// itself in its slot (release) only once it is built, and the current index
// is read with acquire; every other use is on the main thread.
#include "core/cFactory.h"
#include "game/camera/gcCinematic.h"

#include <atomic>

class gcCinematicInstance;
class gcReplicationVisitor;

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
    // backgroundLoad: it lives in its slot's half of the loading pool and
    // may load while another plays.
    explicit gcStreamedCinematic(cBase* owner = nullptr, bool backgroundLoad = false);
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
    // A full-screen streamed cinematic has started: 0x4000 and 0x8000
    // together. False without a map.
    static bool HasFullscreenStarted();
    // Stops and deletes streamed cinematics. Without an owner the current
    // one; otherwise those of slot 0, then slot 1, that owner owns (through
    // the owners of the streamed cinematic, starting at its own owner). Its
    // instance stops at once; once it is deleted, and unless the running
    // map has not begun loading (0x100), the factory that owns its
    // configuration cleans its groups of what only the streamed cinematic
    // kept (its clean mark).
    static void Delete(cBase* owner);
    // The current streamed cinematic (the slot s_nStreamedCinematic
    // selects); null when none.
    static gcStreamedCinematic* Get();
    // The streamed cinematic in a slot; null when empty or out of range.
    static gcStreamedCinematic* GetInSlot(int slot);
    // The current slot, and its change (the map makes a started one's slot
    // current).
    static int GetCurrentSlot() { return s_nStreamedCinematic.load(std::memory_order_acquire); }
    static void SetCurrentSlot(int slot) { s_nStreamedCinematic.store(slot, std::memory_order_release); }
    // The slot a new streamed cinematic takes: the one that is not current.
    static int GetFreeSlot() { return GetCurrentSlot() == 0 ? 1 : 0; }
    // Removes what lives in its pool from the running game: the entities
    // made there, the dialogs whose template lies there (and the destroyed
    // dialogs of every user interface), the sounds whose emitter lies
    // there. It stays loaded.
    void RemoveFromWorld();

    int GetSlot() const { return m_nSlot; }
    bool IsHalfPool() const { return m_bBackgroundLoad; }
    gcCinematic& GetCinematic() { return m_cinematic; }
    const gcCinematic& GetCinematic() const { return m_cinematic; }
    // The instance that plays it; null before it starts.
    gcCinematicInstance* GetInstance() const { return m_pInstance; }
    // The playback state in save or network streams: whether an instance
    // plays, the finished flag, the instance's record, then (outside
    // network passes) the entities' own records. Reading rebuilds or deletes
    // the instance with script events disabled; false when the stream ran
    // out.
    bool Replicate(gcReplicationVisitor* visitor);
    void SetInstance(gcCinematicInstance* instance) { m_pInstance = instance; }
    // Its cinematic lets the player skip it.
    bool CanSkip() const { return m_bCanSkip; }
    void SetCanSkip(bool on) { m_bCanSkip = on; }
    // Its instance stopped: it is to be removed, and it has finished.
    bool IsRemovePending() const { return m_bRemovePending; }
    void SetRemovePending(bool on) { m_bRemovePending = on; }
    bool IsFinished() const { return m_bFinished; }
    void SetFinished(bool on) { m_bFinished = on; }

    static std::atomic<gcStreamedCinematic*> s_pStreamedCinematics[kSlots];
    static std::atomic<int> s_nStreamedCinematic;

private:
    // Delete's work; clean: the owning factory cleans its groups after.
    static void DeleteOwned(cBase* owner, bool clean);
    friend class gcStreamedCinematicConfig;

    gcCinematic m_cinematic;
    gcCinematicInstance* m_pInstance = nullptr;
    bool m_bBackgroundLoad;
    bool m_bCanSkip = false;
    bool m_bRemovePending = false;
    bool m_bFinished = false;
    int32_t m_nSlot;
};
