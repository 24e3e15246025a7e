/*
 * Serves the supported languages as rows without storing them: GetIndex and GetItem count through
 * cLanguage on each call and undo each other. Attach has cLanguage announce the languages, which
 * builds up the inherited row count.
 */
#include "core/cLanguageSubscriber.h"

#include "core/cLanguage.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(cLanguageSubscriber, "Language Subscriber", 0xef, &cLanguageSubscriber::New, nullptr, nullptr,
                 0)

void cLanguageSubscriber::AssignCopy(const cBase* source)
{
    cListSubscriber::AssignCopy(source);
}

bool cLanguageSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    return cListSubscriber::Read(file, pool);
}

void cLanguageSubscriber::Attach()
{
    if (!IsAttached())
        cListSubscriber::Attach();
    cLanguage::Subscribe(cLanguage::kSupportedLanguages, this);
}

void cLanguageSubscriber::Detach()
{
    // Done whether or not the attached flag is set; UnlinkFromRing ignores a subscriber that is
    // not linked.
    UnlinkFromRing(cLanguage::s_pSubscribers, this);
    cListSubscriber::Detach();
}

int cLanguageSubscriber::GetIndex(void* item) const
{
    const int language = cLanguage::LanguageFromItem(item);
    if (!cLanguage::IsSupported(language))
        return -1;
    int row = 0;
    for (int i = 0; i < language; ++i)
        if (cLanguage::IsSupported(i))
            ++row;
    return row;
}

void* cLanguageSubscriber::GetItem(int row) const
{
    if (row < 0)
        return nullptr;
    int seen = 0;
    // With languages 0, 2 and 3 supported, row 1 is language 2; the && keeps seen from counting
    // unsupported ones.
    for (int i = 0; i < cLanguage::kNumLanguages; ++i)
        if (cLanguage::IsSupported(i) && seen++ == row)
            return cLanguage::ItemFromLanguage(i);
    return nullptr;
}
