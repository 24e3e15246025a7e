#pragma once
// What the benchmarks of the flash files share: driving the background save
// thread with the OS time, and the host peer of a flash file, the same bytes
// written to a new host file, moved over the old one and read back.
#include "bench/PeerRatio.h"
#include "game/save/gcBackgroundSave.h"
#include "sdk/os/OSTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>
#include <time.h>
#include <utility>
#include <unistd.h>
#include <vector>

// Moves the OS time on until the background save thread is idle, so that
// the minimum durations of its operations pass at once.
inline void DriveSaveThread(gcBackgroundSave* save)
{
    while (save->IsBusy())
    {
        OSAdvanceTime(OSSecondsToTicks(1));
        std::this_thread::yield();
    }
}

// Writes bytes to "<folder>/host.tmp", renames it to "<folder>/host.SAV"
// and reads it back; ok stays true while every call succeeds. This is what a
// careful host save does and what the flash stand-in does for a save and a
// load: a new file written whole, moved over the old one in one step, read
// back. Neither side syncs the file to the disk (the flash stand-in does
// not), so the peer does not either.
struct HostFileRoundTrip
{
    HostFileRoundTrip(const std::string& folder, std::vector<uint8_t> data)
        : bytes(std::move(data)), back(bytes.size()), temp(folder + "/host.tmp"), path(folder + "/host.SAV"),
          ok(!folder.empty())
    {
    }
    void Run()
    {
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ok = ok && fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ok = ok && close(fd) == 0 && rename(temp.c_str(), path.c_str()) == 0;
        fd = open(path.c_str(), O_RDONLY);
        ok = ok && fd >= 0 && read(fd, back.data(), back.size()) == static_cast<ssize_t>(back.size());
        ok = ok && close(fd) == 0;
        benchmark::DoNotOptimize(back.data());
    }

    std::vector<uint8_t> bytes;
    std::vector<uint8_t> back;
    std::string temp;
    std::string path;
    bool ok = false;
};

// Ours and the host peer timed in turns as SetPeerRatio times them (the
// counter: median wall time of ours over the peer's), but the " cpu" counter
// counts the CPU time of the whole process: ours does its file work on the
// background save thread, which the calling thread's CPU time leaves out.
template <class Ours, class Peer>
void SetSavePeerRatio(benchmark::State& state, const std::string& counter, Ours&& ours, Peer&& peer, int rounds)
{
    SetPeerRatio(state, counter, [] {}, ours, peer, rounds, CLOCK_PROCESS_CPUTIME_ID);
}
