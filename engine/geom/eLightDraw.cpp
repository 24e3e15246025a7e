// The light pass: a light is applied in screen space, one quad per material
// layer over the rectangle its volume can touch, with the stencil hooks run
// over its volumes. Also the shared unit volumes the kinds draw with.
#include "engine/geom/eLight.h"

#include "core/cSaturate.h"
#include "engine/geom/eLightShadowFields.h"
#include "engine/geom/eLightTypeTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexture.h"
#include "engine/material/eTextureCube.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRendererConfig.h"
#include "math/mBasis.h"
#include "math/mFrustum.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
// Makes a triangle turn counter-clockwise seen from outside: its normal
// points away from a point inside the volume.
void Orient(const mVec3* verts, uint16_t* tri, const mVec3& inside)
{
    const mVec3& a = verts[tri[0]];
    const mVec3& b = verts[tri[1]];
    const mVec3& c = verts[tri[2]];
    mVec3 ab, ac, normal, centroid;
    ab.Sub(b, a);
    ac.Sub(c, a);
    normal.Cross(ab, ac);
    centroid.AddScaled(a, 1.0f / 3.0f, b, 1.0f / 3.0f, c, 1.0f / 3.0f);
    centroid.Sub(inside);
    // A negative product means the normal faces the inside point. Swapping two corners reverses
    // the winding and with it the normal.
    if (normal.Dot(centroid) < 0.0f)
        std::swap(tri[1], tri[2]);
}

// The unit sphere: an icosahedron whose faces are split into nine, its
// points pushed out to radius 1 (92 vertices, 180 triangles).
struct SphereVolume
{
    mVec3 verts[eLight::kSphereVerts];
    uint16_t indices[eLight::kSphereIndices];
    int numVerts = 0;

    // Returns the index of a point already stored within 1e-4, or appends it. The twenty faces
    // make ten points each, 200 in all; merging those on shared corners and edges brings them to
    // 92. Without it the array would overflow.
    uint16_t Find(const mVec3& p)
    {
        for (int i = 0; i < numVerts; ++i)
            if (verts[i].DistanceSquared(p) < 1e-8f)
                return static_cast<uint16_t>(i);
        verts[numVerts] = p;
        return static_cast<uint16_t>(numVerts++);
    }

    SphereVolume()
    {
        // The golden ratio: the corners of three rectangles with sides 2 and 2t are the twelve
        // corners of a regular icosahedron.
        const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
        const mVec3 ico[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
        static constexpr uint8_t kFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
        // Edge divisions per face. The vertex and index counts follow from it (10 * n * n + 2
        // points, 20 * n * n triangles), so a change here needs new array sizes as well.
        constexpr int n = 3;
        int next = 0;
        for (const auto& face : kFaces)
        {
            const mVec3& a = ico[face[0]];
            const mVec3& b = ico[face[1]];
            const mVec3& c = ico[face[2]];
            uint16_t p[n + 1][n + 1] = {};
            // Walks the face as a triangular grid of weights that add up to 1. For example, i = 1
            // and j = 1 weigh the three corners a third each, the middle of the face.
            for (int i = 0; i <= n; ++i)
                for (int j = 0; i + j <= n; ++j)
                {
                    mVec3 q;
                    q.AddScaled(a, static_cast<float>(n - i - j) / n, b, static_cast<float>(i) / n, c,
                                static_cast<float>(j) / n);
                    // Normalising comes before Find, so that the same edge point reached from two
                    // faces ends up close enough to be merged, and the stored vertices lie on the
                    // unit sphere.
                    q.Normalize();
                    p[i][j] = Find(q);
                }
            for (int i = 0; i < n; ++i)
                for (int j = 0; i + j < n; ++j)
                {
                    const uint16_t up[3] = {p[i][j], p[i + 1][j], p[i][j + 1]};
                    for (uint16_t v : up)
                        indices[next++] = v;
                    // The gaps between the upright triangles are filled by inverted ones, which
                    // fit where i + j is below n - 1. With n = 3 that makes six upright and three
                    // inverted triangles.
                    if (i + j < n - 1)
                    {
                        const uint16_t down[3] = {p[i + 1][j], p[i + 1][j + 1], p[i][j + 1]};
                        for (uint16_t v : down)
                            indices[next++] = v;
                    }
                }
        }
        // The face table and the grid need not agree on a winding, since each triangle is turned
        // here, with the centre of the sphere as the inside point.
        for (int k = 0; k < eLight::kSphereIndices; k += 3)
            Orient(verts, &indices[k], mVec3(0.0f, 0.0f, 0.0f));
    }
};

// The unit hemisphere over +Y: five rings of twelve points from the base
// circle up to 72 degrees, the pole, and the base closed by a fan over the
// base circle (61 vertices, 118 triangles).
struct HemiSphereVolume
{
    static constexpr int kRings = 5;
    static constexpr int kSides = 12;
    // The pole comes after the 5 * 12 ring points, at index 60, which makes it the last of the 61
    // vertices.
    static constexpr int kPole = kRings * kSides;

