// One compression of an environment map: six captured 128 x 128 faces halved,
// seamed and written as six levels into a cache entry. Host surfaces give
// the command and the entry their memory; the compression runs on the
// benchmark's thread.
#include "engine/material/eEnvironmentMapCache.h"

#include "engine/render/eRenderSurface.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EnvironmentMapCompression(benchmark::State& state)
{
    eRenderSurface::s_bHostSurfaces = true;
    if (!eEnvironmentMapCache::Initialize())
    {
        state.SkipWithError("no host memory for the cache");
        return;
    }
    eRenderSurface::s_bHostSurfaces = false;
    eEnvironmentMapCompressor& compressor = eEnvironmentMapCache::s_compressor;
    eEnvironmentMapCompressor::eCommand& command = compressor.GetCommand();
    for (int face = 0; face < 6; ++face)
    {
        command.m_platform.Lock(face);
        for (uint32_t i = 0; i < 128 * 128; ++i)
            command.m_platform.m_pSource[i] = eColor((i * 2654435761u + static_cast<uint32_t>(face)) | 0xFF000000u);
        command.m_platform.Unlock(face);
    }
    eEnvironmentMapCacheEntry& entry = eEnvironmentMapCache::s_entries[0];
    for (auto _ : state)
    {
        {
            cLockRef hold(command.m_mutex, true);
            command.m_pEntry = &entry;
            command.m_nState = eEnvironmentMapCompressor::kCompressing;
        }
        compressor.Run();
        entry.m_platform.Lock(0, 5);
        benchmark::DoNotOptimize(entry.m_platform.m_pDest[0]);
        entry.m_platform.Unlock(0, 5);
    }
    command.m_pEntry = nullptr;
    eEnvironmentMapCache::Uninitialize();
    state.SetItemsProcessed(state.iterations() * 6 * 128 * 128);
}
BENCHMARK(BM_EnvironmentMapCompression)->Unit(benchmark::kMicrosecond);
} // namespace
