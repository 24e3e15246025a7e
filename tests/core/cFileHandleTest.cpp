#include "core/cFileHandle.h"

#include "core/cAlign.h"
#include "core/cCommandLine.h"
#include "core/cFile.h"
#include "core/cFileSystem.h"
#include "core/cFilename.h"
#include "core/cUpdateOS.h"
#include "tests/support/TempDisc.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>

namespace
{

class FileHandleTest : public ::testing::Test
{
protected:
    TempDisc disc;
};

TEST_F(FileHandleTest, DoubleBufferedFileReadsBackInPieces)
{
    const std::vector<uint8_t> bytes = NoiseBytes(100000, 3);
    disc.Write("plain.bin", bytes);
    cFileHandle file;
    ASSERT_TRUE(file.Open("plain.bin", cFileHandle::kFlagDoubleBuffered));
    EXPECT_EQ(file.GetSize(), 100000u);
    EXPECT_FALSE(file.IsCompressed());

    std::vector<uint8_t> got(100000);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(file.Read(&got[static_cast<size_t>(i) * 1000], 1000), 1000u) << i;
    uint8_t extra = 0;
    EXPECT_EQ(file.Read(&extra, 1), 0u);
    EXPECT_EQ(got, bytes);
}

// Positions in a table: inside the current window, the next one, far away,
// backwards, across boundaries, up to the end.
TEST_F(FileHandleTest, SeeksAndReadsMatchTheFileInEveryMode)
{
    const std::vector<uint8_t> bytes = NoiseBytes(150001, 4);
    disc.Write("d/plain.bin", bytes);
    struct Step
    {
        unsigned pos;
        unsigned length;
    };
    const Step steps[] = {{0, 10},          {32760, 20},     {100, 5},   {40000, 32768 * 2 + 7},
                          {32768, 1},       {150000, 1},     {149990, 100}, {5, 70000},
                          {131071, 2},      {65535, 32770}};
    for (unsigned flags : {0u, unsigned(cFileHandle::kFlagDoubleBuffered)})
    {
        cFileHandle file;
        ASSERT_TRUE(file.Open("d\\plain.bin", flags)); // '\' reads as '/'
        for (const Step& step : steps)
        {
            file.SetCurrentPos(step.pos);
            EXPECT_EQ(file.GetCurrentPos(), step.pos);
            std::vector<uint8_t> got(step.length);
            const unsigned expected = std::min<unsigned>(step.length, 150001 - step.pos);
            ASSERT_EQ(file.Read(got.data(), step.length), expected) << flags << " " << step.pos;
            EXPECT_EQ(0, std::memcmp(got.data(), bytes.data() + step.pos, expected)) << flags << " " << step.pos;
            EXPECT_EQ(file.GetCurrentPos(), step.pos + expected);
        }
    }
}

// The two windows: moving inside the current one or into the next costs no
// disc read; a jump elsewhere reads both again.
TEST_F(FileHandleTest, SeeksInsideTheWindowsReadNoDisc)
{
    const std::vector<uint8_t> bytes = NoiseBytes(200000, 9);
    disc.Write("w.bin", bytes);
    cFileHandle file;
    ASSERT_TRUE(file.Open("w.bin", cFileHandle::kFlagDoubleBuffered));
    DVDHostFlush();
    auto readsFor = [&](unsigned pos) { return DiscReadsToReadAt(file, bytes, pos); };
    EXPECT_EQ(readsFor(100), 0u);     // current window
    EXPECT_EQ(readsFor(32766), 0u);
    EXPECT_EQ(readsFor(5), 0u);       // back inside the current one
    EXPECT_EQ(readsFor(32767), 1u);   // reading its last byte moves on to the next
    EXPECT_EQ(readsFor(40000), 0u);   // already current
    EXPECT_EQ(readsFor(70000), 1u);   // the next window: only the one after it is read
    EXPECT_EQ(readsFor(66000), 0u);
    EXPECT_EQ(readsFor(150000), 2u);  // elsewhere: both windows
    EXPECT_EQ(readsFor(10), 2u);      // backwards out of the windows
}

// Reads into memory with guard bytes around it, at odd and 32-byte aligned
// addresses and positions (aligned stretches go straight to the caller): the
// handle writes exactly the bytes it reports.
TEST_F(FileHandleTest, ReadsNeverWritePastWhatWasAsked)
{
    const std::vector<uint8_t> bytes = NoiseBytes(5000, 5);
    disc.Write("p.bin", bytes);
    for (unsigned flags : {0u, unsigned(cFileHandle::kFlagDoubleBuffered)})
    {
        cFileHandle file;
        ASSERT_TRUE(file.Open("p.bin", flags));
        for (bool alignedMemory : {false, true})
            for (unsigned pos : {0u, 1u, 31u, 33u, 64u, 4960u, 4990u})
                for (unsigned n : {1u, 3u, 31u, 33u, 100u})
                {
                    std::vector<uint8_t> memory(n + 96, 0xA5);
                    size_t at = 3;
                    while (alignedMemory && (at < 8 || reinterpret_cast<uintptr_t>(&memory[at]) % 32 != 0))
                        ++at;
                    file.SetCurrentPos(pos);
                    const unsigned got = file.Read(&memory[at], n);
                    EXPECT_EQ(got, std::min(n, 5000 - pos));
                    EXPECT_EQ(0, std::memcmp(&memory[at], bytes.data() + pos, got));
                    for (size_t i = 0; i < memory.size(); ++i)
                    {
                        const bool outside = i < at || i >= at + got;
                        ASSERT_TRUE(!outside || memory[i] == 0xA5)
                            << "flags " << flags << " pos " << pos << " n " << n << " at " << i;
                    }
                }
    }
}

// A read that covers whole windows past the two held ones: they go from the
// drive straight into the caller's memory (when it is aligned as the file is)
// in fewer drive reads, and afterwards the windows stand where reading the
// same stretch in small pieces leaves them (the same probes read as much
// disc after either).
TEST_F(FileHandleTest, LongReadsGiveTheBytesAndLeaveTheWindowsAsPiecesDo)
{
    constexpr unsigned kSize = 400001;
    const std::vector<uint8_t> bytes = NoiseBytes(kSize, 11);
    disc.Write("long.bin", bytes);
    struct Case
    {
        unsigned pos;
        unsigned length;
        bool straight; // the caller's memory lies as the file does
    };
    const Case cases[] = {
        {0, 65536, true},          {0, 3 * 32768, true},      {0, 4 * 32768, true},      {0, 32768 * 5 + 7, true},
        {5, 200000, true},
        {32767, 140000, true},     {40000, 98304, true},      {65536, 300000, true},     {1000, kSize - 1000, true},
        {0, kSize, true},          {5, 200000, false},        {0, 3 * 32768, false},     {390000, 20000, true},
    };
    auto readsOf = [](auto&& step) {
        DVDHostFlush();
        const uint32_t before = DVDHostGetReadCount();
        step();
        DVDHostFlush();
        return DVDHostGetReadCount() - before;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " length " << c.length << " straight " << c.straight);
        std::vector<uint8_t> memory(c.length + 96, 0xA5);
        size_t at = 1;
        while ((reinterpret_cast<uintptr_t>(&memory[at]) + 32 - c.pos % 32) % 32 != (c.straight ? 0u : 8u))
            ++at;
        cFileHandle whole, pieces;
        ASSERT_TRUE(whole.Open("long.bin", cFileHandle::kFlagDoubleBuffered));
        ASSERT_TRUE(pieces.Open("long.bin", cFileHandle::kFlagDoubleBuffered));
        whole.SetCurrentPos(c.pos);
        pieces.SetCurrentPos(c.pos);
        const unsigned expected = std::min(c.length, kSize - c.pos);
        unsigned got = 0;
        const uint32_t wholeReads = readsOf([&] { got = whole.Read(&memory[at], c.length); });
        ASSERT_EQ(got, expected);
        EXPECT_EQ(0, std::memcmp(&memory[at], bytes.data() + c.pos, expected));
        for (size_t i = 0; i < memory.size(); ++i)
            ASSERT_TRUE((i >= at && i < at + got) || memory[i] == 0xA5) << "written outside at " << i;
        std::vector<uint8_t> piece(1000);
        const uint32_t pieceReads = readsOf([&] {
            for (unsigned done = 0; done < expected; done += 1000)
                pieces.Read(piece.data(), std::min(1000u, expected - done));
        });
        EXPECT_EQ(whole.GetCurrentPos(), c.pos + expected);
        EXPECT_EQ(pieces.GetCurrentPos(), c.pos + expected);
        // Fewer reads exactly when two or more whole windows lay beyond the
        // two held (one read for them all, then the two windows at the end).
        const unsigned firstWindow = c.pos / 32768;
        const unsigned endWindow = (c.pos + expected) / 32768;
        if (c.straight && endWindow >= firstWindow + 4)
            EXPECT_LT(wholeReads, pieceReads);
        else
            EXPECT_EQ(wholeReads, pieceReads);
        const unsigned end = c.pos + expected;
        for (unsigned probe : {end, end - 1, (end / 32768 + 1) * 32768 + 3, end + 40000, c.pos})
        {
            if (probe >= kSize)
                continue;
            EXPECT_EQ(DiscReadsToReadAt(whole, bytes, probe), DiscReadsToReadAt(pieces, bytes, probe)) << probe;
        }
    }
}

