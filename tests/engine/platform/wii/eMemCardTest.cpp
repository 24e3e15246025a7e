// Save files and the banner over the flash stand-in: the file layout and its
// CRC, the statuses, replacing and damage, saves that fail at any flash call,
// the banner's life, the finder, the space answers and held reset requests.
#include "engine/platform/wii/eMemCard.h"

#include "core/cEndian.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eMemCardFinder.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "sdk/nand/NANDHost.h"
#include "tests/engine/platform/wii/MemCardFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/tpl/TplFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Sits at offset 4 of each save file written here. A load that asks for a different tag ends with
// status 7.
constexpr uint32_t kTag = kMemCardTestTag;

// Pins the byte layout: a 32-byte header (CRC at 0, tag at 4, data size at 8, zeros from 12 to
// 31), then the data padded to a multiple of 32. So 100 bytes of data become 128, and the file
// 160.
TEST_F(MemCardTest, ASaveIsItsHeaderAndPaddedDataUnderTheCRC)
{
    struct Size
    {
        int bytes;
        int blocks;
    };
    // The sizes sit on the edges of a 16384-byte block. 16352 bytes plus the 32-byte header fill
    // one block exactly; 16353 pads to 16384, and the header then spills into a second. 1000000 +
    // 32 bytes need 61.04 blocks, so 62.
    for (const Size& s : {Size{0, 1}, Size{100, 1}, Size{16352, 1}, Size{16353, 2}, Size{1000000, 62}})
    {
        // The extra 2 blocks are the banner's: 0x72A0 is 29344 bytes, more than one block. They
        // are counted only while no banner exists.
        EXPECT_EQ(eMemCard::GetSaveSize(s.bytes), s.blocks + 2) << s.bytes << " bytes, before the banner exists";
    }

    std::vector<uint8_t> data = NoiseBytes(100, 3);
    eMemCard::Save(Params("AB1", data));
    ASSERT_EQ(eMemCard::s_status, 0);
    const std::vector<uint8_t> file = flash.Read(SavePath("AB1"));
    ASSERT_EQ(file.size(), 160u);
    EXPECT_EQ(cLoadBE32(&file[4]), kTag);
    EXPECT_EQ(cLoadBE32(&file[8]), 100u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 12, file.begin() + 32), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 32, file.begin() + 132), data);

    uint8_t header[32];
    std::memcpy(header, file.data(), 32);
    // The CRC cannot cover itself, so its field counts as zero while the header is summed.
    cStoreBE32(header, 0);
    const uLong headerCRC = crc32(0, header, 32);
    // zlib inverts the value passed in, so handing over ~headerCRC makes the register start at
    // headerCRC itself. Passing headerCRC unchanged would give the CRC of header and data joined,
    // which is a different number. Only the 100 data bytes go in, not the 28 of padding.
    const uLong expected = crc32(~headerCRC & 0xFFFFFFFFu, data.data(), 100);
    EXPECT_EQ(cLoadBE32(&file[0]), expected);

    EXPECT_EQ(eMemCard::GetSaveSize(100), 1) << "the banner exists now";

    // A load copies exactly the data: the padding of the last piece stays out.
    std::vector<uint8_t> into(132, 0xEE);
    // The buffer is 32 bytes longer than the data, so a load that also copied the 28 padding bytes
    // would overwrite some of the 0xEE marks.
    eMemCard::Load(Params("AB1", into, 100));
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_EQ(std::vector<uint8_t>(into.begin(), into.begin() + 100), data);
    EXPECT_EQ(std::vector<uint8_t>(into.begin() + 100, into.end()), std::vector<uint8_t>(32, 0xEE));

    // Data of several pieces, the last one short.
    std::vector<uint8_t> big = NoiseBytes(0x8000 * 2 + 5, 4);
    eMemCard::Save(Params("BIG", big));
    ASSERT_EQ(eMemCard::s_status, 0);
    // 0x8000 * 2 + 5 is 65541 bytes, which pads up to 65568, or 0x10020. The header adds 32 more.
    EXPECT_EQ(flash.Read(SavePath("BIG")).size(), 32u + 0x10020u);
    std::vector<uint8_t> back(big.size());
    eMemCard::Load(Params("BIG", back));
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_EQ(back, big);
}

