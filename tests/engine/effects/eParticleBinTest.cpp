// The global effects pool: its free rings hand records out and take them
// back first in, first out; decals give their triangles back; draw copies
// are sliced out per video frame; video start-up builds the pool from the
// configuration and shut-down releases it.
#include "engine/effects/eParticleBin.h"

#include "engine/effects/eFreeRing.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRendererConfig.h"
#include "sdk/os/OSReport.h"
#include "tests/engine/effects/EffectsPoolFixture.h"
#include "tests/engine/platform/wii/IsolatedRing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One step of a ring scenario: take a record (expecting the record of that
// index, or none for -1), or give the record of that index back.
struct Step
{
    char op; // 'T' take, 'F' free
    int index;
};

// The three rings, seen alike: records by index, take and give back, the
// head of the free ring.
struct ParticleRing
{
    static constexpr const char* kName = "particles";
    using T = eParticle;
    static T* Array(eParticleBin& b) { return b.GetParticles(); }
    static T* Take(eParticleBin& b) { return b.NewParticle(); }
    static void Give(eParticleBin& b, T* r) { b.FreeParticle(r); }
    static T* Head(eParticleBin& b) { return b.GetFreeParticles(); }
};
struct DecalRing
{
    static constexpr const char* kName = "decals";
    using T = eDecal;
    static T* Array(eParticleBin& b) { return b.GetDecals(); }
    static T* Take(eParticleBin& b) { return b.NewDecal(); }
    static void Give(eParticleBin& b, T* r) { b.FreeDecal(r); }
    static T* Head(eParticleBin& b) { return b.GetFreeDecals(); }
};
struct TriRing
{
    static constexpr const char* kName = "triangles";
    using T = eDecalTri;
    static T* Array(eParticleBin& b) { return b.GetTris(); }
    static T* Take(eParticleBin& b) { return b.NewTri(); }
    static void Give(eParticleBin& b, T* r) { b.FreeTri(r); }
    static T* Head(eParticleBin& b) { return b.GetFreeTris(); }
};

struct Scenario
{
    const char* name;
    std::vector<Step> steps;
    // The free ring afterwards, by index from its head.
    std::vector<int> ring;
};

std::vector<Step> TakeAll()
{
    std::vector<Step> steps;
    for (int i = 0; i < 8; ++i)
        steps.push_back({'T', i});
    return steps;
}

std::vector<Step> Then(std::vector<Step> steps, std::initializer_list<Step> more)
{
    steps.insert(steps.end(), more);
    return steps;
}

const Scenario kScenarios[] = {
    {"a ninth take gets none", Then(TakeAll(), {{'T', -1}}), {}},
    {"a freed record is the next taken", Then(TakeAll(), {{'F', 3}, {'T', 3}, {'T', -1}}), {}},
    {"A then B come back after every record free before them",
     {{'T', 0}, {'T', 1}, {'T', 2}, {'F', 1}, {'F', 0}, {'T', 3}, {'T', 4}, {'T', 5}, {'T', 6}, {'T', 7}, {'T', 1},
      {'T', 0}, {'T', -1}},
     {}},
    {"freed records join the tail in order",
     {{'T', 0}, {'T', 1}, {'T', 2}, {'F', 2}, {'F', 0}},
     {3, 4, 5, 6, 7, 2, 0}},
    {"the last record taken empties the ring; freed, it is a ring of one", Then(TakeAll(), {{'F', 5}}), {5}},
    {"nothing taken: record 0 heads the ring in array order", {}, {0, 1, 2, 3, 4, 5, 6, 7}},
};

