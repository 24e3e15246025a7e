#pragma once
// Disc library of the console stand-in.
//
// A folder of the host is the disc: a disc path names a file below that
// folder ("/" is the disc root, so "Textures/a.tex" and "/Textures/a.tex" are
// the same file). Paths never leave the folder: a ".." component or an empty
// path names no file. When a path does not name a file exactly, its components
// are matched without regard to case, as on the console's disc.
//
// Reads run one at a time in the order issued: on the drive's thread, or on a thread waiting for a read
// the drive has not started (see OSYieldThread). A synchronous read waits for its own command; an
// asynchronous one returns at once and its callback runs when it ends, as interrupt-context code (holding
// the interrupt lock of OSInterrupt.h) on the thread that carried it out. Bytes asked for past the
// end of a file read as zero, as the padding of a disc image would.
//
// Tests script the drive: while DVDHostSetDriveStatus holds a status other
// than DVD_STATE_END, DVDGetDriveStatus reports it and no command progresses
// (the console's drive stalls the same way while its cover is open). Setting
// DVD_STATE_END again lets the queued commands run.
#include <atomic>
#include <cstdint>

// Drive and command-block states.
enum : int32_t
{
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,
    DVD_STATE_BUSY = 1,
    DVD_STATE_WAITING = 2,
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
};

// Results given to a callback besides the byte count.
constexpr int32_t DVD_RESULT_FATAL_ERROR = -1;
constexpr int32_t DVD_RESULT_CANCELED = -3;

struct DVDFileInfo;
using DVDCallback = void (*)(int32_t result, DVDFileInfo* fileInfo);

// One command of the drive: DVD_STATE_WAITING while queued, DVD_STATE_BUSY while run, then DVD_STATE_END.
struct DVDCommandBlock
{
    std::atomic<int32_t> state{DVD_STATE_END};
    void* userData = nullptr;
};

// An open disc file.
struct DVDFileInfo
{
    DVDCommandBlock cb;
    uint32_t startAddr = 0; // where the file lies on the disc (one value per file)
    uint32_t length = 0;    // the file's length in bytes
    DVDCallback callback = nullptr;
    int hostFile = -1;      // the host's file descriptor while open
};

// Starts the drive; further calls do nothing.
void DVDInit();
// The console would show its own error screens when set; the stand-in never does.
void DVDSetAutoFatalMessaging(bool enable);

// Entry number of a disc path, or -1 when it names no file.
int32_t DVDConvertPathToEntrynum(const char* path);
bool DVDFastOpen(int32_t entrynum, DVDFileInfo* fileInfo);
bool DVDOpen(const char* path, DVDFileInfo* fileInfo);
bool DVDClose(DVDFileInfo* fileInfo);

// Reads length bytes at offset into addr and waits. Returns the length, or -1
// when the arguments are out of the drive's rules (addr 32-byte aligned,
// length a multiple of 32, offset a multiple of 4 and inside the file) or the
// host fails to read.
int32_t DVDReadPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, int32_t prio);
// Queues the read and returns true; the callback receives the read's result.
// False (nothing queued) when the arguments break the drive's rules.
bool DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset,
                      DVDCallback callback, int32_t prio);

// Cancels the block's queued asynchronous reads (their callbacks receive
// DVD_RESULT_CANCELED), or waits for the one the drive is carrying out to
// end. 0, or -1 without a block. Not to be called with interrupts disabled:
// the completions it waits for take the interrupt lock.
int32_t DVDCancel(DVDCommandBlock* block);
int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block);
// The status a test has scripted; DVD_STATE_END otherwise (the host's drive
// never reports itself busy: its reads end without delay worth reporting).
int32_t DVDGetDriveStatus();

// --- Host settings (the executable's "--disc DIR" option, and tests) ---

// The folder that is the disc; "disc" until set.
void DVDHostSetRoot(const char* folder);
const char* DVDHostGetRoot();
// Scripts the drive status (DVD_STATE_END gives the drive back its own status).
void DVDHostSetDriveStatus(int32_t status);
// Waits until every queued command has ended (or the drive is stalled).
void DVDHostFlush();
// Reads the drive has carried out since the process started.
uint32_t DVDHostGetReadCount();
// The log of opened files: while on, every successful open (DVDOpen or
// DVDFastOpen) appends its disc path (as asked for, or as resolved for an
// entry number) to the log. Turning it on empties the log.
void DVDHostLogOpens(bool on);
// Copies the logged paths, oldest first, separated by '\n', into out
// (capacity bytes, always terminated); answers how many paths are logged.
int DVDHostGetOpenLog(char* out, int capacity);
