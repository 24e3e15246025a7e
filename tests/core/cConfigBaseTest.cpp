// The core configuration: defaults, the instance in use, copies and the
// stored form of both versions, with counts short of, equal to and beyond
// the 14 languages and blocks that break off.
#include "core/cConfigBase.h"
#include "core/cEndian.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using L = cLanguage::cLanguages;
// Marker written right after the block under test. Finding it at the read position shows that the
// reader stopped exactly at the block's end, also when it refused the block.
constexpr uint32_t kAfter = 0xAF7E4AF7;

class ConfigTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so the configuration goes while its pool
    // still exists. After a test has set m_config to null this does nothing.
    ~ConfigTest() override { delete m_config; }
    // Replaces the fixture's configuration with a fresh one holding the defaults. The old one is
    // deleted first, so a pointer from an earlier call is no longer valid.
    cConfigBase* Make()
    {
        delete m_config;
        m_config = static_cast<cConfigBase*>(cConfigBase::New(&m_pool, nullptr));
        return m_config;
    }
    // Reads a file holding the configuration's block, then checks that the
    // reader stands after the block.
    bool Read(cConfigBase* config, const std::function<void(ObjectFileWriter&)>& block)
    {
        ObjectFileWriter w;
        block(w);
        w.U32(kAfter);
        m_disc.Write("config.bin", w.Finish());
        cFile file;
        EXPECT_TRUE(file.Open("config.bin"));
        const bool ok = config->Read(file, &m_pool);
        // Zeros differ from the marker, so a read that delivers nothing fails the check below.
        uint8_t next[4] = {};
        file.ReadBytes(next, 4);
        EXPECT_EQ(cLoadBE32(next), kAfter);
        return ok;
    }

    TempDisc m_disc;
    cDynamicMemPool m_pool{"config test", 64 * 1024, 0};
    cConfigBase* m_config = nullptr;
};

TEST_F(ConfigTest, DefaultsAndTheInstanceInUse)
{
    cConfigBase* config = Make();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(cConfigBase::s_pInstance, config);
    EXPECT_STREQ(config->m_companyName, "Orrinvale");
    EXPECT_STREQ(config->m_gameTitle, "Pellmoor");
    EXPECT_EQ(config->m_defaultLanguage, L::kEnglish);
    // Only entry 0 of the text flags starts as true, and each voice entry starts as its own index.
    // ReadsBothVersions expects these same defaults in entries that a block does not set.
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
    {
        EXPECT_EQ(config->m_textSupported[i], i == 0) << i;
        EXPECT_EQ(config->m_voiceLanguage[i], i) << i;
    }

    // A copy becomes the instance in use; destroying a configuration that is
    // not in use leaves the one in use alone.
    config->m_gameTitle.Set("Other");
    config->m_textSupported[4] = true;
    config->m_voiceLanguage[4] = L::kGerman;
    config->m_defaultLanguage = L::kDutch;
    cBase* copy = config->Copy(&m_pool, nullptr);
    ASSERT_NE(copy, nullptr);
    const auto* c = static_cast<const cConfigBase*>(copy);
    EXPECT_EQ(cConfigBase::s_pInstance, c);
    EXPECT_STREQ(c->m_gameTitle, "Other");
    EXPECT_TRUE(c->m_textSupported[4]);
    EXPECT_EQ(c->m_voiceLanguage[4], L::kGerman);
    EXPECT_EQ(c->m_defaultLanguage, L::kDutch);
    // Copy made the copy the instance in use. Putting the original back first makes the next
    // delete the case of a configuration not in use, which must not clear the pointer.
    cConfigBase::s_pInstance = config;
    delete copy;
    EXPECT_EQ(cConfigBase::s_pInstance, config);
    delete config;
    // Already deleted above; without this the fixture's destructor would delete it again.
    m_config = nullptr;
    // Deleting the configuration in use must clear the pointer rather than leave it dangling.
    EXPECT_EQ(cConfigBase::s_pInstance, nullptr);

    const cType* type = cType::GetTypeFromId(0x28a);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, cConfigBase::Type());
    EXPECT_STREQ(type->GetDisplayName(), "Core Config");
    EXPECT_EQ(type->GetParent(), cBase::Type());
    EXPECT_EQ(type->GetDataDirectory(), nullptr);
}