    mVec3 verts[eLight::kHemiSphereVerts];
    uint16_t indices[eLight::kHemiSphereIndices];

    // Side 12 wraps round to side 0, so the loops can ask for s + 1 on the last side and close the
    // ring.
    static uint16_t At(int ring, int side) { return static_cast<uint16_t>(ring * kSides + side % kSides); }

    HemiSphereVolume()
    {
        constexpr float kPi = 3.14159265358979f;
        for (int r = 0; r < kRings; ++r)
        {
            // Rings are 18 degrees apart, from 0 at the base to 72 for the last. The pole is
            // stored once on its own instead of as a ring of twelve equal points.
            const float elevation = static_cast<float>(r) * (kPi / 2.0f) / kRings;
            for (int s = 0; s < kSides; ++s)
            {
                const float azimuth = static_cast<float>(s) * 2.0f * kPi / kSides;
                verts[At(r, s)] = mVec3(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                                        std::cos(elevation) * std::sin(azimuth));
            }
        }
        verts[kPole] = mVec3(0.0f, 1.0f, 0.0f);
        int next = 0;
        auto add = [&](uint16_t a, uint16_t b, uint16_t c) {
            indices[next++] = a;
            indices[next++] = b;
            indices[next++] = c;
        };
        // Four bands of twelve quads, two triangles each, make 96 triangles. The cap adds 12 and
        // the base fan 10, which gives the 118 the index array holds.
        for (int r = 0; r + 1 < kRings; ++r)
            for (int s = 0; s < kSides; ++s)
            {
                add(At(r, s), At(r + 1, s), At(r + 1, s + 1));
                add(At(r, s), At(r + 1, s + 1), At(r, s + 1));
            }
        for (int s = 0; s < kSides; ++s)
            add(At(kRings - 1, s), At(kRings - 1, s + 1), kPole);
        // The fan starts from base vertex 0, so the closed base needs no centre vertex.
        for (int s = 1; s + 1 < kSides; ++s)
            add(At(0, 0), At(0, s), At(0, s + 1));
        // The inside point is raised off the base plane. With the origin, the base triangles would
        // give a product of zero and their winding could not be decided.
        for (int k = 0; k < eLight::kHemiSphereIndices; k += 3)
            Orient(verts, &indices[k], mVec3(0.0f, 0.25f, 0.0f));
    }
};

// Both volumes are built during static initialisation and are const afterwards. Static
// initialisers in other source files cannot rely on their contents yet, because the order between
// files is not fixed.
const SphereVolume s_sphere;
const HemiSphereVolume s_hemiSphere;

// The tag of a light quad's draw state by the effective shadow type of
// buffer 0.
uint32_t QuadTag(int shadowType)
{
    return shadowType == 2 ? 0xFF0C0808u : (shadowType == 1 ? 0xFF08080Cu : 0xFF080C08u);
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Vertex-chunk components: position only for a volume; position,
// texture coordinate and colour for a quad.
constexpr unsigned kVolumeComponents = eVertChunk::kPosition;
constexpr unsigned kVolumeFlags = 4;
// Has to match what Draw adds for each quad corner: a position, a colour and a texture coordinate.
constexpr unsigned kQuadComponents = eVertChunk::kPosition | eVertChunk::kTexCoord | eVertChunk::kColor;
} // namespace

// The class members are references into the volumes above, so the tables exist once and their
// array sizes are checked by the compiler.
const mVec3 (&eLight::s_sphereStencilVerts)[eLight::kSphereVerts] = s_sphere.verts;
const uint16_t (&eLight::s_sphereStencilIndices)[eLight::kSphereIndices] = s_sphere.indices;
const mVec3 (&eLight::s_hemiSphereStencilVerts)[eLight::kHemiSphereVerts] = s_hemiSphere.verts;
const uint16_t (&eLight::s_hemiSphereStencilIndices)[eLight::kHemiSphereIndices] = s_hemiSphere.indices;
// Corners: bit 0 right, bit 1 top, bit 2 far. Near, far, left, right,
// bottom, top.
const uint16_t eLight::s_frustumStencilIndices[eLight::kFrustumIndices] = {
    0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6};

// Narrows the current scissor to the screen rectangle around the frustum's eight corners. Whenever
// that rectangle cannot be had, or does not overlap the scissor, the output stays the whole
// current scissor, so a caller does not get an empty rectangle.
void eLight::ComputeScissor(eDrawContext& dc, const eCamera& camera, const mFrustum& frustum, eViewport* out)
{
    *out = dc.GetCurScissor();
    mVec3 corners[8];
    frustum.GetCorners(corners);
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    const int width = camera.GetViewport().m_w;
    const int height = camera.GetViewport().m_h;
    const mMatrix4& m = camera.GetWorldToProjection();
    const float halfWidth = static_cast<float>(width) / 2.0f;
    const float halfHeight = static_cast<float>(height) / 2.0f;
    for (const mVec3& c : corners)
    {
        // The clip position as eCamera::XformWorldToScreen computes it, once
        // for the test and the projection.
        float clip[4];
        for (int j = 0; j < 4; ++j)
            clip[j] = c.x * m[0][j] + c.y * m[1][j] + c.z * m[2][j] + m[3][j];
        // A corner at or behind the eye's plane: the light may cover
        // anything in view.
        if (!(clip[3] > 0.0f))
            return;
        const float k = 1.0f / clip[3];
        const float x = halfWidth * k * clip[0] + halfWidth;
        // Clip space points up and the screen down, so y is flipped. With a height of 480, a
        // projected y of 1 lands at 0 and -1 at 480.
        const float y = static_cast<float>(height) - (halfHeight * k * clip[1] + halfHeight);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The edges are worked out in 64 bits so that origin plus size cannot overflow. For a scissor
    // from 0 to 640 and corners from 100 to 900, x0 is 100, x1 is 640 and the width 540.
    const int64_t x0 = std::max<int64_t>(out->m_x, cFloatToInt(minX));
    const int64_t x1 = std::min<int64_t>(int64_t(out->m_x) + out->m_w, cFloatToInt(maxX));
    const int64_t y0 = std::max<int64_t>(out->m_y, cFloatToInt(minY));
    const int64_t y1 = std::min<int64_t>(int64_t(out->m_y) + out->m_h, cFloatToInt(maxY));
    if (x1 - x0 > 0 && y1 - y0 > 0)
        *out = eViewport(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                         static_cast<int32_t>(y1 - y0));
}

// Checks that the shadow maps are ready, marks the volumes in the stencil, then draws the material
// and its layer materials as screen quads. Afterwards it drops the dynamic maps and gives back the
// texture references. The caller supplies the volumes with their frames and scales.
void eLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                  const eDrawContext::eState& state, const mOCS& frame, bool useVolumes, bool maskFlag, int count,
                  const eLightStencilVolume* volumes) const
{
    if (!GetTemplate())
        return;
    eTexture* procedural = m_attenuationTexture.Get();
    // Keeps the pointer just in the case where Cull took a reference on the texture. Otherwise it
    // is null and release does nothing.
    if (!(camera.GetCullType() & kCullViewPasses) || !procedural || !procedural->IsProcedural())
        procedural = nullptr;
    // Each return below this point has to call it once, or the reference taken in Cull stays held.
    auto release = [procedural] {
        if (procedural)
            procedural->Unref();
    };

    // A light whose shadow maps are not all there is skipped this frame
    // rather than drawn unshadowed.
    const int buffers = GetNumShadowBuffers(dc);
    for (int i = 0; i < buffers; ++i)
    {
        const int type = GetShadowType(dc, i, camera);
        // A dynamic buffer needs a valid entry and also the flag SubCull sets; for a cached one
        // the valid entry is enough.
        if (type != 0 && (!eRenderTargetCache::IsValid(&m_shadowCache[i]) || (type == 2 && !m_bDynamicShadowDrawn)))
        {
            release();
            return;
        }
    }

    const eMaterial* material = GetMaterial(dc, camera);
    if (!material)
    {
        release();
        return;
    }
    const eMaterialTemplate* materialTemplate = material->m_template.Get();
    mFrustum local;
    GetLocalFrustum(dc, &local, camera);
    mFrustum world;
    world.Xform(local, frame);
    const bool clearMask = material->m_bHasProcedural || (materialTemplate && materialTemplate->m_bHasProcedural);

    eViewport rect;
    ComputeScissor(dc, camera, world, &rect);
    const eViewport& view = camera.GetViewport();
    // Full-screen lights cover the whole view, so the computed rectangle and the stencil volumes
    // are both dropped. Clearing useVolumes here also turns off the stencil steps in the layer
    // loop.
    if (dc.UseFullscreenLights())
    {
        useVolumes = false;
        rect = view;
    }

    if (useVolumes)
    {
        // Opens the mask pass. The call with false after the loop closes it and takes the same
        // rectangle and flag.
        SetupStencilMask(dc, true, &rect, maskFlag);
        for (int v = 0; v < count; ++v)
        {
            const eLightStencilVolume& volume = volumes[v];
            dc.SetLocalToWorld(volume.m_frame, mVec3(1.0f, 1.0f, 1.0f));
            dc.SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
            dc.SetColor(eColor(kWhite));
            dc.SetFixedPointInvScale(volume.m_fScale, 1.0f, 1.0f, 0.0f);
            dc.SetOpacity(1.0f);
            dc.SetTexelSize(mVec2(1.0f / static_cast<float>(view.m_w), 1.0f / static_cast<float>(view.m_h)));
            dc.ApplyConstantState(state);
            eVertChunk chunk;
            // The chunk counts triangles, hence the division by three. A volume whose chunk cannot
            // begin is left out of the mask while the others still go in.
            if (chunk.Begin(eVertChunk::kTriangles, volume.m_nIndexCount / 3, volume.m_nVertexCount,
                            kVolumeComponents, kVolumeFlags))
            {
                chunk.AddPosition(volume.m_nVertexCount, volume.m_pVertices);
                chunk.AddIndex(volume.m_nIndexCount, volume.m_pIndices);
                chunk.End();
                chunk.Draw(dc);
            }
        }
        SetupStencilMask(dc, false, &rect, maskFlag);
        // With a procedural material or template the stencil is switched off before the layers are
        // set up. SetupStencilTest comes later, for the base layer.
        if (clearMask)
            DisableStencil(dc);
    }

    const eRendererConfig* config = eRendererConfig::Get();
    const int pass = eDrawContext::GetDefaultRenderPassIndex();
    const uint32_t tag = QuadTag(GetShadowType(dc, 0, camera));
    const eViewport& main = dc.GetMainViewport();
    const float c = eVideo::GetCenterTexelOffset();
    // Quad corners are pixels relative to the view's own origin, because the screen camera below
    // spans just that view. The texel offset shifts both edges alike, so the size is unchanged.
    const float x0 = static_cast<float>(rect.m_x - view.m_x) + c;
    const float x1 = x0 + static_cast<float>(rect.m_w);
    const float y0 = static_cast<float>(rect.m_y - view.m_y) + c;
    const float y1 = y0 + static_cast<float>(rect.m_h);
    const float w = static_cast<float>(main.m_w);
    const float h = static_cast<float>(main.m_h);
    // Texture coordinates are relative to the main viewport, not the view. For a view at x = 320
    // in a main width of 640 and a rectangle at 400 that is 80 wide, x0 is 80 plus the offset,
    // while s0 is 0.625 and s1 0.75.
    const float s0 = static_cast<float>(rect.m_x) / w;
    const float s1 = static_cast<float>(rect.m_x + rect.m_w) / w;
    const float t0 = static_cast<float>(rect.m_y) / h;
    const float t1 = static_cast<float>(rect.m_y + rect.m_h) / h;
    // Corners run bottom left, bottom right, top right, top left, and the coordinates below must
    // keep that order. The middle component, 0.5, is the depth and lies between the 0 and 1 given
    // to SetOrtho.
    const mVec3 positions[4] = {{x0, 0.5f, y1}, {x1, 0.5f, y1}, {x1, 0.5f, y0}, {x0, 0.5f, y0}};
    const mVec2 coords[4] = {{s0, t1}, {s1, t1}, {s1, t0}, {s0, t0}};

    // The screen camera: an orthographic frustum over the view's viewport.
    // The quads' corners are in its space, so their draw state is applied
    // with it: on this console the state's camera gives the projection the
    // quad is drawn with.
    eCamera screen;
    mFrustum ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, static_cast<float>(view.m_w), 0.0f, static_cast<float>(view.m_h));
    screen.SetCameraToWorld(mOCS::Identity(), true, false);
    screen.SetFrustum(ortho);
    screen.SetViewport(&view, false);

