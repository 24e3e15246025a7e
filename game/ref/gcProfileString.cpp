/*
 * Reaches a string variable of a profile for reading and writing. Get and Set both go through
 * Find, which evaluates the profile operand, looks the profile up in the game settings and only
 * then resolves the variable's key; the profile itself does the transfer. The lookup is repeated
 * on each call, so no profile pointer is held between calls.
 */
#include "game/ref/gcProfileString.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"

C_REFLECTED_TYPE(gcProfileString, "Profile String", 0x1EE, &gcProfileString::New, nullptr, nullptr, 0)

bool gcProfileString::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 2, 2,
                    [&](cReadBlock& block, uint32_t) { return m_profile.Read(block) && m_variable.Read(file, pool); });
}

void gcProfileString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcProfileString* other = static_cast<const gcProfileString*>(source);
    m_profile = other->m_profile;
    m_variable = other->m_variable;
}

void gcProfileString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                      unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_profile.GetValue(), mark, this, callback, user, pass);
    m_variable.VisitReferences(mark, this, callback, user, pass);
}

void gcProfileString::GetName(char* out) const
{
    // Copies rather than appends, so whatever out held before is lost; the later pieces are added
    // to this one.
    cStrCopy(out, "Profile[", kNameCapacity);
    m_profile.AppendName(out, kNameCapacity);
    cStrCat(out, "].String[", kNameCapacity);
    m_variable.GetText(out, kNameCapacity, false);
    cStrCat(out, "]", kNameCapacity);
}

gcProfile* gcProfileString::Find(cEnumerationValue* key) const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    gcProfile* profile = settings ? settings->GetProfile(cFloatToInt(m_profile.Evaluate())) : nullptr;
    // Without a profile the key is left as the caller made it, so callers must test the result
    // before using the key.
    if (profile)
        m_variable.Get(key);
    return profile;
}

void gcProfileString::Get(char16_t* buffer, int length) const
{
    cEnumerationValue key;
    if (const gcProfile* profile = Find(&key))
        profile->GetString(key, buffer, length);
    else
        cStrCopy(buffer, u"", length);
}

void gcProfileString::Set(const char16_t* text) const
{
    cEnumerationValue key;
    if (gcProfile* profile = Find(&key))
        profile->SetString(key, text);
}
