/*
 * Gives the localized name of the language whose number an owned expression yields. The expression
 * is evaluated on each Get, so the name follows its current value.
 */
#include "game/ref/gcLanguageStrings.h"

#include "core/cLanguage.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(gcLanguageStrings, "Language Strings", 0x1A9, &gcLanguageStrings::New, nullptr, nullptr, 0)

bool gcLanguageStrings::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) { return m_language.Read(block); });
}

void gcLanguageStrings::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(Type()))
        m_language = static_cast<const gcLanguageStrings*>(source)->m_language;
}

void gcLanguageStrings::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                        unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The expression is reported with this object as the one that refers to it.
    cObject::VisitReference(m_language.GetValue(), mark, this, callback, user, pass);
}

void gcLanguageStrings::GetName(char* out) const
{
    cStrCopy(out, "LanguageName( ", kNameCapacity);
    // An empty operand names itself "0", which gives "LanguageName( 0 )".
    m_language.AppendName(out, kNameCapacity);
    cStrCat(out, " )", kNameCapacity);
}

void gcLanguageStrings::Get(char16_t* buffer, int length) const
{
    // The value is truncated, so 2.9 asks for language 2, and without an expression language 0 is
    // asked for.
    cStrCopy(buffer, cLanguage::GetLanguageNameLocalized(cFloatToInt(m_language.Evaluate())), length);
}
