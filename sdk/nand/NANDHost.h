#pragma once
// Host side of the flash stand-in: which host folder is the flash (the
// executable's "--flash DIR" option), how much space is free, and the faults
// that tests inject.
#include "sdk/nand/NAND.h"

#include <cstddef>
#include <cstdint>

// The folder that is the flash; "flash" until set. An empty setting is the
// current folder. The folder is made by NANDInit when it is missing.
void NANDHostSetRoot(const char* folder);
const char* NANDHostGetRoot();

// Sets the free space from now on: the flash holds what it holds plus this
// many free blocks and files. By default the flash holds 2048 blocks and
// 1024 files in all.
void NANDHostSetFreeSpace(uint32_t blocks, uint32_t files);

// The library's calls, as tests count and fail them.
enum class NANDHostCall : uint8_t
{
    Init,
    GetHomeDir,
    Create,
    Open,
    Close,
    Read,
    Write,
    Delete,
    Move,
    GetStatus,
    GetType,
    ReadDir,
    Check,
    FreeBlocks,
    Count
};

// The nth call of a kind from now on (1 is the next one) answers result
// instead of doing its work. For reads and writes a result of 0 or more cuts
// the transfer instead: at most that many bytes move (a cut write keeps what
// it wrote, as a power cut would leave it) and the call answers the count.
// Several faults may wait at once.
void NANDHostInject(NANDHostCall call, uint32_t nth, int32_t result);

// Makes NANDReadDir answer the given listing (names separated by zero bytes,
// any bytes at all) and count for every folder, until NANDHostReset. A
// listing copied into a caller's list is cut to the room the caller gave.
void NANDHostSetListing(const void* listing, size_t size, uint32_t count);

// Calls of a kind since the last reset.
uint32_t NANDHostGetCallCount(NANDHostCall call);
// Runs before each call with its kind and its number among the calls of that
// kind (1 for the first); null removes it.
using NANDHostCallHook = void (*)(NANDHostCall call, uint32_t nth);
void NANDHostSetCallHook(NANDHostCallHook hook);

// Forgets faults, listing, counts and hook, and restores the default space.
// The root stays.
void NANDHostReset();