TEST_F(FileHandleTest, ShortOrForeignFilesReadAsPlain)
{
    const std::vector<uint8_t> tiny = {0x2F, 0xA9, 0xC0, 0x56, 0xCD, 0x33, 0x2E}; // 7 bytes of the magic
    std::vector<uint8_t> firstOnly = {0x2F, 0xA9, 0xC0, 0x56, 0, 0, 0, 0, 1, 2, 3, 4};
    disc.Write("tiny.bin", tiny);
    disc.Write("first.bin", firstOnly);
    for (unsigned flags : {0u, unsigned(cFileHandle::kFlagDoubleBuffered)})
    {
        cFileHandle file;
        ASSERT_TRUE(file.Open("tiny.bin", flags));
        EXPECT_FALSE(file.IsCompressed());
        std::vector<uint8_t> got(7);
        EXPECT_EQ(file.Read(got.data(), 100), 7u);
        EXPECT_EQ(got, tiny);

        ASSERT_TRUE(file.Open("first.bin", flags));
        EXPECT_FALSE(file.IsCompressed());
        EXPECT_EQ(file.GetCurrentPos(), 0u);
        got.assign(12, 0);
        EXPECT_EQ(file.Read(got.data(), 12), 12u);
        EXPECT_EQ(got, firstOnly);
    }
}

