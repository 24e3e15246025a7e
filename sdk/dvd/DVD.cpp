// Disc library of the console stand-in: a host folder is the disc.
#include "sdk/dvd/DVD.h"

#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{

struct Command
{
    DVDFileInfo* fileInfo;
    void* addr;
    int32_t length;
    int32_t offset;
    DVDCallback callback;
    bool synchronous;
    bool done;
    int32_t result;
};

// The drive: its settings, its table of files and the thread that reads.
struct Drive
{
    // The words that the drive and its waiters spin on each have a cache
    // line of their own, apart from the lock and the queue.
    alignas(64) std::atomic<size_t> queued{0}; // the queue's length, read without the lock
    std::atomic<bool> running{false};          // a command is being carried out
    // Counts every command's end and every scripted status change: a thread
    // that found a command busy waits for it to move.
    alignas(64) std::atomic<uint32_t> events{0};
    alignas(64) std::mutex mutex;
    std::condition_variable wake;   // the drive thread waits here for work
    std::condition_variable ended;  // callers wait here for their commands
    std::deque<Command*> queue;
    Command* current = nullptr;     // the command being carried out
    // Records of asynchronous commands, kept for reuse so that streaming
    // allocates nothing per read.
    std::vector<std::unique_ptr<Command>> commands;
    std::vector<Command*> spare;
    uint32_t reads = 0;             // commands carried out
    std::atomic<bool> stop{false};
    std::atomic<int32_t> scriptedStatus{DVD_STATE_END};
    std::string root = "disc";
    std::vector<std::string> entries; // host path of each entry number
    std::unordered_map<std::string, int32_t> entryIndex;
    bool logOpens = false;
    std::vector<std::string> openLog; // disc paths of the files opened while logging
    std::thread thread;

