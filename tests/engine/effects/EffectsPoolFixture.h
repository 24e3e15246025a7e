#pragma once
// The global effects pool built from a configuration of the test's own
// capacities, and taken down again (with the configuration put back) after
// the test. Also walks the pool's free rings.
#include "engine/config/eConfigBase.h"
#include "engine/effects/eParticleBin.h"

#include <gtest/gtest.h>

#include <vector>

// The records of a free ring from its head, in ring order; empty for a
// ring that does not hold together (a link that does not lead back, or more
// records than the limit).
template <class T>
std::vector<T*> FreeRing(T* head, int limit)
{
    std::vector<T*> ring;
    T* record = head;
    while (record)
    {
        if (!record->m_pNext || record->m_pNext->m_pPrev != record || static_cast<int>(ring.size()) >= limit)
            return {};
        ring.push_back(record);
        record = record->m_pNext;
        if (record == head)
            break;
    }
    return ring;
}

// Over any fixture base (a plain test by default), so tests that need
// another fixture's world as well can have the pool beside it.
template <class Base = ::testing::Test>
class EffectsPoolFixtureT : public Base
{
protected:
    void TearDown() override
    {
        TakeDown();
        Base::TearDown();
    }

    // Builds the pool with these capacities; false when it is refused.
    bool Build(int32_t particles, int32_t decals, int32_t tris)
    {
        m_config.m_nMaxParticles = particles;
        m_config.m_nMaxDecals = decals;
        m_config.m_nMaxDecalTriangles = tris;
        if (!m_installed)
        {
            m_saved = eConfigBase::s_pInstance;
            m_installed = true;
        }
        eConfigBase::s_pInstance = &m_config;
        return eParticleBin::Initialize();
    }

    void TakeDown()
    {
        eParticleBin::Uninitialize();
        if (m_installed)
            eConfigBase::s_pInstance = m_saved;
        m_installed = false;
    }

    eConfigBase m_config;
    eConfigBase* m_saved = nullptr;
    bool m_installed = false;
};

using EffectsPoolFixture = EffectsPoolFixtureT<>;
