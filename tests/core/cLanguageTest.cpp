// Languages: the choice at start-up from the console setting, the command
// line and the core configuration; changing the language; voice languages;
// finding localized files; the language list for user-interface lists.
#include "core/cCommandLine.h"
#include "core/cConfigBase.h"
#include "core/cFile.h"
#include "core/cLanguage.h"
#include "core/cLanguageSubscriber.h"
#include "core/cMemPool.h"
#include "sdk/sc/SCHost.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using L = cLanguage::cLanguages;

// The language, the command line, the console setting and the data directory are shared by the
// whole process. The fixture puts them into a known state so that no test depends on the one
// before.
class LanguageTest : public ::testing::Test
{
protected:
    LanguageTest()
    {
        SCHostReset();
        cSetCommandLine(nullptr);
        cFile::SetDataDirectory("");
        cLanguage::s_textLanguage = cLanguage::kEnglish;
        cLanguage::s_voiceLanguage = cLanguage::kEnglish;
    }
    ~LanguageTest() override
    {
        // The configuration was made in m_pool, which is destroyed only after this body, so it
        // must be deleted here.
        delete m_config;
        SCHostReset();
        cSetCommandLine(nullptr);
        cLanguage::s_textLanguage = cLanguage::kEnglish;
        cLanguage::s_voiceLanguage = cLanguage::kEnglish;
    }

    // A configuration in use that supports exactly these languages.
    cConfigBase* Configure(const std::vector<int>& supported, int defaultLanguage = 0,
                           const std::vector<std::pair<int, int>>& voices = {})
    {
        // The old configuration goes first, so that the check below finds the new one as the
        // instance in use. The language numbers passed in serve as array indices and must lie from
        // 0 to 13.
        delete m_config;
        m_config = static_cast<cConfigBase*>(cConfigBase::New(&m_pool, nullptr));
        EXPECT_EQ(cConfigBase::s_pInstance, m_config);
        for (bool& flag : m_config->m_textSupported)
            flag = false;
        for (int language : supported)
            m_config->m_textSupported[language] = true;
        m_config->m_defaultLanguage = static_cast<L>(defaultLanguage);
        // Languages without a pair keep what New gave them. The tests count on this being the text
        // language itself.
        for (const auto& [text, voice] : voices)
            m_config->m_voiceLanguage[text] = static_cast<L>(voice);
        return m_config;
    }
    // Clearing the pointer matters, because Configure and the destructor delete m_config again.
    void Unconfigure()
    {
        delete m_config;
        m_config = nullptr;
    }

    cDynamicMemPool m_pool{"language test", 64 * 1024, 0};
    cConfigBase* m_config = nullptr;
};

