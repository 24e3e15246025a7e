// Samples: the stored fields of every version, the rejected blocks, the
// source wave they name and copies.
#include "core/cFilename.h"
#include "core/cLanguage.h"
#include "core/cVector.h"
#include "engine/platform/wii/eSoundDataPlatform.h"
#include "tests/engine/audio/AudioAssetFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes sample blocks with chosen versions and values, reads them into eSoundDataMap objects and
// checks the fields, the platform record and the source wave path. ReadBlock joins the two halves:
// the lambda writes the stored struct and the sample reads the result. Samples start with values
// that differ from the stored ones, so a field that was kept and a field that was read can be told
// apart.
class SoundDataTest : public AudioAssetFixture
{
};

TEST_F(SoundDataTest, ReadsTheFieldsOfEachVersionAndRejectsOthersWhole)
{
    struct Row
    {
        uint32_t mapVersion;
        uint32_t version;
        int32_t storedChannels;
        bool ok;
        int32_t channels; // read
        bool flagC;       // read
    };
    // Map version 2 with versions 2 to 7 is accepted. The stored flag C is 1 in each row, but it
    // is read from version 5 on, and the channel count from version 6 on. Before that the count
    // becomes 0, replacing the 3 the sample started with. A count of 6 is the highest taken; 7 and
    // -1 make the read fail.
    const Row rows[] = {
        {2, 2, 0, true, 0, false}, // no channel count, no flag C, every dropped field
        {2, 3, 0, true, 0, false},
        {2, 4, 0, true, 0, false},
        {2, 5, 0, true, 0, true},  // flag C; fields 11 to 13 dropped
        {2, 6, 2, true, 2, true},  // channel count and two dropped bytes
        {2, 7, 1, true, 1, true},
        {2, 7, 6, true, 6, true},
        {2, 7, 7, false, 0, false}, // more channels than a voice has rows
        {2, 6, -1, false, 0, false},
        {1, 7, 1, false, 0, false},
        {3, 7, 1, false, 0, false},
        {2, 1, 1, false, 0, false},
        {2, 8, 1, false, 0, false},
    };
    uint32_t guid = 1;
    for (const Row& r : rows)
    {
        // Length 99, 3 channels and volume 0.25 are markers: a rejected block must leave them, an
        // accepted one must replace them.
        eSoundDataMap* s = Sample(guid++, 99, 3);
        s->m_fVolume = 0.25f;
        AudioFiles::SoundData stored;
        stored.mapVersion = r.mapVersion;
        stored.version = r.version;
        stored.length = 1200;
        stored.wordA = 7;
        stored.wordB = 9;
        stored.channels = r.storedChannels;
        stored.volume = 0.5f;
        stored.loop = 2;
        stored.flagC = 1;
        stored.streamed = 0;
        stored.samples = {Encoded()};
        const std::string what =
            (testing::Message() << "v" << r.mapVersion << "/" << r.version << " ch " << r.storedChannels).GetString();
        EXPECT_EQ(ReadBlock(s, [&](ObjectFileWriter& w) { AudioFiles::SoundDataBlock(w, stored); }), r.ok) << what;
        if (r.ok)
        {
            EXPECT_EQ(static_cast<int>(s->m_length), 1200) << what;
            EXPECT_EQ(s->m_wordA, 7u) << what;
            EXPECT_EQ(s->m_wordB, 9u) << what;
            EXPECT_EQ(s->m_nChannels, r.channels) << what;
            EXPECT_FLOAT_EQ(s->m_fVolume, 0.5f) << what;
            EXPECT_TRUE(s->m_bLoop) << what << ": any non-zero byte is true";
            EXPECT_EQ(s->m_bFlagC, r.flagC) << what;
            EXPECT_FALSE(s->m_bStreamed) << what;
            // The platform block lies where the version's fields end.
            EXPECT_NE(s->m_pPlatform, nullptr) << what;
        }
        else
        {
            // Rejected as a whole: even fields stored ahead of the bad value, or valid in
            // themselves, must not reach the sample.
            EXPECT_EQ(static_cast<int>(s->m_length), 99) << what;
            EXPECT_EQ(s->m_nChannels, 3) << what;
            EXPECT_FLOAT_EQ(s->m_fVolume, 0.25f) << what;
            EXPECT_EQ(s->m_pPlatform, nullptr) << what;
        }
    }
}

// The path is built from the name, so a name that is empty or holds a separator, a colon or two
// dots gives no dependency; it could otherwise point outside WAVs. For plain names the flags add
// directories, language before platform: both flags give WAVs/<voice>/wii/door_open.wav.
TEST_F(SoundDataTest, ListsItsSourceWaveOnlyForAPlainName)
{
    // Worked out from the current text language, so the expected path holds whichever language is
    // set when the test runs.
    const std::string voice = cLanguage::GetLanguageShortName(
        cLanguage::GetSupportedVoiceLanguage(static_cast<int>(cLanguage::s_textLanguage)));
    struct Row
    {
        const char* name;
        unsigned flags;
        const char* expected; // null: none
    };
    // Has to outlive the rows, which keep a pointer into this string.
    const std::string localized = "WAVs/" + voice + "/wii/door_open.wav";
    const Row rows[] = {
        {"door_open", cObject::kFlagLocalized | cObject::kFlagPlatform, localized.c_str()},
        {"door_open", 0, "WAVs/door_open.wav"},
        {"door_open", cObject::kFlagPlatform, "WAVs/wii/door_open.wav"},
        {"", 0, nullptr},
        {"../x", 0, nullptr},
        {"a/b", 0, nullptr},
        {"a\\b", 0, nullptr},
        {"c:x", 0, nullptr},
        {"x..", cObject::kFlagLocalized, nullptr},
    };
    for (const Row& r : rows)
    {
        eSoundDataMap sample;
        sample.SetName(r.name);
        sample.SetFlags(r.flags);
        cVector<cFilename> out;
        sample.GetExternalDependencies(out);
        if (!r.expected)
        {
            EXPECT_EQ(out.GetSize(), 0) << r.name;
            continue;
        }
        ASSERT_EQ(out.GetSize(), 1) << r.name;
        EXPECT_STREQ(out[0]->Get(), r.expected);
    }
}

TEST_F(SoundDataTest, ACopyTakesTheFieldsButNotThePlatformRecord)
{
    eSoundDataMap* source = Sample(1, 10);
    AudioFiles::SoundData stored;
    stored.channels = 1;
    stored.length = 450;
    stored.samples = {Encoded()};
    ASSERT_TRUE(ReadBlock(source, [&](ObjectFileWriter& w) { AudioFiles::SoundDataBlock(w, stored); }));
    ASSERT_NE(source->m_pPlatform, nullptr);
    eSoundDataMap* copy = Sample(2, 10);
    // The copy reads its own block first and so has a platform record of its own. AssignCopy must
    // then release that record, not just leave a null pointer null.
    ASSERT_TRUE(ReadBlock(copy, [&](ObjectFileWriter& w) { AudioFiles::SoundDataBlock(w, stored); }));
    copy->AssignCopy(source);
    EXPECT_EQ(static_cast<int>(copy->m_length), 450);
    EXPECT_EQ(copy->m_nChannels, 1);
    EXPECT_EQ(copy->m_pPlatform, nullptr) << "the copy's own record is freed, the source's is not shared";
    // The source keeps its record. Sharing it would leave two samples freeing the same one.
    EXPECT_NE(source->m_pPlatform, nullptr);
    EXPECT_FALSE(copy->IsVoiceOver());
    // Both are deleted with the factory: each record is freed once.
}
} // namespace
