// The profile file: its name and header, the profile part's encodings and
// checksum, the dirty state, loading into changed sets with its events, a
// write cut half-way, and corrupt profile data.
#include "core/cBuildInfo.h"
#include "core/cEndian.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cTimeValue.h"
#include "game/save/gcProfileHeader.h"
#include "sdk/os/OSReport.h"
#include "tests/game/runtime/EventProbe.h"
#include "tests/game/save/ProfileFileFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

class ProfileFileTest : public ProfileFileFixture
{
protected:
    // The float cell of a table column.
    static float Cell(gcTableTemplate* table, int column, int row) { return table->GetColumn(column)->Get(row); }

    // Profile data as the file holds it: the header, then the stream that
    // body writes, zero bytes up to the profile-data size.
    std::vector<uint8_t> FileBytes(const std::function<void(cOutStream&)>& body, cTimeValue played = 0)
    {
        std::vector<uint8_t> bytes(kDataSize, 0);
        gcProfileHeader header;
        header.m_nNumber = 1;
        header.m_timePlayed = played;
        header.Store(bytes.data());
        cOutStream out(bytes.data() + gcProfileHeader::kStoredSize,
                       static_cast<int>(kDataSize - gcProfileHeader::kStoredSize));
        body(out);
        EXPECT_FALSE(out.HasBufferOverflowed());
        return bytes;
    }
    static void WriteText(cOutStream& out, const std::u16string& text)
    {
        out.Write(static_cast<unsigned>(text.size()) & 0xFFFFu, 16, true);
        for (char16_t c : text)
            out.Write(static_cast<unsigned>(c), 16, false);
    }
    // The float and string sections of the fixture's sets, with the given
    // values of the first float set (the table section is the caller's).
    static void WriteFixturePart(cOutStream& out, const std::vector<float>& scoreValues,
                                 const std::u16string& nick = u"Ann")
    {
        out.Write(2, 32, true);
        out.Write(static_cast<int>(scoreValues.size()), 32, true);
        for (float v : scoreValues)
            out.Write(v, true);
        out.Write(2, 32, true);
        out.Write(7.0f, true);
        out.Write(8.0f, true);
        out.Write(1, 32, true);
        out.Write(2, 32, true);
        WriteText(out, nick);
        WriteText(out, u"");
    }
    std::string Text(int i)
    {
        char16_t buffer[gcProfile::kStringLength] = {};
        profile->GetString(Value(names, i), buffer, gcProfile::kStringLength);
        std::string s;
        for (const char16_t* c = buffer; *c; ++c)
            s += static_cast<char>(*c);
        return s;
    }
};

// Profile 7 saves as "00700000" and 123 as "012300000"; the data opens with
// the 20-byte big-endian header (number, the two summary values, the time
// played of the slot's player) and holds exactly the profile-data size.
TEST_F(ProfileFileTest, TheFileIsNamedByNumberAndOpensWithTheHeader)
{
    profile->SetVariable(Value(scores, 0), 2.5f);
    profile->SetVariable(Value(scores, 2), -4.0f);
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(123456));
    SaveAndComplete(profile, 7);
    ASSERT_TRUE(FileExists("00700000"));
    const std::vector<uint8_t> data = ProfileData("00700000");
    ASSERT_EQ(data.size(), kDataSize);
    const uint8_t header[20] = {0, 0, 0, 0, 0, 0, 0, 7, 0x40, 0x20, 0, 0, 0xC0, 0x80, 0, 0, 0, 0x01, 0xE2, 0x40};
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 20), std::vector<uint8_t>(header, header + 20));
    const std::vector<uint8_t> file = SaveFile("00700000");
    EXPECT_EQ(cLoadBE32(file.data() + 4), static_cast<uint32_t>(cGetBuildId())) << "the build id is the tag";
    EXPECT_EQ(cLoadBE32(file.data() + 8), kDataSize);

    // The second slot's profile: its own player's time. 123 has nine digits,
    // and the flash takes names of 12 characters at most: "012300000.SAV"
    // could not be stored, so the save is refused when asked for, nothing
    // is queued and the profile stays dirty.
    gcPlayer::Get(1)->SetPlayTime(cTimeValue(600));
    gcProfile* second = Settings().GetProfile(1);
    EXPECT_FALSE(second->Save(0, 123, true, nullptr, nullptr));
    EXPECT_FALSE(save->IsInUse());
    EXPECT_FALSE(FileExists("012300000"));
    EXPECT_TRUE(second->IsDirty());

    SaveAndComplete(second, 99);
    ASSERT_TRUE(FileExists("09900000"));
    EXPECT_FALSE(second->IsDirty());
    gcProfileHeader read;
    const std::vector<uint8_t> data99 = ProfileData("09900000");
    ASSERT_TRUE(read.Load(data99.data(), data99.size()));
    EXPECT_EQ(read.m_nNumber, 99);
    EXPECT_EQ(read.m_fVariables[0], 1.0f);
    EXPECT_EQ(read.m_fVariables[1], 3.0f);
    EXPECT_EQ(read.m_timePlayed, cTimeValue(600));
    EXPECT_FALSE(read.m_bCorrupt);
    EXPECT_FALSE(read.Load(data99.data(), 19)) << "a short record does not read";
}