TEST_F(FileHandleTest, OpenFailsCleanlyAndTheDiscIsReadOnly)
{
    disc.Write("x.bin", {1});
    cFileHandle file;
    EXPECT_FALSE(file.Open("missing.bin", cFileHandle::kFlagDoubleBuffered));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open(std::string(256, 'a').c_str(), 0)); // too long: refused, never cut
    EXPECT_FALSE(file.Create("x.bin", 0));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(cFileSystem::Delete("x.bin"));
    EXPECT_TRUE(cFileSystem::Exists("x.bin"));

    ASSERT_TRUE(file.Open("x.bin", 0));
    EXPECT_EQ(file.Write("ab", 2), 0u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(cFileHandlePlatform::s_pOpenFileList, nullptr);
}

TEST_F(FileHandleTest, ExistsReadsBackslashesAsSlashes)
{
    disc.Write("Sounds/English/voice.str", {1, 2});
    EXPECT_TRUE(cFileSystem::Exists("Sounds/English/voice.str"));
    EXPECT_TRUE(cFileSystem::Exists("Sounds\\English\\voice.str"));
    EXPECT_FALSE(cFileSystem::Exists("Sounds\\English"));
    EXPECT_FALSE(cFileSystem::Exists("Sounds\\..\\Sounds\\English\\voice.str"));
    EXPECT_FALSE(cFileSystem::Exists(nullptr));
}

TEST(cFileSystem, InitializeKeepsTheCommandLineAndEmptiesTheDataDirectory)
{
    const char* const previous = cGetCommandLine();
    cFile::SetDataDirectory("Data");
    const char* line = "/language german";
    EXPECT_TRUE(cFileSystem::Initialize(line));
    EXPECT_STREQ(cFile::s_dataDir, "");
    EXPECT_EQ(cGetCommandLine(), line);
    cSetCommandLine(previous);
}

TEST_F(FileHandleTest, OpenListLinksEveryOpenHandle)
{
    const std::vector<uint8_t> bytes = NoiseBytes(70000, 6);
    disc.Write("a.bin", bytes);
    {
        cFileHandle a, b, c;
        ASSERT_TRUE(a.Open("a.bin", cFileHandle::kFlagDoubleBuffered));
        ASSERT_TRUE(b.Open("a.bin", cFileHandle::kFlagDoubleBuffered)); // same disc file twice
        ASSERT_TRUE(c.Open("a.bin", cFileHandle::kFlagDoubleBuffered));
        EXPECT_EQ(cFileHandlePlatform::s_pOpenFileList, &a);
        // Both handles of the same file read ahead and close while reads may be
        // in flight; each waits for its own read.
        std::vector<uint8_t> got(40000);
        EXPECT_EQ(b.Read(got.data(), 40000), 40000u);
        EXPECT_EQ(0, std::memcmp(got.data(), bytes.data(), 40000));
        a.Close();
        EXPECT_EQ(cFileHandlePlatform::s_pOpenFileList, &b);
        EXPECT_EQ(c.Read(got.data(), 40000), 40000u);
        EXPECT_EQ(0, std::memcmp(got.data(), bytes.data(), 40000));
    }
    EXPECT_EQ(cFileHandlePlatform::s_pOpenFileList, nullptr);
}