template <class Ring>
void RunScenarios(eParticleBin& bin)
{
    using T = typename Ring::T;
    for (const Scenario& s : kScenarios)
    {
        SCOPED_TRACE(std::string(Ring::kName) + ": " + s.name);
        T* const records = Ring::Array(bin);
        ASSERT_NE(records, nullptr);
        // Every record back in array order: take all, give all back.
        while (Ring::Take(bin))
        {
        }
        for (int i = 0; i < 8; ++i)
            Ring::Give(bin, &records[i]);

        for (const Step& step : s.steps)
        {
            if (step.op == 'F')
            {
                Ring::Give(bin, &records[step.index]);
                continue;
            }
            T* taken = Ring::Take(bin);
            if (step.index < 0)
            {
                EXPECT_EQ(taken, nullptr);
                continue;
            }
            ASSERT_EQ(taken, &records[step.index]);
            EXPECT_EQ(taken->m_pNext, nullptr);
            EXPECT_EQ(taken->m_pPrev, nullptr);
        }
        std::vector<int> ring;
        for (T* r : FreeRing(Ring::Head(bin), 8))
            ring.push_back(static_cast<int>(r - records));
        EXPECT_EQ(ring, s.ring);
        if (s.ring.size() == 1)
        {
            T* only = Ring::Head(bin);
            EXPECT_EQ(only->m_pNext, only);
            EXPECT_EQ(only->m_pPrev, only);
        }
    }
}

class ParticleBinTest : public EffectsPoolFixture
{
};

TEST_F(ParticleBinTest, RingsHandOutAndTakeBackFirstInFirstOut)
{
    ASSERT_TRUE(Build(8, 8, 8));
    eParticleBin& bin = *eParticleBin::Get();
    EXPECT_EQ(bin.GetNumParticles(), 8);
    EXPECT_EQ(bin.GetNumDecals(), 8);
    EXPECT_EQ(bin.GetNumTris(), 8);
    RunScenarios<ParticleRing>(bin);
    RunScenarios<DecalRing>(bin);
    RunScenarios<TriRing>(bin);
}

TEST_F(ParticleBinTest, FreeingAParticleClearsOnlyItsFlags)
{
    ASSERT_TRUE(Build(1, 0, 0));
    eParticleBin& bin = *eParticleBin::Get();
    eParticle* p = bin.NewParticle();
    ASSERT_NE(p, nullptr);
    p->m_nFlags = 0x3F;
    p->m_fSize = 5.0f;
    p->m_age = cTimeValue(7);
    p->m_nBouncesLeft = 2;
    p->m_color = eColor(0x80102030u);
    bin.FreeParticle(p);
    EXPECT_EQ(bin.NewParticle(), p);
    EXPECT_EQ(p->m_nFlags, 0);
    EXPECT_EQ(p->m_fSize, 5.0f);
    EXPECT_EQ(static_cast<int>(p->m_age), 7);
    EXPECT_EQ(p->m_nBouncesLeft, 2);
    EXPECT_EQ(p->m_color, eColor(0x80102030u));
}

TEST_F(ParticleBinTest, RecordsStartWithTheirConstructionValuesAndAlignment)
{
    ASSERT_TRUE(Build(3, 2, 2));
    eParticleBin& bin = *eParticleBin::Get();
    for (const void* array : {static_cast<const void*>(bin.GetParticles()), static_cast<const void*>(bin.GetDrawParticles()),
                              static_cast<const void*>(bin.GetDecals()), static_cast<const void*>(bin.GetTris())})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 16, 0u);
    const eParticle& p = bin.GetParticles()[2];
    EXPECT_EQ(p.m_nFlags, 0);
    EXPECT_EQ(p.m_fSize, 1.0f);
    EXPECT_EQ(p.m_fAspect, 1.0f);
    EXPECT_EQ(p.m_nBouncesLeft, -1);
    EXPECT_EQ(static_cast<int>(p.m_life), 0);
    const eDrawParticle& d = bin.GetDrawParticles()[2];
    EXPECT_EQ(d.m_fSize, 1.0f);
    EXPECT_EQ(d.m_fAspect, 1.0f);
    EXPECT_FALSE(d.m_bSubParticle);
    const eDecal& decal = bin.GetDecals()[1];
    EXPECT_EQ(decal.m_pFirstTri, nullptr);
    EXPECT_EQ(decal.m_nNumTris, 0);
    EXPECT_EQ(decal.m_pGeom, nullptr);
    EXPECT_EQ(static_cast<int>(decal.m_life), 0);
    EXPECT_EQ(bin.GetTris()[1].m_colors[2], 0u);
    EXPECT_EQ(bin.GetDrawUsed(), 0);
    EXPECT_EQ(bin.GetDrawFrame(), -1);
}