// The save request carries the texts, the title and the flags.
TEST_F(ProfileFileTest, TheRequestCarriesTextsAndTitle)
{
    ASSERT_TRUE(profile->Save(3, 9, false, nullptr, nullptr));
    const eMemCard::eSaveParams& params = save->GetParams();
    EXPECT_EQ(params.user, 3);
    EXPECT_STREQ(params.name, "00900000");
    EXPECT_EQ(std::u16string(params.description1), u"");
    EXPECT_EQ(std::u16string(params.title), u"Pellmoor Save");
    EXPECT_EQ(params.size, kDataSize);
    EXPECT_FALSE(params.overwrite);
    EXPECT_TRUE(params.secondFlag);
    EXPECT_EQ(params.operation, gcBackgroundSave::kProfileSave);
    EXPECT_EQ(save->GetProfileIndex(), 0);
    Complete();

    // A title that names no string: "AppTitle".
    titles->SetSize(0);
    ASSERT_TRUE(profile->Load(0, 9));
    EXPECT_EQ(std::u16string(save->GetParams().title), u"AppTitle");
    EXPECT_EQ(save->GetParams().description1, nullptr);
    EXPECT_FALSE(save->GetParams().secondFlag);
    Complete();
}

// Clean after a completed save; a different value makes the profile dirty,
// the old value back clean again; the time played and save-game variables
// are outside the checksum. The checksum is zlib's crc32 over the part
// written into the zero-padded profile-data size.
TEST_F(ProfileFileTest, DirtyFollowsTheProfilePartOnly)
{
    EXPECT_TRUE(profile->IsDirty()) << "a reset profile is dirty";
    SaveAndComplete(profile, 2);
    EXPECT_FALSE(profile->IsDirty());

    profile->SetVariable(Value(scores, 1), 2.5f);
    EXPECT_TRUE(profile->IsDirty());
    profile->SetVariable(Value(scores, 1), 2.0f);
    EXPECT_FALSE(profile->IsDirty());
    profile->SetString(Value(names, 0), u"x");
    EXPECT_TRUE(profile->IsDirty());
    profile->SetString(Value(names, 0), u"");
    EXPECT_FALSE(profile->IsDirty());
    tableB->GetColumn(0)->Set(1, 99.0f);
    EXPECT_TRUE(profile->IsDirty()) << "profile tables count";
    tableB->GetColumn(0)->Set(1, 11.0f);
    EXPECT_FALSE(profile->IsDirty());
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(5000));
    profile->SetVariable(Value(progress, 0), 4.0f);
    EXPECT_FALSE(profile->IsDirty());

    std::vector<uint8_t> expected(kDataSize, 0);
    cOutStream out(expected.data(), static_cast<int>(kDataSize));
    WriteFixturePart(out, {1, 2, 3}, u"");
    // The tables: A (float, empty slot, byte), then B (float).
    out.Write(2, 32, true);
    out.Write(true);
    out.Write(3, 32, true);
    out.Write(true);
    out.Write(2, 32, true);
    out.Write(10.0f, true);
    out.Write(11.0f, true);
    out.Write(false);
    out.Write(true);
    out.Write(2, 32, true);
    out.Write(20u, 8, true);
    out.Write(21u, 8, true);
    out.Write(true);
    out.Write(1, 32, true);
    out.Write(true);
    out.Write(2, 32, true);
    out.Write(10.0f, true);
    out.Write(11.0f, true);
    const uLong crc = crc32(0, expected.data(), static_cast<uInt>(expected.size()));
    EXPECT_EQ(profile->CalcCRC(), static_cast<uint32_t>(crc));

    // The same part follows the header in the saved file.
    const std::vector<uint8_t> data = ProfileData("00200000");
    ASSERT_EQ(data.size(), kDataSize);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + out.NumBytesWritten(), data.begin() + 20));

    // The checksum is taken when the completion runs: a change between the
    // request and its completion is not seen as dirty.
    ASSERT_TRUE(profile->Save(0, 2, true, nullptr, nullptr));
    profile->SetVariable(Value(scores, 1), 6.0f);
    Complete();
    EXPECT_FALSE(profile->IsDirty());
    const std::vector<uint8_t> after = ProfileData("00200000");
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + out.NumBytesWritten(), after.begin() + 20))
        << "the file holds the value of the request";
}