// Runs each flash result through the status mapping directly, then makes a real save hit the
// negative ones, so that both paths must agree.
TEST_F(MemCardTest, FlashResultsBecomeStatuses)
{
    struct Row
    {
        int32_t result;
        int status;
    };
    // Several results share a status, and -16 as well as positive values end at the general status
    // 9. Only zero gives status 0.
    const Row rows[] = {
        {NAND_RESULT_ACCESS, 1},     {NAND_RESULT_ALLOC_FAILED, 14}, {NAND_RESULT_BUSY, 14},
        {NAND_RESULT_CORRUPT, 3},    {NAND_RESULT_ECC_CRIT, 7},      {NAND_RESULT_EXISTS, 10},
        {NAND_RESULT_MAXDEPTH, 9},   {NAND_RESULT_INVALID, 3},       {NAND_RESULT_MAXBLOCKS, 15},
        {NAND_RESULT_MAXFD, 4},      {NAND_RESULT_MAXFILES, 17},     {NAND_RESULT_NOEXISTS, 6},
        {NAND_RESULT_NOTEMPTY, 10},  {NAND_RESULT_OPENFD, 4},        {NAND_RESULT_AUTHENTICATION, 7},
        {-16, 9},                    {NAND_RESULT_FATAL_ERROR, 9},   {1, 9},
        {0x7FFFFFFF, 9},             {NAND_RESULT_OK, 0},
    };
    std::vector<uint8_t> data = NoiseBytes(100, 5);
    for (const Row& row : rows)
    {
        // Cleared for each row, because a corrupt result sets the flag and the next row would
        // otherwise inherit it.
        s_bResetDisabled = false;
        EXPECT_EQ(eMemCardPlatform::UpdateStatus(row.result), row.status) << row.result;
        EXPECT_EQ(eMemCard::s_status, row.status);
        // NAND_RESULT_INVALID also maps to status 3 but must leave the flag alone, so the status
        // by itself does not decide this.
        EXPECT_EQ(s_bResetDisabled.load(), row.result == NAND_RESULT_CORRUPT) << row.result;
        // Zero and positive values are checked through the mapping only; the injected failures are
        // all negative.
        if (row.result >= 0)
            continue;
        // The same result from a call in the middle of a save.
        s_bResetDisabled = false;
        NANDHostInject(NANDHostCall::Open, 1, row.result);
        eMemCard::Save(Params("ST", data));
        EXPECT_EQ(eMemCard::s_status, row.status) << row.result;
        EXPECT_FALSE(flash.Exists(SavePath("ST")));
        EXPECT_FALSE(flash.Exists("/tmp/ST.SAV")) << "what the save wrote is removed";
    }
    s_bResetDisabled = false;

    // Short transfers, none at all included, report status 9.
    struct Cut
    {
        NANDHostCall call;
        uint32_t nth;
        int32_t bytes;
    };
    // Succeeds without the overwrite argument only because the failed saves above left no ST file.
    // The cuts below need this file to read and to replace.
    eMemCard::Save(Params("ST", data));
    ASSERT_EQ(eMemCard::s_status, 0);
    // The first transfer is the 32-byte header and the second the data padded to 128 bytes. A read
    // of 127 already holds all 100 data bytes, yet it still counts as short.
    for (const Cut& cut : {Cut{NANDHostCall::Write, 1, 5}, Cut{NANDHostCall::Write, 2, 0}, Cut{NANDHostCall::Read, 1, 31},
                           Cut{NANDHostCall::Read, 2, 0}, Cut{NANDHostCall::Read, 2, 127}})
    {
        NANDHostInject(cut.call, cut.nth, cut.bytes);
        std::vector<uint8_t> into(100);
        // Overwrite must be set here: ST exists, and without it the save would stop at status 10
        // before reaching the write that is cut.
        if (cut.call == NANDHostCall::Write)
            eMemCard::Save(Params("ST", data, 100, true));
        else
            eMemCard::Load(Params("ST", into));
        EXPECT_EQ(eMemCard::s_status, 9) << static_cast<int>(cut.call) << " cut at " << cut.bytes;
    }
}

