#include "sdk/dvd/DVD.h"
#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSThread.h"

#include "tests/support/TempDisc.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

struct DVDFile : DVDFileInfo
{
    ~DVDFile() { DVDClose(this); }
};

TEST(DVD, PathsStayInsideTheDiscFolder)
{
    TempDisc disc;
    disc.Write("Data/File.bin", {1, 2, 3});
    disc.Write("../outside.bin", {9}); // a sibling of the disc folder
    const int32_t entry = DVDConvertPathToEntrynum("Data/File.bin");
    ASSERT_GE(entry, 0);

    struct Case
    {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"/Data/File.bin", true},      // "/" is the disc root
        {"Data//./File.bin", true},
        {"data/file.BIN", true},       // the disc's names match without regard to case
        {"Data/../Data/File.bin", false},
        {"../outside.bin", false},
        {"/../outside.bin", false},
        {"Data", false},               // a folder is no file
        {"", false},
        {"/", false},
        {"Data/Missing.bin", false},
    };
    for (const Case& c : cases)
    {
        const int32_t found = DVDConvertPathToEntrynum(c.path);
        EXPECT_EQ(found >= 0, c.found) << c.path;
        if (c.found)
        {
            EXPECT_EQ(found, entry) << c.path;
        }
    }
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);
    std::filesystem::remove(disc.Root() + "/../outside.bin");
}

TEST(DVD, ReadsFollowTheDriveRulesAndPadPastTheEnd)
{
    TempDisc disc;
    std::vector<uint8_t> bytes = NoiseBytes(100, 1);
    disc.Write("a.bin", bytes);
    DVDFile file;
    ASSERT_TRUE(DVDOpen("a.bin", &file));
    EXPECT_EQ(file.length, 100u);

    alignas(32) uint8_t buffer[160];
    std::memset(buffer, 0xCC, sizeof buffer);
    EXPECT_EQ(DVDReadPrio(&file, buffer, 128, 0, 2), 128);
    EXPECT_EQ(0, std::memcmp(buffer, bytes.data(), 100));
    for (int i = 100; i < 128; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[128], 0xCC); // nothing past the transfer

    EXPECT_EQ(DVDReadPrio(&file, buffer + 1, 32, 0, 2), -1);  // misaligned memory
    EXPECT_EQ(DVDReadPrio(&file, buffer, 33, 0, 2), -1);      // length not a multiple of 32
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 2, 2), -1);      // offset not a multiple of 4
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 104, 2), -1);    // past the file
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer, 33, 0, nullptr, 2));
}

std::atomic<int> s_callbacks{0};
std::atomic<int32_t> s_lastResult{0};

// Completions are interrupt-context code: they hold the interrupt lock.
void CountCallback(int32_t result, DVDFileInfo*)
{
    EXPECT_TRUE(OSHostInterruptsDisabled());
    s_lastResult = result;
    ++s_callbacks;
}

TEST(DVD, ScriptedStatusStallsReadsUntilCleared)
{
    TempDisc disc;
    std::vector<uint8_t> bytes = NoiseBytes(64, 2);
    disc.Write("a.bin", bytes);
    DVDFile file;
    ASSERT_TRUE(DVDOpen("a.bin", &file));
    alignas(32) uint8_t buffer[64];

    const int32_t stalls[] = {DVD_STATE_COVER_OPEN, DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK,
                              DVD_STATE_RETRY, DVD_STATE_FATAL_ERROR, DVD_STATE_BUSY};
    for (int32_t status : stalls)
    {
        s_callbacks = 0;
        std::memset(buffer, 0, sizeof buffer);
        DVDHostSetDriveStatus(status);
        ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 64, 0, CountCallback, 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(DVDGetDriveStatus(), status);
        EXPECT_NE(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
        EXPECT_EQ(s_callbacks, 0);

        DVDHostSetDriveStatus(DVD_STATE_END);
        DVDHostFlush();
        EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
        EXPECT_EQ(s_callbacks, 1);
        EXPECT_EQ(s_lastResult, 64);
        EXPECT_EQ(0, std::memcmp(buffer, bytes.data(), 64));
    }
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

// Completions in the order they came, whichever thread carried them out.
std::vector<std::pair<DVDFileInfo*, int32_t>> s_ended;

void RecordCallback(int32_t result, DVDFileInfo* fileInfo)
{
    EXPECT_TRUE(OSHostInterruptsDisabled());
    s_ended.emplace_back(fileInfo, result);
}

// Waits as the file handles do: poll the command, yield while it is busy.
void WaitByPolling(DVDCommandBlock* block)
{
    while (DVDGetCommandBlockStatus(block) != DVD_STATE_END)
        OSYieldThread();
}

// A stalled drive starts nothing, and neither does a thread that yields
// while its command waits in the queue; a queued read can be cancelled.
TEST(DVD, QueuedReadsWaitForTheDriveAndCanBeCancelled)
{
    TempDisc disc;
    disc.Write("a.bin", NoiseBytes(64, 3));
    DVDFile file;
    ASSERT_TRUE(DVDOpen("a.bin", &file));
    alignas(32) uint8_t buffer[64];
    s_ended.clear();

    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    const uint32_t readsBefore = DVDHostGetReadCount();
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 64, 0, RecordCallback, 2));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_WAITING);
        OSYieldThread();
    }
    EXPECT_EQ(DVDHostGetReadCount(), readsBefore);
    EXPECT_TRUE(s_ended.empty());

    EXPECT_EQ(DVDCancel(&file.cb), 0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
    ASSERT_EQ(s_ended.size(), 1u);
    EXPECT_EQ(s_ended[0].second, DVD_RESULT_CANCELED);
    DVDHostSetDriveStatus(DVD_STATE_END);
    DVDHostFlush();
    EXPECT_EQ(DVDHostGetReadCount(), readsBefore);
}