    const int extras = material->m_layerMaterials.GetSize();
    // Index -1 stands for the material itself, so the base layer goes first and the same body
    // serves the extra layer materials. Empty slots are skipped.
    for (int layerIndex = -1; layerIndex < extras; ++layerIndex)
    {
        const eMaterial* quad = layerIndex < 0 ? material : material->m_layerMaterials[layerIndex].Get();
        if (!quad)
            continue;
        const eMaterialLayer* layer = quad->m_layer.Get();
        // Values 0 to 2 select a layer from the renderer configuration in place of the material's
        // own, or none when there is no configuration. Other values keep the material's layer.
        if (m_nMaterialLayer >= 0 && m_nMaterialLayer <= 2)
            layer = config ? config->m_lightMaterialLayers[m_nMaterialLayer].Get() : nullptr;
        const eDrawContext::eState quadState(dc, &screen, quad, quad->m_template.Get(), pass, 0, 0,
                                             quad->GetPixelFormat(), layer, eDrawContext::kChangeAll, tag);
        dc.EnableAlphaBlend(info.NeedsAlphaBlend());
        // The stencil test is set for the base layer alone. It is disabled again after that quad,
        // so the extra layers cover the whole rectangle.
        if (useVolumes && layerIndex < 0)
            SetupStencilTest(dc);
        dc.SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
        dc.SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
        dc.SetColor(eColor(kWhite));
        dc.SetFixedPointInvScale(1.0f, 1.0f, 1.0f, 0.0f);
        dc.SetOpacity(info.m_fOpacity);

        // The projection is taken from the screen camera, while DrawSetup below still gets the
        // view's camera, which decides shadow types and sizes.
        dc.SetOrthoLocalToProjection(screen.GetWorldToProjection());

        DrawSetup(dc, camera);
        // The kind's set-up leaves the light's own frame in the context for
        // its constants; the quad's corners are screen pixels, drawn with
        // the identity.
        dc.SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
        // Applied after the constants and shadow textures are in the context, with the identity
        // frame restored just above.
        dc.Apply(quadState);
        dc.EnableAlphaBlend(true);

        eVertChunk chunk;
        // On failure the stencil must not stay enabled for whatever is drawn next, and the
        // attenuation reference still has to go back.
        if (!chunk.Begin(eVertChunk::kQuads, 1, 4, kQuadComponents, 0))
        {
            if (useVolumes)
                DisableStencil(dc);
            release();
            return;
        }
        for (int k = 0; k < 4; ++k)
        {
            chunk.AddPosition(positions[k]);
            chunk.AddColor(kWhite);
            chunk.AddTexCoord(coords[k]);
        }
        chunk.End();
        // The base quad goes through DrawQuadInVolumes when volumes are in use. In the other cases
        // the chunk is drawn directly.
        if (useVolumes && layerIndex < 0)
        {
            DrawQuadInVolumes(dc, camera, maskFlag, count, volumes);
            DisableStencil(dc);
        }
        else
            chunk.Draw(dc);
    }