// A decal holding a ring of three triangles (records 0, 1 and 2 of the
// pool) gives back all of them, in ring order, at the tail of the free ring.
TEST_F(ParticleBinTest, ADecalResetGivesBackEveryTriangleOfItsRing)
{
    struct Case
    {
        int32_t count;
        std::vector<int> freeRing;
    };
    // A count short of the ring strands none of the rest; a count beyond
    // it stops at the ring's end.
    const Case cases[] = {
        {3, {3, 4, 5, 6, 7, 0, 1, 2}},
        {2, {3, 4, 5, 6, 7, 0, 1, 2}},
        {0, {3, 4, 5, 6, 7, 0, 1, 2}},
        {5, {3, 4, 5, 6, 7, 0, 1, 2}},
    };
    const eGeom* const geom = reinterpret_cast<const eGeom*>(&cases);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        ASSERT_TRUE(Build(0, 1, 8));
        eParticleBin& bin = *eParticleBin::Get();
        eDecal* decal = bin.NewDecal();
        ASSERT_NE(decal, nullptr);
        for (int i = 0; i < 3; ++i)
            eFreeRing<eDecalTri>::PushTail(decal->m_pFirstTri, bin.NewTri());
        decal->m_nNumTris = c.count;
        decal->m_pGeom = geom;
        decal->m_life = cTimeValue(600);
        decal->Reset();
        EXPECT_EQ(decal->m_pFirstTri, nullptr);
        EXPECT_EQ(decal->m_nNumTris, 0);
        EXPECT_EQ(decal->m_pGeom, nullptr);
        EXPECT_EQ(static_cast<int>(decal->m_life), 600) << "the rest is the next taker's";
        std::vector<int> ring;
        for (eDecalTri* t : FreeRing(bin.GetFreeTris(), 8))
            ring.push_back(static_cast<int>(t - bin.GetTris()));
        EXPECT_EQ(ring, c.freeRing);
    }
}

// A decal given back with its triangles still on it loses none of them to
// the pool.
TEST_F(ParticleBinTest, FreeingADecalThatStillHoldsTrianglesGivesThemBack)
{
    ASSERT_TRUE(Build(0, 2, 4));
    eParticleBin& bin = *eParticleBin::Get();
    eDecal* decal = bin.NewDecal();
    for (int i = 0; i < 4; ++i)
        eFreeRing<eDecalTri>::PushTail(decal->m_pFirstTri, bin.NewTri());
    decal->m_nNumTris = 4;
    EXPECT_EQ(bin.GetFreeTris(), nullptr);
    bin.FreeDecal(decal);
    EXPECT_EQ(FreeRing(bin.GetFreeTris(), 4).size(), 4u);
    EXPECT_EQ(FreeRing(bin.GetFreeDecals(), 2).size(), 2u);
    EXPECT_EQ(decal->m_pFirstTri, nullptr);
}