// Covers the refusal to replace, the checks a load makes against tag, size and CRC, and files that
// are damaged or cut short.
TEST_F(MemCardTest, ReplacingNeedsOverwriteAndDamageIsFound)
{
    std::vector<uint8_t> first = NoiseBytes(100, 6);
    std::vector<uint8_t> second = NoiseBytes(100, 7);
    eMemCard::Save(Params("AB1", first));
    ASSERT_EQ(eMemCard::s_status, 0);
    const std::vector<uint8_t> saved = flash.Read(SavePath("AB1"));

    eMemCard::Save(Params("AB1", second));
    EXPECT_EQ(eMemCard::s_status, 10);
    EXPECT_EQ(flash.Read(SavePath("AB1")), saved);
    // A lookup that fails says so, rather than that the file exists.
    NANDHostInject(NANDHostCall::GetStatus, 1, NAND_RESULT_BUSY);
    eMemCard::Save(Params("AB1", second));
    EXPECT_EQ(eMemCard::s_status, 14);
    EXPECT_EQ(flash.Read(SavePath("AB1")), saved);

    eMemCard::Save(Params("AB1", second, 100, true));
    EXPECT_EQ(eMemCard::s_status, 0);
    std::vector<uint8_t> into(100);
    eMemCard::Load(Params("AB1", into));
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_EQ(into, second);

    // Puts the first data back. The same data must give the same file byte for byte, as the damage
    // loop below starts from the bytes in saved.
    eMemCard::Save(Params("AB1", first, 100, true));
    ASSERT_EQ(flash.Read(SavePath("AB1")), saved);
    eMemCard::eSaveParams otherTag = Params("AB1", into);
    otherTag.tag = kTag + 1;
    eMemCard::Load(otherTag);
    EXPECT_EQ(eMemCard::s_status, 7);
    // The size asked for must equal the one in the header: 99 against 100 is refused like a wrong
    // tag.
    eMemCard::Load(Params("AB1", into, 99));
    EXPECT_EQ(eMemCard::s_status, 7);
    eMemCard::Load(Params("NONE", into));
    EXPECT_EQ(eMemCard::s_status, 6);

    // Every byte under the CRC is guarded; the padding is not.
    for (size_t i = 0; i < saved.size(); ++i)
    {
        std::vector<uint8_t> damaged = saved;
        // Flips one bit, so each pass differs from the good file in a single place.
        damaged[i] ^= 0x20;
        flash.Write(SavePath("AB1"), damaged);
        eMemCard::Load(Params("AB1", into));
        // 132 is the 32-byte header plus 100 bytes of data. Bytes 132 to 159 are padding, and a
        // change there still loads with status 0.
        ASSERT_EQ(eMemCard::s_status, i < 132 ? 7 : 0) << "byte " << i;
    }

    // A file shorter than its header says gives the short-read status.
    for (size_t length : {150u, 32u, 20u, 0u})
    {
        // 150 bytes still hold the whole data but not its padding, 32 leave the header alone, and
        // 20 and 0 cut into the header. Each ends as a short read, not as a CRC mismatch.
        flash.Write(SavePath("AB1"), std::vector<uint8_t>(saved.begin(), saved.begin() + length));
        eMemCard::Load(Params("AB1", into));
        EXPECT_EQ(eMemCard::s_status, 9) << length << " bytes";
    }
}

// Global because the hook is a plain function pointer and cannot carry a capture.
std::vector<std::pair<NANDHostCall, uint32_t>> g_calls;
void RecordCall(NANDHostCall call, uint32_t nth)
{
    g_calls.emplace_back(call, nth);
}

