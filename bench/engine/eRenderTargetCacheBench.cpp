// The render-target cache as the lights use it for their shadow maps: 1,000
// handles asked for every frame and stamped, with host surfaces standing in
// for a platform that creates them. Steady: every target fits in the pool
// and each request keeps its target. Evicting: the pool holds half of them,
// so each frame half the handles evict the least recently used entries.
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRenderTargetMgr.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kHandles = 1000;

class ShadowMaps
{
public:
    // Takes targets until only free are left for the cache.
    explicit ShadowMaps(int free) : m_handles(kHandles)
    {
        eRenderSurface::s_bHostSurfaces = true;
        eRenderTargetMgr::InitializeFreeList();
        while (eRenderTargetMgr::s_pFirstFree && Free() > free)
            m_fillers.push_back(eRenderTargetMgr::Allocate(eRenderSurface::kSurfaceType2D, 0, 0, 0,
                                                           eRenderSurface::kFormatNone, eRenderSurface::kFormatNone));
    }
    ~ShadowMaps()
    {
        eRenderTargetCache::InvalidateAll();
        for (eRenderTarget* t : m_fillers)
            eRenderTargetMgr::Free(t);
        eRenderSurface::s_bHostSurfaces = false;
    }

    // One frame: every light asks for its map and marks it used.
    int Frame()
    {
        ++eVideo::s_nCurFrame;
        int drawn = 0;
        for (eRenderTargetCacheHandle& h : m_handles)
        {
            if (!eRenderTargetCache::Allocate(&h, eRenderSurface::kSurfaceType2D, 256, 256, 0x80,
                                              eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth))
                continue;
            eRenderTargetCache::Update(&h);
            ++drawn;
        }
        return drawn;
    }

private:
    static int Free()
    {
        int n = 0;
        const eRenderTarget* t = eRenderTargetMgr::s_pFirstFree;
        do
        {
            ++n;
            t = t->m_pNext;
        } while (t != eRenderTargetMgr::s_pFirstFree);
        return n;
    }

    std::vector<eRenderTargetCacheHandle> m_handles;
    std::vector<eRenderTarget*> m_fillers;
};

void RunFrames(benchmark::State& state, int free)
{
    const int32_t savedFrame = eVideo::s_nCurFrame;
    {
        ShadowMaps maps(free);
        maps.Frame();
        for (auto _ : state)
            benchmark::DoNotOptimize(maps.Frame());
        state.SetItemsProcessed(state.iterations() * kHandles);
    }
    eVideo::s_nCurFrame = savedFrame;
}

void BM_ShadowMapCacheSteadyFrame(benchmark::State& state)
{
    RunFrames(state, eRenderTargetMgr::kNumTargets);
}
BENCHMARK(BM_ShadowMapCacheSteadyFrame);

void BM_ShadowMapCacheEvictingFrame(benchmark::State& state)
{
    RunFrames(state, kHandles / 2);
}
BENCHMARK(BM_ShadowMapCacheEvictingFrame);
} // namespace
