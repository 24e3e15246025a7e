// The flash stand-in: paths stay inside its folder, files behave as the
// flash's do, moves replace in one step, listings respect the room given,
// space runs out as configured, and tests can fail or cut any call.
#include "sdk/nand/NAND.h"
#include "sdk/nand/NANDHost.h"
#include "tests/support/TempFlash.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Exercises the flash library against a folder on the host. A test changes files either through
// the NAND calls or behind the library's back through TempFlash, then checks the result from the
// other side. The NANDHost calls configure what real flash would impose: the root folder, the free
// space, an injected listing, and faults on a chosen call. The last test needs no flash and checks
// the byte layout of a save banner.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class NANDTest : public ::testing::Test
{
protected:
    // The flash member is constructed before SetUp runs, so its folder is in place when NANDInit
    // makes the directories.
    void SetUp() override { ASSERT_EQ(NANDInit(), NAND_RESULT_OK); }

    // Writes a whole file through the library.
    int32_t WriteFile(const char* path, const std::string& text)
    {
        NANDFileInfo file;
        // Any result but zero means the file did not open, and it goes back to the caller in place
        // of a byte count.
        if (int32_t r = NANDOpen(path, &file, NAND_ACCESS_WRITE))
            return r;
        const int32_t written = NANDWrite(&file, text.data(), static_cast<uint32_t>(text.size()));
        // The result of the close is dropped; callers see only what the write returned.
        NANDClose(&file);
        return written;
    }

    // The test framework builds a new fixture for each test, so every test starts with a TempFlash
    // of its own.
    TempFlash flash;
};