// Records the flash calls of one good replacing save, then repeats that save once per call and
// fault, failing that call. The new data is built under /tmp and moved over the old file last,
// which is why the old save can survive.
TEST_F(MemCardTest, AFailureAtAnyFlashCallOfASaveKeepsTheLastGoodSave)
{
    std::vector<uint8_t> good = NoiseBytes(40000, 8);
    std::vector<uint8_t> next = NoiseBytes(40000, 9);
    eMemCard::Save(Params("AB1", good));
    ASSERT_EQ(eMemCard::s_status, 0);

    // The calls a replacing save makes, numbered among their kind from now.
    uint32_t before[static_cast<size_t>(NANDHostCall::Count)];
    // The hook reports running totals, while an injected fault counts from the moment it is set.
    // If two opens came earlier, the save's first open is reported as 3, and 3 - 2 gives the 1
    // that the injection needs.
    for (size_t k = 0; k < std::size(before); ++k)
        before[k] = NANDHostGetCallCount(static_cast<NANDHostCall>(k));
    g_calls.clear();
    NANDHostSetCallHook(&RecordCall);
    eMemCard::Save(Params("AB1", next, 40000, true));
    NANDHostSetCallHook(nullptr);
    ASSERT_EQ(eMemCard::s_status, 0);
    // 40000 bytes take three writes: the header, a piece of 0x8000 and a last piece of 7232.
    ASSERT_GE(g_calls.size(), 9u) << "lookup, stale delete, create, open, three writes, close, move";
    for (auto& call : g_calls)
        call.second -= before[static_cast<size_t>(call.first)];

    for (const auto& [call, nth] : g_calls)
    {
        const bool transfer = call == NANDHostCall::Write || call == NANDHostCall::Read;
        // Transfers can fail in two ways, a short count or an error, so they get both. The other
        // calls get an error only.
        for (int32_t fault : transfer ? std::vector<int32_t>{7, NAND_RESULT_MAXBLOCKS} : std::vector<int32_t>{NAND_RESULT_ACCESS})
        {
            SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + " #" + std::to_string(nth) + " answers " +
                         std::to_string(fault));
            // Each pass ends with the next data saved, so the good data has to be restored first.
            // The fault is set only afterwards, or this save would use it up.
            eMemCard::Save(Params("AB1", good, 40000, true));
            ASSERT_EQ(eMemCard::s_status, 0);
            const std::vector<uint8_t> saved = flash.Read(SavePath("AB1"));

            NANDHostInject(call, nth, fault);
            eMemCard::Save(Params("AB1", next, 40000, true));
            std::vector<uint8_t> into(40000);
            if (call == NANDHostCall::GetStatus)
            {
                // With overwrite set, a failed lookup does not stop the save.
                EXPECT_EQ(eMemCard::s_status, 0);
                eMemCard::Load(Params("AB1", into));
                EXPECT_EQ(eMemCard::s_status, 0);
                EXPECT_EQ(into, next);
            }
            else
            {
                EXPECT_NE(eMemCard::s_status, 0);
                // The file is compared byte for byte before it is loaded, so even a changed
                // padding byte would show.
                EXPECT_EQ(flash.Read(SavePath("AB1")), saved);
                eMemCard::Load(Params("AB1", into));
                EXPECT_EQ(eMemCard::s_status, 0);
                EXPECT_EQ(into, good);
            }
            EXPECT_FALSE(flash.Exists("/tmp/AB1.SAV"));

            // A power cut leaves its new file behind; the next save starts over.
            flash.Write("/tmp/AB1.SAV", std::vector<uint8_t>(50, 0x5A));
            eMemCard::Save(Params("AB1", next, 40000, true));
            EXPECT_EQ(eMemCard::s_status, 0);
            eMemCard::Load(Params("AB1", into));
            EXPECT_EQ(eMemCard::s_status, 0);
            EXPECT_EQ(into, next);
        }
    }

    // Replacing a save needs its blocks free once more while it is written.
    NANDHostSetFreeSpace(2, 10);
    const std::vector<uint8_t> saved = flash.Read(SavePath("AB1"));
    // 40000 bytes and the header need 3 blocks and only 2 are free. The blocks of the old file do
    // not count towards the new one.
    eMemCard::Save(Params("AB1", good, 40000, true));
    EXPECT_EQ(eMemCard::s_status, 15);
    EXPECT_EQ(flash.Read(SavePath("AB1")), saved);
}

