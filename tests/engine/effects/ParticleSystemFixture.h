#pragma once
// What the particle simulation tests share: the effects pool, the random
// generator seeded, the video frame set by the test (and put back), curves
// made in a factory so that templates can name them, and systems hung on a
// template at a frame and reset.
#include "core/cRandom.h"
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/effects/EffectsPoolFixture.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <vector>


template <class Base = ::testing::Test>
class ParticleFixtureT : public EffectsPoolFixtureT<Base>
{
public:
    using Template = eParticleSystemTemplate;
    using Info = eParticleSystemUpdateInfo;

    static constexpr int32_t kPoolParticles = 2000;
    static constexpr unsigned kSeed = 0x5EED;

    // The particles of a list, in list order.
    static std::vector<eParticle*> ListOf(eParticle* head)
    {
        std::vector<eParticle*> list;
        for (eParticle* p = head; p; p = p->m_pNext)
            list.push_back(p);
        return list;
    }

    // Settings that make nothing move, spin or vary: a world-space emitter
    // at a point, particles along +Y at speed 0 that live for ever.
    static void Still(Template& t)
    {
        Template::eSettings& s = t.m_settings;
        s.m_fRate = 0.0f;
        s.m_nMaxParticles = 100;
        s.m_fHeadingSpread = 0.0f;
        s.m_fPitchSpread = 0.0f;
        s.m_nSpinDirection = Template::kSpinAsSet;
        s.m_fMaxSpeed = 1000.0f;
    }

protected:
    void SetUp() override
    {
        Base::SetUp();
        m_savedFrame = eVideo::s_nCurFrame;
        eVideo::s_nCurFrame = 100;
        cSetIRandSeed(kSeed, 0);
        ASSERT_TRUE(this->Build(kPoolParticles, 4, 16));
    }
    void TearDown() override
    {
        eVideo::s_nCurFrame = m_savedFrame;
        EffectsPoolFixtureT<Base>::TearDown();
    }

    // A float curve through the keys, linear between them.
    cHandleT<eDataGraphObject> Curve(const std::vector<float>& xs, const std::vector<float>& ys)
    {
        auto* curve = m_factory.Make<eDataGraphObject>(cGUID(0xC0, ++m_nGuid));
        for (float x : xs)
            curve->m_graph.AddPoint(x);
        curve->m_graph.m_values.SetSize(static_cast<int>(ys.size()));
        for (size_t i = 0; i < ys.size(); ++i)
            curve->m_graph.m_values[static_cast<int>(i)] = ys[i];
        return cHandleT<eDataGraphObject>(curve);
    }
    // A curve of one value everywhere.
    cHandleT<eDataGraphObject> Constant(float y) { return Curve({0.0f}, {y}); }
    cHandleT<eColorGraphObject> ColorCurve(const std::vector<float>& xs, const std::vector<uint32_t>& colors)
    {
        auto* curve = m_factory.Make<eColorGraphObject>(cGUID(0xC1, ++m_nGuid));
        for (float x : xs)
            curve->m_graph.AddPoint(x);
        curve->m_graph.m_colors.SetSize(static_cast<int>(colors.size()));
        for (size_t i = 0; i < colors.size(); ++i)
            curve->m_graph.m_colors[static_cast<int>(i)] = eColor(colors[i]);
        return cHandleT<eColorGraphObject>(curve);
    }

    // Hangs the system on the template at the frame and resets it.
    static void Hang(eParticleSystem& system, eParticleSystemTemplate& t, const mOCS& frame = mOCS::Identity())
    {
        system.SetTemplatePointer(&t);
        system.SetLocalToParent(frame);
        system.Reset(nullptr, true);
    }
    // The simulation a system shows: its own, or its template's shared one.
    static eParticle* Particles(const eParticleSystem& system)
    {
        const eParticleSystemTemplate* t = system.GetParticleTemplate();
        return t && t->GetInstanced() ? t->m_pSharedParticles : system.GetParticles();
    }
    static const eParticleSystemUpdateInfo& InfoOf(const eParticleSystem& system)
    {
        const eParticleSystemTemplate* t = system.GetParticleTemplate();
        return t && t->GetInstanced() ? t->m_sharedInfo : system.GetUpdateInfo();
    }
    // One frame: the video frame moves on and the system takes a step.
    static void Frame(eParticleSystem& system, int32_t dt = 20)
    {
        ++eVideo::s_nCurFrame;
        system.Update(dt, dt);
    }

    cTestFactory m_factory;
    uint32_t m_nGuid = 0;
    int32_t m_savedFrame = 0;
};

using ParticleFixture = ParticleFixtureT<>;
