#pragma once
// The background save thread: every operation on the save memory (writing,
// reading, listing and deleting profile and save files, deleting a list of
// files, formatting) runs on this one worker so that the game keeps drawing
// while the flash is busy. It performs one requested operation at a time.
//
// Request (main thread, only while the worker is not busy; a request made
// while it is busy is dropped by the requester): fill the texts, the save
// parameters, the file name, the profile index and the request words, then
// StartOperation. The worker performs the operation (padded to the save
// layer's minimum duration where the table below says so) and leaves the
// operation word at the completion code (operation + 10) on success, or 0 on
// failure. Update, called once a frame by the game, clears a completion code
// and runs its handler on the main thread; a failed operation has no
// handler, and the save layer's status tells what happened.
//
//   operation              padded to           completion handler
//   1  profile save        minimum save time   gcProfile::OnSaveComplete
//   2  profile load        (pads itself)       gcProfile::OnLoadComplete
//   3  profile delete      minimum save time   gcGameSettings::OnProfileDeleteComplete
//   4  profile list        -                   gcGameSettings::OnProfileListComplete
//   5  save-game save      -                   gcProfile::OnSaveGameSaveComplete
//   6  save-game load      minimum load time   gcProfile::OnSaveGameLoadComplete
//   7  save-game list      -                   gcProfile::OnSaveGameListComplete
//   8  save-game delete    minimum save time   gcProfile::OnSaveGameDeleteComplete
//   9  delete list         -                   gcGameSettings::OnDeleteListComplete
//   10 format              -                   gcGameSettings::OnFormatComplete
//
// The profile operations work on the profile at the profile index of the
// game's settings; an index that names no profile makes the operation fail
// (no completion).
//
// Requests wait from the request until the completion has run (IsInUse),
// not only while the worker runs: a request made after the worker ended but
// before Update would overwrite what the completion reads (the request and
// the work buffer).
//
// A failed operation is said on standard error in words, with the save
// layer's status and the host file it concerns. A load that finds a file it
// cannot use (damaged, cut short, unreadable; not a missing one) keeps that
// file: no save of this run writes over it (the save fails with status 10,
// as one that may not replace a file), so what it holds stays for the player
// to recover. A later load that can use it, or its delete (a delete list or
// a format: every file), lets it go.
//
// There is no lock: the requester writes the request only while the worker
// is idle, the worker writes only the operation word, at the end of its run,
// and the main thread reads and clears that word in Update.
#include "core/cThread.h"
#include "engine/platform/wii/eMemCard.h"
#include "sdk/os/OSTime.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct OSThread;

class cStr;
class eMemCardFinder;
class gcGameSettings;
class gcProfile;

class gcBackgroundSave : public cThread
{
public:
    enum gcOperation : int32_t
    {
        kIdle = 0,
        kProfileSave = 1,
        kProfileLoad = 2,
        kProfileDelete = 3,
        kProfileList = 4,
        kSaveGameSave = 5,
        kSaveGameLoad = 6,
        kSaveGameList = 7,
        kSaveGameDelete = 8,
        kDeleteList = 9,
        kFormat = 10,
        // A finished operation waits for its handler as operation + kCompleted.
        kCompleted = 10,
    };
    static constexpr unsigned kStackSize = 0x20000;
    // Characters of each description text (terminator included).
    static constexpr int kTextLength = 64;
    // Room of the file name (terminator included).
    static constexpr int kFileNameSize = 16;
    static constexpr int kNumRequestWords = 3;

    gcBackgroundSave();
    ~gcBackgroundSave() override;

    // The single instance, made on first use and destroyed at exit.
    static gcBackgroundSave* Get();

    // An operation runs (IsBusy), or its completion waits for Update: a
    // request is made only when neither holds.
    bool IsInUse() const { return IsBusy() || GetOperation() != kIdle; }

    // The thread body: performs the requested operation.
    void Run() override;
    // Main thread, once a frame: a completion code (11-20) is cleared and its
    // handler runs; a word above 20 is cleared without one; 0-10 stay.
    void Update();
    // Main thread: while an operation runs, each turn runs Update, the OS
    // update and the video flush, then yields at the lowest priority; once
    // it has ended, one more Update runs its completion, so that the caller
    // goes on with its outcome. At once, without Update, when nothing runs.
    void WaitForAsyncOp();
    // At the end of the game loop: while an operation runs, Update and
    // yield. An operation padded by a wait for frames (see WaitAtLeast)
    // ends its padding, as no more frames come.
    void OnExit();

    // Holds the service busy (or releases it) without running anything:
    // requests are then dropped as while an operation runs. Only while no
    // operation runs.
    void SetBusy(bool busy)
    {
        if (busy)
            m_flags.fetch_or(kBusy, std::memory_order_acq_rel);
        else
            m_flags.fetch_and(~kBusy, std::memory_order_acq_rel);
    }

    // Starts operation (1-10) with the request as filled; nothing while
    // in use. When the save layer wants the kind of operation done
    // synchronously, waits for it.
    bool StartOperation(gcOperation operation);

