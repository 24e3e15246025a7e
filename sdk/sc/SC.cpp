/*
 * Keeps four console settings in process-wide atomics that the getters read and the host setters
 * write. Option text reaches them through SCHostApplyOption, which turns the value into a byte
 * with a name table, or for the language also as a number, and stores it only once the parse has
 * succeeded. Each setting is loaded and stored on its own, so a reader running during SCHostReset
 * can see some settings already at their defaults and others not yet.
 */
#include "sdk/sc/SC.h"
#include "sdk/sc/SCHost.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace
{
std::atomic<uint8_t> s_language{SC_LANGUAGE_ENGLISH};
std::atomic<uint8_t> s_aspectRatio{SC_ASPECT_RATIO_4_3};
std::atomic<uint8_t> s_progressiveMode{0};
std::atomic<uint8_t> s_soundMode{SC_SOUND_MODE_STEREO};

struct NamedValue
{
    const char* name;
    uint8_t value;
};

const NamedValue kLanguages[] = {
    {"japanese", SC_LANGUAGE_JAPANESE},
    {"english", SC_LANGUAGE_ENGLISH},
    {"german", SC_LANGUAGE_GERMAN},
    {"french", SC_LANGUAGE_FRENCH},
    {"spanish", SC_LANGUAGE_SPANISH},
    {"italian", SC_LANGUAGE_ITALIAN},
    {"dutch", SC_LANGUAGE_DUTCH},
    {"simplified-chinese", SC_LANGUAGE_SIMPLIFIED_CHINESE},
    {"traditional-chinese", SC_LANGUAGE_TRADITIONAL_CHINESE},
    {"korean", SC_LANGUAGE_KOREAN},
};
const NamedValue kAspectRatios[] = {{"4:3", SC_ASPECT_RATIO_4_3}, {"16:9", SC_ASPECT_RATIO_16_9}};
const NamedValue kProgressive[] = {{"off", 0}, {"on", 1}};
const NamedValue kSoundModes[] = {
    {"mono", SC_SOUND_MODE_MONO}, {"stereo", SC_SOUND_MODE_STEREO}, {"surround", SC_SOUND_MODE_SURROUND}};

// N is deduced from the array, so a table can grow without a count to update. Without a match out
// keeps its value.
template <size_t N>
bool Lookup(const NamedValue (&table)[N], const char* text, uint8_t& out)
{
    for (const NamedValue& entry : table)
        if (strcasecmp(entry.name, text) == 0)
        {
            out = entry.value;
            return true;
        }
    return false;
}

// Decimal 0-255, digits only.
bool ParseByte(const char* text, uint8_t& out)
{
    // At most three digits keeps value at 999 or below. It also refuses 0007, although that number
    // would fit.
    if (!*text || std::strlen(text) > 3)
        return false;
    unsigned value = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    // Checked before the cast, which would wrap 256 to 0.
    if (value > 255)
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}
} // namespace

uint8_t SCGetLanguage()
{
    return s_language.load(std::memory_order_relaxed);
}

uint8_t SCGetAspectRatio()
{
    return s_aspectRatio.load(std::memory_order_relaxed);
}

uint8_t SCGetProgressiveMode()
{
    return s_progressiveMode.load(std::memory_order_relaxed);
}

uint8_t SCGetSoundMode()
{
    return s_soundMode.load(std::memory_order_relaxed);
}

// Stores the byte as given, with no check against the named languages.
void SCHostSetLanguage(uint8_t language)
{
    s_language.store(language, std::memory_order_relaxed);
}

void SCHostSetAspectRatio(uint8_t ratio)
{
    s_aspectRatio.store(ratio, std::memory_order_relaxed);
}

void SCHostSetProgressiveMode(uint8_t mode)
{
    s_progressiveMode.store(mode, std::memory_order_relaxed);
}

void SCHostSetSoundMode(uint8_t mode)
{
    s_soundMode.store(mode, std::memory_order_relaxed);
}

void SCHostReset()
{
    // These repeat the initial values of the four atomics; change both together, or a reset would
    // differ from a fresh start.
    SCHostSetLanguage(SC_LANGUAGE_ENGLISH);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4_3);
    SCHostSetProgressiveMode(0);
    SCHostSetSoundMode(SC_SOUND_MODE_STEREO);
}

int SCHostApplyOption(const char* option, const char* value)
{
    if (!option)
        return 0;
    uint8_t parsed = 0;
    if (std::strcmp(option, "--sc-language") == 0)
    {
        // The null test comes first because both parsers read the text. A number need not belong
        // to a named language: 42 is stored as 42.
        if (!value || !(Lookup(kLanguages, value, parsed) || ParseByte(value, parsed)))
            return -1;
        SCHostSetLanguage(parsed);
        return 1;
    }
    if (std::strcmp(option, "--sc-aspect") == 0)
    {
        if (!value || !Lookup(kAspectRatios, value, parsed))
            return -1;
        SCHostSetAspectRatio(parsed);
        return 1;
    }
    if (std::strcmp(option, "--sc-progressive") == 0)
    {
        if (!value || !Lookup(kProgressive, value, parsed))
            return -1;
        SCHostSetProgressiveMode(parsed);
        return 1;
    }
    if (std::strcmp(option, "--sc-sound") == 0)
    {
        if (!value || !Lookup(kSoundModes, value, parsed))
            return -1;
        SCHostSetSoundMode(parsed);
        return 1;
    }
    return 0;
}
