// The start-up of the engine, materials and effects units: the initializer
// ring in unit order, the pools without memory and the start values before anything
// runs, and the compressor thread object.
#include "core/cMemPool.h"
#include "core/cPlatformMalloc.h"
#include "core/cThread.h"
#include "engine/anim/eAnimation.h"
#include "engine/audio/eAudio.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eEffectsInit.h"
#include "engine/effects/eParticleBin.h"
#include "engine/input/eInput.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "engine/material/eEnvironmentMapCompressor.h"
#include "engine/material/eLightEnvironment.h"
#include "engine/material/eMaterialInit.h"
#include "engine/nav/eNavMesh.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/wii/eConsoleInit.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/platform/wii/eSkinnedVertexCache.h"
#include "engine/platform/wii/eUser.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eEngineInit.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/platform/wii/IsolatedRing.h"
#include "sdk/os/OSThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace eEngineInitTest
{
// One row of expectations for a pool. The row keeps the pool's address, so the same row serves to
// find the object in the pool list and to read its name, flags and memory later.
struct Pool
{
    cMemPool* pool;
    const char* name;
    // Compared for equality with the allocator's flags, so a stray extra bit fails as much as an
    // absent one.
    unsigned allocatorFlags;
};

// The row index also addresses the two arrays in Snapshot, and kNumPools follows the table's
// length. A new pool therefore needs only a new row here.
const Pool kPools[] = {
    {&eAudio::s_instancePool, "SoundInstances", 0},
    {&eDrawContext::s_cameraBinsPool, "CameraBins", 1},
    {&eNavMesh::s_pool, "NavMesh", 0},
    {&eRendererConfig::s_memPool, "RendererConfig", 0},
    {&eRendererConfig::s_videoPool, "RendererConfig Video", 2},
    {&eAnimation::s_animationPool, "Animation", 4},
    {&eSkinnedVertexCache::s_pool, "Skinned Vertex Cache", 0x40},
    {&eParticleBin::s_particlePool, "ParticleManager", 0},
};
constexpr size_t kNumPools = sizeof(kPools) / sizeof(kPools[0]);

// What start-up left, taken before the first test runs (tests start video,
// step time and start the compressor).
struct Snapshot
{
    // Indexed like kPools. Starts false because the walk in SetUp only ever turns an entry to
    // true.
    bool inPoolRing[kNumPools] = {};
    bool poolHasMemory[kNumPools] = {};
    cTimeValue updateTime, doubleTapTime, repeatTime, repeatDelayTime, inputTime, savedInputTime, engineTime, gameTime;
    bool highlightHandlesNull = false;
    // This and the busy flag start at the opposite of what the compressor test expects, so a
    // snapshot that was not taken fails there instead of passing by default.
    bool compressorSuspended = false;
    bool compressorBusy = true;
};
// Written once by StartUpSnapshot::SetUp and only read by the tests, which keeps their results
// independent of the order they run in.
Snapshot g_atStart;

// GoogleTest runs an environment's SetUp after static initialization is complete and before the
// first test. That is the one moment when the static initializers have done their work and no test
// has yet changed the state.
class StartUpSnapshot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (size_t i = 0; i < kNumPools; ++i)
        {
            // The pool list is circular, so the step turns a return to the head into null to end
            // the loop. With A linked to B and B back to A, the walk visits A, then B, then stops;
            // an empty list has a null head and is not entered.
            for (cMemPool* p = cMemPool::s_pPoolList; p; p = p->GetNext() == cMemPool::s_pPoolList ? nullptr : p->GetNext())
                g_atStart.inPoolRing[i] = g_atStart.inPoolRing[i] || p == kPools[i].pool;
            // A null start address is how an allocator without a memory block is recognised.
            g_atStart.poolHasMemory[i] = kPools[i].pool->GetAllocator()->GetStart() != nullptr;
        }
        g_atStart.updateTime = eConfigBase::s_updateTime;
        g_atStart.doubleTapTime = eInput::s_doubleTapTime;
        g_atStart.repeatTime = eInput::s_repeatTime;
        g_atStart.repeatDelayTime = eInput::s_repeatDelayTime;
        g_atStart.inputTime = eInput::s_curTime;
        g_atStart.savedInputTime = eInput::s_savedCurTime;
        // The four handles are folded into one flag, so a single handle that is already set makes
        // the start value test fail.
        g_atStart.highlightHandlesNull = eDrawContext::s_hHighlightMaterial.IsEmpty() &&
                                         eDrawContext::s_hHighlightMaterialTemplate.IsEmpty() &&
                                         eDrawContext::s_hHighlightTexture.IsEmpty() &&
                                         eDrawContext::s_hCurrentRenderer.IsEmpty();
        g_atStart.engineTime = eVideo::s_engineTime;
        g_atStart.gameTime = eVideo::s_gameTime;
        // The thread id is read as the address of the system's thread object, which the OS query
        // below takes.
        const auto* thread = reinterpret_cast<const OSThread*>(eEnvironmentMapCache::s_compressor.GetThreadId());
        g_atStart.compressorSuspended = OSIsThreadSuspended(thread);
        g_atStart.compressorBusy = eEnvironmentMapCache::s_compressor.IsBusy();
    }
};
// Initializing this namespace-scope pointer registers the environment before main runs the tests.
// GoogleTest takes ownership of the object, so nothing here deletes it, and the pointer itself is
// not needed again.
[[maybe_unused]] ::testing::Environment* const g_snapshot =
    ::testing::AddGlobalTestEnvironment(new StartUpSnapshot);