    // "<kind><number, two digits at least><slot, five digits>" into the file
    // name, the save layer's name of profile files (kind 0, slot 0) and save
    // games (kind 1). False, with the name emptied, when a number is
    // negative or the name does not fit.
    bool SetFileName(int kind, int number, int slot);
    // The decimal number in at most digits characters of name from
    // character first on, read digit by digit: a character that is not a
    // digit (or the end of the name) ends it; 0 when none is a digit.
    static int32_t NumberInName(const char* name, int first, int digits);
    // A listing's step on the save thread: the next file finder returns
    // (its name and time) is loaded as request says, under that name, with
    // overwrite off; the save layer's status tells how. False at the end.
    static bool LoadNextFound(eMemCardFinder& finder, const eMemCard::eSaveParams& request, cStr& name,
                              eMemCard::eFileTime& time);

    // Waits, polling, until seconds have passed on the OS time base since
    // start: each turn yields at the lowest priority and, when the time has
    // not come, sleeps briefly (a manual time base that another thread moves
    // to the time ends the sleep at once). When the time base moves only
    // with the main thread's frames and that thread waits for each piece of
    // a worker's work (a manual time base in lockstep), the calling thread
    // instead suspends itself between looks, and Update resumes it for one
    // look a frame: the wait then lasts the same frames every run.
    static void WaitAtLeast(OSTime start, float seconds);
    // One turn of a polling wait: the calling thread yields at the lowest
    // priority, then sleeps briefly.
    static void WaitTurn();

    // The request (main thread, while idle) and the operation word.
    int32_t GetOperation() const { return m_nOperation.load(std::memory_order_acquire); }
    // Sets the operation word directly (a finished operation's code, or a
    // request filled by hand).
    void SetOperation(int32_t operation) { m_nOperation.store(operation, std::memory_order_release); }
    eMemCard::eSaveParams& GetParams() { return m_params; }
    const eMemCard::eSaveParams& GetParams() const { return m_params; }
    char16_t* GetText(int i) { return i == 0 ? m_text1 : m_text2; }
    char16_t* GetTitle() { return m_title; }
    const char* GetFileName() const { return m_fileName; }
    char* GetFileNameBuffer() { return m_fileName; }
    int32_t GetUser() const { return m_nUser; }
    void SetUser(int32_t user) { m_nUser = user; }
    int32_t GetProfileIndex() const { return m_nProfile; }
    void SetProfileIndex(int32_t index) { m_nProfile = index; }
    int32_t GetRequestWord(int i) const { return i >= 0 && i < kNumRequestWords ? m_nRequest[i] : 0; }
    void SetRequestWord(int i, int32_t value)
    {
        if (i >= 0 && i < kNumRequestWords)
            m_nRequest[i] = value;
    }

    // The profile the profile index names in the current game's settings;
    // null without a game or when the index names none.
    gcProfile* GetProfile() const;

    // The save files (names without extension) a load of this run could not
    // use; a name kept when the list is full keeps every file.
    static constexpr int kMaxKeptFiles = 128;
    bool IsKept(const char* name) const;
    void Keep(const char* name);
    void Release(const char* name);
    void ReleaseAll();

    // "<flash folder><home folder>/<name>.SAV": the host file of a save, as
    // messages name it.
    static void HostFileOf(const char* name, char* out, size_t size);

    // Runs on the main thread just before each completion handler, with the
    // completion code (the data the operation moved is in the work buffer);
    // null for none.
    using tCompletionHook = void (*)(int code);
    static void SetCompletionHook(tCompletionHook hook) { s_completionHook = hook; }

private:
    // Performs operation on this thread; true on success.
    bool Perform(int operation);
    // The minimum duration Run pads operation to, in seconds (0: none).
    static float MinimumDuration(int operation);
    // Runs the handler of a completion code on the main thread.
    void Complete(int code);
    // After operation: the kept files follow its outcome, and a failure is
    // reported.
    void Settle(int operation, bool ok);
    void ReportFailure(int operation) const;

    char16_t m_text1[kTextLength] = {};
    char16_t m_text2[kTextLength] = {};
    // The save title, copied here so that the request owns all its texts.
    char16_t m_title[kTextLength] = {};
    eMemCard::eSaveParams m_params;
    std::atomic<int32_t> m_nOperation{kIdle};
    // The thread waiting in WaitAtLeast for frames to move the time base, to
    // be resumed by the next Update; null when none.
    std::atomic<OSThread*> m_pWaitingForFrames{nullptr};
    // Set while OnExit waits for the last operation: a wait for frames ends.
    std::atomic<bool> m_bLeaving{false};
    int32_t m_nUser = 0;
    char m_fileName[kFileNameSize] = {};
    int32_t m_nProfile = 0;
    int32_t m_nRequest[kNumRequestWords] = {};
    char m_kept[kMaxKeptFiles][kFileNameSize] = {};
    int m_nKept = 0;
    bool m_bKeptOverflow = false;
    static tCompletionHook s_completionHook;
};