// Follows the banner from the first save to the last delete, and then through a start-up that
// finds one already there.
TEST_F(MemCardTest, TheBannerComesWithTheFirstSaveAndGoesWithTheLast)
{
    const std::string bannerPath = home + "/banner.bin";
    EXPECT_FALSE(flash.Exists(bannerPath)) << "start-up makes no banner";
    std::vector<uint8_t> data = NoiseBytes(100, 10);
    eMemCard::Save(Params("AB1", data));
    ASSERT_EQ(eMemCard::s_status, 0);
    const std::vector<uint8_t> banner = flash.Read(bannerPath);
    // 0xA0 bytes of header and texts, 0x6000 of banner picture and 0x1200 of icon add up to
    // 0x72A0.
    ASSERT_EQ(banner.size(), 0x72A0u);
    EXPECT_EQ(std::memcmp(banner.data(), "WIBN", 4), 0);
    EXPECT_EQ(cLoadBE32(&banner[4]), 0x10u);
    EXPECT_EQ(cLoadBE16(&banner[8]), 3u) << "icon 0 at speed 3, then the end";
    // Reads big-endian 16-bit characters and keeps the low byte. It stops at the terminator or at
    // a character whose high byte is not zero, so it suits plain Latin text only.
    const auto text = [&banner](size_t at) {
        std::string s;
        for (size_t i = at; banner[i] == 0 && banner[i + 1] != 0; i += 2)
            s += static_cast<char>(banner[i + 1]);
        return s;
    };
    EXPECT_EQ(text(0x20), "Pellmoor");
    EXPECT_EQ(text(0x60), "Orrinvale");
    EXPECT_EQ(std::vector<uint8_t>(banner.begin() + 0xA0, banner.begin() + 0x60A0), TileRGB5A3(bannerImage));
    EXPECT_EQ(std::vector<uint8_t>(banner.begin() + 0x60A0, banner.end()), TileRGB5A3(iconImage));

    eMemCard::Save(Params("AB2", data));
    ASSERT_EQ(eMemCard::s_status, 0);
    eMemCard::Delete(Params("AB1", data));
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_TRUE(flash.Exists(bannerPath)) << "one save is left";
    eMemCard::Delete(Params("AB2", data));
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_FALSE(flash.Exists(bannerPath));
    // The banner is gone, so its 2 blocks are counted again: 1 + 2.
    EXPECT_EQ(eMemCard::GetSaveSize(100), 3);
    eMemCard::Delete(Params("AB2", data));
    EXPECT_EQ(eMemCard::s_status, 6);

    // Start-up rewrites a banner that exists.
    flash.Write(bannerPath, std::vector<uint8_t>(5, 1));
    // The five bytes were put there behind the code's back, so start-up must replace them with a
    // full banner, identical to the first.
    ASSERT_TRUE(eMemCard::Initialize());
    EXPECT_EQ(flash.Read(bannerPath), banner);
    EXPECT_EQ(eMemCard::GetSaveSize(100), 1);
}

// The save file is already in place when its banner is written. A banner failure therefore gives a
// failed status beside a save that loads.
TEST_F(MemCardTest, ABannerThatFailsIsReportedAndWrittenAtTheNextSave)
{
    const std::string bannerPath = home + "/banner.bin";
    std::vector<uint8_t> data = NoiseBytes(100, 11);
    struct Fault
    {
        // The call to fail and its number among calls of that kind. For create, open and move,
        // number 1 belongs to the save file and number 2 to the banner.
        NANDHostCall call;
        uint32_t nth;
        int32_t result;
        int status;
    };
    // After the save file's own calls (two writes of them) come the banner's.
    for (const Fault& f : {Fault{NANDHostCall::Create, 2, NAND_RESULT_MAXFILES, 17},
                           Fault{NANDHostCall::Open, 2, NAND_RESULT_BUSY, 14}, Fault{NANDHostCall::Write, 3, 100, 9},
                           Fault{NANDHostCall::Move, 2, NAND_RESULT_ACCESS, 1}})
    {
        s_bResetDisabled = false;
        NANDHostInject(f.call, f.nth, f.result);
        eMemCard::Save(Params("AB1", data));
        EXPECT_EQ(eMemCard::s_status, f.status) << "the save is not complete without its banner";
        EXPECT_FALSE(flash.Exists(bannerPath));
        EXPECT_FALSE(flash.Exists("/tmp/banner.bin"));
        std::vector<uint8_t> into(100);
        eMemCard::Load(Params("AB1", into));
        EXPECT_EQ(eMemCard::s_status, 0) << "the save file itself is whole";
        // Without this delete the next pass would stop at status 10, since its save does not ask
        // to overwrite.
        eMemCard::Delete(Params("AB1", data));
    }

    // A banner left half written by a power cut does not block the next one.
    flash.Write("/tmp/banner.bin", std::vector<uint8_t>(7, 2));
    eMemCard::Save(Params("AB1", data));
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_EQ(flash.Read(bannerPath).size(), 0x72A0u);
}