TEST_F(NANDTest, InitMakesTheFoldersAndPathsStayInside)
{
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    EXPECT_TRUE(std::filesystem::is_directory(flash.HostPath(home)));
    EXPECT_TRUE(std::filesystem::is_directory(flash.HostPath("/tmp")));

    // A missing root folder, nested, is made too.
    const std::string nested = flash.Root() + "/a/b";
    // Changing the root makes no folders by itself; the NANDInit after it does. The first root
    // goes back before the path cases, which rely on the /tmp made in SetUp.
    NANDHostSetRoot(nested.c_str());
    EXPECT_EQ(NANDInit(), NAND_RESULT_OK);
    EXPECT_TRUE(std::filesystem::is_directory(nested + "/tmp"));
    NANDHostSetRoot(flash.Root().c_str());

    const std::string longest = "/tmp/aaaaaaaaaaaa/aaaaaaaaaaaa/aaaaaaaaaaaa/aaaaaaaaaaaa/aaaaaa"; // 63 characters
    // The last component grows only from 6 to 7 characters, well under the 12 a name may have, so
    // the length of the whole path alone makes this one invalid. The 63-character path passes that
    // check and fails later, because its folders do not exist.
    const std::string tooLong = longest + "a";
    struct Case
    {
        const char* path;
        int32_t result;
    };
    // The order matters: the second "/tmp/ok.bin" finds the file that the first one made.
    const Case cases[] = {
        {"/tmp/ok.bin", NAND_RESULT_OK},
        {"/tmp/ok.bin", NAND_RESULT_EXISTS},
        {"//tmp//twelve_chars", NAND_RESULT_OK},   // empty components are passed over
        {"/tmp/thirteen_chrs", NAND_RESULT_INVALID},
        {"/tmp/../outside", NAND_RESULT_INVALID},
        {"/tmp/../../../etc/x", NAND_RESULT_INVALID},
        {"/tmp/./x", NAND_RESULT_INVALID},
        {"tmp/relative", NAND_RESULT_INVALID},
        {"", NAND_RESULT_INVALID},
        {nullptr, NAND_RESULT_INVALID},
        {"/", NAND_RESULT_INVALID},
        {"/missing/x", NAND_RESULT_NOEXISTS},
        {longest.c_str(), NAND_RESULT_NOEXISTS},
        {tooLong.c_str(), NAND_RESULT_INVALID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NANDCreate(c.path, 0x34, 0), c.result) << (c.path ? c.path : "null");
    EXPECT_TRUE(flash.Exists("/tmp/twelve_chars"));
    EXPECT_FALSE(std::filesystem::exists(flash.Root() + "/outside"));
    NANDFileInfo file;
    // The file exists and the path would lead back to it, so the refusal shows that ".." is turned
    // down as such and not resolved first.
    EXPECT_EQ(NANDOpen("/tmp/../tmp/ok.bin", &file, NAND_ACCESS_READ), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDDelete("/tmp/.."), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDMove("/tmp/ok.bin", "/tmp/.."), NAND_RESULT_INVALID);
}

TEST_F(NANDTest, FilesReadWriteDeleteAndReportWhatIsMissing)
{
    ASSERT_EQ(NANDCreate("/tmp/f", 0x34, 0), NAND_RESULT_OK);
    EXPECT_EQ(WriteFile("/tmp/f", "hello flash"), 11);
    NANDFileInfo file;
    ASSERT_EQ(NANDOpen("/tmp/f", &file, NAND_ACCESS_READ), NAND_RESULT_OK);
    char buffer[32] = {};
    EXPECT_EQ(NANDRead(&file, buffer, 5), 5);
    EXPECT_EQ(NANDRead(&file, buffer + 5, 32), 6) << "short at the end of the file";
    EXPECT_EQ(NANDRead(&file, buffer, 32), 0);
    // The buffer began as zeros and the read at the end of the file adds nothing, so the two
    // pieces, 5 and 6 bytes, form one terminated string.
    EXPECT_STREQ(buffer, "hello flash");
    EXPECT_EQ(NANDWrite(&file, "x", 1), NAND_RESULT_ACCESS) << "opened for reading";
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_OK);
    // A close ends the handle: closing again or reading through it is refused.
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDRead(&file, buffer, 1), NAND_RESULT_INVALID);

    // Writing does not cut a longer file short.
    EXPECT_EQ(WriteFile("/tmp/f", "HE"), 2);
    EXPECT_EQ(flash.Read("/tmp/f"), Bytes("HEllo flash"));

    uint8_t type = NAND_TYPE_NONE;
    EXPECT_EQ(NANDGetType("/tmp/f", &type), NAND_RESULT_OK);
    EXPECT_EQ(type, NAND_TYPE_FILE);
    EXPECT_EQ(NANDGetType("/tmp", &type), NAND_RESULT_OK);
    EXPECT_EQ(type, NAND_TYPE_DIR);
    NANDStatus status;
    EXPECT_EQ(NANDGetStatus("/tmp/f", &status), NAND_RESULT_OK);
    EXPECT_EQ(NANDGetStatus("/tmp/g", &status), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDGetType("/tmp/g", &type), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDOpen("/tmp/g", &file, NAND_ACCESS_READ), NAND_RESULT_NOEXISTS);
    // Opening a folder is told apart from opening a missing file, which gives
    // NAND_RESULT_NOEXISTS.
    EXPECT_EQ(NANDOpen("/tmp", &file, NAND_ACCESS_READ), NAND_RESULT_ACCESS);
    EXPECT_EQ(NANDDelete("/tmp/g"), NAND_RESULT_NOEXISTS);
    // "/tmp/f" is still there at this point, so the folder cannot go; the order of these two
    // deletes matters.
    EXPECT_EQ(NANDDelete("/tmp"), NAND_RESULT_NOTEMPTY);
    EXPECT_EQ(NANDDelete("/tmp/f"), NAND_RESULT_OK);
    EXPECT_FALSE(flash.Exists("/tmp/f"));
}

