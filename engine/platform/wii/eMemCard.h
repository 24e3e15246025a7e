#pragma once
// The engine's save-data service. On this console a save is one file
// "<home>/<name>.SAV" in the title's home folder of the flash memory, and the
// first save also writes the banner that the console's data manager shows
// (eMemCardPlatform).
//
// Every operation runs on the calling thread (the game's background save
// thread) and leaves its outcome in s_status rather than in a result:
//
//    0 success                           9 read, write or other failure
//    1 no access                        10 the file exists
//    3 corrupt flash or invalid path    14 the flash is busy or out of memory
//    4 too little space                 15 out of blocks
//    6 no such file                     16 too few free files
//    7 damaged data                     17 out of files
//
// A save never replaces the last good one in place: the new file is written
// in the flash's temporary folder and moved over the old one, so a failure
// at any step leaves the old save whole. While a save is replaced, its new
// copy therefore needs its blocks once more.
#include <cstdint>

class eMemCard
{
public:
    // A save request. The fields this console reads are name, tag, buffer,
    // size and overwrite; the others belong to other platforms' saves.
    struct eSaveParams
    {
        int user = 0;                             // not used on this console
        const char* name = nullptr;               // file name without folder and extension
        const char16_t* description1 = nullptr;   // up to 64 characters
        const char16_t* description2 = nullptr;   // up to 64 characters
        const char16_t* title = nullptr;
        uint32_t tag = 0;                         // stored in the file; a load must match it
        void* buffer = nullptr;                   // the data to write, or the memory to read into
        uint32_t size = 0;                        // data size in bytes
        bool overwrite = false;                   // an existing file may be replaced
        bool secondFlag = false;                  // not read on this console
        int32_t operation = 0;                    // the background save's operation code
    };

    // A file's modification time; this console does not fill it.
    struct eFileTime
    {
        uint32_t seconds = 0;
    };

    // Starts the flash, finds the home folder, reads the banner and icon
    // images from the disc and rewrites the banner when one exists. False
    // when the flash or its home folder cannot be reached: StartFailed then
    // holds and GetFailure says which and how.
    static bool Initialize();
    static bool StartFailed() { return s_bStartFailed; }
    static void Uninitialize();
    static bool Reset();

    // Save, Load and Delete hold reset and power requests off while they run
    // (cSetResetNotify): a request made meanwhile reaches the game's notifier
    // at the first update after the operation.
    static void Save(const eSaveParams& params);
    static void Load(const eSaveParams& params);
    // Deletes the save; the banner goes with the last save.
    static void Delete(const eSaveParams& params);
    // Whether the save exists; time is not filled.
    static bool FileExists(const eSaveParams& params, eFileTime* time);

    // 0 when the save exists or fits; otherwise the space still needed in
    // clusters (status 4), or 1 when no file is free (status 16).
    static int GetRequiredFreeSpace(const eSaveParams& params);
    // Blocks of 16 KB that a save of size bytes takes, the banner's 2 blocks
    // included while the banner does not exist.
    static int GetSaveSize(int size);
    // Free space in blocks of 16 KB; 0 when no file is free.
    static int GetCardFreeSpace();
    static int GetCardClusterSize();

    static bool CardPresent();
    static bool CardChanged();
    static bool CardDifferent();
    static void Format();
    static void DeleteList(int user);

    static bool IsSaveSync(const eSaveParams& params);
    static bool IsLoadSync(const eSaveParams& params);
    static bool IsDeleteSync(const eSaveParams& params);
    static bool IsDeleteListSync();
    static bool IsFormatSync();
    static bool IsFindSync();

    // The least time, in seconds, the game shows its saving or loading notice.
    static float GetMinSaveTime();
    static float GetMinLoadTime();

    // The status in words ("no access", "damaged data", ...).
    static const char* StatusText(int status);
    // What the last Save or Load that failed found, in words ("checksum
    // mismatch", "cut short: ..."); empty after one that succeeded. Written
    // by the thread running the operation, read once it has ended.
    static const char* GetFailure() { return s_sFailure; }
    static constexpr int kFailureSize = 96;
    static char s_sFailure[kFailureSize];
    static bool s_bStartFailed;

    static int32_t s_status;
    // Set by scripts; the save layer itself never reads it.
    static bool s_bAutoSaveEnabled;
};
