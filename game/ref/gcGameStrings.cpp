/*
 * Supplies one of two build texts, chosen by a stored selector. Read accepts any selector value,
 * and Get leaves the buffer untouched for one it does not know.
 */
#include "game/ref/gcGameStrings.h"

#include "core/cBuildInfo.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"

C_REFLECTED_TYPE(gcGameStrings, "Game", 0x1CC, &gcGameStrings::New, nullptr, nullptr, 0)

bool gcGameStrings::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1, [&](cReadBlock& block, uint32_t) { return block.Read(m_selector); });
}

void gcGameStrings::AssignCopy(const cBase* source)
{
    if (source && source != this && source->IsA(Type()))
        m_selector = static_cast<const gcGameStrings*>(source)->m_selector;
}

void gcGameStrings::GetName(char* out) const
{
    // The text is the same for both selectors, so it does not tell them apart.
    cStrAppend(out, kNameCapacity, "Game.%s", "???");
}

void gcGameStrings::Get(char16_t* buffer, int length) const
{
    if (m_selector == kBuildDateTime)
        cStrCopy(buffer, cGetBuildDateTime(), length);
    else if (m_selector == kBuildInfo)
        cStrCopy(buffer, cGetBuildInfo(), length);
}
