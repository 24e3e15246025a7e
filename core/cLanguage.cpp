/*
 * Settles which text and voice language the game uses, and turns languages into names, list items
 * and disc paths. Initialize and SetLanguage both pass the wanted language through
 * GetSupportedLanguage and derive the voice language from the result; FindPlatformLanguageFile
 * then builds its paths from the chosen text language. The configuration is read afresh at each
 * lookup, so its instance has to exist before Initialize for anything but English to be chosen.
 */
#include "core/cLanguage.h"

#include "core/cCommandLine.h"
#include "core/cConfigBase.h"
#include "core/cFile.h"
#include "core/cListSubscriber.h"
#include "core/cSaturate.h"

#include "sdk/dvd/DVD.h"
#include "sdk/sc/SC.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

cLanguage::cLanguages cLanguage::s_textLanguage = cLanguage::kEnglish;
cLanguage::cLanguages cLanguage::s_voiceLanguage = cLanguage::kEnglish;
cListSubscriber* cLanguage::s_pSubscribers = nullptr;

namespace
{
// Indexed by the enum's values, as are the two tables below, so all three must keep its order.
// Initialize also matches the command-line option against these names.
const char* const kNames[cLanguage::kNumLanguages] = {
    "English", "Spanish",  "French",  "German",  "Dutch",   "Italian",   "Danish",
    "Swedish", "Japanese", "Chinese", "Korean",  "Russian", "Norwegian", "Finnish",
};
const char* const kShortNames[cLanguage::kNumLanguages] = {
    "eng", "spa", "fre", "ger", "dut", "ita", "dan", "swe", "jap", "chi", "kor", "rus", "nor", "fin",
};
// The octal escape in the French name ends after three digits; a hex escape there would also
// swallow the following "a", which is a hex digit.
const char* const kLocalizedNames[cLanguage::kNumLanguages] = {
    "English",  "Espa\xF1ol", "Fran\347ais",
    "Deutsch",  "Nederlands", "Italiano", "Dansk", "Svenska", "Japanese", "Chinese", "Korean", "Russian",
    "Norsk",    "Suomi",
};

// The console setting as a language; -1 for a setting the table lacks.
int MapConsoleSetting(uint8_t setting)
{
    switch (setting)
    {
    case SC_LANGUAGE_JAPANESE:
        return cLanguage::kJapanese;
    case SC_LANGUAGE_ENGLISH:
        return cLanguage::kEnglish;
    case SC_LANGUAGE_GERMAN:
        return cLanguage::kGerman;
    case SC_LANGUAGE_FRENCH:
        return cLanguage::kFrench;
    case SC_LANGUAGE_SPANISH:
        return cLanguage::kSpanish;
    case SC_LANGUAGE_ITALIAN:
        return cLanguage::kItalian;
    case SC_LANGUAGE_DUTCH:
        return cLanguage::kDutch;
    case SC_LANGUAGE_SIMPLIFIED_CHINESE:
    case SC_LANGUAGE_TRADITIONAL_CHINESE:
        return cLanguage::kChinese;
    case SC_LANGUAGE_KOREAN:
        return cLanguage::kKorean;
    default:
        return -1;
    }
}

bool DiscHas(const char* path)
{
    char discPath[cStr::SIZE];
    cStrCopy(discPath, path, cStr::SIZE);
    // The disc lookup takes forward slashes, so a copy is converted and the caller's path stays as
    // it was.
    for (char* p = discPath; *p; ++p)
        if (*p == '\\')
            *p = '/';
    return DVDConvertPathToEntrynum(discPath) != -1;
}
} // namespace

const char* cLanguage::GetLanguageName(int language)
{
    return IsValid(language) ? kNames[language] : "???";
}

const char* cLanguage::GetLanguageShortName(int language)
{
    return IsValid(language) ? kShortNames[language] : "???";
}

const char* cLanguage::GetLanguageNameLocalized(int language)
{
    return IsValid(language) ? kLocalizedNames[language] : "???";
}

bool cLanguage::IsSupported(int language)
{
    const cConfigBase* config = cConfigBase::s_pInstance;
    // IsValid is tested before the index is used, so the -1 of LanguageFromItem may be passed in
    // and simply counts as unsupported.
    return config && IsValid(language) && config->m_textSupported[language];
}

cLanguage::cLanguages cLanguage::GetSupportedLanguage(int language)
{
    if (IsSupported(language))
        return static_cast<cLanguages>(language);
    const cConfigBase* config = cConfigBase::s_pInstance;
    if (!config)
        return kEnglish;
    // The default goes through IsSupported as well, so a default that is out of range or not
    // supported falls through to the scan below.
    if (IsSupported(config->m_defaultLanguage))
        return config->m_defaultLanguage;
    for (int i = 0; i < kNumLanguages; ++i)
        if (config->m_textSupported[i])
            return static_cast<cLanguages>(i);
    return kEnglish;
}

