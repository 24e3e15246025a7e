/*
 * Runs save-memory operations on a worker thread and hands their outcome back to the main thread.
 * StartOperation publishes the operation word and starts the thread; Run performs the operation,
 * settles the list of kept files, pads the duration and stores a completion code or idle; Update
 * clears that code and calls the matching handler. The word is the hand-over point between the
 * threads: the request must be filled before it is stored, and the results read after it changes.
 * The save layer's status and failure text are shared state, so they describe the latest operation
 * alone.
 */
#include "game/save/gcBackgroundSave.h"

#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eMemCardFinder.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "engine/platform/wii/eVideo.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSThread.h"
#include "sdk/os/OSTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
// How long one waiting turn sleeps when what it waits for has not come.
constexpr uint32_t kSaveWaitSleepMicroseconds = 500;
constexpr auto kSaveWaitSleep = std::chrono::microseconds(kSaveWaitSleepMicroseconds);
} // namespace

gcBackgroundSave::tCompletionHook gcBackgroundSave::s_completionHook = nullptr;

gcBackgroundSave::gcBackgroundSave() : cThread(3, kPriorityWorker, kStackSize, nullptr, 0) {}

gcBackgroundSave::~gcBackgroundSave() = default;

gcBackgroundSave* gcBackgroundSave::Get()
{
    // A function-local static is built on the first call, and the language makes that construction
    // safe between threads.
    static gcBackgroundSave s_service;
    return &s_service;
}

void gcBackgroundSave::WaitTurn()
{
    gcBackgroundLoader::YieldAtLowPriority();
    std::this_thread::sleep_for(kSaveWaitSleep);
}

void gcBackgroundSave::WaitAtLeast(OSTime start, float seconds)
{
    // The first tick at which the seconds have passed.
    const double ticksPerSecond = static_cast<double>(OSGetBusClock() / 4);
    // Rounding up keeps the wait from ending a tick short: at 1,000 ticks a second, 0.0015 seconds
    // is 1.5 ticks and waits 2.
    const OSTime until = start + static_cast<OSTime>(std::ceil(static_cast<double>(seconds) * ticksPerSecond));
    while (OSGetTime() < until)
    {
        if (OSIsManualTime() && OSHostIsLockstep())
        {
            // Only the main thread's frames move the time, and it waits until
            // this thread suspends itself: look again when it resumes us. A
            // program that is leaving makes no more frames: the wait ends.
            if (Get()->m_bLeaving.load(std::memory_order_acquire))
                return;
            OSThread* self = OSGetCurrentThread();
            // The thread publishes itself before it suspends; in the other order Update would find
            // no thread to resume and the wait would not end.
            Get()->m_pWaitingForFrames.store(self, std::memory_order_release);
            OSSuspendThread(self);
            continue;
        }
        gcBackgroundLoader::YieldAtLowPriority();
        // A manual time base moved by another thread wakes the sleep at once.
        if (OSGetTime() < until)
            OSHostSleepUntil(until, kSaveWaitSleepMicroseconds);
    }
}

bool gcBackgroundSave::SetFileName(int kind, int number, int slot)
{
    m_fileName[0] = 0;
    if (kind < 0 || number < 0 || slot < 0)
        return false;
    // Kind 1, number 2, slot 34 gives "10200034": one digit of kind, "02", then "00034".
    // NumberInName reads the parts back from these positions.
    const int n = std::snprintf(m_fileName, sizeof m_fileName, "%i%02i%05i", kind, number, slot);
    // snprintf returns the length it wanted to write, so 16 or more means the name was cut; a cut
    // name could match another file and is emptied.
    if (n <= 0 || n >= kFileNameSize)
    {
        m_fileName[0] = 0;
        return false;
    }
    return true;
}

int32_t gcBackgroundSave::NumberInName(const char* name, int first, int digits)
{
    if (!name)
        return 0;
    // The characters before first are walked one by one, so a name shorter than that gives 0 and
    // is not read past its end.
    for (int i = 0; i < first; ++i)
        if (name[i] == 0)
            return 0;
    int32_t value = 0;
    // From "10200034", first 3 and digits 5 read "00034" as 34, while first 1 and digits 2 read
    // "02" as 2. The terminator is no digit, so it also ends the loop.
    for (int i = 0; i < digits && name[first + i] >= '0' && name[first + i] <= '9'; ++i)
        value = value * 10 + (name[first + i] - '0');
    return value;
}