TEST_F(MemCardTest, TheFinderListsMatchingPlainFilesOnce)
{
    for (const char* name : {"AB1.SAV", "AB2.SAV", "CD1.SAV", "banner.bin"})
        flash.Write(home + "/" + name, {1});
    // The directory's name matches both prefix and extension, so only its kind can keep it out of
    // the results.
    std::filesystem::create_directory(flash.HostPath(home + "/AB0.SAV"));

    // Names come back without their .SAV ending. CD1 fails the prefix and banner.bin fails both
    // tests.
    eMemCardFinder finder(0, "AB", u"title");
    cStr name;
    ASSERT_TRUE(finder.Find(&name, nullptr));
    EXPECT_STREQ(name, "AB1");
    ASSERT_TRUE(finder.Find(&name, nullptr));
    EXPECT_STREQ(name, "AB2");
    EXPECT_FALSE(finder.Find(&name, nullptr));
    EXPECT_EQ(eMemCard::s_status, 0);
    ASSERT_TRUE(finder.Find(&name, nullptr)) << "a new enumeration starts";
    EXPECT_STREQ(name, "AB1");

    // The status tells a failed listing from an empty one, since Find returns false for both.
    NANDHostInject(NANDHostCall::ReadDir, 1, NAND_RESULT_BUSY);
    eMemCardFinder failing(0, "AB", nullptr);
    EXPECT_FALSE(failing.Find(&name, nullptr));
    EXPECT_EQ(eMemCard::s_status, 14);

    // Listings from the flash: real names, more entries than allowed, the
    // longest names at the most entries, and bytes that are no names at all.
    struct Listing
    {
        std::string bytes;
        uint32_t count;
        std::vector<std::string> found;
    };
    // Each name is 12 characters and a terminator, so 256 of them fill 3328 bytes. They match the
    // prefix but lack .SAV, so none is found.
    std::string longest;
    for (int i = 0; i < 256; ++i)
        longest += "AB3456789.12" + std::string(1, '\0');
    // Found names keep the order of the listing, unsorted. A count of 257 yields nothing even
    // though two good names are present, and an AB1.SAV lying after the 256 counted names is not
    // reached.
    const Listing listings[] = {
        {std::string("CD1.SAV\0AB2.SAV\0AB1.SAV\0", 24), 3, {"AB2", "AB1"}},
        {std::string("AB1.SAV\0AB2.SAV\0", 16), 2, {"AB1", "AB2"}},
        {std::string("AB1.SAV\0AB2.SAV\0", 16), 257, {}},
        {longest + "AB1.SAV", 256, {}},
        {std::string(5000, 'A'), 256, {}},
    };
    for (const Listing& l : listings)
    {
        NANDHostSetListing(l.bytes.data(), l.bytes.size(), l.count);
        eMemCardFinder f(0, "AB", nullptr);
        std::vector<std::string> found;
        // A finder starts over after returning false, so the loop must stop at the first false.
        // The limit of 300, above the 256 entries allowed, ends the test if false never comes.
        for (int i = 0; i < 300 && f.Find(&name, nullptr); ++i)
            found.emplace_back(name.Get());
        EXPECT_EQ(found, l.found) << l.count << " entries";
        EXPECT_EQ(eMemCard::s_status, 0);
    }
    // Drops the prepared listing, so the next finder reads the home folder itself.
    NANDHostReset();

    // A home folder of more than 256 entries yields nothing.
    for (int i = 0; i < 254; ++i)
        flash.Write(home + "/X" + std::to_string(i), {1});
    // The 254 new files join three saves, the banner and the directory, 259 entries in all. AB1
    // and AB2 would match but are not returned.
    eMemCardFinder crowded(0, "AB", nullptr);
    EXPECT_FALSE(crowded.Find(&name, nullptr));
}