// A service as the ring should show it. The initializer objects are not named here, so a service
// is recognised by the functions it registered.
struct Entry
{
    const char* name;
    eEngine::eInitializer::InitializeFunc initialize;
    eEngine::eInitializer::VoidFunc uninitialize;
    // Null for a service that registers no flip function; Matches then requires the ring's entry
    // to have none either.
    eEngine::eInitializer::VoidFunc flip;

    // All three pointers must agree. An entry with the right start function but a different
    // shut-down or flip function does not count as the service.
    bool Matches(const eEngine::eInitializer* e) const
    {
        return e->m_initialize == initialize && e->m_uninitialize == uninitialize && e->m_flip == flip;
    }
};

// The console unit's, then the engine unit's, in start-up order.
const Entry kFirst[] = {
    {"display list", &eDisplayList::Initialize, &eDisplayList::Uninitialize, &eDisplayList::Flip},
    {"vertex chunks", &eVertChunk::Initialize, &eVertChunk::Uninitialize, &eVertChunk::Flip},
    {"skinned vertex cache", &eSkinnedVertexCache::Initialize, &eSkinnedVertexCache::Uninitialize,
     &eSkinnedVertexCache::Flip},
    {"draw context", &eDrawContext::Initialize, &eDrawContext::Uninitialize, nullptr},
    {"input", &eInput::Initialize, &eInput::Uninitialize, nullptr},
    {"memory card", &eMemCard::Initialize, &eMemCard::Uninitialize, nullptr},
    {"movie", &eMovie::Initialize, &eMovie::Uninitialize, nullptr},
    {"navigation mesh", &eNavMesh::Initialize, &eNavMesh::Uninitialize, nullptr},
    {"occlusion", &eOcclusionBufferMgr::Initialize, &eOcclusionBufferMgr::Uninitialize, nullptr},
    {"user", &eUser::Initialize, &eUser::Uninitialize, nullptr},
};
// The materials unit's, then the effects unit's, the last of all.
const Entry kLast[] = {
    {"environment-map cache", &eEnvironmentMapCache::Initialize, &eEnvironmentMapCache::Uninitialize,
     &eEnvironmentMapCache::Flip},
    {"light environment", &eLightEnvironment::Initialize, &eLightEnvironment::Uninitialize, &eLightEnvironment::Flip},
    {"render-target cache", &eRenderTargetCache::Initialize, &eRenderTargetCache::Uninitialize,
     &eRenderTargetCache::Flip},
    {"effects pool", &eParticleBin::Initialize, &eParticleBin::Uninitialize, nullptr},
};

// Flattens the circular initializer list into a vector, in link order from s_pFirst, so that tests
// can index places and compare whole rings. Without a first entry the result is empty.
std::vector<const eEngine::eInitializer*> Ring()
{
    std::vector<const eEngine::eInitializer*> ring;
    const eEngine::eInitializer* first = eEngine::s_pFirst;
    if (!first)
        return ring;
    // The walk ends on coming back to the first entry, which is also where it begins, so the
    // condition has to be tested after the step. The limit of 1000 entries ends the walk if the
    // links never lead back to the first one.
    const eEngine::eInitializer* e = first;
    do
    {
        ring.push_back(e);
        e = e->m_next;
    } while (e != first && ring.size() < 1000);
    return ring;
}

