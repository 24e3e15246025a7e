// Flash library of the console stand-in: a host folder is the flash.
#include "sdk/nand/NAND.h"
#include "sdk/nand/NANDHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A path on the flash: NANDInit makes it below the root, and NANDGetHomeDir hands it to the game
// without the root.
constexpr const char* kHomeDir = "/title/00010000/00000001/data";
constexpr uint64_t kDefaultBlocks = 2048;
constexpr uint64_t kDefaultFiles = 1024;
// Sizes the call counters, so Count has to stay the last value of the enumeration.
constexpr size_t kCallKinds = static_cast<size_t>(NANDHostCall::Count);

// Used up by the call it strikes. The number is absolute, counted since the last reset, and not
// relative to the moment of injection.
struct Fault
{
    NANDHostCall call;
    uint32_t at; // the call number that fails
    int32_t result;
};

// An amount of space, used for what is taken as well as for what is free.
struct Space
{
    uint64_t blocks = 0;
    uint64_t files = 0;
};

// The state all calls share; the mutex guards every field. It is not recursive, so a function that
// locks it must not be called with it held.
struct Flash
{
    std::mutex mutex;
    std::string root = "flash";
    uint64_t capacityBlocks = kDefaultBlocks;
    uint64_t capacityFiles = kDefaultFiles;
    std::vector<Fault> faults;
    uint32_t counts[kCallKinds] = {};
    NANDHostCallHook hook = nullptr;
    // Kept apart from the bytes, so that an empty listing can be set too.
    bool listingSet = false;
    std::vector<char> listing;
    uint32_t listingCount = 0;
    // What the folder holds, as the last walk found it and this library's
    // own changes moved it since; walked again when unknown.
    Space used;
    bool usedKnown = false;
};

Flash& GetFlash()
{
    static Flash flash;
    return flash;
}

// Returns a copy, so a path can be built from it after the lock is released.
std::string Root()
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    return flash.root;
}

// What a call does: its own work, or the fault a test injected.
struct Begun
{
    // For reads and writes a result of 0 or more is not an error but a limit on the bytes moved;
    // the other calls return it as it stands.
    bool faulted = false;
    int32_t result = 0;
};

// Opens every game call that reports a result: counts it, takes a matching fault and runs the
// hook. This comes before the arguments are checked, so refused calls count as well.
Begun Begin(NANDHostCall call)
{
    Flash& flash = GetFlash();
    Begun begun;
    uint32_t nth;
    NANDHostCallHook hook;
    {
        std::lock_guard<std::mutex> lock(flash.mutex);
        nth = ++flash.counts[static_cast<size_t>(call)];
        hook = flash.hook;
        for (auto it = flash.faults.begin(); it != flash.faults.end(); ++it)
        {
            // With 3 calls counted, a fault injected for the 2nd call from then carries the number
            // 5 and strikes when the counter reaches 5.
            if (it->call == call && it->at == nth)
            {
                begun.faulted = true;
                begun.result = it->result;
                // Erasing invalidates the iterator, so the loop must end here; one call takes one
                // fault at most.
                flash.faults.erase(it);
                break;
            }
        }
    }
    // Called with the lock released, because a hook that used one of the host functions would
    // otherwise wait for it forever. It also runs for a call that is about to fail by injection.
    if (hook)
    {
        // A hook may change the folder behind the library's back.
        hook(call, nth);
        std::lock_guard<std::mutex> lock(flash.mutex);
        flash.usedKnown = false;
    }
    return begun;
}

// Refusing "." and ".." keeps resolved names from stepping up out of the root. NANDReadDir uses
// the same test to leave out host entries the flash could not name.
bool IsFlashName(const char* name, size_t length)
{
    if (length == 0 || length > static_cast<size_t>(NAND_MAX_NAME))
        return false;
    if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.'))
        return false;
    return true;
}