// Reads queued on two files behind a stalled drive end in the order they were
// issued once it runs again: while the issuing thread waits for them by
// polling (it may carry them out itself), and when it issues a synchronous
// read behind them, which ends last.
TEST(DVD, QueuedReadsEndInTheOrderIssued)
{
    TempDisc disc;
    const std::vector<uint8_t> bytesA = NoiseBytes(4096, 4);
    const std::vector<uint8_t> bytesB = NoiseBytes(4096, 5);
    disc.Write("a.bin", bytesA);
    disc.Write("b.bin", bytesB);
    constexpr int kReads = 16;
    DVDFile files[kReads]; // a command block carries one command at a time
    for (int i = 0; i < kReads; ++i)
        ASSERT_TRUE(DVDOpen(i % 2 ? "b.bin" : "a.bin", &files[i]));

    alignas(32) static uint8_t buffers[kReads][1024];
    alignas(32) uint8_t last[1024];
    for (int round = 0; round < 20; ++round)
    {
        const bool synchronousBehind = round % 2 == 0;
        s_ended.clear();
        std::memset(buffers, 0, sizeof buffers);
        DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
        for (int i = 0; i < kReads; ++i)
            ASSERT_TRUE(DVDReadAsyncPrio(&files[i], buffers[i], 1024, 1024 * (i / 2 % 4), RecordCallback, 2));
        DVDHostSetDriveStatus(DVD_STATE_END);
        if (synchronousBehind)
        {
            ASSERT_EQ(DVDReadPrio(&files[0], last, 1024, 3072, 2), 1024);
            EXPECT_EQ(s_ended.size(), size_t(kReads)) << "round " << round;
            EXPECT_EQ(0, std::memcmp(last, bytesA.data() + 3072, 1024));
        }
        for (DVDFile& file : files)
            WaitByPolling(&file.cb);
        ASSERT_EQ(s_ended.size(), size_t(kReads)) << "round " << round;
        for (int i = 0; i < kReads; ++i)
        {
            EXPECT_EQ(s_ended[i].first, &files[i]) << "round " << round << " read " << i;
            EXPECT_EQ(s_ended[i].second, 1024);
            const std::vector<uint8_t>& bytes = i % 2 ? bytesB : bytesA;
            EXPECT_EQ(0, std::memcmp(buffers[i], bytes.data() + 1024 * (i / 2 % 4), 1024)) << i;
        }
    }
}

// What a command block reads as, seen from inside the completion of a read
// on another block, which runs between the block's own commands.
DVDCommandBlock* s_watched = nullptr;
std::vector<int32_t> s_watchedStates;

void WatchCallback(int32_t, DVDFileInfo*)
{
    s_watchedStates.push_back(DVDGetCommandBlockStatus(s_watched));
}

// A command block reads as finished only when no command of it remains:
// while a second command of the block waits behind the first, the block is
// still waiting when the first has ended.
TEST(DVD, ABlockIsFinishedOnlyWhenNoCommandOfItRemains)
{
    TempDisc disc;
    disc.Write("a.bin", NoiseBytes(256, 6));
    DVDFile twice;
    DVDFile other;
    ASSERT_TRUE(DVDOpen("a.bin", &twice));
    ASSERT_TRUE(DVDOpen("a.bin", &other));
    alignas(32) static uint8_t buffers[4][64];
    s_watched = &twice.cb;
    for (int round = 0; round < 10; ++round)
    {
        s_watchedStates.clear();
        DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
        ASSERT_TRUE(DVDReadAsyncPrio(&twice, buffers[0], 64, 0, nullptr, 2));
        ASSERT_TRUE(DVDReadAsyncPrio(&other, buffers[1], 64, 64, WatchCallback, 2)); // between the two
        ASSERT_TRUE(DVDReadAsyncPrio(&twice, buffers[2], 64, 128, nullptr, 2));
        ASSERT_TRUE(DVDReadAsyncPrio(&other, buffers[3], 64, 192, WatchCallback, 2)); // after both
        EXPECT_EQ(DVDGetCommandBlockStatus(&twice.cb), DVD_STATE_WAITING);
        DVDHostSetDriveStatus(DVD_STATE_END);
        DVDHostFlush();
        ASSERT_EQ(s_watchedStates.size(), 2u);
        EXPECT_EQ(s_watchedStates[0], DVD_STATE_WAITING) << "round " << round << ": its second read is queued";
        EXPECT_EQ(s_watchedStates[1], DVD_STATE_END) << "round " << round;
        EXPECT_EQ(DVDGetCommandBlockStatus(&twice.cb), DVD_STATE_END);
    }

    // Cancelling ends the block's queued reads; the block is then finished.
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    ASSERT_TRUE(DVDReadAsyncPrio(&twice, buffers[0], 64, 0, nullptr, 2));
    ASSERT_TRUE(DVDReadAsyncPrio(&twice, buffers[2], 64, 128, nullptr, 2));
    EXPECT_EQ(DVDCancel(&twice.cb), 0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&twice.cb), DVD_STATE_END);
    DVDHostSetDriveStatus(DVD_STATE_END);
    DVDHostFlush();
    s_watched = nullptr;
}

} // namespace