    // A dynamic map serves one frame.
    for (int i = 0; i < buffers; ++i)
        if (GetShadowType(dc, i, camera) == 2)
            eRenderTargetCache::Invalidate(&m_shadowCache[i]);
    release();
    // Counterpart of RefTextures in Cull. The pass index, the zero and the pixel format have to
    // match that call so that the same textures are given back.
    dc.UnrefTextures(material, materialTemplate, pass, 0, material->GetPixelFormat());
}

// Scales the byte channels to 0 to 1 and by the intensity in one step, alpha included. The result
// is not clamped: a red byte of 128 at intensity 2 gives about 1.004, and a full channel gives 2.
mVec4 eLight::GetDrawColorValue() const
{
    const uint32_t argb = m_drawColor.GetARGB();
    const float scale = m_fDrawIntensity / 255.0f;
    return mVec4(static_cast<float>((argb >> 16) & 0xFFu) * scale, static_cast<float>((argb >> 8) & 0xFFu) * scale,
                 static_cast<float>(argb & 0xFFu) * scale, static_cast<float>(argb >> 24) * scale);
}

// Returns the same intensity-scaled colour as SetRoundLightValues uses and ignores the index. Both
// output pointers are written without a test, so they must not be null.
void eLight::GetVolumeLight(int, mVec4* colour, float* falloff) const
{
    *colour = GetDrawColorValue();
    *falloff = GetFalloff();
}

