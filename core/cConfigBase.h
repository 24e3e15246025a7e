#pragma once
// The core configuration, read from the game's configuration data: the
// company and game names, which languages have text, the default language
// and the voice language that goes with each text language.
//
// s_pInstance is the configuration in use: each new configuration becomes it,
// and destroying that configuration clears it.
#include "core/cBase.h"
#include "core/cLanguage.h"
#include "core/cStr.h"

class cConfigBase : public cBase
{
    C_REFLECTED_CLASS(cConfigBase, cBase)
public:
    static constexpr unsigned kVersion = 2;

    // Defaults: "Orrinvale", "Pellmoor", English by default and the only
    // supported language, each text language voiced in itself. Becomes the
    // configuration in use.
    explicit cConfigBase(cBase* owner = nullptr);
    ~cConfigBase() override;

    // Copies both names, the default language, the flags and the voice map.
    void AssignCopy(const cBase* source) override;

    // A block of version 1 or 2: the names as stored strings, from version 2
    // the default language, then a count n, n support flags (one byte each)
    // and n voice languages (4 bytes each). Entries past n keep their
    // values; past the 14 languages the stored entries are passed over. A
    // block of another version, or one that does not hold what it announces,
    // is skipped and the read fails with the configuration unchanged.
    bool Read(cFile& file, cMemPool* pool) override;

    static cConfigBase* s_pInstance;

    cStr m_companyName;
    cStr m_gameTitle;
    cLanguage::cLanguages m_defaultLanguage = cLanguage::kEnglish;
    bool m_textSupported[cLanguage::kNumLanguages];
    cLanguage::cLanguages m_voiceLanguage[cLanguage::kNumLanguages];
};
