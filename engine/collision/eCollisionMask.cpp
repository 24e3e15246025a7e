#include "engine/collision/eCollisionMask.h"

#include "core/cHandle.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eCollisionMask, "Collision Mask", 0x7E, &eCollisionMask::New, "CollisionMasks", "srf", 5)

namespace
{
constexpr uint32_t kFirstVersion = 2;
constexpr uint32_t kFirstObjectVersion = 9;
constexpr uint32_t kNestedFirst = 6;
constexpr uint32_t kNestedLast = 14;

// Blocks that follow the nested block of the old layouts, by outer version
// (2 to 7).
int PassedBlocks(uint32_t version)
{
    return 1 + (version >= 3 ? 1 : 0) + (version >= 4 ? 2 : 0) + (version == 5 || version == 6 ? 1 : 0) +
           (version >= 6 ? 3 : 0);
}

// The two references and the word that versions 8 and 9 carry.
bool ReadDropped(cReadBlock& block, cMemPool* pool)
{
    cHandle dropped;
    uint32_t word = 0;
    return dropped.SkipRead(block, pool) && dropped.SkipRead(block, pool) && block.Read(word);
}

// The nested block of versions 2 to 7.
bool ReadNested(cFile& file, cMemPool* pool, eCollisionMask& mask, uint32_t& bits, uint32_t& secondWord)
{
    cReadBlock nested(file, kNestedLast, true);
    const uint32_t version = nested.GetVersion();
    bool ok = version >= kNestedFirst && version <= kNestedLast && mask.cObject::Read(file, pool);
    if (ok)
    {
        const unsigned words = version == kNestedFirst ? 7 : 3;
        ok = nested.CanHold(words, 4);
        uint32_t dropped = 0;
        ok = ok && nested.Read(bits) && nested.Read(dropped);
        for (int i = 0; ok && version == kNestedFirst && i < 4; ++i)
            ok = nested.Read(dropped);
        ok = ok && nested.Read(secondWord);
    }
    nested.Skip();
    return ok;
}

bool PassBlocks(cFile& file, int count)
{
    for (int i = 0; i < count; ++i)
    {
        cReadBlock passed(file);
        passed.Skip();
        if (!passed.IsValid())
            return false;
    }
    return true;
}
} // namespace

bool eCollisionMask::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    uint32_t bits = m_bits;
    uint32_t secondWord = m_secondWord;
    bool ok = version >= kFirstVersion && block.IsValid();
    if (ok && version >= kFirstObjectVersion - 1)
    {
        if (version >= kFirstObjectVersion)
            ok = cObject::Read(file, pool);
        ok = ok && block.CanHold(2, 4) && block.Read(bits) && block.Read(secondWord);
        if (ok && version <= kFirstObjectVersion)
            ok = ReadDropped(block, pool);
    }
    else if (ok)
    {
        ok = ReadNested(file, pool, *this, bits, secondWord) && PassBlocks(file, PassedBlocks(version));
    }
    block.Skip();
    if (!ok)
        return false;
    m_bits = bits;
    m_secondWord = secondWord;
    return true;
}

void eCollisionMask::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eCollisionMask* other = static_cast<const eCollisionMask*>(source);
    cObject::operator=(*other);
    m_bits = other->m_bits;
    m_secondWord = other->m_secondWord;
}