cLanguage::cLanguages cLanguage::GetSupportedVoiceLanguage(int textLanguage)
{
    const cConfigBase* config = cConfigBase::s_pInstance;
    if (!config || !IsValid(textLanguage))
        return kEnglish;
    // Returned as configured, with no IsSupported test.
    return config->m_voiceLanguage[textLanguage];
}

cLanguage::cLanguages cLanguage::GetSystemLanguage()
{
    const int mapped = MapConsoleSetting(SCGetLanguage());
    if (mapped >= 0)
        return static_cast<cLanguages>(mapped);
    const cConfigBase* config = cConfigBase::s_pInstance;
    return GetSupportedLanguage(config ? config->m_defaultLanguage : kEnglish);
}

bool cLanguage::Initialize()
{
    int language = GetSystemLanguage();

    cStr value;
    if (cGetCommandLineValue("language", &value))
    {
        // The option holds a full name such as "French", not a short code. A name that matches
        // nothing leaves the console's language in place.
        for (int i = 0; i < kNumLanguages; ++i)
            if (cStrCompare(value, kNames[i], true) == 0)
            {
                language = i;
                break;
            }
    }
    if (!IsValid(language))
        return true;

    // The text language is settled first, because the voice language is looked up from the one
    // really chosen and not from the one asked for.
    s_textLanguage = GetSupportedLanguage(language);
    s_voiceLanguage = GetSupportedVoiceLanguage(s_textLanguage);
    return true;
}

void cLanguage::SetLanguage(int language)
{
    if (!IsValid(language))
        return;
    s_textLanguage = GetSupportedLanguage(language);
    s_voiceLanguage = GetSupportedVoiceLanguage(s_textLanguage);
}

void* cLanguage::ItemFromLanguage(int language)
{
    // Adding 1 keeps English, whose value is 0, from becoming a null item: it is 1.0f with the
    // bits 0x3F800000, and Spanish is 2.0f with the bits 0x40000000.
    const float value = static_cast<float>(language + 1);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
}

int cLanguage::LanguageFromItem(const void* item)
{
    // Only the low 32 bits carry the float. A null item gives 0.0f, then 0 - 1 = -1, which IsValid
    // rejects.
    const uint32_t bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    const int language = cFloatToInt(value) - 1;
    return IsValid(language) ? language : -1;
}

void cLanguage::Subscribe(int kind, cListSubscriber* subscriber)
{
    if (!subscriber)
        return;
    // The announcements below go to this subscriber alone, not round the ring.
    cListSubscriber::LinkToRing(s_pSubscribers, subscriber);
    if (kind != kSupportedLanguages)
        return;
    for (int i = 0; i < kNumLanguages; ++i)
        if (IsSupported(i))
            subscriber->OnAdded(ItemFromLanguage(i));
}

bool cLanguage::FindPlatformLanguageFile(const char* directory, const char* name, cStr* path, bool voice,
                                         int* language, int* secondLanguage)
{
    if (language)
        *language = -1;
    if (secondLanguage)
        *secondLanguage = -1;
    cStr local;
    cStr& out = path ? *path : local;
    // The voice language is looked up again from the text language instead of taken from
    // s_voiceLanguage, so it follows the configuration as it is now.
    const int chosen = voice ? GetSupportedVoiceLanguage(s_textLanguage) : s_textLanguage;
    const char* dir = directory ? directory : "";
    const char* file = name ? name : "";

    // A path that does not fit is refused, never cut: a cut path can name
    // another file.
    char full[cStr::SIZE];
    const int localized =
        std::snprintf(full, sizeof full, "%s/%s/%s/%s", cFile::s_dataDir, dir, GetLanguageShortName(chosen), file);
    // snprintf returns the length it needed, so cStr::SIZE or more means the path was cut. The
    // unlocalized path is shorter and may still fit, so the search goes on.
    if (localized >= 0 && localized < cStr::SIZE && DiscHas(full))
    {
        out.Set("%s", full);
        if (language)
            *language = chosen;
        return true;
    }
    const int plain = std::snprintf(full, sizeof full, "%s/%s/%s", cFile::s_dataDir, dir, file);
    if (plain < 0 || plain >= cStr::SIZE)
    {
        out.Set("%s", "");
        return false;
    }
    // Set even when the disc lacks the file, so path then names the unlocalized file; language
    // stays -1 either way.
    out.Set("%s", full);
    return DiscHas(full);
}
