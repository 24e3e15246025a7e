/*
 * Reads, copies and visits the contact values of a pair. Read fills the members directly in stored
 * order, and the visit passes on both enumeration values.
 */
#include "engine/world/eSurfacePropertyPair.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eSurfacePropertyPair, "Surface Property Pair", 0x46275ED8, &eSurfacePropertyPair::New, nullptr,
                 nullptr, 0)

bool eSurfacePropertyPair::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    // The chain follows the stored layout and stops at the first failure, so its order must not
    // change.
    bool ok = block.IsVersionKnown(kVersion) && block.Read(m_firstValue) && block.Read(m_secondValue) &&
              block.Read(m_firstIndex) && block.Read(m_secondIndex) && block.Read(m_bounce) &&
              block.Read(m_friction) && block.Read(m_rollingFriction) && block.Read(m_frictionFloor);
    // A version 1 block ends before the spare bytes, which keep 255, 128, 128, 128 on a new pair.
    if (ok && block.GetVersion() >= 2)
        ok = block.Read(4, m_spare);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eSurfacePropertyPair::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eSurfacePropertyPair* other = static_cast<const eSurfacePropertyPair*>(source);
    m_firstValue = other->m_firstValue;
    m_secondValue = other->m_secondValue;
    // The indices are copied unchanged, so a copy of a retired pair is retired too, and any other
    // copy names the same entries only in a table of the same order.
    m_firstIndex = other->m_firstIndex;
    m_secondIndex = other->m_secondIndex;
    m_bounce = other->m_bounce;
    m_friction = other->m_friction;
    m_rollingFriction = other->m_rollingFriction;
    m_frictionFloor = other->m_frictionFloor;
    for (int i = 0; i < 4; ++i)
        m_spare[i] = other->m_spare[i];
}

void eSurfacePropertyPair::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_firstValue.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_secondValue.Get(), mark, this, callback, user, pass);
}
