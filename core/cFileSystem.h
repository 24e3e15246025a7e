#pragma once
// Services around the disc's file handles: start-up, the existence test, the
// file status that the drive's state turns into, and the game's error hooks.

class cFileSystem
{
public:
    // The state of the disc as the game sees it.
    enum cFileStatus
    {
        kFileStatusUnreadable = 0, // the disc cannot be read; the drive retries
        kFileStatusNoDisc = 1,
        kFileStatusCoverOpen = 2,
        kFileStatusWrongDisc = 3,
        kFileStatusFatal = 4,      // also disables reset
        kFileStatusOk = 5,
    };

    using ErrorNotify = void (*)(cFileStatus status);
    using ErrorHook = void (*)();
    // Told of an object file that loaded with stored objects passed over
    // (their blocks rejected): its path and how many.
    using PassedOverNotify = void (*)(const char* path, int count);

    // Keeps the command line and starts the drive; answers true.
    static bool Initialize(const char* commandLine);
    static void Uninitialize();

    // The path (with '\' read as '/') names a file on the disc.
    static bool Exists(const char* path);
    // The disc cannot be changed: always false.
    static bool Delete(const char* path);

    // Polls the drive and answers the file status it maps to; a busy drive
    // keeps the last status, a fatal error disables reset.
    static cFileStatus GetFileStatus();
    // The status found by the last poll (5 until the first).
    static cFileStatus GetLastFileStatus() { return s_lastStatus; }

    static void SetFileErrorNotify(ErrorNotify notify) { s_errorNotify = notify; }
    static void SetPassedOverNotify(PassedOverNotify notify) { s_passedOverNotify = notify; }

    // Writes source into a compressed container at target. The disc is read
    // only, so creating the target fails and nothing is written.
    static void Compress(const char* source, const char* target, bool swapBytes, bool deleteSource);

    // Receives the file status while a read on the main thread waits for a
    // drive in trouble, and from every frame's system update.
    static ErrorNotify s_errorNotify;
    // Installed beside it by the game; only the game's own handler calls them.
    static ErrorHook s_errorDisplay;
    static ErrorHook s_errorBegin;
    static ErrorHook s_errorEnd;
    // Installed by the game; null: nobody is told (cObject::Load calls it).
    static PassedOverNotify s_passedOverNotify;

private:
    static cFileStatus s_lastStatus;
};