// The sizes of the encodings, as the profile part writes them, and what
// reads back: counts of 0 take 2 bits and of 1 take 33; a float of 1.0 takes
// 2 bits, 0.5 takes 33, -0.0 goes out as 0.0; an empty string is the bits
// 1, 0.
TEST_F(ProfileFileTest, EncodingsTakeTheirBits)
{
    struct Case
    {
        const char* what;
        std::function<void(cOutStream&)> write;
        int bits;
        int probe;        // a bit position to look at, -1 none
        unsigned pattern; // the two bits from probe on
    };
    const Case cases[] = {
        {"count 0", [](cOutStream& o) { o.Write(0, 32, true); }, 2, 0, 0b01},
        {"count 1", [](cOutStream& o) { o.Write(1, 32, true); }, 33, 0, 0b10},
        {"float 1.0", [](cOutStream& o) { o.Write(1.0f, true); }, 2, 0, 0b11},
        {"float 0.5", [](cOutStream& o) { o.Write(0.5f, true); }, 33, -1, 0},
        {"float -0.0", [](cOutStream& o) { o.Write(-0.0f, true); }, 2, 0, 0b01},
        {"empty string", [](cOutStream& o) { WriteText(o, u""); }, 2, 0, 0b01},
        {"string \"ab\"", [](cOutStream& o) { WriteText(o, u"ab"); }, 17 + 32, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint8_t bytes[16] = {};
        cOutStream out(bytes, sizeof bytes);
        c.write(out);
        EXPECT_EQ(out.GetCurrentOffset(), c.bits);
        if (c.probe >= 0)
        {
            EXPECT_EQ((bytes[0] >> c.probe) & 3u, c.pattern);
        }
    }

    // Through a profile: an empty profile part is three counts of 0; -0.0
    // reads back as +0.0.
    auto* loose = static_cast<gcProfile*>(gcProfile::New(GamePool(), nullptr));
    uint8_t bytes[16] = {};
    cOutStream empty(bytes, sizeof bytes);
    loose->WriteProfilePart(empty);
    EXPECT_EQ(empty.GetCurrentOffset(), 6);
    EXPECT_EQ(loose->CalcCRC(), 0u) << "no settings, no checksum";
    delete loose;

    profile->SetVariable(Value(scores, 0), -0.0f);
    profile->SetVariable(Value(extra, 1), 0.5f);
    SaveAndComplete(profile, 1);
    profile->SetVariable(Value(scores, 0), 3.0f);
    LoadAndComplete(profile, 1);
    const float zero = profile->GetVariable(Value(scores, 0));
    EXPECT_EQ(zero, 0.0f);
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_EQ(profile->GetVariable(Value(extra, 1)), 0.5f);
}

// A file written while the first float set had 5 values, loaded into a set
// of 3: the first three stored values, the others read and dropped; the
// tables and strings after it still load. "OnProfileReset" (0.0) fires
// before the reading, "OnProfileLoaded" with the slot after it.
TEST_F(ProfileFileTest, ALoadFitsTheSetsAndFiresItsEvents)
{
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(777));
    const std::vector<uint8_t> file = FileBytes(
        [](cOutStream& out) {
            WriteFixturePart(out, {11, 12, 13, 14, 15});
            out.Write(0, 32, true);
        },
        cTimeValue(4321));
    std::copy(file.begin(), file.end(), Settings().GetWorkBuffer().GetData());

    std::vector<std::string> seen;
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileReset), "reset", [&] {
        seen.push_back("reset best=" + std::to_string(static_cast<int>(profile->GetVariable(Value(scores, 0)))) +
                       " played=" + std::to_string(static_cast<int>(gcPlayer::Get(0)->GetPlayTime())));
    });
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileLoaded), "loaded", [&] {
        seen.push_back("loaded best=" + std::to_string(static_cast<int>(profile->GetVariable(Value(scores, 0)))) +
                       " played=" + std::to_string(static_cast<int>(gcPlayer::Get(0)->GetPlayTime())));
    });
    Settings().GetProfile(1)->SetVariable(Value(scores, 0), 5.0f);
    save->SetProfileIndex(0);
    save->SetOperation(gcBackgroundSave::kProfileLoad + gcBackgroundSave::kCompleted);
    save->Update();
    EXPECT_EQ(EventProbe::Take(), "reset - - 0.00 0.00 | loaded - - 0.00 0.00");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "reset best=1 played=0");
    EXPECT_EQ(seen[1], "loaded best=11 played=4321");
    EXPECT_EQ(profile->GetVariable(Value(scores, 1)), 12.0f);
    EXPECT_EQ(profile->GetVariable(Value(scores, 2)), 13.0f);
    EXPECT_EQ(profile->GetFloatVariables()[0].GetSize(), 3);
    EXPECT_EQ(profile->GetVariable(Value(extra, 0)), 7.0f);
    EXPECT_EQ(Text(0), "Ann");
    EXPECT_FALSE(profile->IsDirty());
    EXPECT_EQ(Settings().GetProfile(1)->GetVariable(Value(scores, 0)), 5.0f) << "another slot's profile";

    // Through the second slot the loaded event carries 1.
    save->SetProfileIndex(1);
    save->SetOperation(gcBackgroundSave::kProfileLoad + gcBackgroundSave::kCompleted);
    save->Update();
    EXPECT_EQ(EventProbe::Take(), "reset - - 0.00 0.00 | loaded - - 1.00 0.00");
}

