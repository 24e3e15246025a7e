#pragma once
// The languages of the game: the current text language (which localized
// objects and string files load) and voice language (which localized sound
// streams play), chosen at start-up from the console's setting, the
// "language" command-line option and the core configuration; language names
// and folder codes; the list of supported languages for user-interface lists.
//
// Every lookup reads the configuration through cConfigBase::s_pInstance and
// behaves as if only English were supported when there is none.
#include "core/cStr.h"

class cListSubscriber;

class cLanguage
{
public:
    enum cLanguages : int
    {
        kEnglish = 0,
        kSpanish = 1,
        kFrench = 2,
        kGerman = 3,
        kDutch = 4,
        kItalian = 5,
        kDanish = 6,
        kSwedish = 7,
        kJapanese = 8,
        kChinese = 9,
        kKorean = 10,
        kRussian = 11,
        kNorwegian = 12,
        kFinnish = 13,
    };
    static constexpr int kNumLanguages = 14;

    // Kinds of subscription; only the list of supported text languages exists.
    enum gcSubscription : int
    {
        kSupportedLanguages = 0,
    };

    static cLanguages s_textLanguage;
    static cLanguages s_voiceLanguage;
    // Head of the ring of language-list subscribers; null when none.
    static cListSubscriber* s_pSubscribers;

    static bool IsValid(int language) { return language >= 0 && language < kNumLanguages; }

    // Chooses the text and voice languages; answers true.
    static bool Initialize();
    static void Uninitialize() {}

    // "???" for a value outside the 14 languages. The localized names are
    // Latin-1.
    static const char* GetLanguageName(int language);
    static const char* GetLanguageShortName(int language);
    static const char* GetLanguageNameLocalized(int language);

    // The console's language setting as a language. A known setting maps
    // whether or not the language is supported; an unknown one gives the
    // supported fallback of the configured default language.
    static cLanguages GetSystemLanguage();

    // Ignored outside the 14 languages; otherwise the supported fallback of
    // the language becomes the text language and its configured voice
    // language the voice language. Reloads nothing and tells no subscriber.
    static void SetLanguage(int language);

    // The configured voice language of a text language; English without
    // configuration or for a value outside the 14 languages.
    static cLanguages GetSupportedVoiceLanguage(int textLanguage);

    // The language itself when it is supported, else the configured default
    // language when that is supported, else the first supported language,
    // else English.
    static cLanguages GetSupportedLanguage(int language);
    static bool IsSupported(int language);

    // Links the subscriber into the ring (at its tail) and, for the list of
    // supported languages, announces each supported language to it in order.
    static void Subscribe(int kind, cListSubscriber* subscriber);

    // Finds a data file in its language folder, then unlocalized:
    // "<data dir>/<directory>/<language code>/<name>", then
    // "<data dir>/<directory>/<name>". The language is the voice language of
    // the text language when voice is set, else the text language. path
    // receives the last path tried; language (when given) the language of
    // the localized file found, else -1; secondLanguage (when given) -1.
    // Answers whether the disc has the file.
    static bool FindPlatformLanguageFile(const char* directory, const char* name, cStr* path, bool voice,
                                         int* language, int* secondLanguage);

    // The list item of a language: the bit pattern of the float
    // (language + 1) carried in the pointer; and back (-1 for an item that
    // carries no language).
    static void* ItemFromLanguage(int language);
    static int LanguageFromItem(const void* item);
};