TEST_F(ParticleBinTest, DrawCopiesAreSlicedPerVideoFrame)
{
    ASSERT_TRUE(Build(8, 0, 0));
    eParticleBin& bin = *eParticleBin::Get();
    // A request of count copies in frame, and the entry it gets (-1: none).
    struct Request
    {
        int32_t frame;
        int count;
        int entry;
    };
    const Request requests[] = {
        {-1, 2, 0},  {-1, 3, 2},  {-1, 4, -1}, // more than the 3 left: none, nothing taken
        {-1, 3, 5},  {-1, 1, -1}, {-1, 0, -1}, {-1, -2, -1},
        {5, 2, 0},   {5, 2, 2},                // a new frame starts at entry 0
        {3, 1, 0},                             // an earlier frame number starts again too
        {3, 8, -1},  {3, 7, 1},   {4, 8, 0},
    };
    for (const Request& r : requests)
    {
        SCOPED_TRACE(testing::Message() << "frame " << r.frame << ", " << r.count << " copies");
        eDrawParticle* slice = bin.NewDrawParticles(r.count, r.frame);
        if (r.entry < 0)
            EXPECT_EQ(slice, nullptr);
        else
            EXPECT_EQ(slice, bin.GetDrawParticles() + r.entry);
        EXPECT_EQ(bin.GetDrawFrame(), r.frame);
    }

    // Without a frame: the current video frame's.
    const int32_t savedFrame = eVideo::s_nCurFrame;
    eVideo::s_nCurFrame = 40;
    EXPECT_EQ(bin.NewDrawParticles(2), bin.GetDrawParticles());
    EXPECT_EQ(bin.NewDrawParticles(2), bin.GetDrawParticles() + 2);
    eVideo::s_nCurFrame = 41;
    EXPECT_EQ(bin.NewDrawParticles(2), bin.GetDrawParticles());
    eVideo::s_nCurFrame = savedFrame;
}

TEST_F(ParticleBinTest, EveryCapacityFitsItsReserve)
{
    struct Case
    {
        int32_t particles, decals, tris;
    };
    const Case cases[] = {{10000, 100, 4000}, {0, 0, 0}, {1, 1, 1}, {12345, 0, 7}, {0, 333, 0}, {65536, 1000, 65536}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.particles << " " << c.decals << " " << c.tris);
        ASSERT_TRUE(Build(c.particles, c.decals, c.tris));
        eParticleBin& bin = *eParticleBin::Get();
        EXPECT_TRUE(bin.IsComplete());
        EXPECT_EQ(bin.GetNumParticles(), c.particles);
        EXPECT_EQ(bin.GetNumDecals(), c.decals);
        EXPECT_EQ(bin.GetNumTris(), c.tris);
        EXPECT_EQ(FreeRing(bin.GetFreeParticles(), c.particles).size(), static_cast<size_t>(c.particles));
        EXPECT_EQ(FreeRing(bin.GetFreeTris(), c.tris).size(), static_cast<size_t>(c.tris));
        EXPECT_TRUE(eParticleBin::s_particlePool.GetAllocator()->Contains(&bin));
        // The reserve is the records at their host sizes and a little
        // bookkeeping, nothing more.
        const auto bytes = [](uint64_t n, uint64_t size) { return (n * size + 15) / 16 * 16; };
        const uint64_t records = bytes(1, sizeof(eParticleBin)) + bytes(c.particles, sizeof(eParticle)) +
                                 bytes(c.particles, sizeof(eDrawParticle)) + bytes(c.decals, sizeof(eDecal)) +
                                 bytes(c.tris, sizeof(eDecalTri));
        const uint64_t reserve = eParticleBin::GetReserveSize(c.particles, c.decals, c.tris);
        EXPECT_GE(reserve, records);
        EXPECT_LT(reserve - records, 1024u);
    }
}