TEST(eEngineInit, TheRingRunsTheUnitsInOrderWithTheMaterialsAndEffectsUnitsLast)
{
    // Calling the start-ups again changes nothing.
    const std::vector<const eEngine::eInitializer*> before = Ring();
    // Every call must report success although the units have been started already. Comparing the
    // rings by pointer then shows that no entry was added, dropped, replaced or moved.
    EXPECT_TRUE(eConsoleInit::Run());
    EXPECT_TRUE(eEngineInit::Run());
    EXPECT_TRUE(ePhysics::RegisterInitializer());
    EXPECT_TRUE(eMaterialInit::Run());
    EXPECT_TRUE(eEffectsInit::Run());
    const std::vector<const eEngine::eInitializer*> ring = Ring();
    EXPECT_EQ(ring, before);

    constexpr size_t kNumFirst = sizeof(kFirst) / sizeof(kFirst[0]);
    constexpr size_t kNumLast = sizeof(kLast) / sizeof(kLast[0]);
    // Guards the indexing below and the unsigned subtraction for the tail: with fewer than 10 + 4
    // entries, places would be read past the end or the subtraction could wrap.
    ASSERT_GE(ring.size(), kNumFirst + kNumLast);
    for (size_t i = 0; i < kNumFirst; ++i)
        EXPECT_TRUE(kFirst[i].Matches(ring[i])) << "place " << i << " holds the " << kFirst[i].name;
    // Place of the first entry from kLast. In a ring of 20 entries it would be 16, and the four
    // last services would have to fill places 16 to 19.
    const size_t tail = ring.size() - kNumLast;
    for (size_t i = 0; i < kNumLast; ++i)
        EXPECT_TRUE(kLast[i].Matches(ring[tail + i])) << "place " << tail + i << " holds the " << kLast[i].name;

    // Between them only the later units' (physics and the animation pool
    // among them), and no service twice.
    bool physics = false;
    bool animation = false;
    // Covers only the places between the two fixed groups. How many entries lie there and in which
    // order is left open, so units may add services here without a change to this test.
    for (size_t i = kNumFirst; i < tail; ++i)
    {
        // Physics is recognised by its start function alone, while the animation pool must also
        // have its own shut-down function and no flip.
        physics = physics || ring[i]->m_initialize == &ePhysics::Initialize;
        animation = animation || (ring[i]->m_initialize == &eAnimation::Initialize &&
                                  ring[i]->m_uninitialize == &eAnimation::Uninitialize && !ring[i]->m_flip);
        // The fixed places were matched above, so a match in the middle would mean that a service
        // is registered a second time.
        for (const Entry& entry : kFirst)
            EXPECT_FALSE(entry.Matches(ring[i])) << "the " << entry.name << " again at " << i;
        for (const Entry& entry : kLast)
            EXPECT_FALSE(entry.Matches(ring[i])) << "the " << entry.name << " early at " << i;
    }
    EXPECT_TRUE(physics);
    EXPECT_TRUE(animation);
}

TEST(eEngineInit, PoolsExistWithoutMemoryUntilTheirOwnersStart)
{
    for (size_t i = 0; i < kNumPools; ++i)
    {
        const Pool& p = kPools[i];
        // Name and flags are read from the pool now, whereas list membership and memory come from
        // the snapshot, since an earlier test may have given a pool memory by starting video.
        EXPECT_STREQ(p.pool->GetName(), p.name);
        EXPECT_EQ(p.pool->GetAllocator()->GetFlags(), p.allocatorFlags) << p.name;
        EXPECT_TRUE(g_atStart.inPoolRing[i]) << p.name;
        EXPECT_FALSE(g_atStart.poolHasMemory[i]) << p.name;
    }
}

TEST(eEngineInit, StartValues)
{
    // The times are compared as whole numbers after the conversion to int, so a fraction that the
    // conversion drops would not show here.
    EXPECT_EQ(static_cast<int>(g_atStart.updateTime), 20);
    EXPECT_EQ(static_cast<int>(g_atStart.doubleTapTime), 150);
    EXPECT_EQ(static_cast<int>(g_atStart.repeatTime), 37);
    EXPECT_EQ(static_cast<int>(g_atStart.repeatDelayTime), 300);
    EXPECT_EQ(static_cast<int>(g_atStart.inputTime), 0);
    EXPECT_EQ(static_cast<int>(g_atStart.savedInputTime), 0);
    EXPECT_TRUE(g_atStart.highlightHandlesNull);
    EXPECT_EQ(static_cast<int>(g_atStart.engineTime), 0);
    EXPECT_EQ(static_cast<int>(g_atStart.gameTime), 0);
    // The light-environment cells are never destroyed: nothing runs for
    // them at exit.
    static_assert(std::is_trivially_destructible_v<eLightEnvironment::eIBLInfo>);
}