// Turns a flash path into a host path below the root. *named is false for
// the flash's own root ("/").
int32_t Resolve(const char* path, std::string* hostPath, bool* named = nullptr)
{
    if (!path || path[0] != '/')
        return NAND_RESULT_INVALID;
    // The scan stops at NAND_MAX_PATH, so a text without an end is refused and not read on. The
    // longest path accepted is one character shorter than that.
    const size_t length = ::strnlen(path, NAND_MAX_PATH);
    if (length >= static_cast<size_t>(NAND_MAX_PATH))
        return NAND_RESULT_INVALID;
    std::string result = Root();
    bool any = false;
    const char* p = path;
    while (*p)
    {
        // Runs of slashes count as one and a trailing slash is dropped: "/a//b/" becomes the root
        // followed by "/a/b".
        while (*p == '/')
            ++p;
        const char* end = p;
        while (*end && *end != '/')
            ++end;
        // Only slashes were left, or the path was "/" alone.
        if (end == p)
            break;
        if (!IsFlashName(p, static_cast<size_t>(end - p)))
            return NAND_RESULT_INVALID;
        result += '/';
        result.append(p, end);
        any = true;
        p = end;
    }
    *hostPath = std::move(result);
    if (named)
        *named = any;
    return NAND_RESULT_OK;
}

// For calls that need an entry of their own: the root cannot be created, opened, deleted or moved.
int32_t ResolveNamed(const char* path, std::string* hostPath)
{
    bool named = false;
    const int32_t result = Resolve(path, hostPath, &named);
    if (result == NAND_RESULT_OK && !named)
        return NAND_RESULT_INVALID;
    return result;
}

int32_t FromErrno(int error)
{
    switch (error)
    {
    // A path that leads through a plain file names nothing, so it is reported like a missing one.
    case ENOENT:
    case ENOTDIR:
        return NAND_RESULT_NOEXISTS;
    case EEXIST:
        return NAND_RESULT_EXISTS;
    case ENOTEMPTY:
        return NAND_RESULT_NOTEMPTY;
    case ENOSPC:
    case EDQUOT:
        return NAND_RESULT_MAXBLOCKS;
    case EMFILE:
    case ENFILE:
        return NAND_RESULT_MAXFD;
    default:
        return NAND_RESULT_ACCESS;
    }
}

uint64_t BlocksOf(uint64_t bytes)
{
    // 0 bytes take no block, 1 byte takes one, and one byte more than a full block takes two.
    return (bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE;
}

// Every file and folder below the root is one file; a file takes its size
// in blocks, rounded up.
Space Used(const std::string& root)
{
    Space used;
    std::error_code error;
    // The error code forms are used so that nothing is thrown. A root that does not exist counts
    // as empty, and a walk that fails midway keeps what it had counted.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        ++used.files;
        // Separate from the loop's error, so a size that cannot be read costs only that file's
        // blocks and does not end the walk.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
        {
            const uintmax_t size = it->file_size(sizeError);
            if (!sizeError)
                used.blocks += BlocksOf(size);
        }
    }
    return used;
}

// The space used, walking the folder when it is not known: once after the
// root, the free space or a hook changed, and at each question about space
// (NANDCheck, NANDFreeBlocks). Between walks the calls that make, grow,
// remove or replace entries keep it up to date, so that a save walks the
// folder at most once, not once a write. Changes made to the folder by
// anything else are seen at the next walk. Call with the flash's lock held.
Space& UsedLocked(Flash& flash)
{
    if (!flash.usedKnown)
    {
        flash.used = Used(flash.root);
        flash.usedKnown = true;
    }
    return flash.used;
}

Space FreeSpace(bool walk = false)
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    if (walk)
        flash.usedKnown = false;
    const Space used = UsedLocked(flash);
    // Held at 0 when the folder holds more than the capacity; the unsigned subtraction would
    // otherwise wrap to a huge free space.
    return {flash.capacityBlocks > used.blocks ? flash.capacityBlocks - used.blocks : 0,
            flash.capacityFiles > used.files ? flash.capacityFiles - used.files : 0};
}

// This library added (or with negative counts removed) blocks and files.
void NoteUsed(int64_t blocks, int64_t files)
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    // Nothing to adjust: the change is already in the folder, and the next walk will count it.
    // Callers therefore report a change only after making it.
    if (!flash.usedKnown)
        return;
    const auto move = [](uint64_t& n, int64_t by) {
        // A removal larger than the count stops at 0. Otherwise the negative number is added in
        // unsigned arithmetic, where 5 plus the converted -2 wraps round to 3.
        n = by < 0 && static_cast<uint64_t>(-by) > n ? 0 : n + static_cast<uint64_t>(by);
    };
    move(flash.used.blocks, blocks);
    move(flash.used.files, files);
}

