// The environment-map cache: capture schedule, command states, releases,
// invalidation, fading in, and the compressor's image steps. Nothing in the
// runtime binds a map to an entry, so these tests bind one themselves (the
// entry's map handle and the map's entry index together). Host surfaces give
// the console halves memory, so a compression runs end to end.
#include "engine/material/eEnvironmentMapCache.h"

#include "core/cMemPool.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/material/eLightEnvironment.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderSurface.h"
#include "engine/render/eRenderer.h"
#include "tests/engine/render/RegisteredObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace eEnvironmentMapCacheTestNs
{
using Compressor = eEnvironmentMapCompressor;
using Entry = eEnvironmentMapCacheEntry;

int32_t State()
{
    Compressor::eCommand& command = eEnvironmentMapCache::s_compressor.GetCommand();
    cLockRef hold(command.m_mutex, true);
    return command.m_nState;
}

int32_t Compressed(Entry& entry)
{
    cLockRef hold(entry.m_mutex, true);
    return entry.m_nCompressedState;
}

// The cache as the start-up leaves it, with host memory in its console
// halves; every test leaves it that way again.
class EnvironmentMapCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_config.m_nMaxPrimaryCulls = 16;
        ASSERT_TRUE(eDrawContext::Initialize());
        m_renderer = m_objects.New<eRenderer>();
        eRenderSurface::s_bHostSurfaces = true;
        ASSERT_TRUE(eEnvironmentMapCache::Initialize());
        eRenderSurface::s_bHostSurfaces = false;
        EnterView();
    }

    void TearDown() override
    {
        eEnvironmentMapCache::Uninitialize();
        Compressor::eCommand& command = eEnvironmentMapCache::s_compressor.GetCommand();
        command.m_nState = Compressor::kIdle;
        command.m_pEntry = nullptr;
        eEnvironmentMapCache::s_bInvalidateAll = false;
        eEnvironmentMapCache::s_invalidateTime = cTimeValue();
        m_context.reset();
        m_objects.Clear();
        eDrawContext::Uninitialize();
    }

    // A main view, current in the context as while culling it.
    void EnterView()
    {
        m_dc.Reset(0xFFFF, 0xFFFFFFFF);
        m_camera.SetCullType(0x1);
        m_dc.AddPrimaryCull(cHandleT<eRenderer>(m_renderer), m_camera, eViewport(0, 0, 640, 480),
                            m_camera.GetWorldFrustum(), mVec3::Zero(), false, 0xFFFF, 0x1, nullptr, 0, nullptr,
                            nullptr, 0, 0);
        ASSERT_EQ(m_dc.GetNumPrimaryCulls(), 1);
        m_dc.SetCurPrimaryCull(m_dc.GetPrimaryCull(0));
    }

    // Binds a new map at the position to the entry.
    eEnvironmentMap* Bind(int index, const mVec3& position = mVec3(1.0f, 2.0f, 3.0f))
    {
        auto* map = m_objects.New<eEnvironmentMap>();
        map->m_position = position;
        Entry& entry = eEnvironmentMapCache::s_entries[index];
        cLockRef hold(entry.m_mutex, true);
        entry.m_map = map;
        map->m_nCacheEntry = index;
        return map;
    }

    // Culls as many main views, one a frame: the views each cull added.
    std::vector<int> Cull(int views)
    {
        std::vector<int> added;
        for (int i = 0; i < views; ++i)
        {
            EnterView();
            eEnvironmentMapCache::Cull(m_dc, m_camera);
            added.push_back(m_dc.GetNumPrimaryCulls() - 1);
        }
        return added;
    }

    static Compressor::eCommand& Command() { return eEnvironmentMapCache::s_compressor.GetCommand(); }

    eConfigWii m_config;
    cDynamicMemPool m_pool{"environment map cache test", 64 * 1024, 0};
    RegisteredObjects m_objects{&m_pool};
    std::unique_ptr<eDrawContext> m_context = std::make_unique<eDrawContext>();
    eDrawContext& m_dc = *m_context;
    eRenderer* m_renderer = nullptr;
    eCamera m_camera;
};

TEST_F(EnvironmentMapCache, WithoutABoundEntryNothingIsCapturedOrCompressed)
{
    // A map that names an entry which does not name it.
    m_objects.New<eEnvironmentMap>()->m_nCacheEntry = 0;
    EXPECT_EQ(Cull(8), std::vector<int>(8, 0)) << "no capture view";
    for (int i = 0; i < 3; ++i)
        eEnvironmentMapCache::Flip();
    EXPECT_EQ(State(), Compressor::kIdle);
    EXPECT_FALSE(eEnvironmentMapCache::s_compressor.IsBusy());
}

