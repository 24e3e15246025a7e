#pragma once
// What the benchmarks of the flash files share: driving the background save
// thread with the OS time, and the host peer of a flash file, the same bytes
// written to a new host file, moved over the old one and read back.
#include "game/save/gcBackgroundSave.h"
#include "sdk/os/OSTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>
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
// and reads it back; ok stays true while every call succeeds.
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