// A save and a load through the flash: the variables, strings and tables
// come back; a set the file does not cover keeps its reset values.
TEST_F(ProfileFileTest, ASavedProfileLoadsBack)
{
    profile->SetVariable(Value(scores, 2), 30.0f);
    profile->SetString(Value(names, 1), std::u16string(300, u'm').c_str());
    tableA->GetColumn(2)->Set(0, 200.0f);
    tableB->GetColumn(0)->Set(1, -1.5f);
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(90));
    SaveAndComplete(profile, 12);

    profile->SetVariable(Value(scores, 2), 0.0f);
    profile->SetString(Value(names, 1), u"");
    tableA->GetColumn(2)->Set(0, 1.0f);
    tableB->GetColumn(0)->Set(1, 1.0f);
    gcPlayer::Get(0)->SetPlayTime(cTimeValue(5));
    // The settings gain a float set the file does not have.
    cEnumeration* later = MakeEnumeration("Later", {"one"});
    AddFloatSet(Settings().GetProfileFloatSets(), later, {42});
    LoadAndComplete(profile, 12);

    EXPECT_EQ(profile->GetVariable(Value(scores, 2)), 30.0f);
    char16_t motto[gcProfile::kStringLength] = {};
    profile->GetString(Value(names, 1), motto, gcProfile::kStringLength);
    EXPECT_EQ(std::u16string(motto), std::u16string(255, u'm'));
    EXPECT_EQ(Cell(tableA, 2, 0), 200.0f);
    EXPECT_EQ(Cell(tableB, 0, 1), -1.5f);
    EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime(), cTimeValue(90));
    EXPECT_EQ(profile->GetVariable(Value(later, 0)), 42.0f);
    EXPECT_FALSE(profile->IsDirty());
}

// A load that fails (no such file, or a damaged one) runs no completion:
// the profile keeps its variables and checksum, and no event fires.
TEST_F(ProfileFileTest, AFailedLoadChangesNothing)
{
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileReset), "reset");
    EventProbe::Attach(m_game->GetEvent(gcGame::kOnProfileLoaded), "loaded");
    SaveAndComplete(profile, 8);
    profile->SetVariable(Value(scores, 0), 55.0f);
    const uint32_t checksum = profile->GetStoredChecksum();

    LoadAndComplete(profile, 9);
    EXPECT_EQ(eMemCard::s_status, 6);
    std::vector<uint8_t> damaged = SaveFile("00800000");
    damaged[100] ^= 0x40;
    Flash().Write(SavePath("00800000"), damaged);
    LoadAndComplete(profile, 8);
    EXPECT_EQ(eMemCard::s_status, 7);

    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_EQ(profile->GetVariable(Value(scores, 0)), 55.0f);
    EXPECT_EQ(profile->GetStoredChecksum(), checksum);
    EXPECT_EQ(EventProbe::Take(), "");
}