TEST_F(EnvironmentMapCache, SixMainViewCullsQueueTheSixFacesOfTheFirstEntryMissingFaces)
{
    const mVec3 at(4.0f, -5.0f, 6.0f);
    Bind(7);
    Bind(3, at);
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(State(), Compressor::kIdle) << face;
        ASSERT_EQ(Cull(1), std::vector<int>{1}) << face;
        const eDrawContext::ePrimaryCull& view = *m_dc.GetPrimaryCull(1);
        EXPECT_EQ(view.m_pRenderer, m_renderer);
        EXPECT_EQ(view.m_viewport.m_w, 128);
        EXPECT_EQ(view.m_viewport.m_h, 128);
        EXPECT_EQ(view.m_eyePosition, at) << "the capture point is the lower entry's map";
        EXPECT_TRUE(view.m_bFlipBFC);
        EXPECT_EQ(view.m_nGeomCullFlags, 1u);
        EXPECT_EQ(view.m_nCullType, 2u) << "a capture view never captures";
        EXPECT_EQ(view.m_nTargetFace, face);
        EXPECT_EQ(view.m_nUserValue1, static_cast<uint32_t>(face));
        EXPECT_EQ(view.m_pOverlayCallback, nullptr);
        EXPECT_EQ(view.m_pPostDrawCallback, &eEnvironmentMapCache::PostRender);
        EXPECT_NEAR(view.m_camera.GetNear(), 0.01f, 1e-6f);
        EXPECT_NEAR(view.m_camera.GetFar(), 1000.0f, 1e-3f);
    }
    EXPECT_EQ(eEnvironmentMapCache::s_entries[3].m_nNextFace, 6);
    EXPECT_EQ(eEnvironmentMapCache::s_entries[7].m_nNextFace, 0);
    EXPECT_EQ(State(), Compressor::kQueued);
    EXPECT_EQ(Command().m_pEntry, &eEnvironmentMapCache::s_entries[3]);
    EXPECT_EQ(Cull(2), std::vector<int>(2, 0)) << "nothing is captured while a capture waits";
}

TEST_F(EnvironmentMapCache, TheSecondFlipStartsTheCompressionAndTheEntryFadesInOverFourFlips)
{
    Bind(0);
    Entry& entry = eEnvironmentMapCache::s_entries[0];
    Cull(6);
    eEnvironmentMapCache::Flip();
    EXPECT_EQ(State(), Compressor::kDrawn);
    EXPECT_FALSE(eEnvironmentMapCache::s_compressor.IsBusy()) << "the first flip ends the frame that draws";
    eEnvironmentMapCache::Flip();
    eEnvironmentMapCache::s_compressor.WaitForFinish();
    EXPECT_EQ(State(), Compressor::kIdle);
    EXPECT_EQ(Compressed(entry), Entry::kCompressed);
    EXPECT_EQ(entry.m_fWeight, 0.0f) << "no weight while it was not ready";

    for (float weight : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f})
    {
        eEnvironmentMapCache::Flip();
        EXPECT_EQ(entry.m_fWeight, weight);
    }
    EXPECT_EQ(Cull(1), std::vector<int>{0}) << "a ready entry is not captured again";
}

TEST_F(EnvironmentMapCache, AReleaseCancelsAWaitingCaptureAndDiscardsARunningCompression)
{
    // Faces queued (no flip since) or drawn (one flip): nothing starts.
    for (int flips : {0, 1})
    {
        eEnvironmentMap* map = Bind(2);
        Cull(6);
        for (int i = 0; i < flips; ++i)
            eEnvironmentMapCache::Flip();
        EXPECT_EQ(State(), flips == 0 ? Compressor::kQueued : Compressor::kDrawn);
        eEnvironmentMapCache::ReleaseEntryOf(*map);
        EXPECT_EQ(State(), Compressor::kIdle) << flips;
        EXPECT_EQ(eEnvironmentMapCache::s_entries[2].m_map.Get(), nullptr);
        EXPECT_EQ(eEnvironmentMapCache::s_entries[2].m_nNextFace, 0);
        eEnvironmentMapCache::Flip();
        eEnvironmentMapCache::Flip();
        EXPECT_FALSE(eEnvironmentMapCache::s_compressor.IsBusy()) << "no compression starts";
    }

    // Compressing: the result is dropped, also when the release comes before
    // the thread looked at the command (it must not stay busy then).
    Entry& entry = eEnvironmentMapCache::s_entries[4];
    eEnvironmentMap* map = Bind(4);
    {
        cLockRef hold(Command().m_mutex, true);
        Command().m_pEntry = &entry;
        Command().m_nState = Compressor::kCompressing;
    }
    eEnvironmentMapCache::ReleaseEntryOf(*map);
    EXPECT_EQ(State(), Compressor::kDiscarding);
    eEnvironmentMapCache::Release(entry);
    EXPECT_EQ(State(), Compressor::kDiscarding) << "a second release keeps the result dropped";
    eEnvironmentMapCache::s_compressor.Start();
    eEnvironmentMapCache::s_compressor.WaitForFinish();
    EXPECT_EQ(State(), Compressor::kIdle);
    EXPECT_EQ(Compressed(entry), 0) << "the entry stays not ready";

    // A map that another entry names releases nothing.
    Entry& other = eEnvironmentMapCache::s_entries[5];
    eEnvironmentMap* bound = Bind(5);
    eEnvironmentMap* stranger = m_objects.New<eEnvironmentMap>();
    stranger->m_nCacheEntry = 5;
    eEnvironmentMapCache::ReleaseEntryOf(*stranger);
    EXPECT_EQ(other.m_map.Get(), bound);
}