TEST_F(NANDTest, MoveReplacesAFileOfTheSameNameInOneStep)
{
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    const std::string old = std::string(home) + "/S.SAV";
    flash.Write(old, Bytes("old save"));
    flash.Write("/tmp/S.SAV", Bytes("new save"));
    // The target is a folder and the file keeps its own name, so this replaces S.SAV inside the
    // home folder.
    EXPECT_EQ(NANDMove("/tmp/S.SAV", home), NAND_RESULT_OK);
    EXPECT_EQ(flash.Read(old), Bytes("new save"));
    EXPECT_FALSE(flash.Exists("/tmp/S.SAV"));

    EXPECT_EQ(NANDMove("/tmp/S.SAV", home), NAND_RESULT_NOEXISTS);
    flash.Write("/tmp/T.SAV", Bytes("t"));
    EXPECT_EQ(NANDMove("/tmp/T.SAV", "/nowhere"), NAND_RESULT_NOEXISTS);
    // A failed move must leave the source where it was, or the save would be lost.
    EXPECT_TRUE(flash.Exists("/tmp/T.SAV"));
    std::filesystem::create_directory(flash.HostPath(std::string(home) + "/T.SAV"));
    EXPECT_EQ(NANDMove("/tmp/T.SAV", home), NAND_RESULT_EXISTS) << "a folder is never replaced";
}

TEST_F(NANDTest, ReadDirListsInNameOrderAndNeverWritesPastTheRoomGiven)
{
    for (const char* name : {"/tmp/c", "/tmp/a", "/tmp/bb"})
        flash.Write(name, Bytes("x"));
    std::filesystem::create_directory(flash.HostPath("/tmp/d"));
    flash.Write("/tmp/much_too_long_for_flash", Bytes("x")); // no flash name: not listed

    uint32_t count = 0;
    // Without a list the call only counts. The four are a, bb, c and d.
    ASSERT_EQ(NANDReadDir("/tmp", nullptr, &count), NAND_RESULT_OK);
    EXPECT_EQ(count, 4u);

    char list[64];
    // The filler shows where writing stopped: any byte past the names must still be '#'.
    std::memset(list, '#', sizeof list);
    uint32_t room = 2;
    ASSERT_EQ(NANDReadDir("/tmp", list, &room), NAND_RESULT_OK);
    EXPECT_EQ(room, 2u);
    // Names are packed one after another, each with its terminator: 2 bytes for "a" and 3 for
    // "bb". The explicit length keeps the zeros inside the compared string.
    EXPECT_EQ(std::string(list, 5), std::string("a\0bb\0", 5));
    EXPECT_EQ(list[5], '#');

    room = 8;
    ASSERT_EQ(NANDReadDir("/tmp", list, &room), NAND_RESULT_OK);
    // The count goes in as the room and comes out as the number of names listed, so 8 becomes 4.
    EXPECT_EQ(room, 4u);
    EXPECT_EQ(std::string(list, 9), std::string("a\0bb\0c\0d\0", 9));
    EXPECT_EQ(NANDReadDir("/tmp/a", list, &room), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDReadDir("/none", list, &room), NAND_RESULT_NOEXISTS);

    // An injected listing of any bytes is cut to the room: 13 bytes a name.
    const std::vector<char> junk(100, 'x');
    // The listing claims 50 names but has only 100 bytes. The counting call passes the claim on,
    // while the listing call copies at most 2 * 13 = 26 bytes for a room of two.
    NANDHostSetListing(junk.data(), junk.size(), 50);
    ASSERT_EQ(NANDReadDir("/tmp", nullptr, &count), NAND_RESULT_OK);
    EXPECT_EQ(count, 50u);
    std::memset(list, '#', sizeof list);
    room = 2;
    ASSERT_EQ(NANDReadDir("/tmp", list, &room), NAND_RESULT_OK);
    EXPECT_EQ(room, 2u);
    EXPECT_EQ(std::string(list, 26), std::string(26, 'x'));
    EXPECT_EQ(list[26], '#');
}