// Capacities come from data: negative ones count as none, and capacities
// whose records would pass the named bound are refused with a report
// instead of being built past their memory.
TEST_F(ParticleBinTest, CapacitiesFromDataAreBoundedBeforeAnythingIsBuilt)
{
    ASSERT_TRUE(Build(-5, -1, INT_MIN));
    EXPECT_EQ(eParticleBin::Get()->GetNumParticles(), 0);
    EXPECT_EQ(eParticleBin::Get()->GetNumDecals(), 0);
    EXPECT_EQ(eParticleBin::Get()->GetNumTris(), 0);
    EXPECT_EQ(eParticleBin::Get()->NewParticle(), nullptr);
    EXPECT_EQ(eParticleBin::Get()->NewDrawParticles(1, 0), nullptr);

    const int32_t huge[][3] = {{INT_MAX, 0, 0}, {0, INT_MAX, 0}, {0, 0, INT_MAX}, {2000000, 0, 0}};
    for (const auto& c : huge)
    {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
        EXPECT_GT(eParticleBin::GetReserveSize(c[0], c[1], c[2]), eParticleBin::kMaxReserveSize);
        OSHostClearReports();
        EXPECT_FALSE(Build(c[0], c[1], c[2]));
        EXPECT_EQ(eParticleBin::Get(), nullptr);
        EXPECT_EQ(eParticleBin::s_particlePool.GetAllocator()->GetStart(), nullptr);
        const std::vector<std::string> reports = OSHostGetReports();
        ASSERT_FALSE(reports.empty());
        EXPECT_NE(reports.back().find("ParticleManager"), std::string::npos) << reports.back();
    }
    EXPECT_LE(eParticleBin::GetReserveSize(10000, 100, 4000), eParticleBin::kMaxReserveSize);
}

// Video start-up runs the effects unit's initializer (its functions, taken
// from the program's ring, in a ring of their own): the pool takes the
// configuration's capacities, and video shut-down releases it with its
// memory.
TEST_F(ParticleBinTest, VideoStartUpBuildsThePoolAndShutDownReleasesIt)
{
    const eEngine::eInitializer* registered = nullptr;
    int found = 0;
    if (const eEngine::eInitializer* first = eEngine::s_pFirst)
    {
        const eEngine::eInitializer* e = first;
        do
        {
            if (e->m_initialize == &eParticleBin::Initialize)
            {
                registered = e;
                ++found;
            }
            e = e->m_next;
        } while (e != first);
    }
    ASSERT_EQ(found, 1);
    EXPECT_EQ(registered->m_uninitialize, &eParticleBin::Uninitialize);
    EXPECT_EQ(registered->m_flip, nullptr);

    struct Case
    {
        bool config;
        int32_t particles, decals, tris;
        int32_t wantParticles, wantDecals, wantTris;
    };
    const eConfigBase defaults;
    const Case cases[] = {
        {false, 0, 0, 0, 10000, 100, 4000},
        {true, defaults.m_nMaxParticles, defaults.m_nMaxDecals, defaults.m_nMaxDecalTriangles, 10000, 100, 4000},
        {true, -5, 7, 30, 0, 7, 30},
    };
    eConfigBase* const saved = eConfigBase::s_pInstance;
    IsolatedRing ring;
    eEngine::eInitializer effects(registered->m_initialize, registered->m_uninitialize, registered->m_flip);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.config << " " << c.particles);
        m_config.m_nMaxParticles = c.particles;
        m_config.m_nMaxDecals = c.decals;
        m_config.m_nMaxDecalTriangles = c.tris;
        eConfigBase::s_pInstance = c.config ? &m_config : nullptr;
        ASSERT_TRUE(eVideo::Initialize());
        eConfigBase::s_pInstance = saved;
        const eParticleBin* bin = eParticleBin::Get();
        ASSERT_NE(bin, nullptr);
        EXPECT_EQ(bin->GetNumParticles(), c.wantParticles);
        EXPECT_EQ(bin->GetNumDecals(), c.wantDecals);
        EXPECT_EQ(bin->GetNumTris(), c.wantTris);
        EXPECT_TRUE(eParticleBin::s_particlePool.GetAllocator()->Contains(bin));
        eVideo::Uninitialize();
        EXPECT_EQ(eParticleBin::Get(), nullptr);
        EXPECT_EQ(eParticleBin::s_particlePool.GetAllocator()->GetStart(), nullptr);
    }
    EXPECT_EQ(eRendererConfig::s_pRendererConfig, nullptr);
}
} // namespace