// A language named on the command line goes before the console setting. If the choice is not
// supported, the configuration's default is tried, then the supported language with the lowest
// number, then English. The voice comes from the map entry of the language finally chosen.
TEST_F(LanguageTest, StartUpChoosesTheLanguages)
{
    // The numbers that matter in the tables here: 0 English, 1 Spanish, 2 French, 3 German, 4
    // Dutch, 5 Italian, 6 Danish, 8 Japanese, 9 Chinese, 12 Norwegian, 13 Finnish.
    const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    struct Case
    {
        const char* what;
        uint8_t console;
        const char* commandLine;
        bool configured;
        std::vector<int> supported;
        int defaultLanguage;
        // Pairs of text and voice language. In the last row German falls back to French, so {2, 4}
        // gives a Dutch voice and German's own pair {3, 3} is not used.
        std::vector<std::pair<int, int>> voices;
        L text, voice;
    };
    const Case cases[] = {
        {"English console", SC_LANGUAGE_ENGLISH, nullptr, true, {0}, 0, {}, L::kEnglish, L::kEnglish},
        {"each console setting maps", SC_LANGUAGE_DUTCH, nullptr, true, kAll, 0, {}, L::kDutch, L::kDutch},
        {"Japanese console", SC_LANGUAGE_JAPANESE, nullptr, true, kAll, 0, {}, L::kJapanese, L::kJapanese},
        {"Korean console", SC_LANGUAGE_KOREAN, nullptr, true, kAll, 0, {}, L::kKorean, L::kKorean},
        {"Traditional Chinese gives Chinese", SC_LANGUAGE_TRADITIONAL_CHINESE, nullptr, true, {0, 9}, 0, {},
         L::kChinese, L::kChinese},
        {"Simplified Chinese gives Chinese", SC_LANGUAGE_SIMPLIFIED_CHINESE, nullptr, true, {0, 9}, 0, {},
         L::kChinese, L::kChinese},
        {"unsupported German falls back to the default", SC_LANGUAGE_GERMAN, nullptr, true, {0, 2}, 2, {},
         L::kFrench, L::kFrench},
        {"then to the first supported", SC_LANGUAGE_GERMAN, nullptr, true, {1, 5}, 2, {}, L::kSpanish,
         L::kSpanish},
        {"nothing supported gives English", SC_LANGUAGE_GERMAN, nullptr, true, {}, 2, {}, L::kEnglish,
         L::kEnglish},
        {"no configuration gives English", SC_LANGUAGE_FRENCH, nullptr, false, {}, 0, {}, L::kEnglish,
         L::kEnglish},
        {"unknown console setting: the default", 42, nullptr, true, {0, 5}, 5, {}, L::kItalian, L::kItalian},
        {"unknown setting, default unsupported", 200, nullptr, true, {4, 5}, 3, {}, L::kDutch, L::kDutch},
        {"command line in capitals", SC_LANGUAGE_ENGLISH, "/language GERMAN", true, {0, 3}, 0, {}, L::kGerman,
         L::kGerman},
        {"command line with '='", SC_LANGUAGE_FRENCH, "/x /language=finnish", true, kAll, 0, {}, L::kFinnish,
         L::kFinnish},
        {"folder code on the command line is ignored", SC_LANGUAGE_FRENCH, "/language ger", true, kAll, 0, {},
         L::kFrench, L::kFrench},
        {"localized name on the command line is ignored", SC_LANGUAGE_FRENCH, "/language Deutsch", true, kAll,
         0, {}, L::kFrench, L::kFrench},
        {"unsupported command-line language falls back", SC_LANGUAGE_ENGLISH, "/language German", true,
         {0, 2}, 2, {}, L::kFrench, L::kFrench},
        {"voice map: Spanish text, English voice", SC_LANGUAGE_SPANISH, nullptr, true, {0, 1}, 0, {{1, 0}},
         L::kSpanish, L::kEnglish},
        {"voice map of the fallback language", SC_LANGUAGE_GERMAN, nullptr, true, {0, 2}, 2, {{2, 4}, {3, 3}},
         L::kFrench, L::kDutch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No row expects Russian, so a row passes only if Initialize has set both languages.
        cLanguage::s_textLanguage = L::kRussian;
        cLanguage::s_voiceLanguage = L::kRussian;
        SCHostSetLanguage(c.console);
        cSetCommandLine(c.commandLine);
        if (c.configured)
            Configure(c.supported, c.defaultLanguage, c.voices);
        else
            Unconfigure();
        EXPECT_TRUE(cLanguage::Initialize());
        EXPECT_EQ(cLanguage::s_textLanguage, c.text);
        EXPECT_EQ(cLanguage::s_voiceLanguage, c.voice);
    }
}

// For a setting it knows, GetSystemLanguage does not ask whether the language is supported:
// Japanese stays Japanese with only English and Italian configured. The unknown settings 10 and
// 255 give the default, Italian.
TEST_F(LanguageTest, SystemLanguageMapsKnownSettingsEvenWhenUnsupported)
{
    Configure({0, 5}, 5);
    const std::pair<uint8_t, L> cases[] = {
        {SC_LANGUAGE_JAPANESE, L::kJapanese},   {SC_LANGUAGE_ENGLISH, L::kEnglish},
        {SC_LANGUAGE_GERMAN, L::kGerman},       {SC_LANGUAGE_FRENCH, L::kFrench},
        {SC_LANGUAGE_SPANISH, L::kSpanish},     {SC_LANGUAGE_ITALIAN, L::kItalian},
        {SC_LANGUAGE_DUTCH, L::kDutch},         {SC_LANGUAGE_SIMPLIFIED_CHINESE, L::kChinese},
        {SC_LANGUAGE_TRADITIONAL_CHINESE, L::kChinese}, {SC_LANGUAGE_KOREAN, L::kKorean},
        {10, L::kItalian},                      {255, L::kItalian},
    };
    for (const auto& [setting, language] : cases)
    {
        SCHostSetLanguage(setting);
        // The cast prints the setting as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(cLanguage::GetSystemLanguage(), language) << int(setting);
    }
}

TEST_F(LanguageTest, SetLanguageFallsBackAndIgnoresValuesOutsideTheLanguages)
{
    Configure({0, 3, 8}, 8, {{3, 0}});
    cLanguage::SetLanguage(L::kGerman);
    EXPECT_EQ(cLanguage::s_textLanguage, L::kGerman);
    EXPECT_EQ(cLanguage::s_voiceLanguage, L::kEnglish);
    cLanguage::SetLanguage(L::kKorean); // unsupported: the default
    EXPECT_EQ(cLanguage::s_textLanguage, L::kJapanese);
    EXPECT_EQ(cLanguage::s_voiceLanguage, L::kJapanese);
    // The languages end at 13, so 14 is the first number past them. Such values leave the current
    // language alone and are not treated like an unsupported one.
    for (int outside : {14, -1, 1000})
    {
        cLanguage::SetLanguage(outside);
        EXPECT_EQ(cLanguage::s_textLanguage, L::kJapanese) << outside;
    }
    // The voice lookup reads only the map and does not ask whether the text language is supported:
    // Finnish is not, and still comes back as itself. Without a configuration there is no map and
    // the answer is English.
    EXPECT_EQ(cLanguage::GetSupportedVoiceLanguage(L::kGerman), L::kEnglish);
    EXPECT_EQ(cLanguage::GetSupportedVoiceLanguage(L::kFinnish), L::kFinnish);
    Unconfigure();
    EXPECT_EQ(cLanguage::GetSupportedVoiceLanguage(L::kFinnish), L::kEnglish);
    cLanguage::SetLanguage(L::kFinnish);
    EXPECT_EQ(cLanguage::s_textLanguage, L::kEnglish);
}

TEST_F(LanguageTest, DefaultLanguageOutsideTheLanguagesCountsAsUnsupported)
{
    cConfigBase* config = Configure({6}, 0);
    // As an index into the support flags, 99 or -7 would lie outside the array. The range has to
    // be checked first, and the choice then moves on to the first supported language, Danish.
    config->m_defaultLanguage = static_cast<L>(99);
    cLanguage::SetLanguage(L::kGerman);
    EXPECT_EQ(cLanguage::s_textLanguage, L::kDanish);
    config->m_defaultLanguage = static_cast<L>(-7);
    // 77 is no known setting, which sends GetSystemLanguage to the default and so through the same
    // range check.
    SCHostSetLanguage(77);
    EXPECT_EQ(cLanguage::GetSystemLanguage(), L::kDanish);
}

TEST_F(LanguageTest, NameTables)
{
    EXPECT_STREQ(cLanguage::GetLanguageName(0), "English");
    EXPECT_STREQ(cLanguage::GetLanguageName(12), "Norwegian");
    EXPECT_STREQ(cLanguage::GetLanguageShortName(8), "jap");
    EXPECT_STREQ(cLanguage::GetLanguageShortName(13), "fin");
    // The localized names hold one byte for an accented letter, here 0xF1, not a UTF-8 sequence.
    EXPECT_STREQ(cLanguage::GetLanguageNameLocalized(1), "Espa\xF1ol");
    // The literal is in two parts because a hex escape takes in all hex digits that follow, and
    // the "a" of "ais" is one. The name above needs no split, as "o" is not a hex digit.
    EXPECT_STREQ(cLanguage::GetLanguageNameLocalized(2), "Fran\xE7"
                                                          "ais");
    EXPECT_STREQ(cLanguage::GetLanguageNameLocalized(13), "Suomi");
    for (int outside : {14, -1})
    {
        EXPECT_STREQ(cLanguage::GetLanguageName(outside), "???");
        EXPECT_STREQ(cLanguage::GetLanguageShortName(outside), "???");
        EXPECT_STREQ(cLanguage::GetLanguageNameLocalized(outside), "???");
    }
    // Every short name is a distinct three-letter folder code.
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
    {
        EXPECT_EQ(std::strlen(cLanguage::GetLanguageShortName(i)), 3u);
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(cLanguage::GetLanguageShortName(i), cLanguage::GetLanguageShortName(j));
    }
}

// Looks in the folder of the text or voice language first and then in the directory above it. The
// files exist in different places, so the path returned shows which step found them.
TEST_F(LanguageTest, FindsTheLocalizedFileFirstThenTheUnlocalized)
{
    TempDisc disc;
    disc.Write("Data/Sounds/fre/both.dsp", {1});
    disc.Write("Data/Sounds/both.dsp", {2});
    disc.Write("Data/Sounds/plain.dsp", {3});
    disc.Write("Data/Sounds/eng/voice.dsp", {4});
    cFile::SetDataDirectory("Data");
    Configure({0, 1, 2}, 0, {{1, 0}});
    cLanguage::SetLanguage(L::kFrench);

    struct Case
    {
        const char* what;
        const char* name;
        bool voice;
        bool found;
        const char* path;
        // The language whose folder held the file, or -1 if the unlocalized path was used or
        // nothing was found. In the last case the path returned is still the unlocalized one.
        int language;
    };
    const Case cases[] = {
        {"localized", "both.dsp", false, true, "Data/Sounds/fre/both.dsp", L::kFrench},
        {"only unlocalized", "plain.dsp", false, true, "Data/Sounds/plain.dsp", -1},
        {"nowhere", "none.dsp", false, false, "Data/Sounds/none.dsp", -1},
        {"voice language of French is French", "voice.dsp", true, false, "Data/Sounds/voice.dsp", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cStr path;
        // 77 is no language, so the checks below show that the call writes both outputs in all
        // rows.
        int language = 77, second = 77;
        EXPECT_EQ(cLanguage::FindPlatformLanguageFile("Sounds", c.name, &path, c.voice, &language, &second),
                  c.found);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(second, -1);
    }

    // Spanish text is voiced in English: the voice flag looks under "eng".
    cLanguage::SetLanguage(L::kSpanish);
    cStr path;
    int language = 77;
    // The language outputs may be null when the caller does not need them.
    EXPECT_TRUE(cLanguage::FindPlatformLanguageFile("Sounds", "voice.dsp", &path, true, &language, nullptr));
    EXPECT_STREQ(path, "Data/Sounds/eng/voice.dsp");
    EXPECT_EQ(language, L::kEnglish);
    // Backslashes in the path are looked up as slashes.
    EXPECT_TRUE(cLanguage::FindPlatformLanguageFile("Sounds\\eng", "voice.dsp", &path, false, nullptr, nullptr));
    // Only the lookup changes the backslash; the path handed back keeps it as the caller wrote it.
    EXPECT_STREQ(path, "Data/Sounds\\eng/voice.dsp");
    // Paths stay on the disc.
    EXPECT_FALSE(cLanguage::FindPlatformLanguageFile("..", "x.dsp", &path, false, nullptr, nullptr));
    cFile::SetDataDirectory("");
}

// Paths longer than 255 characters are refused, never cut: a cut path can
// name another file (here one is put where each cut path would lead).
TEST_F(LanguageTest, LanguageFilePathsThatDoNotFitAreRefused)
{
    TempDisc disc;
    cFile::SetDataDirectory("Data");
    Configure({0, 1, 2});
    cLanguage::SetLanguage(L::kFrench);
    const std::string localizedTooLong(242, 'a'); // "Data/Sounds/fre/" + 242 > 255; "Data/Sounds/" + 242 fits
    // The prefix has 16 characters, and 16 + 242 = 258 is three too many. The name cut to 239
    // would just fit, so a file is put there that must not be found.
    disc.Write("Data/Sounds/fre/" + localizedTooLong.substr(0, 255 - 16), {1});
    disc.Write("Data/Sounds/" + localizedTooLong, {2});
    // Even the shorter prefix of 12 characters gives 12 + 250 = 262. The file below lies where
    // that path would lead if it were cut at 255.
    const std::string neitherFits(250, 'b');
    disc.Write("Data/Sounds/" + neitherFits.substr(0, 255 - 12), {3});

    cStr path;
    int language = 77;
    EXPECT_TRUE(cLanguage::FindPlatformLanguageFile("Sounds", localizedTooLong.c_str(), &path, false, &language, nullptr));
    EXPECT_EQ(std::string(path.Get()), "Data/Sounds/" + localizedTooLong);
    EXPECT_EQ(language, -1);
    EXPECT_FALSE(cLanguage::FindPlatformLanguageFile("Sounds", neitherFits.c_str(), &path, false, &language, nullptr));
    // Neither path fits, so there is none to report. This differs from an ordinary miss, which
    // hands back the unlocalized path.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(language, -1);
    cFile::SetDataDirectory("");
}

// The rows are the supported languages in order of number: English, French, Japanese. Attaching
// fills them and links the list into the ring that starts at s_pSubscribers.
TEST_F(LanguageTest, LanguageListRowsAreTheSupportedLanguages)
{
    Configure({0, 2, 8});
    cLanguageSubscriber* sub = static_cast<cLanguageSubscriber*>(cLanguageSubscriber::New(&m_pool, nullptr));
    ASSERT_NE(sub, nullptr);
    sub->Attach();
    EXPECT_TRUE(sub->IsAttached());
    EXPECT_EQ(cLanguage::s_pSubscribers, sub);
    EXPECT_EQ(sub->GetCount(), 3);
    EXPECT_EQ(sub->GetSelected(), 0);
    EXPECT_EQ(sub->GetFirstVisible(), 0);

    // An item is a pointer that carries the bits of a float, namely the language number plus one.
    // English is thus 1.0 and not a null pointer, which means no item; row 2 is Japanese, 8 + 1 =
    // 9.
    auto asFloat = [](void* item) {
        const uint32_t bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    EXPECT_EQ(asFloat(sub->GetItem(0)), 1.0f);
    EXPECT_EQ(asFloat(sub->GetItem(2)), 9.0f);
    EXPECT_EQ(sub->GetItem(3), nullptr);
    EXPECT_EQ(sub->GetItem(-1), nullptr);
    EXPECT_EQ(sub->GetIndex(cLanguage::ItemFromLanguage(L::kFrench)), 1);
    EXPECT_EQ(sub->GetIndex(cLanguage::ItemFromLanguage(L::kDutch)), -1);
    EXPECT_EQ(sub->GetIndex(nullptr), -1);
    // GetItem and GetIndex must undo each other for all three rows.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(sub->GetIndex(sub->GetItem(row)), row);

    // A second list joins the ring at its tail; detaching unlinks and clears.
    cLanguageSubscriber second;
    second.Attach();
    EXPECT_EQ(cLanguage::s_pSubscribers, sub);
    EXPECT_EQ(sub->GetNext(), &second);
    sub->Detach();
    EXPECT_FALSE(sub->IsAttached());
    EXPECT_FALSE(sub->IsLinked());
    EXPECT_EQ(sub->GetCount(), 0);
    EXPECT_EQ(sub->GetSelected(), -1);
    // The list detached was the head of the ring, so the head has to move on to the one that
    // remains.
    EXPECT_EQ(cLanguage::s_pSubscribers, &second);
    second.Detach();
    EXPECT_EQ(cLanguage::s_pSubscribers, nullptr);
    second.Detach(); // neither linked nor attached: nothing
    delete sub;
}

// Without a configuration no language counts as supported. Attach then yields no rows, and the
// selection is -1 instead of row 0.
TEST_F(LanguageTest, LanguageListWithoutConfigurationIsEmpty)
{
    cLanguageSubscriber sub;
    sub.Attach();
    EXPECT_EQ(sub.GetCount(), 0);
    EXPECT_EQ(sub.GetSelected(), -1);
    EXPECT_EQ(sub.GetItem(0), nullptr);
    sub.Detach();
    EXPECT_EQ(cLanguage::s_pSubscribers, nullptr);
}

TEST_F(LanguageTest, LanguageSubscriberStoredFormAndCopy)
{
    TempDisc disc;
    struct Case
    {
        const char* what;
        // The versions of the subscriber's own block and of the list block nested in it. Both are
        // checked, and a wrong one makes the read fail.
        uint32_t outer, inner;
        bool ok;
    };
    const Case cases[] = {
        {"version 1 holding the list block", 1, 1, true},
        {"outer version 2", 2, 1, false},
        {"inner version 3", 1, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        // The word after the blocks shows where the reader stopped. It is stored high byte first,
        // so 0xC0 must come next, also after a version was refused.
        w.BeginBlock(c.outer).BeginBlock(c.inner).EndBlock().EndBlock().U32(0xC0FFEE00);
        disc.Write("lang.bin", w.Finish());
        cFile file;
        ASSERT_TRUE(file.Open("lang.bin"));
        cLanguageSubscriber sub;
        EXPECT_EQ(sub.Read(file, &m_pool), c.ok);
        uint8_t next[4] = {};
        file.ReadBytes(next, 4);
        EXPECT_EQ(next[0], 0xC0); // the reader ends after the outer block
    }

    Configure({0, 1, 2, 3});
    cLanguageSubscriber sub;
    sub.SetNumVisible(2);
    sub.Attach();
    // With two rows visible, selecting row 3 scrolls the list so that this row is the last one
    // shown: 3 - 2 + 1 = 2 is the first visible row.
    sub.Select(3);
    cBase* copy = sub.Copy(&m_pool, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsExactlyA(cLanguageSubscriber::Type()));
    const auto* c = static_cast<const cLanguageSubscriber*>(copy);
    EXPECT_EQ(c->GetSelected(), 3);
    EXPECT_EQ(c->GetFirstVisible(), 2);
    EXPECT_EQ(c->GetCount(), 4);
    EXPECT_TRUE(c->IsAttached());
    // The copy takes over the rows, the selection and the attached state but not the place in the
    // ring, so it can be deleted without a Detach.
    EXPECT_FALSE(c->IsLinked());
    delete copy;
    sub.Detach();
    char name[64];
    sub.GetName(name);
    EXPECT_STREQ(name, "Language Subscriber");
}
} // namespace