TEST(eEngineInit, TheCompressorThreadWaitsSuspendedWithRoomForItsBuffers)
{
    const auto* thread = reinterpret_cast<const OSThread*>(eEnvironmentMapCache::s_compressor.GetThreadId());
    // Stops the test on null, because the next line hands the pointer to the OS.
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(OSGetThreadPriority(thread), cThread::OSPriorityOf(1));
    EXPECT_TRUE(g_atStart.compressorSuspended);
    EXPECT_FALSE(g_atStart.compressorBusy);

    // A compressor built the same way: suspended, with a stack from the aux
    // heap large enough for the working buffers of Run.
    cHandleMemInit::Ensure();
    const size_t before = MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap);
    {
        // The block limits the compressor's life: its destructor has run before the heap is
        // measured again below.
        eEnvironmentMapCompressor compressor;
        const auto* own = reinterpret_cast<const OSThread*>(compressor.GetThreadId());
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(OSIsThreadSuspended(own));
        EXPECT_EQ(OSGetThreadPriority(own), cThread::OSPriorityOf(1));
        // The drop in free space is a lower bound check, so heap overhead on top of the stack is
        // accepted.
        EXPECT_GE(before - MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap), 197712u);
    }
    // Exact equality: destroying a compressor that was never resumed has to give back everything
    // its construction took.
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(s_hAuxHeap), before);
}

// Video start-up runs the navigation mesh's initializer (its functions,
// taken from the program's ring, in a ring of their own): the "NavMesh" pool
// gets memory and the two shared containers exist; video shut-down takes
// both away again.
TEST(eEngineInit, TheNavMeshPoolHasMemoryBetweenVideoStartUpAndShutDown)
{
    // Stays null if no entry starts the navigation mesh; the assertion after the loop stops the
    // test before the pointer is used.
    const eEngine::eInitializer* registered = nullptr;
    for (const eEngine::eInitializer* e : Ring())
        if (e->m_initialize == &eNavMesh::Initialize)
            registered = e;
    ASSERT_NE(registered, nullptr);
    // The pool has to be without memory on entry, otherwise the check after video start-up would
    // prove nothing.
    ASSERT_EQ(eNavMesh::s_pool.GetAllocator()->GetStart(), nullptr);
    {
        IsolatedRing ring;
        // Built after the isolated ring and therefore destroyed before it. It reuses the
        // registered functions, so the test exercises what the program itself would run.
        eEngine::eInitializer nav(registered->m_initialize, registered->m_uninitialize, registered->m_flip);
        ASSERT_TRUE(eVideo::Initialize());
        EXPECT_NE(eNavMesh::s_pool.GetAllocator()->GetStart(), nullptr);
        // Takes the size from the current configuration if there is one, and otherwise from a
        // default-constructed one, which avoids following a null instance.
        const int32_t configured =
            eConfigBase::s_pInstance ? eConfigBase::s_pInstance->m_nNavMeshMemPoolSize : eConfigBase().m_nNavMeshMemPoolSize;
        // The mask clears the low eight bits, rounding the request down to a multiple of 256: a
        // request of 1000 bytes would give a pool of 768.
        EXPECT_EQ(eNavMesh::s_pool.GetAllocator()->GetSize(), eNavMesh::GetPoolRequest(configured) & ~255u);
        EXPECT_NE(eNavMesh::s_dataWalkable, nullptr);
        EXPECT_NE(eNavMesh::s_dataCollider, nullptr);
        // Called inside the block, while the initializer is still alive and its shut-down function
        // can still be reached.
        eVideo::Uninitialize();
    }
    EXPECT_EQ(eNavMesh::s_pool.GetAllocator()->GetStart(), nullptr);
    EXPECT_EQ(eNavMesh::s_dataWalkable, nullptr);
    EXPECT_EQ(eNavMesh::s_dataCollider, nullptr);
}
} // namespace eEngineInitTest