TEST_F(EnvironmentMapCache, InvalidateAllReleasesTheBoundEntriesOnceTheDelayHasPassed)
{
    struct Row
    {
        int delayTicks;
        int updates; // of 20 ticks before the flip that acts
    };
    for (const Row& r : {Row{0, 0}, Row{cTimeValue::TICKS_PER_SECOND, 30}})
    {
        Bind(0);
        eEnvironmentMap* elsewhere = Bind(1);
        elsewhere->m_nCacheEntry = 8; // names entry 1, but is not bound to it
        eEnvironmentMapCache::InvalidateAll(cTimeValue(r.delayTicks));
        for (int i = 0; i < r.updates; ++i)
        {
            eEnvironmentMapCache::Flip();
            ASSERT_NE(eEnvironmentMapCache::s_entries[0].m_map.Get(), nullptr) << r.delayTicks << " after " << i;
            eEnvironmentMapCache::Update(cTimeValue(20));
        }
        eEnvironmentMapCache::Flip();
        EXPECT_EQ(eEnvironmentMapCache::s_entries[0].m_map.Get(), nullptr) << r.delayTicks;
        EXPECT_EQ(eEnvironmentMapCache::s_entries[1].m_map.Get(), elsewhere) << "only bound entries go";
        EXPECT_FALSE(eEnvironmentMapCache::s_bInvalidateAll);
    }
}

// The update thread binds and releases an entry while the drawing thread
// culls and flips: picking the entry and counting its faces happen under the
// entry's mutex, so a face count never goes past six and a released entry
// never keeps a face.
TEST_F(EnvironmentMapCache, ReleasesOnTheUpdateThreadRaceCullsOnTheDrawingThread)
{
    eEnvironmentMap* maps[2] = {m_objects.New<eEnvironmentMap>(), m_objects.New<eEnvironmentMap>()};
    for (int i = 0; i < 2; ++i)
        maps[i]->m_nCacheEntry = i;
    std::atomic<bool> done{false};
    std::atomic<int> badCounts{0};
    // No view is current: Cull picks and counts, and adds nothing.
    auto culls = std::make_unique<eDrawContext>();
    std::thread drawing([&] {
        eCamera camera;
        camera.SetCullType(0x1);
        while (!done.load())
        {
            eEnvironmentMapCache::Cull(*culls, camera);
            eEnvironmentMapCache::Flip();
            for (Entry& entry : eEnvironmentMapCache::s_entries)
            {
                cLockRef hold(entry.m_mutex, true);
                if (entry.m_nNextFace < 0 || entry.m_nNextFace > 6)
                    badCounts.fetch_add(1);
            }
        }
    });
    for (int round = 0; round < 2000; ++round)
    {
        const int i = round % 2;
        Entry& entry = eEnvironmentMapCache::s_entries[i];
        {
            cLockRef hold(entry.m_mutex, true);
            entry.m_map = maps[i];
        }
        std::this_thread::yield();
        eEnvironmentMapCache::ReleaseEntryOf(*maps[i]);
        cLockRef hold(entry.m_mutex, true);
        EXPECT_EQ(entry.m_nNextFace, 0);
        EXPECT_EQ(entry.m_map.Get(), nullptr);
    }
    done.store(true);
    drawing.join();
    eEnvironmentMapCache::s_compressor.WaitForFinish();
    EXPECT_EQ(badCounts.load(), 0);
}

