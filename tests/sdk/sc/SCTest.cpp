// Console settings of the stand-in: defaults, setters and the host options.
#include "sdk/sc/SC.h"
#include "sdk/sc/SCHost.h"

#include <gtest/gtest.h>

namespace
{

// Checks the console settings through their getters: what a reset leaves, what the host setters
// put in place and what a command-line option does. The settings outlive a single test, so each
// test resets them before it looks and again at its end, which keeps its values out of the next
// one.
TEST(SC, DefaultsAndSetters)
{
    SCHostReset();
    EXPECT_EQ(SCGetLanguage(), SC_LANGUAGE_ENGLISH);
    EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_4_3);
    EXPECT_EQ(SCGetProgressiveMode(), 0);
    EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_STEREO);
    SCHostSetLanguage(SC_LANGUAGE_KOREAN);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16_9);
    SCHostSetProgressiveMode(1);
    SCHostSetSoundMode(SC_SOUND_MODE_SURROUND);
    EXPECT_EQ(SCGetLanguage(), SC_LANGUAGE_KOREAN);
    EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_16_9);
    EXPECT_EQ(SCGetProgressiveMode(), 1);
    EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_SURROUND);
    SCHostReset();
    EXPECT_EQ(SCGetLanguage(), SC_LANGUAGE_ENGLISH);
}

TEST(SC, HostOptions)
{
    struct Case
    {
        const char* option;
        const char* value;
        // 1 when the option is taken, -1 when its name is known but the value is bad or null, 0
        // when the name is not one of these options.
        int result;
        uint8_t (*get)();
        uint8_t expected; // after the call
    };
    // Names match in any letter case, and a language may also be a number that fits a byte: 42 is
    // stored as it stands, 256 is refused. "--sc-languages" shows that a longer name is not taken
    // for the option it begins with.
    const Case cases[] = {
        {"--sc-language", "german", 1, SCGetLanguage, SC_LANGUAGE_GERMAN},
        {"--sc-language", "Traditional-Chinese", 1, SCGetLanguage, SC_LANGUAGE_TRADITIONAL_CHINESE},
        {"--sc-language", "JAPANESE", 1, SCGetLanguage, SC_LANGUAGE_JAPANESE},
        {"--sc-language", "42", 1, SCGetLanguage, 42},
        {"--sc-language", "256", -1, SCGetLanguage, SC_LANGUAGE_ENGLISH},
        {"--sc-language", "klingon", -1, SCGetLanguage, SC_LANGUAGE_ENGLISH},
        {"--sc-language", "", -1, SCGetLanguage, SC_LANGUAGE_ENGLISH},
        {"--sc-language", nullptr, -1, SCGetLanguage, SC_LANGUAGE_ENGLISH},
        {"--sc-aspect", "16:9", 1, SCGetAspectRatio, SC_ASPECT_RATIO_16_9},
        {"--sc-aspect", "16x9", -1, SCGetAspectRatio, SC_ASPECT_RATIO_4_3},
        {"--sc-progressive", "on", 1, SCGetProgressiveMode, 1},
        {"--sc-progressive", "yes", -1, SCGetProgressiveMode, 0},
        {"--sc-sound", "mono", 1, SCGetSoundMode, SC_SOUND_MODE_MONO},
        {"--sc-sound", "Surround", 1, SCGetSoundMode, SC_SOUND_MODE_SURROUND},
        {"--sc-sound", "dolby", -1, SCGetSoundMode, SC_SOUND_MODE_STEREO},
        {"--disc", "/tmp", 0, SCGetLanguage, SC_LANGUAGE_ENGLISH},
        {"--sc-languages", "german", 0, SCGetLanguage, SC_LANGUAGE_ENGLISH},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.option) + " " + (c.value ? c.value : "(null)"));
        // With a reset for each row, a refused value must leave the default: "16x9" leaves 4:3,
        // not the 16:9 of the row before.
        SCHostReset();
        EXPECT_EQ(SCHostApplyOption(c.option, c.value), c.result);
        EXPECT_EQ(c.get(), c.expected);
    }
    EXPECT_EQ(SCHostApplyOption(nullptr, "x"), 0);
    SCHostReset();
}

} // namespace