// The disc error hooks: a drive in trouble keeps a read on the main thread
// waiting, and every round of that wait reports the status.
std::atomic<int> s_errorCalls{0};
std::atomic<int> s_lastError{-1};
std::atomic<int> s_otherErrors{0};
int s_clearAfter = 0;

void CountError(cFileSystem::cFileStatus status)
{
    if (s_lastError >= 0 && s_lastError != status)
        ++s_otherErrors;
    s_lastError = status;
    if (++s_errorCalls == s_clearAfter)
        DVDHostSetDriveStatus(DVD_STATE_END);
}

class FileErrorTest : public FileHandleTest
{
protected:
    void SetUp() override
    {
        s_errorCalls = 0;
        s_lastError = -1;
        s_otherErrors = 0;
        cFileSystem::SetFileErrorNotify(CountError);
    }
    void TearDown() override
    {
        cFileSystem::SetFileErrorNotify(nullptr);
        DVDHostSetDriveStatus(DVD_STATE_END);
        cFileSystem::GetFileStatus();
        s_bResetDisabled = false;
    }
};

TEST_F(FileErrorTest, CoverOpenDuringAReadCallsTheCallbackUntilCleared)
{
    const std::vector<uint8_t> bytes = NoiseBytes(100000, 7);
    disc.Write("a.bin", bytes);
    cFileHandle file;
    ASSERT_TRUE(file.Open("a.bin", cFileHandle::kFlagDoubleBuffered));

    s_clearAfter = 5;
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    file.SetCurrentPos(80000); // far away: both windows are read again
    std::vector<uint8_t> got(1000);
    EXPECT_EQ(file.Read(got.data(), 1000), 1000u);
    EXPECT_EQ(0, std::memcmp(got.data(), bytes.data() + 80000, 1000));
    EXPECT_EQ(s_errorCalls, 5);
    EXPECT_EQ(s_otherErrors, 0);
    EXPECT_EQ(s_lastError, cFileSystem::kFileStatusCoverOpen);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kFileStatusOk);
}