// A write cut half-way through a profile save: no completion, the previous
// file byte for byte, the profile still dirty.
TEST_F(ProfileFileTest, ACutWriteKeepsThePreviousFile)
{
    SaveAndComplete(profile, 6);
    const std::vector<uint8_t> previous = SaveFile("00600000");
    profile->SetVariable(Value(scores, 0), 66.0f);
    ASSERT_TRUE(profile->IsDirty());

    // The save's writes: the save layer's header, then the data.
    NANDHostInject(NANDHostCall::Write, 2, static_cast<int32_t>(kDataSize / 2));
    ASSERT_TRUE(profile->Save(0, 6, true, nullptr, nullptr));
    Complete();
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_NE(eMemCard::s_status, 0);
    EXPECT_EQ(SaveFile("00600000"), previous);
    EXPECT_TRUE(profile->IsDirty());
}

// A profile part larger than the profile-data size is not saved: no request,
// a report, the profile still dirty.
TEST_F(ProfileFileTest, APartThatDoesNotFitIsNotSaved)
{
    cEnumeration* many = Make<cEnumeration>("Many");
    many->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < 1100; ++i)
    {
        cEnumerationValue value;
        many->CreateSubObject(cEnumerationEntry::Type(), &value);
    }
    AddFloatSet(Settings().GetProfileFloatSets(), many);
    Settings().Reset(GamePool(), false);
    for (int i = 0; i < 1100; ++i)
        profile->SetVariable(Value(many, i), 0.25f + static_cast<float>(i));
    OSHostClearReports();
    EXPECT_FALSE(profile->Save(0, 3, true, nullptr, nullptr));
    EXPECT_FALSE(save->IsBusy());
    EXPECT_EQ(save->GetOperation(), 0);
    EXPECT_FALSE(FileExists("00300000"));
    EXPECT_TRUE(profile->IsDirty());
    bool reported = false;
    for (const std::string& line : OSHostGetReports())
        reported = reported || line.find("Profile 3 not saved") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Corrupt profile data: each case changes only what it names and reads
