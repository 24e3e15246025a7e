/*
 * Links start, stop and per-flip callbacks into a ring that each eInitializer joins on
 * construction and leaves on destruction; the walks run them in registration order, skipping null
 * ones.
 */
#include "engine/platform/wii/eEngine.h"

// Constant-initialised, so static objects in any source file can register during their
// construction.
eEngine::eInitializer* eEngine::s_pFirst = nullptr;

eEngine::eInitializer::eInitializer(InitializeFunc initialize, VoidFunc uninitialize, VoidFunc flip, uint8_t flags)
    : m_initialize(initialize), m_uninitialize(uninitialize), m_flip(flip), m_flags(flags)
{
    eInitializer* first = s_pFirst;
    if (!first)
    {
        m_next = m_prev = this;
        s_pFirst = this;
        return;
    }
    // Before the first element is the end of the ring.
    m_next = first;
    m_prev = first->m_prev;
    // Must precede the next line, which overwrites the old tail: adding C to A, B links B to C
    // here.
    first->m_prev->m_next = this;
    first->m_prev = this;
}

eEngine::eInitializer::~eInitializer()
{
    if (m_next == this)
    {
        if (s_pFirst == this)
            s_pFirst = nullptr;
        return;
    }
    if (s_pFirst == this)
        s_pFirst = m_next;
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    m_next = m_prev = this;
}

bool eEngine::InitializeAll()
{
    eInitializer* first = s_pFirst;
    if (!first)
        return true;
    eInitializer* e = first;
    do
    {
        // The first failure ends the walk; entries already initialised stay so.
        if (e->m_initialize && !e->m_initialize())
            return false;
        e = e->m_next;
    } while (e != first);
    return true;
}

void eEngine::UninitializeAll()
{
    eInitializer* first = s_pFirst;
    if (!first)
        return;
    eInitializer* e = first;
    do
    {
        if (e->m_uninitialize)
            e->m_uninitialize();
        e = e->m_next;
    } while (e != first);
}

void eEngine::FlipAll()
{
    eInitializer* first = s_pFirst;
    if (!first)
        return;
    eInitializer* e = first;
    do
    {
        if (e->m_flip)
            e->m_flip();
        // Read after the callback, so an entry must stay linked while its own callback runs.
        e = e->m_next;
    } while (e != first);
}