bool StatPath(const std::string& hostPath, struct stat* st)
{
    // Links are not followed: a link is looked at as an entry of its own, neither file nor folder.
    return ::lstat(hostPath.c_str(), st) == 0;
}

// The flash grants what the owner's bits of the host entry grant, whoever
// runs the program (the host would let its administrator past them).
bool OwnerMay(const struct stat& st, mode_t bit)
{
    return (st.st_mode & bit) != 0;
}

// Whether the folder holding hostPath lets entries be made or removed in it.
bool FolderWritable(const std::string& hostPath)
{
    struct stat st;
    const std::string folder = hostPath.substr(0, hostPath.rfind('/'));
    // For "root/a/b" the folder is "root/a". When it cannot be looked up the answer is yes, which
    // leaves the host call that follows to fail and name the reason.
    return !StatPath(folder, &st) || OwnerMay(st, S_IWUSR);
}

// Resolves path and looks its entry up: NAND_RESULT_NOEXISTS when there is
// none. With named, the flash's root itself is refused.
int32_t Lookup(const char* path, bool named, std::string* hostPath, struct stat* st)
{
    // Relies on NAND_RESULT_OK being zero, as the other calls do that return early on a result.
    if (int32_t result = named ? ResolveNamed(path, hostPath) : Resolve(path, hostPath))
        return result;
    return StatPath(*hostPath, st) ? NAND_RESULT_OK : NAND_RESULT_NOEXISTS;
}

} // namespace

int32_t NANDInit()
{
    const Begun begun = Begin(NANDHostCall::Init);
    if (begun.faulted)
        return begun.result;
    const std::string root = Root();
    std::error_code error;
    for (const std::string& folder : {root + kHomeDir, root + "/tmp"})
    {
        std::filesystem::create_directories(folder, error);
        // A folder that is already there is no error. The second test catches a path that exists
        // as something else.
        if (error || !std::filesystem::is_directory(folder, error))
            return NAND_RESULT_ACCESS;
    }
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    // The folders just made were not counted, so the next question about space walks again.
    flash.usedKnown = false;
    return NAND_RESULT_OK;
}

int32_t NANDGetHomeDir(char* path)
{
    const Begun begun = Begin(NANDHostCall::GetHomeDir);
    if (begun.faulted)
        return begun.result;
    if (!path)
        return NAND_RESULT_INVALID;
    // Copies the closing zero too; the caller's buffer needs room for 30 bytes.
    std::memcpy(path, kHomeDir, std::strlen(kHomeDir) + 1);
    return NAND_RESULT_OK;
}