TEST_F(MemCardTest, SpaceAnswers)
{
    struct Row
    {
        int size;
        uint32_t freeBlocks;
        uint32_t freeFiles;
        // Counted in clusters of 8 blocks, rounded up, for the whole save and not for the
        // shortfall. 64 blocks with 10 free still answer 8, and 3 blocks answer 1.
        int needed;
        // 4 when blocks are short and 16 when only files are. With both short, blocks win.
        int status;
    };
    // Without a banner a save of 100 bytes takes 3 blocks and 2 files.
    const Row rows[] = {
        {100, 3, 2, 0, 0},
        {100, 2, 2, 1, 4},
        {100, 3, 1, 1, 16},
        {100, 0, 0, 1, 4},
        {1000000, 10, 10, 8, 4},   // 64 blocks: 8 clusters
        {1000000, 64, 10, 0, 0},
    };
    std::vector<uint8_t> none;
    for (const Row& r : rows)
    {
        NANDHostSetFreeSpace(r.freeBlocks, r.freeFiles);
        eMemCard::eSaveParams params = Params("NEW", none);
        // The size is set by hand, so a large save can be asked about without a buffer of that
        // length.
        params.size = static_cast<uint32_t>(r.size);
        EXPECT_EQ(eMemCard::GetRequiredFreeSpace(params), r.needed) << r.size << " bytes, " << r.freeBlocks << " blocks";
        EXPECT_EQ(eMemCard::s_status, r.status);
    }
    NANDHostInject(NANDHostCall::Check, 1, NAND_RESULT_BUSY);
    // This answer is in blocks: 1 for the empty save and 2 for the missing banner.
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace(Params("NEW", none)), 3) << "a failed check answers the whole size";
    EXPECT_EQ(eMemCard::s_status, 14);

    std::vector<uint8_t> data = NoiseBytes(100, 12);
    NANDHostSetFreeSpace(100, 100);
    eMemCard::Save(Params("OLD", data));
    ASSERT_EQ(eMemCard::s_status, 0);
    NANDHostSetFreeSpace(0, 0);
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace(Params("OLD", data)), 0) << "an existing save fits";
    EXPECT_EQ(eMemCard::GetCardFreeSpace(), 0);
    NANDHostSetFreeSpace(5, 3);
    EXPECT_EQ(eMemCard::GetCardFreeSpace(), 5);
    NANDHostSetFreeSpace(5, 0);
    EXPECT_EQ(eMemCard::GetCardFreeSpace(), 0) << "no free file";
}

int g_notices = 0;
// -1 marks that no notice has arrived yet.
int g_kind = -1;
void Notice(int kind)
{
    ++g_notices;
    g_kind = kind;
}

// The console's reset button, pressed while a flash call runs; the main
// thread's update then tries to hand the request on.
void PressReset(NANDHostCall, uint32_t)
{
    // Runs at every flash call of an operation, so one operation may see the request several
    // times.
    cForceRestart();
    cCheckResetState();
}

TEST_F(MemCardTest, AResetDuringAnOperationWaitsForItsEnd)
{
    std::vector<uint8_t> data = NoiseBytes(100, 13);
    // The order matters: the load and the delete need the file that the save has just made.
    const std::pair<const char*, void (*)(const eMemCard::eSaveParams&)> operations[] = {
        {"save", &eMemCard::Save}, {"load", &eMemCard::Load}, {"delete", &eMemCard::Delete}};
    for (const auto& [what, operation] : operations)
    {
        g_notices = 0;
        g_kind = -1;
        cSetResetNotify(&Notice);
        NANDHostSetCallHook(&PressReset);
        operation(Params("AB1", data));
        NANDHostSetCallHook(nullptr);
        EXPECT_EQ(eMemCard::s_status, 0) << what;
        // The hook tried to deliver the request during the operation, and nothing may have reached
        // the notifier by then.
        EXPECT_EQ(g_notices, 0) << what;
        // Setting a notifier returns the previous one, so this reads the current notifier while
        // leaving it unchanged.
        EXPECT_EQ(cSetResetNotify(&Notice), &Notice) << "the game's notifier is back after the " << what;
        EXPECT_TRUE(cCheckResetState());
        // The held request arrives exactly once, however many flash calls repeated it.
        EXPECT_EQ(g_notices, 1) << what;
        EXPECT_EQ(g_kind, kResetKindRestart);
        // Clears the request so that the next operation starts without one pending.
        s_bResetPressed = false;
    }
    // The notifier is global state and would otherwise stay set for later tests.
    cSetResetNotify(nullptr);
}

} // namespace
