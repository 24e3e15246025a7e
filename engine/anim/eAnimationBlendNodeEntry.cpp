/*
 * Loads and copies one blend parameter. Read gathers the stored values in locals and assigns them
 * once the whole block has been read, which is how a failure leaves the entry's own fields
 * unchanged.
 */
#include "engine/anim/eAnimationBlendNodeEntry.h"

#include "core/cReadBlock.h"
#include "engine/anim/eReadNamedBlock.h"

C_REFLECTED_TYPE(eAnimationBlendNodeEntry, "Animation Blend Node Entry", 0x5F6E828F, &eAnimationBlendNodeEntry::New,
                 nullptr, nullptr, 0)

bool eAnimationBlendNodeEntry::Read(cFile& file, cMemPool* pool)
{
    uint32_t subHandle = 0;
    uint8_t flags = 0;
    float defaultWeight = 0.0f, minWeight = 0.0f, maxWeight = 0.0f;
    const auto fields = [&](cReadBlock& block) {
        return block.Read(subHandle) && block.Read(flags) && block.Read(defaultWeight) && block.Read(minWeight) &&
               block.Read(maxWeight);
    };
    // The cleanup function is empty because the reader above writes to locals.
    if (!eReadNamedBlock(*this, file, pool, fields, [] {}))
        return false;
    m_subHandle = subHandle;
    m_flags = flags;
    m_defaultWeight = defaultWeight;
    m_minWeight = minWeight;
    m_maxWeight = maxWeight;
    return true;
}

void eAnimationBlendNodeEntry::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eAnimationBlendNodeEntry*>(source);
    cNamed::AssignCopy(other);
    m_minWeight = other->m_minWeight;
    m_maxWeight = other->m_maxWeight;
    m_defaultWeight = other->m_defaultWeight;
    m_flags = other->m_flags;
    // The copy keeps the same sub-handle value, so it matches the same sub-handles as its source.
    m_subHandle = other->m_subHandle;
}
