// One view through a renderer as the draw context runs it: Begin (view
// surfaces, named surfaces and two buffer targets over six descriptions),
// each step in order with its buffer looked up (four bins, each drawing a
// ring of three groups through their callbacks, a quad step and a
// fixed-function step in a split view), then End. Host surfaces stand in for
// a platform that creates them.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderFixedFunction.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderQuad.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds a small renderer by hand and times whole views through it. The BenchRenderer constructor
// fills the surface, buffer and step arrays before it calls Initialize, and View then runs the
// steps between Begin and End on a draw context that lives across iterations. The steps are
// chained by a group index that Draw takes and returns, and the group callbacks report only
// through the global counter below.
int g_groupsDrawn = 0;

void CountGroup(eDrawContext&, eDrawContext::eInfoGroup*)
{
    ++g_groupsDrawn;
}

class BenchRenderer
{
public:
    static constexpr int kBins = 4;

    BenchRenderer()
    {
        eRenderSurface::s_bHostSurfaces = true;
        eRenderTargetMgr::InitializeFreeList();
        cManager::Add(m_type);
        cManager::Add(m_pass);
        // Entry i gets named slot i and id 100 + i, so the ids run from 100 to 105. The buffers
        // below refer to surfaces by these ids, so reordering the tables changes what they point
        // at.
        const uint32_t sources[] = {0, 0, 1, 2, 0, 0};
        const eRenderSurface::eFormat formats[] = {eRenderSurface::kFormatColor, eRenderSurface::kFormatDepth,
                                                   eRenderSurface::kFormatNone,  eRenderSurface::kFormatNone,
                                                   eRenderSurface::kFormatColor, eRenderSurface::kFormatNone};
        for (int i = 0; i < 6; ++i)
        {
            auto* d = new (&m_pool) eRenderBufferSurface(nullptr);
            d->m_nSource = sources[i];
            d->m_format = formats[i];
            d->m_nNamedSlot = static_cast<uint32_t>(i);
            d->m_nId = 100 + static_cast<uint32_t>(i);
            d->Reset(&m_pool, false);
            m_renderer->m_surfaces.InsertAt(i, d);
        }
        // The steps ask for ids 7 and 8 in m_nBufferId. Buffer 7 has colour surface 100 and buffer
        // 8 has 104; both share depth surface 101.
        for (int b = 0; b < 2; ++b)
        {
            auto* buffer = new (&m_pool) eRenderBuffer(nullptr);
            buffer->m_nColorSurfaceIds[0] = b == 0 ? 100 : 104;
            buffer->m_nDepthSurfaceId = 101;
            buffer->m_nId = 7 + static_cast<uint32_t>(b);
            m_renderer->m_buffers.InsertAt(b, buffer);
        }
        for (int i = 0; i < kBins; ++i)
        {
            auto* bin = new (&m_pool) eRenderBin(m_renderer);
            bin->m_materialType = m_type;
            bin->m_renderPass = m_pass;
            // Bins 0 and 2 name buffer 7, bins 1 and 3 carry id 0, so neighbouring bins differ in
            // buffer id.
            bin->m_nBufferId = i % 2 == 0 ? 7 : 0;
            m_renderer->m_steps.InsertAt(i, bin);
            for (int g = 0; g < 3; ++g)
            {
                eDrawContext::eInfoGroup& group = m_groups[i][g];
                group.m_pBin = bin;
                group.m_pDrawCallback = &CountGroup;
                // Closes the ring: 0 to 1, 1 to 2, 2 back to 0. No link is null, so a walk has to
                // stop when it meets its first group again.
                group.m_pNext = &m_groups[i][(g + 1) % 3];
            }
        }
        auto* quad = new (&m_pool) eRenderQuad(m_renderer);
        quad->m_nBufferId = 8;
        quad->m_materials.SetSize(2);
        m_renderer->m_steps.InsertAt(kBins, quad);
        m_renderer->m_steps.InsertAt(kBins + 1, new (&m_pool) eRenderFixedFunction(m_renderer));
        m_renderer->Initialize(640, 480);
        const eViewport split(0, 0, 320, 480);
        m_dc.SetViewport(&split, true);
    }
    // The renderer goes before the pass and the type that its bins were given. The host flag is
    // static, so it is put back for whatever runs next in the process.
    ~BenchRenderer()
    {
        m_renderer->Uninitialize();
        delete m_renderer;
        delete m_pass;
        delete m_type;
        eRenderSurface::s_bHostSurfaces = false;
    }

    void View()
    {
        const eViewport viewport(0, 0, 320, 480);
        m_renderer->Begin(m_dc, nullptr, 0, viewport);
        int group = 0;
        for (int i = 0; i < m_renderer->m_steps.GetSize(); ++i)
        {
            const eRenderEntry* step = m_renderer->m_steps[i];
            eRenderTarget* target = nullptr;
            // A step without a buffer target is skipped and leaves the group index alone, so the
            // next step starts at the same ring.
            if (!m_renderer->FindBufferTarget(step->m_nBufferId, &target))
                continue;
            // Once the index reaches 4 the rings are used up, and later steps get null rather than
            // an address past m_groups.
            eDrawContext::eInfoGroup* g = group < kBins ? &m_groups[group][0] : nullptr;
            group = step->Draw(m_dc, false, m_camera, viewport, g, group);
        }
        m_renderer->End(m_dc, nullptr, 0, viewport);
    }

private:
    // Has to stay ahead of the pointers below: their initializers allocate from it, and it is
    // destroyed after them.
    cDynamicMemPool m_pool{"renderer bench", 64 * 1024, 0};
    eMaterialType* m_type = new (&m_pool) eMaterialType(nullptr);
    eRenderPass* m_pass = new (&m_pool) eRenderPass(nullptr);
    eRenderer* m_renderer = new (&m_pool) eRenderer(nullptr);
    eDrawContext::eInfoGroup m_groups[kBins][3];
    eDrawContext m_dc;
    eCamera m_camera;
};

void BM_RendererView(benchmark::State& state)
{
    BenchRenderer renderer;
    g_groupsDrawn = 0;
    for (auto _ : state)
        renderer.View();
    benchmark::DoNotOptimize(g_groupsDrawn);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RendererView);
} // namespace