    Drive();
    ~Drive()
    {
        OSHostSetYieldHook(nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

Drive& GetDrive()
{
    static Drive drive;
    return drive;
}

// Spins until done() or the time is up (see OSHostSpinFor); answers done().
template <class Done>
bool SpinFor(std::chrono::microseconds limit, const Done& done)
{
    return OSHostSpinFor(static_cast<unsigned>(limit.count()), done);
}

// A waiter spins this long for the command it found busy (a 32 KB read
// takes a few microseconds) before it sleeps.
constexpr std::chrono::microseconds kSpin{20};
// A reader streaming a file asks for its next window as soon as it has
// used the last one: a few microseconds for plain bytes, up to about 100 for
// a window of compressed blocks it expands. While commands come that often
// the drive spins this long for the next one before it sleeps, which spares
// the reader a wake-up call and the drive a wake-up per window.
constexpr std::chrono::microseconds kDriveSpin{150};
// A thread waiting for the drive polls its status at least this often.
constexpr std::chrono::milliseconds kPollInterval{1};

// The command block this thread last found busy, and the events count at
// that moment, if it has not yielded since.
thread_local const DVDCommandBlock* t_busyBlock = nullptr;
thread_local uint32_t t_eventsWhenBusy = 0;

bool CarryOutQueued(Drive& drive, const DVDCommandBlock* block);

// The yield of a thread that has just found a command busy. When the drive
// has not started that command yet (its thread is asleep or has no
// processor), the waiter carries it out itself; otherwise it waits for the
// drive's next event (or the poll interval) instead of spinning on the
// status through the scheduler.
bool WaitForDriveEvent()
{
    const DVDCommandBlock* block = t_busyBlock;
    if (!block)
        return false;
    t_busyBlock = nullptr;
    Drive& drive = GetDrive();
    if (CarryOutQueued(drive, block))
        return true;
    const uint32_t seen = t_eventsWhenBusy;
    const auto moved = [&drive, seen] { return drive.events.load(std::memory_order_acquire) != seen; };
    if (SpinFor(kSpin, moved))
        return true;
    std::unique_lock<std::mutex> lock(drive.mutex);
    drive.ended.wait_for(lock, kPollInterval, [&] { return moved() || drive.stop; });
    return true;
}

Drive::Drive()
{
    OSHostSetYieldHook(&WaitForDriveEvent);
}

// Marks the end of a command or a change of the scripted status and wakes
// the threads that wait for one. Called with the drive's lock held.
void SignalEvent(Drive& drive)
{
    drive.events.fetch_add(1, std::memory_order_acq_rel);
    drive.ended.notify_all();
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds the entry of folder whose name matches name without regard to case.
bool FindFolded(const std::string& folder, const std::string& name, std::string* found)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool ok = false;
    while (dirent* entry = ::readdir(dir))
    {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0)
        {
            *found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

// Turns a disc path into the host path of a regular file below the root.
bool Resolve(const std::string& root, const char* path, std::string* hostPath)
{
    if (!path)
        return false;
    std::vector<std::string> parts;
    const char* p = path;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != '/')
            ++end;
        std::string part(p, end);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        p = *end ? end + 1 : end;
    }
    if (parts.empty())
        return false;

    std::string exact = root;
    for (const std::string& part : parts)
        exact += "/" + part;
    if (IsRegularFile(exact))
    {
        *hostPath = exact;
        return true;
    }

    std::string folded = root;
    for (const std::string& part : parts)
    {
        std::string name;
        if (!FindFolded(folded, part, &name))
            return false;
        folded += "/" + name;
    }
    if (!IsRegularFile(folded))
        return false;
    *hostPath = folded;
    return true;
}

int32_t Execute(const Command& cmd)
{
    uint8_t* dst = static_cast<uint8_t*>(cmd.addr);
    size_t want = static_cast<size_t>(cmd.length);
    size_t got = 0;
    while (got < want)
    {
        ssize_t n = ::pread(cmd.fileInfo->hostFile, dst + got, want - got,
                            static_cast<off_t>(cmd.offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            std::memset(dst + got, 0, want - got);
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    std::memset(dst + got, 0, want - got);
    return cmd.length;
}

// The state of a command block: busy while one of its commands is carried
// out, waiting while one is queued, ended only when none of them remains.
// Called with the lock held.
int32_t BlockState(const Drive& drive, const DVDCommandBlock* block)
{
    if (drive.current && &drive.current->fileInfo->cb == block)
        return DVD_STATE_BUSY;
    for (const Command* cmd : drive.queue)
        if (&cmd->fileInfo->cb == block)
            return DVD_STATE_WAITING;
    return DVD_STATE_END;
}

// Takes the command at the head of the queue for the calling thread, when
// the drive may start it (nothing running, not stalled) and, given a block,
// the command is that block's. Called with the lock held.
Command* TakeNext(Drive& drive, const DVDCommandBlock* block)
{
    if (drive.running || drive.stop || drive.queue.empty() || drive.scriptedStatus != DVD_STATE_END)
        return nullptr;
    Command* cmd = drive.queue.front();
    if (block && &cmd->fileInfo->cb != block)
        return nullptr;
    drive.queue.pop_front();
    drive.queued.store(drive.queue.size(), std::memory_order_release);
    drive.running = true;
    drive.current = cmd;
    ++drive.reads;
    cmd->fileInfo->cb.state.store(DVD_STATE_BUSY);
    return cmd;
}

// Carries out a taken command and ends it. Called without the lock.
void CarryOut(Drive& drive, Command* cmd)
{
    const int32_t result = Execute(*cmd);
    DVDFileInfo* fileInfo = cmd->fileInfo;
    // The callback runs before the command reads as ended, so that a
    // waiter that sees the end also sees what the callback did.
    if (!cmd->synchronous && cmd->callback)
    {
        OSHostInterruptScope interrupts; // completions are interrupt-context code
        cmd->callback(result, fileInfo);
    }
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(drive.mutex);
        if (cmd->synchronous)
        {
            // The issuer may return (and its command go) once the lock is free.
            cmd->result = result;
            cmd->done = true;
        }
        else
        {
            drive.spare.push_back(cmd);
        }
        drive.running = false;
        drive.current = nullptr;
        // Another command of the same block may still be queued.
        fileInfo->cb.state.store(BlockState(drive, &fileInfo->cb));
        drive.events.fetch_add(1, std::memory_order_acq_rel);
        more = !drive.queue.empty();
    }
    // Woken after the lock is let go, so that a woken waiter does not block
    // on it at once. The drive thread holds back while another thread
    // carries out a command.
    drive.ended.notify_all();
    if (more)
        drive.wake.notify_all();
}

// Carries out the queued command of block on the calling thread when the
// drive has not started it and may; answers whether it did.
bool CarryOutQueued(Drive& drive, const DVDCommandBlock* block)
{
    if (drive.queued.load(std::memory_order_acquire) == 0)
        return false;
    Command* cmd = nullptr;
    {
        std::lock_guard<std::mutex> lock(drive.mutex);
        cmd = TakeNext(drive, block);
    }
    if (!cmd)
        return false;
    CarryOut(drive, cmd);
    return true;
}

void DriveThread(Drive* drive)
{
    using Clock = std::chrono::steady_clock;
    // A stream of commands keeps the drive spinning the long while; after a
    // pause longer than that it spins only briefly, so that occasional reads
    // cost little processor time.
    std::chrono::microseconds spin = kSpin;
    Clock::time_point idleSince = Clock::now();
    for (;;)
    {
        // Until there is something to start: a streaming reader asks again
        // shortly, and a thread carrying out its own command soon lets go.
        const bool ready = SpinFor(spin, [drive] {
            return drive->stop.load(std::memory_order_acquire) ||
                   (drive->queued.load(std::memory_order_acquire) != 0 &&
                    !drive->running.load(std::memory_order_acquire) &&
                    drive->scriptedStatus.load(std::memory_order_acquire) == DVD_STATE_END);
        });
        Command* cmd = nullptr;
        {
            std::unique_lock<std::mutex> lock(drive->mutex);
            cmd = drive->stop ? nullptr : TakeNext(*drive, nullptr);
            // A thread that waits for its command may take it first: the
            // drive then spins again for the next one (a reader that seeks
            // asks for its read-ahead right after), and sleeps only after a
            // whole spin without work.
            if (!cmd && !drive->stop && ready)
                continue;
            drive->wake.wait(lock,
                             [drive, &cmd] { return drive->stop || cmd || (cmd = TakeNext(*drive, nullptr)) != nullptr; });
        }
        if (!cmd)
            return;
        spin = Clock::now() - idleSince < kDriveSpin ? kDriveSpin : kSpin;
        CarryOut(*drive, cmd);
        idleSince = Clock::now();
    }
}

void StartLocked(Drive& drive)
{
    if (!drive.thread.joinable())
        drive.thread = std::thread(DriveThread, &drive);
}

bool ValidRead(const DVDFileInfo* fileInfo, const void* addr, int32_t length, int32_t offset)
{
    if (!fileInfo || fileInfo->hostFile < 0 || !addr || length <= 0 || offset < 0)
        return false;
    if (reinterpret_cast<uintptr_t>(addr) % 32 != 0 || length % 32 != 0 || offset % 4 != 0)
        return false;
    return static_cast<uint32_t>(offset) <= fileInfo->length;
}

} // namespace

void DVDInit()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    StartLocked(drive);
}

void DVDSetAutoFatalMessaging(bool) {}

int32_t DVDConvertPathToEntrynum(const char* path)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    std::string hostPath;
    if (!Resolve(drive.root, path, &hostPath))
        return -1;
    auto it = drive.entryIndex.find(hostPath);
    if (it != drive.entryIndex.end())
        return it->second;
    int32_t entry = static_cast<int32_t>(drive.entries.size());
    drive.entries.push_back(hostPath);
    drive.entryIndex.emplace(hostPath, entry);
    return entry;
}

bool DVDFastOpen(int32_t entrynum, DVDFileInfo* fileInfo)
{
    if (!fileInfo || entrynum < 0)
        return false;
    Drive& drive = GetDrive();
    std::string hostPath;
    {
        std::lock_guard<std::mutex> lock(drive.mutex);
        if (static_cast<size_t>(entrynum) >= drive.entries.size())
            return false;
        hostPath = drive.entries[static_cast<size_t>(entrynum)];
    }
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFE0)
    {
        ::close(fd);
        return false;
    }
    fileInfo->cb.state.store(DVD_STATE_END);
    fileInfo->cb.userData = nullptr;
    fileInfo->startAddr = static_cast<uint32_t>(entrynum + 1) << 15;
    fileInfo->length = static_cast<uint32_t>(st.st_size);
    fileInfo->callback = nullptr;
    fileInfo->hostFile = fd;
    std::lock_guard<std::mutex> lock(drive.mutex);
    if (drive.logOpens)
    {
        // The path below the disc folder (what the game asked for, as
        // resolved on the disc).
        const std::string& root = drive.root;
        const bool below = hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0 &&
                           hostPath[root.size()] == '/';
        drive.openLog.push_back(below ? hostPath.substr(root.size() + 1) : hostPath);
    }
    return true;
}

bool DVDOpen(const char* path, DVDFileInfo* fileInfo)
{
    int32_t entry = DVDConvertPathToEntrynum(path);
    return entry >= 0 && DVDFastOpen(entry, fileInfo);
}

bool DVDClose(DVDFileInfo* fileInfo)
{
    if (!fileInfo || fileInfo->hostFile < 0)
        return false;
    ::close(fileInfo->hostFile);
    fileInfo->hostFile = -1;
    return true;
}

int32_t DVDReadPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, int32_t)
{
    if (!ValidRead(fileInfo, addr, length, offset))
        return -1;
    Drive& drive = GetDrive();
    Command cmd{fileInfo, addr, length, offset, nullptr, true, false, 0};
    std::unique_lock<std::mutex> lock(drive.mutex);
    StartLocked(drive);
    drive.queue.push_back(&cmd);
    drive.queued.store(drive.queue.size(), std::memory_order_release);
    fileInfo->cb.state.store(BlockState(drive, &fileInfo->cb));
    // The caller waits for its read anyway: when the drive is idle it
    // carries the read out itself, sparing two thread hand-offs.
    if (drive.queue.front() == &cmd && TakeNext(drive, &fileInfo->cb))
    {
        lock.unlock();
        CarryOut(drive, &cmd);
        return cmd.result;
    }
    drive.wake.notify_all();
    drive.ended.wait(lock, [&cmd] { return cmd.done; });
    return cmd.result;
}