// The update thread invalidates and counts the delay down while the
// drawing thread flips: the flag and the delay are one pair, so a flip
// never sees a new invalidation without its delay, and an entry stays
// bound until its delay has passed (ThreadSanitizer checks the accesses).
TEST_F(EnvironmentMapCache, InvalidationsOnTheUpdateThreadRaceFlipsOnTheDrawingThread)
{
    eEnvironmentMap* map = m_objects.New<eEnvironmentMap>();
    map->m_nCacheEntry = 0;
    Entry& entry = eEnvironmentMapCache::s_entries[0];
    std::atomic<bool> done{false};
    std::thread drawing([&] {
        while (!done.load())
            eEnvironmentMapCache::Flip();
    });
    const auto bound = [&] {
        cLockRef hold(entry.m_mutex, true);
        return entry.m_map.Get() != nullptr;
    };
    int early = 0;
    for (int round = 0; round < 500 && early == 0; ++round)
    {
        {
            cLockRef hold(entry.m_mutex, true);
            entry.m_map = map;
        }
        // A long delay, counted down a little: the entry stays.
        eEnvironmentMapCache::InvalidateAll(cTimeValue(1000000));
        for (int i = 0; i < 3; ++i)
            eEnvironmentMapCache::Update(cTimeValue(20));
        early += !bound();
        // No delay: the next flips release it.
        eEnvironmentMapCache::InvalidateAll(cTimeValue());
        for (int spins = 0; bound() && spins < 10000000; ++spins)
            std::this_thread::yield();
        ASSERT_FALSE(bound()) << "round " << round;
    }
    done.store(true);
    drawing.join();
    EXPECT_EQ(early, 0) << "released before its delay had passed";
}

TEST(EnvironmentMapCacheStartUp, TheCacheInitializerComesJustBeforeTheLightEnvironment)
{
    const eEngine::eInitializer* light = eEngine::s_pFirst;
    while (light->m_initialize != &eLightEnvironment::Initialize)
    {
        light = light->m_next;
        ASSERT_NE(light, eEngine::s_pFirst) << "the light environment is registered";
    }
    EXPECT_EQ(light->m_prev->m_initialize, &eEnvironmentMapCache::Initialize);
    EXPECT_EQ(light->m_prev->m_uninitialize, &eEnvironmentMapCache::Uninitialize);
    EXPECT_EQ(light->m_prev->m_flip, &eEnvironmentMapCache::Flip);
}

TEST(EnvironmentMapCacheStartUp, OnTheConsoleTheHalvesGiveNoMemory)
{
    ASSERT_FALSE(eRenderSurface::s_bHostSurfaces);
    ASSERT_TRUE(eEnvironmentMapCache::Initialize());
    Compressor::eCommand& command = eEnvironmentMapCache::s_compressor.GetCommand();
    command.m_platform.Lock(0);
    EXPECT_EQ(command.m_platform.m_pSource, nullptr);
    EXPECT_EQ(command.m_platform.m_pRenderTarget, nullptr);
    eEnvironmentMapCache::s_entries[0].m_platform.Lock(0, 0);
    EXPECT_EQ(eEnvironmentMapCache::s_entries[0].m_platform.m_pDest, nullptr);
    eEnvironmentMapCache::Uninitialize();
}

// --- The compressor's image steps -------------------------------------------

eColor Texel(uint32_t seed)
{
    seed = seed * 2654435761u + 0x9E3779B9u;
    seed ^= seed >> 15;
    return eColor(0xFF, static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed >> 16));
}

TEST(EnvironmentMapCompressor, AMipOfSizeTwoIsOneTexelOfTruncatedMeans)
{
    const eColor source[4] = {eColor(0, 10, 0, 255), eColor(0, 11, 1, 255), eColor(0, 12, 2, 255),
                              eColor(0, 14, 2, 254)};
    eColor destination[4] = {eColor(0xDEADBEEF), eColor(0xDEADBEEF), eColor(0xDEADBEEF), eColor(0xDEADBEEF)};
    Compressor::GenerateMip(source, destination, 2, 3);
    EXPECT_EQ(destination[0], eColor(48, 11, 1, 254));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(destination[i], eColor(0xDEADBEEF)) << i;
}

TEST(EnvironmentMapCompressor, AnEdgeOfSizeTwoHasNoTexelsBetweenItsCorners)
{
    std::vector<eColor> faces(6 * 4);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = Texel(static_cast<uint32_t>(i));
    const std::vector<eColor> before = faces;
    Compressor::FixEdge(faces.data(), 4, 2, 5, 0, {0, 1}, {0, 0}, 4, {1, 1}, {1, 0});
    EXPECT_EQ(faces, before);
}

