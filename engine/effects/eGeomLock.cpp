#include "engine/effects/eGeomLock.h"

#include "core/cRandom.h"

cLock eGeomLock::s_geomLocks[eGeomLock::kNumLocks];

int eGeomLock::GetStripe(const void* object)
{
    unsigned counter = 0;
    // Only the low 32 bits of the address take part: the stripe is a hash,
    // not an identity.
    const unsigned low = static_cast<unsigned>(reinterpret_cast<uintptr_t>(object) & 0xFFFFFFFFu);
    return static_cast<int>(cRandomNumber(counter, low) & (kNumLocks - 1));
}

eGeomLock::eGeomLock(const void* object) : m_pObject(object), m_nStripe(GetStripe(object))
{
    s_geomLocks[m_nStripe].Lock();
}

eGeomLock::~eGeomLock()
{
    s_geomLocks[m_nStripe].Unlock();
}