bool DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset,
                      DVDCallback callback, int32_t)
{
    if (!ValidRead(fileInfo, addr, length, offset))
        return false;
    Drive& drive = GetDrive();
    {
        std::lock_guard<std::mutex> lock(drive.mutex);
        if (drive.spare.empty())
        {
            drive.commands.push_back(std::make_unique<Command>());
            drive.spare.push_back(drive.commands.back().get());
        }
        Command* cmd = drive.spare.back();
        drive.spare.pop_back();
        *cmd = Command{fileInfo, addr, length, offset, callback, false, false, 0};
        StartLocked(drive);
        fileInfo->callback = callback;
        drive.queue.push_back(cmd);
        drive.queued.store(drive.queue.size(), std::memory_order_release);
        fileInfo->cb.state.store(BlockState(drive, &fileInfo->cb));
    }
    drive.wake.notify_all();
    return true;
}

int32_t DVDCancel(DVDCommandBlock* block)
{
    if (!block)
        return -1;
    Drive& drive = GetDrive();
    std::vector<Command*> cancelled;
    std::unique_lock<std::mutex> lock(drive.mutex);
    for (auto it = drive.queue.begin(); it != drive.queue.end();)
    {
        if (!(*it)->synchronous && &(*it)->fileInfo->cb == block)
        {
            cancelled.push_back(*it);
            it = drive.queue.erase(it);
            drive.queued.store(drive.queue.size(), std::memory_order_release);
        }
        else
            ++it;
    }
    // What is left busy is the command being carried out: it ends within
    // microseconds, so the canceller spins for it before it sleeps.
    const auto ended = [block] {
        const int32_t state = block->state.load();
        return state != DVD_STATE_BUSY && state != DVD_STATE_WAITING;
    };
    if (cancelled.empty() && !ended())
    {
        lock.unlock();
        SpinFor(kSpin, ended);
        lock.lock();
        drive.ended.wait(lock, ended);
    }
    lock.unlock();
    for (Command* cmd : cancelled)
    {
        DVDFileInfo* fileInfo = cmd->fileInfo;
        DVDCallback callback = cmd->callback;
        if (callback)
        {
            OSHostInterruptScope interrupts;
            callback(DVD_RESULT_CANCELED, fileInfo);
        }
    }
    if (!cancelled.empty())
    {
        std::lock_guard<std::mutex> relock(drive.mutex);
        // A synchronous read of the block may still be queued or running.
        block->state.store(BlockState(drive, block));
        drive.spare.insert(drive.spare.end(), cancelled.begin(), cancelled.end());
        SignalEvent(drive);
    }
    return 0;
}