// The last two arguments are ignored; the host file gets fixed permissions.
int32_t NANDCreate(const char* path, uint8_t, uint8_t)
{
    const Begun begun = Begin(NANDHostCall::Create);
    if (begun.faulted)
        return begun.result;
    std::string hostPath;
    if (int32_t result = ResolveNamed(path, &hostPath))
        return result;
    struct stat st;
    // Checked before permission and space, so an existing entry is reported as such even on a full
    // flash. A folder of that name counts as well.
    if (StatPath(hostPath, &st))
        return NAND_RESULT_EXISTS;
    if (!FolderWritable(hostPath))
        return NAND_RESULT_ACCESS;
    if (FreeSpace().files < 1)
        return NAND_RESULT_MAXFILES;
    // O_EXCL makes the host refuse an entry that appeared after the check above.
    const int fd = ::open(hostPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return FromErrno(errno);
    ::close(fd);
    // An empty file takes one entry and no block; its blocks are counted as NANDWrite makes it
    // grow.
    NoteUsed(0, 1);
    return NAND_RESULT_OK;
}

int32_t NANDOpen(const char* path, NANDFileInfo* info, uint8_t access)
{
    const Begun begun = Begin(NANDHostCall::Open);
    if (begun.faulted)
        return begun.result;
    // Relies on read, write and both being consecutive values, with read the lowest.
    if (!info || access < NAND_ACCESS_READ || access > NAND_ACCESS_RW)
        return NAND_RESULT_INVALID;
    std::string hostPath;
    struct stat st;
    if (int32_t result = Lookup(path, true, &hostPath, &st))
        return result;
    // Each direction asked for needs its own permission bit. Folders and links are refused here as
    // well.
    if (!S_ISREG(st.st_mode) || ((access & NAND_ACCESS_READ) && !OwnerMay(st, S_IRUSR)) ||
        ((access & NAND_ACCESS_WRITE) && !OwnerMay(st, S_IWUSR)))
        return NAND_RESULT_ACCESS;
    const int flags = access == NAND_ACCESS_READ ? O_RDONLY : access == NAND_ACCESS_WRITE ? O_WRONLY : O_RDWR;
    const int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return FromErrno(errno);
    // Filled in on success only; a failed open leaves the record as it was.
    info->hostFile = fd;
    info->access = access;
    return NAND_RESULT_OK;
}

int32_t NANDClose(NANDFileInfo* info)
{
    // An injected failure returns before anything is released: the file stays open and the record
    // can be closed again.
    const Begun begun = Begin(NANDHostCall::Close);
    if (begun.faulted)
        return begun.result;
    if (!info || info->hostFile < 0)
        return NAND_RESULT_INVALID;
    const int fd = info->hostFile;
    // Marked closed before the host call, whatever that returns. A second close is then refused,
    // and cannot hit a descriptor number the host has given out again.
    info->hostFile = -1;
    info->access = 0;
    return ::close(fd) == 0 ? NAND_RESULT_OK : NAND_RESULT_ACCESS;
}

int32_t NANDRead(NANDFileInfo* info, void* buffer, uint32_t length)
{
    const Begun begun = Begin(NANDHostCall::Read);
    if (begun.faulted && begun.result < 0)
        return begun.result;
    // The length limit keeps the byte count within the signed result. A null buffer is accepted
    // for a length of 0.
    if (!info || info->hostFile < 0 || (!buffer && length) || length > 0x7FFFFFFFu)
        return NAND_RESULT_INVALID;
    if (!(info->access & NAND_ACCESS_READ))
        return NAND_RESULT_ACCESS;
    // An injected result of 10 turns a read of 32 bytes into one of 10, which also moves the file
    // position by just 10.
    const size_t want = begun.faulted ? std::min<size_t>(length, static_cast<size_t>(begun.result)) : length;
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    // The host may return fewer bytes than asked, so it is asked again until the count is reached
    // or the file ends. A host error reports the error even if some bytes had already arrived.
    while (got < want)
    {
        const ssize_t n = ::read(info->hostFile, dst + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FromErrno(errno);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(got);
}

int32_t NANDWrite(NANDFileInfo* info, const void* buffer, uint32_t length)
{
    const Begun begun = Begin(NANDHostCall::Write);
    if (begun.faulted && begun.result < 0)
        return begun.result;
    if (!info || info->hostFile < 0 || (!buffer && length) || length > 0x7FFFFFFFu)
        return NAND_RESULT_INVALID;
    if (!(info->access & NAND_ACCESS_WRITE))
        return NAND_RESULT_ACCESS;
    const size_t want = begun.faulted ? std::min<size_t>(length, static_cast<size_t>(begun.result)) : length;
    struct stat st;
    // The position decides whether the write grows the file; overwriting bytes inside it leaves
    // the size alone.
    const off_t pos = ::lseek(info->hostFile, 0, SEEK_CUR);
    if (pos < 0 || ::fstat(info->hostFile, &st) != 0)
        return NAND_RESULT_ACCESS;
    const uint64_t oldSize = static_cast<uint64_t>(st.st_size);
    const uint64_t newSize = std::max<uint64_t>(oldSize, static_cast<uint64_t>(pos) + want);
    const uint64_t growth = BlocksOf(newSize) - BlocksOf(oldSize);
    // Tested for the whole write beforehand, so one that does not fit writes nothing. Growth
    // inside the last block costs no new block and works on a full flash.
    if (growth > 0 && growth > FreeSpace().blocks)
        return NAND_RESULT_MAXBLOCKS;
    const uint8_t* src = static_cast<const uint8_t*>(buffer);
    size_t put = 0;
    while (put < want)
    {
        const ssize_t n = ::write(info->hostFile, src + put, want - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        put += static_cast<size_t>(n);
    }
    // Saved at once, since the calls below may change errno.
    const int error = errno;
    // Counted from the bytes really written, so a write cut short does not book blocks it never
    // took.
    const uint64_t grown = std::max<uint64_t>(oldSize, static_cast<uint64_t>(pos) + put);
    NoteUsed(static_cast<int64_t>(BlocksOf(grown) - BlocksOf(oldSize)), 0);
    // A partly done write answers its byte count; the error is returned only when nothing was
    // written.
    if (put < want)
        return put ? static_cast<int32_t>(put) : FromErrno(error);
    return static_cast<int32_t>(put);
}

int32_t NANDDelete(const char* path)
{
    const Begun begun = Begin(NANDHostCall::Delete);
    if (begun.faulted)
        return begun.result;
    std::string hostPath;
    struct stat st;
    if (int32_t result = Lookup(path, true, &hostPath, &st))
        return result;
    if (!FolderWritable(hostPath))
        return NAND_RESULT_ACCESS;
    // The host refuses to remove a folder that still has entries, which comes back as
    // NAND_RESULT_NOTEMPTY.
    const int done = S_ISDIR(st.st_mode) ? ::rmdir(hostPath.c_str()) : ::unlink(hostPath.c_str());
    if (done != 0)
        return FromErrno(errno);
    // The size comes from the lookup made before the removal, as the entry can no longer be asked.
    // A folder gives back one entry and no blocks.
    NoteUsed(-static_cast<int64_t>(S_ISREG(st.st_mode) ? BlocksOf(static_cast<uint64_t>(st.st_size)) : 0), -1);
    return NAND_RESULT_OK;
}

// The destination is a folder and the entry keeps its name: moving "/tmp/a" to "/b" makes "/b/a".
// Moving alone leaves the used space as it was.
int32_t NANDMove(const char* path, const char* destDir)
{
    const Begun begun = Begin(NANDHostCall::Move);
    if (begun.faulted)
        return begun.result;
    std::string source;
    std::string folder;
    struct stat st;
    if (int32_t result = Lookup(path, true, &source, &st))
        return result;
    if (int32_t result = Lookup(destDir, false, &folder, &st))
        return result;
    if (!S_ISDIR(st.st_mode))
        return NAND_RESULT_NOEXISTS;
    const std::string target = folder + source.substr(source.rfind('/'));
    // Already in that folder, so there is nothing to do. Going on would treat the entry as one
    // that it replaces itself.
    if (target == source)
        return NAND_RESULT_OK;
    // From here st describes the entry about to be replaced, and its size is needed after the
    // rename. A folder in the way is refused, although the host could replace an empty one with
    // another folder.
    const bool replaces = StatPath(target, &st);
    if (replaces && S_ISDIR(st.st_mode))
        return NAND_RESULT_EXISTS;
    // The entry leaves one folder and enters another, so both must allow changes.
    if (!FolderWritable(source) || !FolderWritable(target))
        return NAND_RESULT_ACCESS;
    if (::rename(source.c_str(), target.c_str()) != 0)
        return FromErrno(errno);
    // The entry it replaced is gone.
    if (replaces)
        NoteUsed(-static_cast<int64_t>(S_ISREG(st.st_mode) ? BlocksOf(static_cast<uint64_t>(st.st_size)) : 0), -1);
    return NAND_RESULT_OK;
}

int32_t NANDGetStatus(const char* path, NANDStatus* status)
{
    const Begun begun = Begin(NANDHostCall::GetStatus);
    if (begun.faulted)
        return begun.result;
    std::string hostPath;
    struct stat st;
    if (int32_t result = Lookup(path, false, &hostPath, &st))
        return result;
    // Only the entry's existence is looked up; the status is a default record, not read from the
    // host. Null is accepted for callers that just want the result.
    if (status)
        *status = NANDStatus();
    return NAND_RESULT_OK;
}

int32_t NANDGetType(const char* path, uint8_t* type)
{
    const Begun begun = Begin(NANDHostCall::GetType);
    if (begun.faulted)
        return begun.result;
    if (!type)
        return NAND_RESULT_INVALID;
    std::string hostPath;
    struct stat st;
    if (int32_t result = Lookup(path, false, &hostPath, &st))
        return result;
    *type = S_ISDIR(st.st_mode) ? NAND_TYPE_DIR : S_ISREG(st.st_mode) ? NAND_TYPE_FILE : NAND_TYPE_NONE;
    return NAND_RESULT_OK;
}

// On entry *num is the number of names there is room for, on return the number given. Without a
// name list it returns the count alone, so a caller can ask first and then size its buffer at
// NAND_MAX_NAME + 1 bytes a name.
int32_t NANDReadDir(const char* path, char* nameList, uint32_t* num)
{
    const Begun begun = Begin(NANDHostCall::ReadDir);
    if (begun.faulted)
        return begun.result;
    if (!num)
        return NAND_RESULT_INVALID;
    std::string hostPath;
    struct stat st;
    if (int32_t result = Lookup(path, false, &hostPath, &st))
        return result;
    if (!S_ISDIR(st.st_mode))
        return NAND_RESULT_INVALID;
    const uint64_t roomBytes = static_cast<uint64_t>(*num) * (NAND_MAX_NAME + 1);

    Flash& flash = GetFlash();
    {
        std::lock_guard<std::mutex> lock(flash.mutex);
        // A listing set by a test stands in for the contents of whichever folder is asked for, but
        // the path must still name an existing folder.
        if (flash.listingSet)
        {
            if (!nameList)
            {
                *num = flash.listingCount;
                return NAND_RESULT_OK;
            }
            // Limited by the room the caller stated, since the raw bytes need not agree with the
            // listing's count.
            const size_t bytes = static_cast<size_t>(std::min<uint64_t>(flash.listing.size(), roomBytes));
            if (bytes)
                std::memcpy(nameList, flash.listing.data(), bytes);
            *num = std::min(*num, flash.listingCount);
            return NAND_RESULT_OK;
        }
    }

    std::vector<std::string> names;
    DIR* dir = ::opendir(hostPath.c_str());
    if (!dir)
        return FromErrno(errno);
    while (dirent* entry = ::readdir(dir))
    {
        if (IsFlashName(entry->d_name, std::strlen(entry->d_name)))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // The host gives entries in no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    if (!nameList)
    {
        *num = static_cast<uint32_t>(names.size());
        return NAND_RESULT_OK;
    }
    const uint32_t written = static_cast<uint32_t>(std::min<size_t>(*num, names.size()));
    char* out = nameList;
    for (uint32_t i = 0; i < written; ++i)
    {
        // Names are packed one after another, each with its closing zero, not placed at a fixed
        // spacing.
        std::memcpy(out, names[i].c_str(), names[i].size() + 1);
        out += names[i].size() + 1;
    }
    *num = written;
    return NAND_RESULT_OK;
}

int32_t NANDCheck(uint32_t fsBlocks, uint32_t inodes, uint32_t* answer)
{
    const Begun begun = Begin(NANDHostCall::Check);
    if (begun.faulted)
        return begun.result;
    if (!answer)
        return NAND_RESULT_INVALID;
    // Both limits are tested on their own, so the answer can carry both bits. Too little space is
    // told by the answer alone; the call itself still succeeds.
    const Space free = FreeSpace(true);
    *answer = 0;
    if (fsBlocks > free.blocks)
        *answer |= NAND_CHECK_HOME_NO_SPACE;
    if (inodes > free.files)
        *answer |= NAND_CHECK_HOME_NO_INODE;
    return NAND_RESULT_OK;
}

int32_t NANDFreeBlocks(uint32_t* bytes, uint32_t* inodes)
{
    const Begun begun = Begin(NANDHostCall::FreeBlocks);
    if (begun.faulted)
        return begun.result;
    if (!bytes || !inodes)
        return NAND_RESULT_INVALID;
    // The first value is in bytes, not blocks. Both are capped at the largest 32-bit number,
    // because a plain conversion would wrap and could report little space.
    const Space free = FreeSpace(true);
    *bytes = static_cast<uint32_t>(std::min<uint64_t>(free.blocks * NAND_BLOCK_SIZE, 0xFFFFFFFFu));
    *inodes = static_cast<uint32_t>(std::min<uint64_t>(free.files, 0xFFFFFFFFu));
    return NAND_RESULT_OK;
}

void NANDInitBanner(NANDBanner* banner, uint32_t flag, const char16_t* title, const char16_t* subtitle)
{
    if (!banner)
        return;
    std::memset(banner, 0, sizeof *banner);
    // Four characters without a closing zero.
    std::memcpy(banner->signature, "WIBN", 4);
    // Stored highest byte first whatever the host's byte order: 0x00000102 becomes 0, 0, 1, 2.
    banner->flag[0] = static_cast<uint8_t>(flag >> 24);
    banner->flag[1] = static_cast<uint8_t>(flag >> 16);
    banner->flag[2] = static_cast<uint8_t>(flag >> 8);
    banner->flag[3] = static_cast<uint8_t>(flag);
    // Up to 32 characters of 16 bits, high byte first, so "A" becomes 0x00 0x41. A shorter text
    // leaves zeros behind it, one of 32 or more fills the field with no end mark, and a null text
    // leaves it zero.
    const auto copyText = [](uint8_t* field, const char16_t* text) {
        for (int i = 0; text && i < 32 && text[i]; ++i)
        {
            field[2 * i] = static_cast<uint8_t>(text[i] >> 8);
            field[2 * i + 1] = static_cast<uint8_t>(text[i]);
        }
    };
    copyText(banner->title, title);
    copyText(banner->subtitle, subtitle);
}

// --- Host side ---

void NANDHostSetRoot(const char* folder)
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    // Null and an empty name both mean the current folder. Nothing is created here; NANDInit makes
    // the folders.
    flash.root = (folder && *folder) ? folder : ".";
    flash.usedKnown = false;
}

const char* NANDHostGetRoot()
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    // Points into the shared state, so it holds only until the root is set again; callers that
    // keep it need a copy.
    return flash.root.c_str();
}

void NANDHostSetFreeSpace(uint32_t blocks, uint32_t files)
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    flash.usedKnown = false;
    const Space used = UsedLocked(flash);
    // Stored as a capacity: with 12 blocks used and 5 asked free it becomes 17, so later writes
    // use the space up and deletions give it back.
    flash.capacityBlocks = used.blocks + blocks;
    flash.capacityFiles = used.files + files;
}

void NANDHostInject(NANDHostCall call, uint32_t nth, int32_t result)
{
    // An nth of 1 means the next call. 0 would name a call already made, which could never match.
    if (call >= NANDHostCall::Count || nth == 0)
        return;
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    flash.faults.push_back({call, flash.counts[static_cast<size_t>(call)] + nth, result});
}

void NANDHostSetListing(const void* listing, size_t size, uint32_t count)
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    const char* bytes = static_cast<const char*>(listing);
    // The bytes are copied, so the caller may release them. A null listing is stored as an empty
    // one whatever its size.
    flash.listing.assign(bytes, bytes + (listing ? size : 0));
    flash.listingCount = count;
    flash.listingSet = true;
}

uint32_t NANDHostGetCallCount(NANDHostCall call)
{
    if (call >= NANDHostCall::Count)
        return 0;
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    // Counted since the last reset, failed and injected calls included.
    return flash.counts[static_cast<size_t>(call)];
}

void NANDHostSetCallHook(NANDHostCallHook hook)
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    flash.hook = hook;
}

// The root folder and the files in it stay; limits, faults, counters, hook and listing go back to
// their defaults.
void NANDHostReset()
{
    Flash& flash = GetFlash();
    std::lock_guard<std::mutex> lock(flash.mutex);
    flash.capacityBlocks = kDefaultBlocks;
    flash.capacityFiles = kDefaultFiles;
    flash.faults.clear();
    // Cleared together with the faults, whose numbers refer to these counters.
    std::fill(std::begin(flash.counts), std::end(flash.counts), 0u);
    flash.hook = nullptr;
    flash.listingSet = false;
    flash.listing.clear();
    flash.listingCount = 0;
    flash.usedKnown = false;
}
