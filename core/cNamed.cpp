/*
 * Loads, copies and generates the name of an object. Reading, setting and generating all finish
 * with OnNameChanged, once the new name is in place; AssignCopy replaces the name without that
 * call.
 */
#include "core/cNamed.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"

#include <cstdio>
#include <cstring>

C_REFLECTED_TYPE(cNamed, "Named", 2, &cNamed::New, nullptr, nullptr, 0)

void cNamed::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (source && source->IsA(cNamed::Type()))
        m_name = static_cast<const cNamed*>(source)->m_name;
}

bool cNamed::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !cBase::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    cName name;
    if (!block.Read(name))
    {
        block.Skip();
        return false;
    }
    m_name = name;
    OnNameChanged();
    return true;
}

void cNamed::GenerateName(const char* base)
{
    SetGeneratedName(base, cIRand() % 1000u);
}

void cNamed::SetGeneratedName(const char* base, unsigned number)
{
    size_t n = base ? std::strlen(base) : 0;
    // Old digits go first, so generating from a generated name does not make it longer: "Door12"
    // with number 7 becomes "Door007". The cut to 32 leaves room for three digits within the 35
    // characters of a cName.
    while (n > 0 && base[n - 1] >= '0' && base[n - 1] <= '9')
        --n;
    if (n > 32)
        n = 32;
    char text[40];
    std::memcpy(text, base ? base : "", n);
    std::snprintf(text + n, sizeof text - n, "%03u", number % 1000u);
    m_name.SetText(text);
    OnNameChanged();
}

void cNamed::GetName(char* out) const
{
    // The extra byte is the terminator, which the field has room for since the length is at most
    // 35.
    std::memcpy(out, m_name.Get(), static_cast<size_t>(m_name.GetLength()) + 1);
}

void cNamed::SetName(const char* text)
{
    m_name.SetText(text);
    OnNameChanged();
}