// A full compression: six random captured faces through the thread into a
// bound entry. Every level's shared edges and corners agree, and every texel
// carries its level in alpha.
TEST_F(EnvironmentMapCache, ACompressionMakesEveryEdgeAndCornerAgreeOnAllLevels)
{
    Compressor::eCommand& command = Command();
    for (int face = 0; face < 6; ++face)
    {
        command.m_platform.Lock(face);
        ASSERT_NE(command.m_platform.m_pSource, nullptr);
        for (int i = 0; i < 128 * 128; ++i)
            command.m_platform.m_pSource[i] = Texel(static_cast<uint32_t>(face * 128 * 128 + i));
        command.m_platform.Unlock(face);
    }
    Bind(6);
    Cull(6);
    eEnvironmentMapCache::Flip();
    eEnvironmentMapCache::Flip();
    eEnvironmentMapCache::s_compressor.WaitForFinish();
    Entry& entry = eEnvironmentMapCache::s_entries[6];
    ASSERT_EQ(Compressed(entry), Entry::kCompressed);

    // The edges and corners, as (face, corner) walks.
    const int edges[12][6] = {{0, 3, 0, 4, 2, 1}, {0, 0, 1, 2, 2, 1}, {0, 1, 2, 5, 0, 3}, {0, 2, 3, 3, 2, 1},
                              {1, 1, 2, 4, 0, 3}, {1, 2, 3, 3, 0, 3}, {1, 3, 0, 5, 2, 1}, {1, 0, 1, 2, 0, 3},
                              {3, 1, 0, 4, 2, 3}, {3, 3, 2, 5, 2, 3}, {2, 2, 3, 4, 1, 0}, {2, 1, 0, 5, 0, 1}};
    const int corners[8][6] = {{3, 0, 1, 2, 4, 3}, {3, 1, 4, 2, 0, 3}, {3, 2, 5, 3, 0, 2}, {3, 3, 1, 3, 5, 2},
                               {2, 2, 0, 0, 4, 1}, {2, 3, 4, 0, 1, 1}, {2, 0, 5, 1, 1, 0}, {2, 1, 5, 0, 0, 1}};
    for (int level = 0, size = 64; level < 6; ++level, size /= 2)
    {
        const int last = size - 1;
        auto corner = [last](int c) { return std::pair<int, int>{c == 1 || c == 2 ? last : 0, c >= 2 ? last : 0}; };
        const eColor* faces[6];
        for (int face = 0; face < 6; ++face)
        {
            entry.m_platform.Lock(face, level);
            faces[face] = entry.m_platform.m_pDest;
            ASSERT_NE(faces[face], nullptr);
            for (int i = 0; i < size * size; ++i)
                ASSERT_EQ(faces[face][i].A(), 16 * level) << "face " << face << " level " << level;
        }
        auto at = [&](int face, int x, int y) { return faces[face][y * size + x]; };
        for (const auto& e : edges)
        {
            auto [ax, ay] = corner(e[1]);
            auto [atx, aty] = corner(e[2]);
            auto [bx, by] = corner(e[4]);
            auto [btx, bty] = corner(e[5]);
            const int sax = (atx > ax) - (atx < ax), say = (aty > ay) - (aty < ay);
            const int sbx = (btx > bx) - (btx < bx), sby = (bty > by) - (bty < by);
            for (int i = 0; i < size; ++i)
                EXPECT_EQ(at(e[0], ax + i * sax, ay + i * say), at(e[3], bx + i * sbx, by + i * sby))
                    << "level " << level << " faces " << e[0] << "/" << e[3] << " texel " << i;
        }
        for (const auto& c : corners)
        {
            auto [x0, y0] = corner(c[1]);
            auto [x1, y1] = corner(c[3]);
            auto [x2, y2] = corner(c[5]);
            EXPECT_EQ(at(c[0], x0, y0), at(c[2], x1, y1)) << "level " << level;
            EXPECT_EQ(at(c[0], x0, y0), at(c[4], x2, y2)) << "level " << level;
        }
    }
    // Away from the seams the first level is the captured face halved.
    entry.m_platform.Lock(0, 0);
    const eColor* top = entry.m_platform.m_pDest;
    const eColor quad[4] = {Texel(10 * 128 + 14), Texel(10 * 128 + 15), Texel(11 * 128 + 14), Texel(11 * 128 + 15)};
    eColor expected;
    Compressor::GenerateMip(quad, &expected, 2, 0);
    EXPECT_EQ(top[5 * 64 + 7], expected);
}
} // namespace eEnvironmentMapCacheTestNs