TEST_F(ConfigTest, ReadsBothVersions)
{
    // One stored block and what the configuration must hold afterwards. Where ok is false the
    // expected values are the defaults, since a refused block must leave no part of itself behind.
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> block;
        bool ok;
        const char* company;
        L defaultLanguage;
        std::vector<bool> flags;  // the first ones; the rest keep their values
        std::vector<int> voices;
    };
    const std::vector<bool> defaultFlags = {true, false, false, false};
    const std::vector<int> defaultVoices = {0, 1, 2, 3};
    const Case cases[] = {
        {"version 2",
         [](ObjectFileWriter& w) {
             // The count 4 is followed by all four flags and then all four voices, not by pairs.
             // The flag byte 2 must read as true, and language 2 is kFrench.
             w.BeginBlock(2).StrBlock("Acme").StrBlock("Game").S32(2).S32(4);
             w.Bool(true).Bool(false).U8(2).Bool(true);
             w.S32(0).S32(0).S32(2).S32(1);
             w.EndBlock();
         },
         true, "Acme", L::kFrench, {true, false, true, true}, {0, 0, 2, 1}},
        {"version 1 has no default language",
         [](ObjectFileWriter& w) {
             // The 3 after the names is already the count, as this version stores no default
             // language, so English stays. Entry 3 is not stored and keeps false and 3.
             w.BeginBlock(1).StrBlock("Old").StrBlock("Game").S32(3);
             w.Bool(false).Bool(true).Bool(true);
             w.S32(5).S32(6).S32(7);
             w.EndBlock();
         },
         true, "Old", L::kEnglish, {false, true, true, false}, {5, 6, 7, 3}},
        {"older fixed strings",
         [](ObjectFileWriter& w) {
             // With a count of 0 no flags or voices follow, so both arrays keep their defaults
             // while the names and the language still change.
             w.BeginBlock(2).StrFixed("Fixed").StrFixed("Game").S32(1).S32(0);
             w.EndBlock();
         },
         true, "Fixed", L::kSpanish, defaultFlags, defaultVoices},
        {"count beyond the 14 languages",
         [](ObjectFileWriter& w) {
             w.BeginBlock(2).StrBlock("Many").StrBlock("Game").S32(0).S32(16);
             // Flag 15 and voice 15 lie past the last entry, 13, and must be read but dropped. If
             // only 14 flags were consumed, the voices would start two bytes early and entry 3
             // would not come out as 9.
             for (int i = 0; i < 16; ++i)
                 w.Bool(i == 1 || i == 15);
             for (int i = 0; i < 16; ++i)
                 w.S32(i == 3 ? 9 : i == 15 ? 13 : 0);
             w.EndBlock();
         },
         true, "Many", L::kEnglish, {false, true, false, false}, {0, 0, 0, 9}},
        {"unknown version 3 is skipped",
         [](ObjectFileWriter& w) { w.BeginBlock(3).StrBlock("New").U32(7).EndBlock(); }, false, "Orrinvale",
         L::kEnglish, defaultFlags, defaultVoices},
        {"version 0 is skipped", [](ObjectFileWriter& w) { w.BeginBlock(0).EndBlock(); }, false, "Orrinvale",
         L::kEnglish, defaultFlags, defaultVoices},
        {"count beyond the block changes nothing",
         [](ObjectFileWriter& w) {
             // One flag is stored where 1000 are announced. The names and language 4 come before
             // the count, yet they must not be applied either.
             w.BeginBlock(2).StrBlock("Cut").StrBlock("Game").S32(4).S32(1000).Bool(true).EndBlock();
         },
         false, "Orrinvale", L::kEnglish, defaultFlags, defaultVoices},
        {"negative count changes nothing",
         [](ObjectFileWriter& w) { w.BeginBlock(2).StrBlock("Neg").StrBlock("Game").S32(4).S32(-1).EndBlock(); },
         false, "Orrinvale", L::kEnglish, defaultFlags, defaultVoices},
        {"block ends inside the names",
         [](ObjectFileWriter& w) { w.BeginBlock(2).StrBlock("Half").EndBlock(); }, false, "Orrinvale",
         L::kEnglish, defaultFlags, defaultVoices},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh object per case, so nothing read by an earlier case can pass for a default.
        cConfigBase* config = Make();
        EXPECT_EQ(Read(config, c.block), c.ok);
        EXPECT_STREQ(config->m_companyName, c.company);
        EXPECT_EQ(config->m_defaultLanguage, c.defaultLanguage);
        for (size_t i = 0; i < c.flags.size(); ++i)
            EXPECT_EQ(config->m_textSupported[i], c.flags[i]) << i;
        for (size_t i = 0; i < c.voices.size(); ++i)
            EXPECT_EQ(config->m_voiceLanguage[i], c.voices[i]) << i;
        // Entries past the stored ones keep their defaults; a count of 16
        // sets all 14 (the stored values there are all false and 0).
        const bool all = std::string(c.company) == "Many";
        // Starts at 4 because the lists above give at most four entries.
        for (int i = 4; i < cLanguage::kNumLanguages; ++i)
        {
            EXPECT_FALSE(config->m_textSupported[i]) << i;
            EXPECT_EQ(config->m_voiceLanguage[i], all ? 0 : i) << i;
        }
    }
}
} // namespace
