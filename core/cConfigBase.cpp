/*
 * Holds the core settings and loads them from a versioned block. Construction sets defaults and
 * publishes the object through s_pInstance. Read gathers stored values in locals and assigns them
 * only once the needed parts have been read, while AssignCopy takes them from another
 * configuration.
 */
#include "core/cConfigBase.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(cConfigBase, "Core Config", 0x28a, &cConfigBase::New, nullptr, nullptr, 0)

cConfigBase* cConfigBase::s_pInstance = nullptr;

cConfigBase::cConfigBase(cBase* owner) : cBase(owner)
{
    m_companyName.Set("%s", "Orrinvale");
    m_gameTitle.Set("%s", "Pellmoor");
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
    {
        m_textSupported[i] = i == cLanguage::kEnglish;
        m_voiceLanguage[i] = static_cast<cLanguage::cLanguages>(i);
    }
    s_pInstance = this;
}

cConfigBase::~cConfigBase()
{
    // A newer configuration may have taken over: after A then B, destroying A leaves B in use,
    // while destroying B leaves null and does not bring A back.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void cConfigBase::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (!source || !source->IsA(cConfigBase::Type()))
        return;
    const cConfigBase* other = static_cast<const cConfigBase*>(source);
    m_companyName = other->m_companyName;
    m_gameTitle = other->m_gameTitle;
    m_defaultLanguage = other->m_defaultLanguage;
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
    {
        m_textSupported[i] = other->m_textSupported[i];
        m_voiceLanguage[i] = other->m_voiceLanguage[i];
    }
}

bool cConfigBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }

    // Read into a copy of the fields, so that a block that breaks off
    // changes nothing.
    cStr company;
    cStr title;
    // Starts from the present value, which a version 1 block keeps because it stores no default
    // language.
    cLanguage::cLanguages defaultLanguage = m_defaultLanguage;
    bool textSupported[cLanguage::kNumLanguages];
    cLanguage::cLanguages voiceLanguage[cLanguage::kNumLanguages];
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
    {
        textSupported[i] = m_textSupported[i];
        voiceLanguage[i] = m_voiceLanguage[i];
    }

    bool ok = block.Read(company) && block.Read(title);
    if (ok && block.GetVersion() >= 2)
        ok = block.ReadEnum(defaultLanguage);
    int count = 0;
    // Five bytes per language, one flag and a four-byte voice, so an impossible count is refused
    // before it sizes the reads.
    if (ok)
        ok = block.Read(count) && count >= 0 && block.CanHold(static_cast<uint64_t>(count), 5);
    if (ok)
    {
        // With count 16, 14 flags are read and 2 bytes stepped over, so the voices start at the
        // right place; with 3, entries 3 to 13 keep their present values.
        const int kept = count < cLanguage::kNumLanguages ? count : cLanguage::kNumLanguages;
        ok = block.Read(kept, textSupported);
        // Flags past the 14 languages are passed over.
        cFile& f = block.GetFile();
        f.SetCurrentPos(f.GetCurrentPos() + static_cast<unsigned>(count - kept));
        ok = ok && block.ReadEnums(kept, voiceLanguage);
    }
    // The rest (voice languages past the 14) is passed over.
    block.Skip();
    if (!ok)
        return false;

    m_companyName = company;
    m_gameTitle = title;
    m_defaultLanguage = defaultLanguage;
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
    {
        m_textSupported[i] = textSupported[i];
        m_voiceLanguage[i] = voiceLanguage[i];
    }
    return true;
}
