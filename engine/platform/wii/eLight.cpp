// The console half of the lights. This console has no stencil buffer, so
// the stencil hooks around a light's volumes do nothing and the volumes are
// drawn with the light's constant state. Nor can its pixels read the depth
// buffer, so a screen quad cannot find out by itself which pixels lie in the
// light's reach or how far from the light they are.
//
// The depth test can: the first quad of a light is drawn as its volumes,
// scaled about their origin into nested shells. For each shell the faces
// that turn away from the camera and lie behind the scene add the shell's
// share of the colour, then the faces that turn towards the camera and lie
// behind the scene take it off again. A pixel whose surface lies inside the
// shell keeps the share (its far side is behind the surface, its near side
// in front); a surface in front of the shell gets both and keeps nothing;
// one beyond it gets neither. So each pixel gets the shares of the shells
// around its surface: the light falls off in steps from the middle to the
// volume's edge, adds nothing outside it, and nothing to what stands
// between it and the camera, with the camera inside the volume or not.
//
// Each share is a whole number of the frame buffer's colour steps, so that
// adding and taking it off leaves a colour as it was (a colour within a
// share of white in front of a light can lose what the add clamped). Eight
// shells give a lamp's channel in RGB565 one or two steps a shell.
#include "engine/geom/eLight.h"

#include "core/cSaturate.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "sdk/gx/GX.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shells of a light that falls off; one that does not has one.
constexpr int kShells = 8;
}

void eLight::SetupStencilMask(eDrawContext&, bool, eViewport*, bool) {}

void eLight::SetupStencilTest(eDrawContext&) {}

void eLight::DisableStencil(eDrawContext&) {}

void eLight::DrawQuadInVolumes(eDrawContext& dc, const eCamera& camera, bool bounded, int count,
                               const eLightStencilVolume* volumes) const
{
    using eVP = eVideoPlatform;
    if (count <= 0 || !volumes)
        return;

    // The colour a volume adds: the quad's material colour as applied
    // (alpha included, the blend being additive), times the volume's light;
    // in whole colour steps of the frame buffer. Each volume adds its own
    // part of the light, so where two overlap each part is added once.
    const eColor quad = eVP::s_rstate.m_materialColor;
    const float alpha = static_cast<float>(quad.A()) / 255.0f;
    int step[3];
    eVP::GetColorStep(step);
    const auto volumeSteps = [&](int v, int steps[3], float* falloff) {
        mVec4 light;
        GetVolumeLight(v, &light, falloff);
        const float peak[3] = {static_cast<float>(quad.R()) * light.x * alpha,
                               static_cast<float>(quad.G()) * light.y * alpha,
                               static_cast<float>(quad.B()) * light.z * alpha};
        for (int ch = 0; ch < 3; ++ch)
            steps[ch] = std::clamp(cFloatToInt(std::round(peak[ch] / static_cast<float>(step[ch]))), 0,
                                   255 / step[ch]);
        return steps[0] != 0 || steps[1] != 0 || steps[2] != 0;
    };
    bool any = false;
    for (int v = 0; v < count && !any; ++v)
    {
        int steps[3];
        float falloff;
        any = volumeSteps(v, steps, &falloff);
    }
    if (!any)
        return;

    const eVP::eRenderState saved = eVP::s_rstate;
    dc.ApplyCamera(camera);
    if (eVP::s_rstate.m_bFogOn)
        eVP::SetFog(false);
    eVP::SetTextures(dc, nullptr, nullptr);
    eVP::EnableLighting(false);
    eVP::SetAmbientColorVC(eColor(0u));
    eVP::SetAlphaRef(false, 0);
    eVP::EnableColorWrite(true);
    eVP::SetZMode(false, true, GX_GREATER);
    eVP::SetAlphaBlendEnable(true);
    // The volumes' triangles turn counter-clockwise seen from outside, which
    // reaches the pipe as its back faces: culling back faces keeps a
    // volume's far side, culling front faces its near side; drawn mirrored,
    // the two are exchanged.
    const GXCullMode keepFar = dc.m_bFlipBFC ? GX_CULL_FRONT : GX_CULL_BACK;
    const GXCullMode keepNear = dc.m_bFlipBFC ? GX_CULL_BACK : GX_CULL_FRONT;

    // The light is full out to the falloff fraction of the reach and falls
    // evenly to nothing at its edge. Shell k (1 the outermost) ends where
    // that falloff passes k - 1/2 of the shells, and adds the steps the
    // shells inside it have not.
    const int shells = bounded ? kShells : 1;
    for (int v = 0; v < count; ++v)
    {
        const eLightStencilVolume& volume = volumes[v];
        const int triangles = volume.m_nIndexCount / 3;
        int steps[3];
        float falloff;
        if (!volume.m_pVertices || !volume.m_pIndices || triangles <= 0 || !volumeSteps(v, steps, &falloff))
            continue;
        const float full = bounded ? std::clamp(falloff, 0.0f, 1.0f) : 1.0f;
        eVertChunk chunk;
        if (!chunk.Begin(eVertChunk::kTriangles, triangles, 3 * triangles, eVertChunk::kPosition, 0))
            break;
        for (int i = 0; i < 3 * triangles; ++i)
        {
            const uint16_t index = volume.m_pIndices[i];
            mVec3 p(0.0f, 0.0f, 0.0f);
            if (index < volume.m_nVertexCount)
                p.Scale(volume.m_pVertices[index], volume.m_fScale);
            chunk.AddPosition(p);
        }
        chunk.End();
        for (int k = shells; k >= 1; --k)
        {
            int share[3];
            for (int ch = 0; ch < 3; ++ch)
                share[ch] = (steps[ch] * k / shells - steps[ch] * (k - 1) / shells) * step[ch];
            if (share[0] == 0 && share[1] == 0 && share[2] == 0)
                continue;
            const float reach =
                shells == 1 ? 1.0f : 1.0f - (1.0f - full) * (static_cast<float>(k) - 0.5f) / static_cast<float>(shells);
            eVP::SetLocalToWorld(volume.m_frame, mVec3(reach, reach, reach));
            eVP::SetMaterialColor(eColor(0xFF000000u | (uint32_t(share[0]) << 16) | (uint32_t(share[1]) << 8) |
                                         uint32_t(share[2])));
            eVP::SetBlendMode(eMaterialRenderState::kBlendAdditive);
            eVP::SetCullMode(keepFar, false);
            chunk.Draw(dc);
            eVP::SetBlendMode(eMaterialRenderState::kBlendSubtractive);
            eVP::SetCullMode(keepNear, false);
            chunk.Draw(dc);
        }
    }

    // Back to the quad's state: what the cache restores, then the camera's
    // matrix and fog that applying the view's camera replaced.
    eVP::RestoreState(dc, saved);
    eVP::eRenderState& s = eVP::s_rstate;
    s.m_worldToView = saved.m_worldToView;
    s.m_fFogStart = saved.m_fFogStart;
    s.m_fFogEnd = saved.m_fFogEnd;
    s.m_fFogNear = saved.m_fFogNear;
    s.m_fFogFar = saved.m_fFogFar;
    s.m_fogColor = saved.m_fogColor;
    s.m_bFogWanted = saved.m_bFogWanted;
    eVP::SetFog(saved.m_bFogOn);
}