bool gcBackgroundSave::LoadNextFound(eMemCardFinder& finder, const eMemCard::eSaveParams& request, cStr& name,
                                     eMemCard::eFileTime& time)
{
    // False means the finder had nothing more. A file that was found but failed to load still
    // returns true, so one bad file does not end a listing.
    if (!finder.Find(&name, &time))
        return false;
    eMemCard::eSaveParams params = request;
    // The parameters borrow the text held by name, which must stay unchanged until the load and
    // the bookkeeping below are done.
    params.name = name.Get();
    params.overwrite = false;
    eMemCard::Load(params);
    // A file the listing cannot use is kept like one a load cannot use.
    if (eMemCard::s_status == 0)
        Get()->Release(params.name);
    else if (eMemCard::s_status != 6)
        Get()->Keep(params.name);
    return true;
}

bool gcBackgroundSave::IsKept(const char* name) const
{
    if (!name || !*name)
        return false;
    // After an overflow it is unknown which names did not fit, so each non-empty name counts as
    // kept.
    if (m_bKeptOverflow)
        return true;
    for (int i = 0; i < m_nKept; ++i)
        if (std::strncmp(m_kept[i], name, kFileNameSize) == 0)
            return true;
    return false;
}

void gcBackgroundSave::Keep(const char* name)
{
    // Names already kept are turned away, so the list holds no duplicates and Release can stop at
    // the first match.
    if (!name || !*name || IsKept(name))
        return;
    // The list holds 128 names; a further one sets the overflow flag and is not stored itself.
    if (m_nKept == kMaxKeptFiles)
    {
        m_bKeptOverflow = true;
        return;
    }
    std::snprintf(m_kept[m_nKept++], kFileNameSize, "%s", name);
}

// The overflow flag stays set here even when a name is removed, since names that did not fit may
// still need keeping; ReleaseAll clears it.
void gcBackgroundSave::Release(const char* name)
{
    if (!name)
        return;
    for (int i = 0; i < m_nKept; ++i)
        if (std::strncmp(m_kept[i], name, kFileNameSize) == 0)
        {
            std::memcpy(m_kept[i], m_kept[m_nKept - 1], kFileNameSize);
            --m_nKept;
            return;
        }
}

void gcBackgroundSave::ReleaseAll()
{
    m_nKept = 0;
    m_bKeptOverflow = false;
}

void gcBackgroundSave::HostFileOf(const char* name, char* out, size_t size)
{
    std::snprintf(out, size, "%s%s/%s.SAV", NANDHostGetRoot(), eMemCardPlatform::s_sHomeDir, name ? name : "");
}

bool gcBackgroundSave::StartOperation(gcOperation operation)
{
    // IsInUse also covers a completion that still waits for Update, so a new request cannot
    // replace the data its handler reads.
    if (IsInUse() || operation < kProfileSave || operation > kFormat)
        return false;
    m_params.operation = operation;
    // The word is stored before Start because Run reads it to learn what to do; the release store
    // pairs with the acquire load there.
    m_nOperation.store(operation, std::memory_order_release);
    Start();
    bool sync = false;
    switch (operation)
    {
    case kProfileSave:
    case kSaveGameSave:
        sync = eMemCard::IsSaveSync(m_params);
        break;
    case kProfileLoad:
    case kSaveGameLoad:
        sync = eMemCard::IsLoadSync(m_params);
        break;
    case kProfileDelete:
    case kSaveGameDelete:
        sync = eMemCard::IsDeleteSync(m_params);
        break;
    case kProfileList:
    case kSaveGameList:
        sync = eMemCard::IsFindSync();
        break;
    case kDeleteList:
        sync = eMemCard::IsDeleteListSync();
        break;
    // The range check above leaves only the format for this case.
    default:
        sync = eMemCard::IsFormatSync();
        break;
    }
    // Waiting here ends the work but not the completion: the code stays in the word, and the
    // handler runs at a later Update.
    if (sync)
        WaitForFinish();
    return true;
}

gcProfile* gcBackgroundSave::GetProfile() const
{
    gcGameSettings* settings = gcGameSettings::Get();
    return settings ? settings->GetProfile(m_nProfile) : nullptr;
}

float gcBackgroundSave::MinimumDuration(int operation)
{
    // Operations that fall to the default are not padded by Run.
    switch (operation)
    {
    case kProfileSave:
    case kProfileDelete:
    case kSaveGameDelete:
        return eMemCard::GetMinSaveTime();
    case kSaveGameLoad:
        return eMemCard::GetMinLoadTime();
    default:
        return 0.0f;
    }
}