TEST_F(NANDTest, SpaceRunsOutInBlocksAndFiles)
{
    NANDHostSetFreeSpace(2, 1);
    uint32_t bytes = 0;
    uint32_t files = 0;
    ASSERT_EQ(NANDFreeBlocks(&bytes, &files), NAND_RESULT_OK);
    EXPECT_EQ(bytes, 2 * NAND_BLOCK_SIZE);
    EXPECT_EQ(files, 1u);

    struct Check
    {
        uint32_t blocks;
        uint32_t files;
        uint32_t answer;
    };
    // Each request is held against 2 free blocks and 1 free file. Asking for exactly what is left
    // is still granted, and when both run short both flags are set.
    for (const Check& c : {Check{2, 1, 0}, Check{3, 1, NAND_CHECK_HOME_NO_SPACE}, Check{2, 2, NAND_CHECK_HOME_NO_INODE},
                           Check{9, 9, NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_HOME_NO_INODE}})
    {
        // Starting from 0xFF proves that a granted request writes the zero itself.
        uint32_t answer = 0xFF;
        ASSERT_EQ(NANDCheck(c.blocks, c.files, &answer), NAND_RESULT_OK);
        EXPECT_EQ(answer, c.answer) << c.blocks << " blocks, " << c.files << " files";
    }

    ASSERT_EQ(NANDCreate("/tmp/a", 0x34, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("/tmp/b", 0x34, 0), NAND_RESULT_MAXFILES);
    NANDFileInfo file;
    ASSERT_EQ(NANDOpen("/tmp/a", &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    const std::vector<uint8_t> block(NAND_BLOCK_SIZE + 1, 7);
    // Space is counted in whole blocks, so one byte over a block already takes both. The file can
    // still grow by NAND_BLOCK_SIZE - 1 bytes within them, which the last write does; a full block
    // more would end one byte into a third.
    EXPECT_EQ(NANDWrite(&file, block.data(), NAND_BLOCK_SIZE + 1), static_cast<int32_t>(NAND_BLOCK_SIZE + 1));
    EXPECT_EQ(NANDWrite(&file, block.data(), NAND_BLOCK_SIZE), NAND_RESULT_MAXBLOCKS) << "a third block";
    EXPECT_EQ(NANDWrite(&file, block.data(), NAND_BLOCK_SIZE - 1), static_cast<int32_t>(NAND_BLOCK_SIZE - 1));
    NANDClose(&file);
    EXPECT_EQ(flash.Read("/tmp/a").size(), 2 * NAND_BLOCK_SIZE) << "the refused write wrote nothing";
    ASSERT_EQ(NANDFreeBlocks(&bytes, &files), NAND_RESULT_OK);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(files, 0u);
}

// The space the library keeps count of between its looks at the folder
// follows every file it makes, grows, moves over another and deletes: each
// refusal below comes exactly when the folder would exceed its capacity.
TEST_F(NANDTest, SpaceFollowsWhatTheLibraryMakesGrowsMovesAndDeletes)
{
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    // This file must be there before the free space is set: the 2 free blocks come on top of its
    // own 2, so the folder can hold 4 blocks and 2 files in all.
    flash.Write(std::string(home) + "/old", std::vector<uint8_t>(2 * NAND_BLOCK_SIZE, 1));
    NANDHostSetFreeSpace(2, 1);
    // Three blocks is the longest single write below, so the lambda never reads past this buffer.
    const std::vector<uint8_t> bytes(3 * NAND_BLOCK_SIZE, 7);
    const auto write = [&](NANDFileInfo& file, uint32_t length) { return NANDWrite(&file, bytes.data(), length); };
    const int32_t block = static_cast<int32_t>(NAND_BLOCK_SIZE);

    // Made, the file takes the free file; a block of data, one of the two
    // free blocks.
    ASSERT_EQ(NANDCreate("/tmp/old", 0x34, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("/tmp/other", 0x34, 0), NAND_RESULT_MAXFILES);
    NANDFileInfo file;
    ASSERT_EQ(NANDOpen("/tmp/old", &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    EXPECT_EQ(write(file, NAND_BLOCK_SIZE), block);
    NANDClose(&file);

    // Moved over the two-block file of the same name, it frees that file and
    // its blocks: three blocks and one file are free.
    ASSERT_EQ(NANDMove("/tmp/old", home), NAND_RESULT_OK);
    ASSERT_EQ(NANDCreate("/tmp/a", 0x34, 0), NAND_RESULT_OK);
    ASSERT_EQ(NANDOpen("/tmp/a", &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    EXPECT_EQ(write(file, 2 * NAND_BLOCK_SIZE), 2 * block);
    EXPECT_EQ(write(file, NAND_BLOCK_SIZE), block);
    // The file already fills its third block to the end, so a single byte needs a new one.
    EXPECT_EQ(write(file, 1), NAND_RESULT_MAXBLOCKS) << "a fourth block";
    NANDClose(&file);

    // Deleted, the file gives its blocks and its file back.
    ASSERT_EQ(NANDDelete("/tmp/a"), NAND_RESULT_OK);
    ASSERT_EQ(NANDCreate("/tmp/b", 0x34, 0), NAND_RESULT_OK);
    ASSERT_EQ(NANDOpen("/tmp/b", &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    EXPECT_EQ(write(file, 3 * NAND_BLOCK_SIZE), 3 * block);
    EXPECT_EQ(write(file, 1), NAND_RESULT_MAXBLOCKS);
    NANDClose(&file);
    // Both start at 1 so that the zeros expected below must come from the call.
    uint32_t freeBytes = 1;
    uint32_t freeFiles = 1;
    ASSERT_EQ(NANDFreeBlocks(&freeBytes, &freeFiles), NAND_RESULT_OK);
    EXPECT_EQ(freeBytes, 0u);
    EXPECT_EQ(freeFiles, 0u);

    // A file put into the folder from outside counts from the next question
    // about space on.
    ASSERT_EQ(NANDDelete("/tmp/b"), NAND_RESULT_OK);
    flash.Write("/tmp/outside", std::vector<uint8_t>(NAND_BLOCK_SIZE, 2));
    // With "/tmp/b" gone, 3 blocks and 1 file are free; the outside file takes one of each. This
    // question makes the library count it, so it has to come before the NANDCreate that is
    // refused.
    ASSERT_EQ(NANDFreeBlocks(&freeBytes, &freeFiles), NAND_RESULT_OK);
    EXPECT_EQ(freeBytes, 2 * NAND_BLOCK_SIZE);
    EXPECT_EQ(freeFiles, 0u);
    EXPECT_EQ(NANDCreate("/tmp/c", 0x34, 0), NAND_RESULT_MAXFILES);
}

// The hook is a plain function and cannot capture anything, so what it sees goes into a global.
// The test clears it first, as it outlives the fixture.
std::vector<std::pair<NANDHostCall, uint32_t>> g_seen;
void Record(NANDHostCall call, uint32_t nth)
{
    g_seen.emplace_back(call, nth);
}

TEST_F(NANDTest, InjectedFaultsFailOrCutTheChosenCall)
{
    flash.Write("/tmp/f", Bytes("0123456789"));
    g_seen.clear();
    NANDHostSetCallHook(&Record);
    // The number picks which call is hit: the first open passes and the second fails. The last
    // argument is either an error to return or, as for the read below, the number of bytes to stop
    // at.
    NANDHostInject(NANDHostCall::Open, 2, NAND_RESULT_CORRUPT);
    NANDHostInject(NANDHostCall::Read, 1, 4);
    NANDFileInfo file;
    ASSERT_EQ(NANDOpen("/tmp/f", &file, NAND_ACCESS_RW), NAND_RESULT_OK);
    NANDFileInfo second;
    EXPECT_EQ(NANDOpen("/tmp/f", &second, NAND_ACCESS_READ), NAND_RESULT_CORRUPT);
    EXPECT_EQ(second.hostFile, -1) << "a failed call does nothing";
    char buffer[10] = {};
    EXPECT_EQ(NANDRead(&file, buffer, 10), 4) << "the read is cut";
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The cut read moved the position by the 4 bytes it delivered, so this one goes on at "45".
    EXPECT_EQ(NANDRead(&file, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "45");

    // A cut write keeps what it wrote, as a power cut leaves the file.
    NANDHostInject(NANDHostCall::Write, 1, 3);
    EXPECT_EQ(NANDWrite(&file, "abcdef", 6), 3);
    // This is the second write of the test, yet the fault is set for number 1: the number counts
    // from the injection on, while the hook and the call counts go on from the start.
    NANDHostInject(NANDHostCall::Write, 1, NAND_RESULT_ECC_CRIT);
    EXPECT_EQ(NANDWrite(&file, "ghi", 3), NAND_RESULT_ECC_CRIT);
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_OK);
    // The reads left the position at 6. The cut write puts "abc" over "678", and the failed one
    // changes nothing, so the "9" stays.
    EXPECT_EQ(flash.Read("/tmp/f"), Bytes("012345abc9"));

    // Calls that were made to fail count as well.
    EXPECT_EQ(NANDHostGetCallCount(NANDHostCall::Open), 2u);
    EXPECT_EQ(NANDHostGetCallCount(NANDHostCall::Read), 2u);
    EXPECT_EQ(NANDHostGetCallCount(NANDHostCall::Write), 2u);
    const std::vector<std::pair<NANDHostCall, uint32_t>> expected = {
        {NANDHostCall::Open, 1}, {NANDHostCall::Open, 2}, {NANDHostCall::Read, 1}, {NANDHostCall::Read, 2},
        {NANDHostCall::Write, 1}, {NANDHostCall::Write, 2}, {NANDHostCall::Close, 1}};
    EXPECT_EQ(g_seen, expected);
    NANDHostReset();
    EXPECT_EQ(NANDHostGetCallCount(NANDHostCall::Open), 0u);
    EXPECT_EQ(NANDOpen("/tmp/f", &file, NAND_ACCESS_READ), NAND_RESULT_OK) << "faults and hook are gone";
    NANDClose(&file);
    // The open and close after the reset no longer reach the hook, so the list has not grown.
    EXPECT_EQ(g_seen.size(), expected.size());
}

TEST(NANDBannerTest, InitBannerLaysOutTheHeader)
{
    static NANDBanner banner;
    // Filling with 0xAB first makes the check for zeros at the end mean something: bytes the call
    // skipped would show.
    std::memset(&banner, 0xAB, sizeof banner);
    const char16_t longTitle[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; // 36 characters
    NANDInitBanner(&banner, 0x12345678, longTitle, u"\u00e9t\u00e9");
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&banner);
    // The flags are stored with the highest byte first, whatever the order of the host.
    EXPECT_EQ(std::memcmp(b, "WIBN\x12\x34\x56\x78\0\0", 10), 0);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(b[0x20 + 2 * i], 0);
        // The title has room for 32 characters of two bytes, from 0x20 up to 0x60, so the last
        // four of the 36 are cut off. The high byte comes first: 'A' is stored as 00 41.
        EXPECT_EQ(b[0x21 + 2 * i], longTitle[i]) << "title character " << i;
    }
    const uint8_t subtitle[] = {0x00, 0xE9, 0x00, 't', 0x00, 0xE9, 0, 0};
    EXPECT_EQ(std::memcmp(b + 0x60, subtitle, sizeof subtitle), 0);
    for (size_t i = 0x60 + sizeof subtitle; i < sizeof banner; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i << " is cleared";
    EXPECT_EQ(offsetof(NANDBanner, bannerTexture), 0xA0u);
    EXPECT_EQ(offsetof(NANDBanner, iconTexture), 0x60A0u);
    // One icon ends the banner at 0x72A0, which is 0x1200 bytes past the start of the icons at
    // 0x60A0.
    EXPECT_EQ(NANDBannerSize(1), 0x72A0u);
    EXPECT_EQ(NANDBannerIconSpeed(0, 3) | NANDBannerIconSpeed(1, 0), 3);
    // Each icon has two bits, so speed 1 for icon 2 is 1 << 4 = 0x10, and the speeds of several
    // icons can be joined with |.
    EXPECT_EQ(NANDBannerIconSpeed(2, 1), 0x10);
}

} // namespace
