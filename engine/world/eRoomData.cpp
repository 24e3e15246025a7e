/*
 * Reads, copies and reports the references of a room's sound data: a list of DSPs and one ambient
 * sound. Each of the three methods handles both fields, so a new field needs a place in all of
 * them.
 */
#include "engine/world/eRoomData.h"

#include "core/cReadBlock.h"
#include "engine/audio/eSoundDSP.h"
#include "engine/audio/eSoundEffect.h"

C_REFLECTED_TYPE(eRoomData, "Room Data", 0x31D, &eRoomData::New, nullptr, nullptr, 0)

eRoomData::~eRoomData() = default;

bool eRoomData::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(kVersion);
    // Version 1 blocks hold neither field and version 2 only the list; a field the block lacks
    // keeps its present value.
    if (ok && version >= 2)
        ok = block.Read(m_dsps);
    if (ok && version >= 3)
        ok = block.Read(m_ambient);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eRoomData::AssignCopy(const cBase* source)
{
    // The type test must come before the cast below.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eRoomData* other = static_cast<const eRoomData*>(source);
    m_dsps = other->m_dsps;
    m_ambient = other->m_ambient;
}

void eRoomData::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_dsps.GetSize(); ++i)
        cObject::VisitReference(m_dsps[i].Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_ambient.Get(), mark, this, callback, user, pass);
}