bool gcBackgroundSave::Perform(int operation)
{
    switch (operation)
    {
    case kProfileSave:
        // The kept check comes before the save layer is asked anything, so a file a load could not
        // use stays untouched. Status 10 is set by hand because ReportFailure looks for it to
        // choose its explanation.
        if (IsKept(m_params.name))
        {
            eMemCard::s_status = 10;
            return false;
        }
        // The space query also sets the status, so both its result and the status must be good
        // before writing begins.
        if (eMemCard::GetRequiredFreeSpace(m_params) > 0 || eMemCard::s_status != 0)
            return false;
        eMemCard::Save(m_params);
        return eMemCard::s_status == 0;
    case kProfileLoad:
    {
        // The profile is looked up when the operation runs, and a null one makes it fail before a
        // load is tried.
        gcProfile* profile = GetProfile();
        return profile && profile->LoadBackground();
    }
    case kProfileDelete:
    case kSaveGameDelete:
        eMemCard::Delete(m_params);
        return eMemCard::s_status == 0;
    case kProfileList:
    {
        gcGameSettings* settings = gcGameSettings::Get();
        return settings && settings->ProfileListBackground();
    }
    case kSaveGameSave:
    {
        gcProfile* profile = GetProfile();
        return profile && profile->SaveGameSaveBackground();
    }
    case kSaveGameLoad:
        eMemCard::Load(m_params);
        return eMemCard::s_status == 0;
    case kSaveGameList:
    {
        gcProfile* profile = GetProfile();
        return profile && profile->SaveGameListBackground();
    }
    case kDeleteList:
        eMemCard::DeleteList(m_nUser);
        return eMemCard::s_status == 0;
    case kFormat:
        eMemCard::Format();
        return eMemCard::s_status == 0;
    default:
        return false;
    }
}

void gcBackgroundSave::Run()
{
    const int operation = m_nOperation.load(std::memory_order_acquire);
    // A word outside 1 to 10, such as a completion code set directly, is left as it is and nothing
    // is performed.
    if (operation < kProfileSave || operation > kFormat)
        return;
    const float minimum = MinimumDuration(operation);
    const OSTime start = OSGetTime();
    // The old failure text is cleared so that a failure without its own text is not reported with
    // an earlier one's.
    eMemCard::s_sFailure[0] = 0;
    const bool ok = Perform(operation);
    // The kept list is settled before the word changes, so the main thread finds it up to date
    // when it sees the operation has ended.
    Settle(operation, ok);
    if (minimum > 0.0f)
        WaitAtLeast(start, minimum);
    // This store comes last, as it lets the main thread act on the results. A save-game load (6)
    // that succeeds leaves 16; a failure leaves 0, which Update passes over without a handler.
    m_nOperation.store(ok ? operation + kCompleted : kIdle, std::memory_order_release);
}

void gcBackgroundSave::Settle(int operation, bool ok)
{
    switch (operation)
    {
    case kProfileLoad:
    case kSaveGameLoad:
        // Status 6 means there was no file, so there is nothing to keep. A profile load without a
        // profile did not reach its file either, and its name is not kept.
        if (ok)
            Release(m_params.name);
        else if (eMemCard::s_status != 6 && (operation == kSaveGameLoad || GetProfile()))
            Keep(m_params.name);
        break;
    case kProfileDelete:
    case kSaveGameDelete:
        // A failed delete leaves the name kept, since the file may still be there.
        if (ok)
            Release(m_params.name);
        break;
    case kDeleteList:
    case kFormat:
        if (ok)
            ReleaseAll();
        break;
    default:
        break;
    }
    if (!ok)
        ReportFailure(operation);
}

void gcBackgroundSave::ReportFailure(int operation) const
{
    const int status = eMemCard::s_status;
    const char* name = m_params.name ? m_params.name : "";
    char file[eMemCardPlatform::kPathSize + 512];
    HostFileOf(name, file, sizeof file);
    // What the file is to the game: a profile number or a save-game slot.
    const bool profile = operation == kProfileSave || operation == kProfileLoad || operation == kProfileDelete;
    const char* kind = profile ? "profile" : "save game";
    const char* what = profile ? "profile" : "slot";
    // The positions follow SetFileName: a profile's number is the two digits after the kind, a
    // save game's slot the five digits from character 3.
    const int32_t number = profile ? NumberInName(name, 1, 2) : NumberInName(name, 3, 5);
    const bool kept = IsKept(name);
    const char* failure = eMemCard::GetFailure();
    // A profile operation whose index names no profile never reached the
    // flash.
    const bool needsProfile =
        operation == kProfileLoad || operation == kSaveGameSave || operation == kSaveGameList;
    if (needsProfile && !GetProfile())
    {
        OSReportError("%s: operation %i failed: profile slot %i holds no profile", kind, operation,
                      static_cast<int>(m_nProfile));
        return;
    }
    char why[eMemCard::kFailureSize + 64];
    // Both conditions are needed: status 10 can also come from a save that found a file it may not
    // replace, without that file being kept.
    if ((operation == kProfileSave || operation == kSaveGameSave) && kept && status == 10)
        std::snprintf(why, sizeof why, "a load of this run could not use it, and it is kept");
    else
        std::snprintf(why, sizeof why, "%s", *failure ? failure : eMemCard::StatusText(status));
    switch (operation)
    {
    case kProfileLoad:
    case kSaveGameLoad:
        // A missing file is an ordinary outcome, so it goes to the plain report and not the error
        // one.
        if (status == 6)
            OSReport("%s: %s %i: there is none in %s", kind, what, static_cast<int>(number), file);
        else
            OSReportError("%s: %s %i in %s cannot be used: %s; it is kept", kind, what, static_cast<int>(number),
                          file, why);
        break;
    case kProfileSave:
    case kSaveGameSave:
        OSReportError("%s: save failed, status %i (%s): %s %i not written to %s: %s; the file is as it was", kind,
                      status, eMemCard::StatusText(status), what, static_cast<int>(number), file, why);
        break;
    case kProfileDelete:
    case kSaveGameDelete:
        OSReportError("%s: delete failed, status %i (%s): %s %i in %s", kind, status, eMemCard::StatusText(status),
                      what, static_cast<int>(number), file);
        break;
    case kProfileList:
    case kSaveGameList:
        OSReportError("%s: listing failed, status %i (%s)", kind, status, eMemCard::StatusText(status));
        break;
    default:
        OSReportError("save game: %s failed, status %i (%s)", operation == kFormat ? "format" : "delete list",
                      status, eMemCard::StatusText(status));
        break;
    }
}

