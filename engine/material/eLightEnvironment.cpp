/*
 * Shares one render target among many lighting positions by dividing it into a grid of cells.
 * Initialize lays out the cells once, RequestDiffuseEnv hands them out during a frame, Render
 * looks at how many were taken, and Flip makes them free again. Cell 0 is never handed out for a
 * position; it is the fallback rectangle. GetAmbientColor stands apart from the grid and blends
 * the world's probe samples into one colour.
 */
#include "engine/material/eLightEnvironment.h"

#include "engine/material/eIBLProbeTree.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderTarget.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"

eLightEnvironment::eIBLInfo eLightEnvironment::s_pEnv[eLightEnvironment::kNumCells];
// The next free cell. It starts at 1 because cell 0 is the shared fallback.
int eLightEnvironment::s_nEnv = 1;
eRenderTarget* eLightEnvironment::s_pRenderTarget = nullptr;

namespace
{
// The cells are drawn with the probe samples in custom attributes, their
// frame in the tangent, normal and binormal.
constexpr unsigned kCellVertexFormat = 0x3FF9;

const eMaterial* LightEnvironmentMaterial()
{
    const eRendererConfig* config = eRendererConfig::Get();
    return config ? config->m_lightEnvMaterial.Get() : nullptr;
}
} // namespace

bool eLightEnvironment::Initialize()
{
    if (!PlatformInitialize())
        return false;
    const float o = eVideo::GetCenterTexelOffset();
    constexpr float kTexel = 1.0f / kTargetSize;
    for (int r = 0; r < kGridSize; ++r)
    {
        for (int c = 0; c < kGridSize; ++c)
        {
            eIBLInfo& cell = s_pEnv[r * kGridSize + c];
            // The first two values lie 8 texels in from the cell's left and top, the last two are
            // 7 texels; all are divided by the target size. The corners below stay in texels.
            cell.m_rectangle.Set((8 + kCellSize * c) * kTexel, (8 + kCellSize * r) * kTexel, 7 * kTexel, 7 * kTexel);
            const float left = static_cast<float>(kCellSize * c) + o;
            const float right = static_cast<float>(kCellSize * (c + 1)) + o;
            const float top = static_cast<float>(kCellSize * r) + o;
            const float bottom = static_cast<float>(kCellSize * (r + 1)) + o;
            cell.m_corners[0].Set(left, 0.0f, top);
            cell.m_corners[1].Set(right, 0.0f, top);
            cell.m_corners[2].Set(left, 0.0f, bottom);
            cell.m_corners[3].Set(right, 0.0f, bottom);
        }
    }
    s_nEnv = 1;
    return true;
}

void eLightEnvironment::Uninitialize()
{
    if (s_pRenderTarget)
        eRenderTargetMgr::Free(s_pRenderTarget);
    // Clearing the pointer makes a second call do nothing and makes Render return early.
    s_pRenderTarget = nullptr;
}

void eLightEnvironment::Flip()
{
    s_nEnv = 1;
}

bool eLightEnvironment::RequestDiffuseEnv(const mVec3& position, bool wanted, mVec4* rectangle)
{
    // An unwanted request, a missing material or a full grid all share cell 0, and no cell is used
    // up. The result is true in every case, so callers cannot tell the fallback by it.
    if (!wanted || !LightEnvironmentMaterial() || s_nEnv >= kNumCells)
    {
        *rectangle = s_pEnv[0].m_rectangle;
        return true;
    }
    eIBLInfo& cell = s_pEnv[s_nEnv++];
    cell.m_position = position;
    *rectangle = cell.m_rectangle;
    return true;
}

void eLightEnvironment::GetAmbientColor(const eWorld* world, const mVec3& position, mVec3* colour)
{
    eIBLProbeSample samples[eIBLProbeSample::kMaxSamples];
    const int count = world ? world->GetIBLSamples(position, samples) : 0;
    if (count == 0)
    {
        colour->Set(0.5f, 0.5f, 0.5f);
        return;
    }
    mVec3 sum(0.0f, 0.0f, 0.0f);
    // By now m_fDistance holds each sample's weight, not a distance. Reds of 0.4 and 0.8 weighted
    // 0.75 and 0.25 sum to 0.5, which the 1.5 below raises to 0.75; a sum of 0.8 would reach 1.2
    // and be clamped to 1. The grey used without samples is not scaled.
    for (int i = 0; i < count; ++i)
        sum.AddScaled(samples[i].m_colour, samples[i].m_fDistance);
    auto clamp = [](float v) { return v <= 0.0f ? 0.0f : v >= 1.0f ? 1.0f : v; };
    colour->Set(clamp(sum.x * 1.5f), clamp(sum.y * 1.5f), clamp(sum.z * 1.5f));
}

void eLightEnvironment::Render(eDrawContext& dc, const eCamera&, const eWorld*)
{
    // Nothing makes a target on this console: there is nothing to draw into.
    if (!s_pRenderTarget)
        return;
    const eMaterial* material = LightEnvironmentMaterial();
    // This test precedes the clear, so without a material or its template the target is not even
    // cleared.
    if (!material || !material->m_template.Get())
        return;
    if (s_nEnv <= 1)
    {
        // No cell this frame: the target is only cleared.
        s_pRenderTarget->Select(dc, 0, 1, 0, 1.0f, 0, nullptr);
        s_pRenderTarget->Unselect(dc, 0, nullptr);
        return;
    }
    // The console's vertex chunks hold no custom attributes, so the chunk of
    // the cells cannot be begun and nothing is drawn.
    const int cells = s_nEnv - 1;
    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kQuads, cells, 4 * cells, kCellVertexFormat, 0))
        return;
    chunk.End();
}