int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block)
{
    if (!block)
        return DVD_STATE_END;
    // The events count is taken before the state, so an end that comes
    // after the busy answer always moves it.
    const uint32_t events = GetDrive().events.load(std::memory_order_acquire);
    const int32_t state = block->state.load();
    t_busyBlock = state != DVD_STATE_END ? block : nullptr;
    t_eventsWhenBusy = events;
    return state;
}

int32_t DVDGetDriveStatus()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    // The host's drive answers at once: only a scripted status shows, so that
    // what a test sees never depends on how far the drive thread has got.
    return drive.scriptedStatus;
}

void DVDHostSetRoot(const char* folder)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    // An empty setting is the current folder, never the host's root.
    drive.root = (folder && *folder) ? folder : ".";
    drive.entries.clear();
    drive.entryIndex.clear();
}

const char* DVDHostGetRoot()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    return drive.root.c_str();
}

void DVDHostSetDriveStatus(int32_t status)
{
    Drive& drive = GetDrive();
    {
        std::lock_guard<std::mutex> lock(drive.mutex);
        drive.scriptedStatus = status;
        SignalEvent(drive);
    }
    drive.wake.notify_all();
}

void DVDHostFlush()
{
    Drive& drive = GetDrive();
    std::unique_lock<std::mutex> lock(drive.mutex);
    drive.ended.wait(lock, [&drive] {
        return (drive.queue.empty() && !drive.running) || drive.scriptedStatus != DVD_STATE_END;
    });
}

void DVDHostLogOpens(bool on)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    drive.logOpens = on;
    if (on)
        drive.openLog.clear();
}

int DVDHostGetOpenLog(char* out, int capacity)
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    std::string all;
    for (const std::string& path : drive.openLog)
    {
        if (!all.empty())
            all += '\n';
        all += path;
    }
    if (out && capacity > 0)
    {
        const size_t n = std::min(all.size(), static_cast<size_t>(capacity - 1));
        std::memcpy(out, all.data(), n);
        out[n] = '\0';
    }
    return static_cast<int>(drive.openLog.size());
}

uint32_t DVDHostGetReadCount()
{
    Drive& drive = GetDrive();
    std::lock_guard<std::mutex> lock(drive.mutex);
    return drive.reads;
}