void gcBackgroundSave::Complete(int code)
{
    gcGameSettings* settings = gcGameSettings::Get();
    gcProfile* profile = GetProfile();
    // Taking off 10 turns the code back into its operation: 16 becomes 6, the save-game load. When
    // the settings or profile are gone by now, the handler is skipped.
    switch (code - kCompleted)
    {
    case kProfileSave:
        if (profile)
            profile->OnSaveComplete();
        break;
    case kProfileLoad:
        if (profile)
            profile->OnLoadComplete();
        break;
    case kProfileDelete:
        if (settings)
            settings->OnProfileDeleteComplete();
        break;
    case kProfileList:
        if (settings)
            settings->OnProfileListComplete();
        break;
    case kSaveGameSave:
        if (profile)
            profile->OnSaveGameSaveComplete();
        break;
    case kSaveGameLoad:
        if (profile)
            profile->OnSaveGameLoadComplete();
        break;
    case kSaveGameList:
        if (profile)
            profile->OnSaveGameListComplete();
        break;
    case kSaveGameDelete:
        if (profile)
            profile->OnSaveGameDeleteComplete();
        break;
    case kDeleteList:
        if (settings)
            settings->OnDeleteListComplete();
        break;
    case kFormat:
        if (settings)
            settings->OnFormatComplete();
        break;
    default:
        break;
    }
}

void gcBackgroundSave::Update()
{
    // A wait for frames looks once a frame (in lockstep the call returns once
    // it has looked and suspended itself again, or finished).
    if (OSThread* waiting = m_pWaitingForFrames.exchange(nullptr, std::memory_order_acq_rel))
        OSResumeThread(waiting);
    const int32_t operation = m_nOperation.load(std::memory_order_acquire);
    // Words 0 to 10 mean idle, or requested and not yet finished; neither has a completion to run.
    if (operation <= kFormat)
        return;
    // The word is cleared before the handler runs, so if the handler starts another operation,
    // that one's word is not wiped afterwards.
    m_nOperation.store(kIdle, std::memory_order_release);
    if (operation > kFormat + kCompleted)
        return;
    // The hook runs first, so it sees the operation's data before the handler can change it.
    if (s_completionHook)
        s_completionHook(operation);
    Complete(operation);
}

void gcBackgroundSave::WaitForAsyncOp()
{
    // When nothing runs, a completion that is already waiting is left for the next regular Update.
    if (!IsBusy())
        return;
    while (IsBusy())
    {
        // This loop stands in for the game's frames: Update resumes a worker that waits for
        // frames, and the OS and video are served as well.
        Update();
        cUpdateOS();
        eVideo::Flush();
        WaitTurn();
    }
    // The operation waited for has ended: its completion runs now, before
    // the caller goes on.
    Update();
}

void gcBackgroundSave::OnExit()
{
    // The flag is set before the first Update, so a worker resumed from its wait for frames sees
    // it and gives up the padding instead of suspending again.
    m_bLeaving.store(true, std::memory_order_release);
    while (IsBusy())
    {
        Update();
        WaitTurn();
    }
    // With the flag cleared, a later operation is padded in full again. Unlike WaitForAsyncOp, no
    // last Update follows, so a completion that arrives in the final turn stays in the word.
    m_bLeaving.store(false, std::memory_order_release);
}
