#pragma once
// Sets the initializers the program registered aside while a test builds a
// ring of its own records, and puts them back afterwards.
#include "engine/platform/wii/eEngine.h"

class IsolatedRing
{
public:
    IsolatedRing() : m_saved(eEngine::s_pFirst) { eEngine::s_pFirst = nullptr; }
    ~IsolatedRing() { eEngine::s_pFirst = m_saved; }
    IsolatedRing(const IsolatedRing&) = delete;
    IsolatedRing& operator=(const IsolatedRing&) = delete;

private:
    eEngine::eInitializer* m_saved;
};