TEST_F(FileErrorTest, OtherThreadsWaitSilently)
{
    const std::vector<uint8_t> bytes = NoiseBytes(100000, 8);
    disc.Write("a.bin", bytes);
    s_clearAfter = 0;
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);

    std::atomic<bool> done{false};
    std::vector<uint8_t> got(1000);
    std::thread loader([&] {
        cFileHandle file;
        if (file.Open("a.bin", cFileHandle::kFlagDoubleBuffered))
            file.Read(got.data(), 1000);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    EXPECT_EQ(s_errorCalls, 0);
    DVDHostSetDriveStatus(DVD_STATE_END);
    loader.join();
    EXPECT_EQ(s_errorCalls, 0);
    EXPECT_EQ(0, std::memcmp(got.data(), bytes.data(), 1000));
}

// Closing (or destroying) a handle while its read-ahead is queued behind a
// stalled drive: the main thread keeps waiting, reporting the status each
// round, and the windows go only once the read into them has ended.
TEST_F(FileErrorTest, CloseWaitsForAQueuedReadBeforeTheWindowsGo)
{
    const std::vector<uint8_t> bytes = NoiseBytes(100000, 9);
    disc.Write("a.bin", bytes);
    for (bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        s_errorCalls = 0;
        s_clearAfter = 4;
        uint32_t readsBefore = 0;
        {
            cFileHandle file;
            ASSERT_TRUE(file.Open("a.bin", cFileHandle::kFlagDoubleBuffered));
            DVDHostFlush();
            DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
            readsBefore = DVDHostGetReadCount();
            // Moving into the second window queues the read of the third.
            file.SetCurrentPos(40000);
            uint8_t byte = 0;
            ASSERT_EQ(file.Read(&byte, 1), 1u);
            EXPECT_EQ(byte, bytes[40000]);
            EXPECT_EQ(DVDHostGetReadCount(), readsBefore) << "the drive is stalled";
            if (!destroy)
                file.Close();
        }
        EXPECT_EQ(s_errorCalls, 4);
        EXPECT_EQ(s_lastError, cFileSystem::kFileStatusCoverOpen);
        EXPECT_EQ(DVDHostGetReadCount(), readsBefore + 1) << "the read ended before the handle let go";
    }
}

// A jump away while the read-ahead still waits behind a stalled drive drops
// that read: the main thread waits (reporting each round) only for the
// windows at the new place.
TEST_F(FileErrorTest, AJumpDropsAReadAheadTheDriveHasNotStarted)
{
    const std::vector<uint8_t> bytes = NoiseBytes(200000, 10);
    disc.Write("a.bin", bytes);
    cFileHandle file;
    ASSERT_TRUE(file.Open("a.bin", cFileHandle::kFlagDoubleBuffered));
    DVDHostFlush();
    s_clearAfter = 3;
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    const uint32_t readsBefore = DVDHostGetReadCount();
    file.SetCurrentPos(40000); // into the second window: the third is queued
    EXPECT_EQ(s_errorCalls, 0);
    file.SetCurrentPos(150000);
    std::vector<uint8_t> got(1000);
    ASSERT_EQ(file.Read(got.data(), 1000), 1000u);
    EXPECT_EQ(0, std::memcmp(got.data(), bytes.data() + 150000, 1000));
    EXPECT_EQ(s_errorCalls, 3);
    DVDHostFlush();
    EXPECT_EQ(DVDHostGetReadCount(), readsBefore + 2);
}

// The straight read of whole windows waits for the drive as every other read
// does: on the main thread each round reports the status until it clears.
TEST_F(FileErrorTest, ALongReadReportsTheCoverUntilItCloses)
{
    const std::vector<uint8_t> bytes = NoiseBytes(300000, 12);
    disc.Write("a.bin", bytes);
    cFileHandle file;
    ASSERT_TRUE(file.Open("a.bin", cFileHandle::kFlagDoubleBuffered));
    DVDHostFlush();
    std::vector<uint8_t> memory(250000 + 64);
    uint8_t* aligned = memory.data() + (32 - reinterpret_cast<uintptr_t>(memory.data()) % 32) % 32;
    s_clearAfter = 4;
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    ASSERT_EQ(file.Read(aligned, 250000), 250000u);
    EXPECT_EQ(0, std::memcmp(aligned, bytes.data(), 250000));
    EXPECT_EQ(s_errorCalls, 4);
    EXPECT_EQ(s_lastError, cFileSystem::kFileStatusCoverOpen);
}

TEST_F(FileErrorTest, DriveStatusMapsToFileStatus)
{
    struct Case
    {
        int32_t drive;
        cFileSystem::cFileStatus file;
    };
    const Case cases[] = {
        {DVD_STATE_RETRY, cFileSystem::kFileStatusUnreadable},
        {DVD_STATE_BUSY, cFileSystem::kFileStatusUnreadable}, // busy keeps the last status
        {DVD_STATE_NO_DISK, cFileSystem::kFileStatusNoDisc},
        {DVD_STATE_COVER_OPEN, cFileSystem::kFileStatusCoverOpen},
        {DVD_STATE_WRONG_DISK, cFileSystem::kFileStatusWrongDisc},
        {DVD_STATE_END, cFileSystem::kFileStatusOk},
        {DVD_STATE_BUSY, cFileSystem::kFileStatusOk},
        {DVD_STATE_MOTOR_STOPPED, cFileSystem::kFileStatusOk},
    };
    for (const Case& c : cases)
    {
        DVDHostSetDriveStatus(c.drive);
        EXPECT_EQ(cFileSystem::GetFileStatus(), c.file) << c.drive;
    }
    EXPECT_FALSE(s_bResetDisabled);
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kFileStatusFatal);
    EXPECT_TRUE(s_bResetDisabled);
}

TEST(cFilename, FormatsAndKeepsTheFirst255Characters)
{
    EXPECT_STREQ(cFilename("%s/%08X%08X.%s", "Textures", 0x12u, 0xABCDEFu, "tex").Get(),
                 "Textures/0000001200ABCDEF.tex");
    EXPECT_STREQ(cFilename(nullptr).Get(), "");
    const std::string longName(300, 'n');
    EXPECT_EQ(std::string(cFilename("%s", longName.c_str()).Get()), longName.substr(0, 255));
}

TEST(cAlign, RoundsUpToTheAlignment)
{
    EXPECT_EQ(cAlign(0, 32768), 0u);
    EXPECT_EQ(cAlign(1, 32768), 32768u);
    EXPECT_EQ(cAlign(32768, 32768), 32768u);
    EXPECT_EQ(cAlign(32769, 32768), 65536u);
    EXPECT_EQ(cAlign(70000, 32), 70016u);
}

} // namespace