// nothing out of bounds.
TEST_F(ProfileFileTest, CorruptDataChangesOnlyWhatWasRead)
{
    auto tablesOf = [](cOutStream& out, int count) { out.Write(count, 32, true); };
    // Table A stored whole with cells 50, 51 / 60, 61.
    auto tableAStored = [](cOutStream& out) {
        out.Write(true);
        out.Write(3, 32, true);
        out.Write(true);
        out.Write(2, 32, true);
        out.Write(50.0f, true);
        out.Write(51.0f, true);
        out.Write(false);
        out.Write(true);
        out.Write(2, 32, true);
        out.Write(60u, 8, true);
        out.Write(61u, 8, true);
    };
    auto tableBStored = [](cOutStream& out) {
        out.Write(true);
        out.Write(1, 32, true);
        out.Write(true);
        out.Write(2, 32, true);
        out.Write(70.0f, true);
        out.Write(71.0f, true);
    };
    struct Case
    {
        const char* what;
        std::function<void(cOutStream&)> body;
        uint32_t cut; // bytes kept of the file (0: all)
        bool ok;
        float best;   // Scores[0] afterwards (reset value 1)
        const char* nick;
        float a0;     // table A's first cell (10 unless read)
        float b0;     // table B's first cell (10 unless read)
    };
    const Case cases[] = {
        {"whole file", [&](cOutStream& o) { WriteFixturePart(o, {5}); tablesOf(o, 2); tableAStored(o); tableBStored(o); },
         0, true, 5, "Ann", 50, 70},
        {"float count 2^31", [](cOutStream& o) { o.Write(0x80000000u, 32, true); }, 0, false, 1, "", 10, 10},
        {"float count past the data", [](cOutStream& o) { o.Write(20000, 32, true); }, 0, false, 1, "", 10, 10},
        {"array length 2^31", [](cOutStream& o) { o.Write(1, 32, true); o.Write(0x80000000u, 32, true); },
         0, false, 1, "", 10, 10},
        {"string count 2^31",
         [](cOutStream& o) { o.Write(1, 32, true); o.Write(1, 32, true); o.Write(6.0f, true);
                             o.Write(0x80000000u, 32, true); },
         0, false, 6, "", 10, 10},
        {"string of 65,535 characters",
         [](cOutStream& o) { o.Write(0, 32, true); o.Write(1, 32, true); o.Write(1, 32, true);
                             o.Write(0xFFFFu, 16, true);
                             for (int i = 0; i < 1000; ++i) o.Write(u'z', 16, false); },
         0, false, 1, "", 10, 10},
        {"cut in the floats", [&](cOutStream& o) { WriteFixturePart(o, {5, 6, 7}); }, 20 + 13, false, 5, "", 10, 10},
        {"cut in a string", [&](cOutStream& o) { WriteFixturePart(o, {5}); }, 20 + 37, false, 5, "", 10, 10},
        {"more tables than the game", [&](cOutStream& o) { WriteFixturePart(o, {5}); tablesOf(o, 3);
                                          tableAStored(o); tableBStored(o); tableBStored(o); },
         0, false, 5, "Ann", 50, 70},
        {"a column count that differs",
         [&](cOutStream& o) { WriteFixturePart(o, {5}); tablesOf(o, 2);
                              o.Write(true); o.Write(2, 32, true); o.Write(true); o.Write(2, 32, true);
                              o.Write(50.0f, true); o.Write(51.0f, true); o.Write(false); tableBStored(o); },
         0, false, 5, "Ann", 10, 10},
        {"a column bit that differs",
         [&](cOutStream& o) { WriteFixturePart(o, {5}); tablesOf(o, 2);
                              o.Write(true); o.Write(3, 32, true); o.Write(true); o.Write(2, 32, true);
                              o.Write(50.0f, true); o.Write(51.0f, true); o.Write(true); tableBStored(o); },
         0, false, 5, "Ann", 50, 10},
        {"a table stored absent", [&](cOutStream& o) { WriteFixturePart(o, {5}); tablesOf(o, 2);
                                      o.Write(false); tableBStored(o); },
         0, true, 5, "Ann", 10, 70},
        {"table count 2^31", [&](cOutStream& o) { WriteFixturePart(o, {5}); o.Write(0x80000000u, 32, true); },
         0, false, 5, "Ann", 10, 10},
        {"a column's row count past the data",
         [&](cOutStream& o) { WriteFixturePart(o, {5}); tablesOf(o, 1);
                              o.Write(true); o.Write(3, 32, true); o.Write(true); o.Write(0x7FFFFFFF, 32, true); },
         0, false, 5, "Ann", 10, 10},
        {"header only", [](cOutStream&) {}, 20, false, 1, "", 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        profile->Reset(false);
        for (gcTableTemplate* table : {tableA, tableB})
            for (int row = 0; row < 2; ++row)
                table->GetColumn(0)->Set(row, 10.0f + static_cast<float>(row));
        Settings().GetProfile(1)->SetVariable(Value(scores, 0), 9.0f);
        std::vector<uint8_t> bytes = FileBytes(c.body, cTimeValue(31));
        if (c.cut)
            bytes.resize(c.cut);
        EXPECT_EQ(profile->ReadProfileFile(bytes.data(), static_cast<uint32_t>(bytes.size())), c.ok);
        EXPECT_EQ(gcPlayer::Get(0)->GetPlayTime(), cTimeValue(31));
        EXPECT_EQ(profile->GetVariable(Value(scores, 0)), c.best);
        EXPECT_EQ(profile->GetFloatVariables()[0].GetSize(), 3);
        EXPECT_EQ(profile->GetStringVariables()[0].GetSize(), 2);
        EXPECT_EQ(Text(0), c.nick);
        EXPECT_EQ(Cell(tableA, 0, 0), c.a0);
        EXPECT_EQ(Cell(tableB, 0, 0), c.b0);
        EXPECT_EQ(tableA->GetColumn(0)->Get(1) == 11.0f, c.a0 == 10.0f);
        EXPECT_EQ(Settings().GetProfile(1)->GetVariable(Value(scores, 0)), 9.0f);
    }
    EXPECT_FALSE(profile->ReadProfileFile(nullptr, kDataSize));
}

} // namespace
