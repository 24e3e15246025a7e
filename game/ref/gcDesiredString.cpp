/*
 * Loads, copies and resolves a script's reference to one string of a string table. Its state has
 * three parts: the relationship kept by the base class, the selection helper and the index
 * operand. Get evaluates the operand first, then takes the string from the relationship's table
 * or, without a relationship, from the helper.
 */
#include "game/ref/gcDesiredString.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "game/ref/gcDesiredObjectHelper.h"

C_REFLECTED_TYPE(gcDesiredString, "Desired String", 0x215, &gcDesiredString::New, nullptr, nullptr, 0)

namespace
{
// The selection block; the helper is changed only when it reads whole.
bool ReadSelection(cReadBlock& block, cMemPool* pool, gcDesiredStringHelper& helper)
{
    cReadBlock nested(block.GetFile(), 3, false);
    // Fields go into a local first, so a failure halfway through leaves the caller's helper
    // untouched.
    gcDesiredStringHelper read;
    const uint32_t version = nested.GetVersion();
    bool ok = nested.IsValid();
    if (ok && version >= 3)
    {
        ok = nested.Read(read.m_primary) && nested.Read(read.m_position);
    }
    else if (ok)
    {
        // Only the low byte of the older 32-bit source is kept, so a stored 0x107 selects source
        // 7.
        uint32_t primary = 0;
        ok = nested.Read(primary);
        read.m_primary = static_cast<uint8_t>(primary);
    }
    ok = ok && read.m_explicit.Read(nested, pool);
    if (!ok)
    {
        nested.Skip();
        return false;
    }
    // From version 2 on, an explicit source keeps its number even when its table is not loaded.
    if (version == 1 && read.m_primary == gcDesiredObjectHelper::kExplicit && !read.m_explicit.Get())
        read.m_primary = gcDesiredObjectHelper::kNone;
    helper = read;
    return true;
}
} // namespace

bool gcDesiredString::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (!ReadBaseIn(block, file, pool, block.GetVersion() == 1))
        return false;
    // Handles resolve in the pool that holds this reference, not the one passed in. The selection
    // must come before the operand, as it does in the stored block.
    if (!ReadSelection(block, cMemPool::GetPoolFromPtr(this), m_helper) || !m_index.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

bool gcDesiredString::ReadHandle(cReadBlock& block, unsigned fullFrom)
{
    // With fullFrom 4, an owner block of version 4 holds the full form and one of version 3 a bare
    // entry.
    if (block.GetVersion() >= fullFrom)
        return Read(block.GetFile(), cMemPool::GetPoolFromPtr(this));
    m_helper.m_primary = gcDesiredObjectHelper::kExplicit;
    m_helper.m_position = gcDesiredStringHelper::kSelected;
    // Emptied before the read, so nothing of the earlier entry or operand survives even if that
    // read fails.
    m_helper.m_explicit.Empty();
    m_index.SetValue(nullptr);
    return m_helper.m_explicit.Read(block, cMemPool::GetPoolFromPtr(this));
}

void gcDesiredString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcDesiredString* other = static_cast<const gcDesiredString*>(source);
    AssignBase(*other);
    m_helper = other->m_helper;
    m_index = other->m_index;
}

void gcDesiredString::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcDesiredObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_helper.m_explicit.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_index.GetValue(), mark, this, callback, user, pass);
}

gcString* gcDesiredString::Get(bool flag) const
{
    // Truncation makes 2.9 count as 2 and -0.5 as 0, so -0.5 still names a string.
    const int offset = cFloatToInt(m_index.Evaluate());
    if (GetRelationship())
    {
        // A relationship yields a whole table, so the offset is the slot itself: 2 means slot 2.
        // Through the helper below, 2 means two slots past the selected entry.
        const gcStringTable* table = static_cast<gcStringTable*>(GetFromRelationship(flag, gcStringTable::Type()));
        return table && offset >= 0 ? table->GetSubObject(offset) : nullptr;
    }
    return m_helper.GetString(offset, flag);
}