// Puts the light's own frame into the context for constants that depend on it. Draw sets the
// identity again after DrawSetup, since its corners are screen pixels and would otherwise be moved
// by this frame.
void eLight::SetDrawFrameValues(eDrawContext& dc) const
{
    dc.SetLocalToWorld(GetGeomDrawState().m_localToWorld, mVec3(1.0f, 1.0f, 1.0f));
    dc.SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
    dc.SetColor(eColor(0xFFFFFFFFu));
}

void eLight::SetRoundLightValues(eDrawContext& dc, const eLightShadowFields& kind) const
{
    dc.SetLightColor(GetDrawColorValue());
    // The colour already carries the intensity, so this amount is a plain switch for the specular
    // part.
    dc.SetLightSpecAmount(m_bNoSpecular ? 0.0f : 1.0f);
    SetDrawFrameValues(dc);
    dc.SetLightPosition(GetDrawPosition());
    const float r = GetDrawRadius();
    // A round light has one radius, passed for both extents. Its falloff goes in unscaled.
    dc.SetLightRadius(r, r, m_fFalloff);
    dc.SetShadowBiases(kind.m_fShadowBias1, kind.m_fShadowBias2);
    dc.SetLightAttenuationTexture0(m_attenuationTexture);
}

// Prepares one face of a cube shadow map: the depth projection, the camera at the light looking
// along the face, and the scissor. With a null camera, as in DrawShadowMap's closing call, the
// camera part is left out.
void eLight::SetupCubeFace(eDrawContext& dc, int face, int size, float radius, eCamera* shadowCamera) const
{
    constexpr float kShadowNear = 0.01f;
    // Uses the same near and far distances as the frustum below. If the two differed, the depth
    // constants would not match the depths drawn into the map.
    dc.SetInverseZProjection(kShadowNear, radius, false);
    const eViewport viewport(0, 0, size, size);
    mBasis basis = mBasis::Identity();
    mVec3 offset(0.0f);
    // The face gives an eye offset as well as a basis, and the size goes into the call, so it has
    // to be that of the map being drawn.
    eTextureCube::GetFaceBasis(face, &basis, &offset, size);
    if (shadowCamera)
    {
        mVec3 eye;
        eye.Add(GetDrawPosition(), offset);
        shadowCamera->SetCameraToWorld(mOCS(eye, basis), true, false);
        mFrustum frustum;
        // Ninety degrees both ways lets the six faces meet at their edges without gaps or overlap.
        // The far plane sits at the light's radius, the end of its reach.
        frustum.SetFOV(90.0f, 90.0f, kShadowNear, radius);
        shadowCamera->SetFrustum(frustum);
        shadowCamera->SetViewport(&viewport, false);
    }
    dc.SetScissor(&viewport, false);
}
