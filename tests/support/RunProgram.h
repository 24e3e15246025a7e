#pragma once
// Runs one of the build's programs (they sit beside the test executables) as
// a user would, and gives back what it printed and how it ended.
#include <cstddef>
#include <string>
#include <vector>

struct ProgramRun
{
    int exitCode = -1;  // 128 + the signal when a signal ended it
    std::string output; // standard output and standard error together
};

// addressLimit, when not 0, caps the program's address space in bytes;
// fileSizeLimit, when not 0, the size of the files it writes (a write past
// it fails with EFBIG instead of ending the program); refusedMapping, when
// not 0, makes the host refuse every request for a new anonymous mapping of
// exactly that many bytes at an address of its choosing (mmap fails with
// ENOMEM), as a host short of memory does, while the rest of the address
// space stays free for whatever else reserves it (the sanitizers' shadow).
// Threads may run programs side by side: each run waits for its own program
// only.
ProgramRun RunProgram(const std::string& name, const std::vector<std::string>& args, size_t addressLimit = 0,
                      size_t fileSizeLimit = 0, size_t refusedMapping = 0);

// The number after ", name " in the summary line a run of the game prints
// ("summary: frames 5, regions loaded 2, ..."); -1 when there is none.
long long SummaryField(const std::string& output, const std::string& name);
