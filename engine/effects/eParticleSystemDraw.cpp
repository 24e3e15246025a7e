// The draw side of particle systems: the hand-over copy into the pool's draw
// copies, culling, and the quads built from the copies on the render thread.
#include "core/cSaturate.h"
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "math/mMath.h"
#include "math/mPlane.h"
#include "math/mVec2.h"

#include <cstdint>

namespace
{
// Draw records of particle systems ask to be drawn among the blended.
constexpr uint16_t kParticleSortFlags = 0x1000;

// The kind-dependent settings of one chunk: the particle or the sub-particle
// ones.
struct eParticleQuadKind
{
    bool lighting;
    bool animated;
    bool flipH;
    bool flipV;
    // The size of one atlas cell in texture coordinates: four columns give a du of 0.25. Without
    // animation both are 1, the whole texture.
    float du;
    float dv;
};

eParticleQuadKind ParticleQuadKind(const eParticleSystemTemplate& t, bool sub)
{
    const eParticleSystemTemplate::eSettings& s = t.m_settings;
    eParticleQuadKind k{};
    k.lighting = sub ? t.GetSPUseLighting() : t.GetUseLighting();
    k.animated = sub ? t.GetSPAnimated() : t.GetAnimated();
    k.flipH = sub ? t.GetSPFlipHorizontal() : t.GetFlipHorizontal();
    k.flipV = sub ? t.GetSPFlipVertical() : t.GetFlipVertical();
    // An atlas of fewer than one column or row counts as one: a cell is
    // never wider than the texture.
    const int32_t columns = mMax<int32_t>(sub ? s.m_nSubAtlasColumns : s.m_nAtlasColumns, 1);
    const int32_t rows = mMax<int32_t>(sub ? s.m_nSubAtlasRows : s.m_nAtlasRows, 1);
    k.du = k.animated ? 1.0f / static_cast<float>(columns) : 1.0f;
    k.dv = k.animated ? 1.0f / static_cast<float>(rows) : 1.0f;
    return k;
}

// The billboard basis of an orientation mode.
mBasis ParticleBillboard(int32_t mode, const eCamera& camera, const mBasis& drawnBasis, const mBasis& emissionBasis)
{
    const mBasis& view = camera.GetCameraToWorld().basis;
    switch (mode)
    {
    case eParticleSystemTemplate::kOrientHorizontal:
        // Fixed axes along X, -Z and Y, whatever the camera does.
        return mBasis(mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, -1.0f), mVec3(0.0f, 1.0f, 0.0f));
    case eParticleSystemTemplate::kOrientUpright:
    {
        // Up is held at world Z and only the right axis follows the camera, so the quad turns with
        // the view but does not tilt back with it. A right axis of (1, 0, 0) gives a forward of
        // (0, 1, 0).
        mBasis b;
        b.up.Set(0.0f, 0.0f, 1.0f);
        b.right = view.right;
        b.forward.Cross(b.up, b.right);
        return b;
    }
    case eParticleSystemTemplate::kOrientEmitter: return drawnBasis;
    case eParticleSystemTemplate::kOrientLastEmission: return emissionBasis;
    // Stretched mode comes here too: its quads take their forward axis from the view.
    default: return view;
    }
}

} // namespace

// Systems of an instanced template draw one shared set of copies. This choice must match the one
// in GetDrawnInfo, whose counts say how many of these copies are filled.
const eDrawParticle* eParticleSystem::GetDrawnParticles() const
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    return t && t->GetInstanced() ? t->m_pSharedDrawParticles : m_pDrawParticles;
}

const eParticleSystemUpdateInfo* eParticleSystem::GetDrawnInfo() const
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    return t && t->GetInstanced() ? &t->m_sharedInfo : &m_updateInfo;
}

// Copies the live particle list into a slice of the bin's draw particles, so that drawing reads
// the copies and not the list. The counts and the slice pointer are set together, since
// FillVertChunk indexes the copies by those counts.
void eParticleSystem::CopyUpdateToDrawState()
{
    eDynamicGeom::CopyUpdateToDrawState();
    eParticleSystemTemplate* t = const_cast<eParticleSystemTemplate*>(GetParticleTemplate());
    if (!t)
        return;
    const int32_t frame = eVideo::s_nCurFrame;
    eParticleBin* bin = eParticleBin::Get();
    if (bin)
        bin->BeginDrawFrame(frame);
    const bool shared = t->GetInstanced();
    // The first system of an instanced template to get here in a frame copies for all of them; the
    // frame stamp sends the rest back.
    if (shared && t->m_nSharedDrawFrame == frame)
        return;

    eParticleSystemUpdateInfo& info = shared ? t->m_sharedInfo : m_updateInfo;
    eParticle* const list = shared ? t->m_pSharedParticles : m_pParticles;
    const int32_t n = info.m_nNumParticles;
    // With no bin or no particles the slice is null. It is still stored below, so the draw side
    // does not go on using the slice of an earlier frame.
    eDrawParticle* const slice = bin && n > 0 ? bin->NewDrawParticles(n, frame) : nullptr;
    if (shared)
    {
        t->m_pSharedDrawParticles = slice;
        t->m_nSharedDrawFrame = frame;
    }
    else
    {
        m_pDrawParticles = slice;
    }
    // The colour and basis are copied for the same reason as the particles: drawing needs the
    // values that belong to this hand-over.
    info.m_drawSystemColor = info.m_systemColor;
    info.m_drawEmissionBasis = info.m_lastEmissionBasis;
    info.m_nNumSubDrawn = 0;
    int32_t copied = 0;
    // The walk stops at the end of the list or at the count, whichever comes first, so it cannot
    // write past the slice.
    for (const eParticle* p = list; p && slice && copied < n; p = p->m_pNext, ++copied)
    {
        eDrawParticle& d = slice[copied];
        d.m_position = p->m_position;
        d.m_direction = p->m_direction;
        d.m_fSize = p->m_fSize;
        d.m_fAspect = p->m_fAspect;
        d.m_age = p->m_age;
        d.m_fAngle = p->m_fAngle;
        d.m_color = p->m_color;
        d.m_nFrame = p->m_nFrame;
        // The kind travels with the copy, as FillVertChunk sorts the copies between the two
        // materials by it.
        d.m_bSubParticle = p->GetSubParticle();
        if (d.m_bSubParticle)
            ++info.m_nNumSubDrawn;
    }
    // Copies past the end of a list shorter than its count are not drawn.
    info.m_nNumDrawn = copied;
}

void eParticleSystem::Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport&,
                           const mFrustum&, unsigned, unsigned) const
{
    if (cullId == m_drawState.m_nLastCullId)
        return;
    // Marked before the tests below, so a system reached again under the same cull id is neither
    // tested nor recorded twice, even if it was turned down.
    m_drawState.m_nLastCullId = cullId;

    float fade = GetDrawOpacity(camera);
    const eParticleSystemTemplate* t = GetParticleTemplate();
    if (fade == 0.0f || !t)
        return;
    const eMaterial* material = t->m_settings.m_material.Get();
    if (!material || !GetDrawnParticles())
        return;

    const mVec3& position = m_drawState.m_localToWorld.position;
    const float distance = camera.IsOrtho() ? 0.0f : camera.GetCameraToWorld().position.Distance(position);
    const float nearCull = t->m_settings.m_fNearCullDistance;
    if (nearCull != 0.0f && !(camera.GetFlags() & eCamera::kFlagNoParticleNearCull))
    {
        if (distance < nearCull)
            return;
        const float radius = m_drawState.m_worldVisVolume.radius;
        // Fades in over one radius beyond the near distance: with nearCull 100 and radius 50, a
        // distance of 120 gives 0.4 and 150 gives full opacity. The division is sound because this
        // branch needs distance to lie between nearCull and nearCull + radius, so radius is above
        // zero.
        if (distance < nearCull + radius)
            fade *= (distance - nearCull) / radius;
    }
    dc.AddInfo(material, 0, 0, material->GetCullFlags(), kParticleSortFlags, this, 0, nullptr, distance, fade);
    if (t->GetUseSuperparticles())
    {
        const eMaterial* sub = t->m_settings.m_subMaterial.Get();
        // A second record goes in only for a different material; with a shared one the first
        // record draws both kinds. If the template has no sub-particle material, its sub-particles
        // are not drawn.
        if (sub && sub != material)
            dc.AddInfo(sub, 0, 0, sub->GetCullFlags(), kParticleSortFlags, this, 0, nullptr, distance, fade);
    }
}

uint32_t eParticleSystem::s_nParticlesDrawn = 0;

void eParticleSystem::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                           const eDrawContext::eState& state) const
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    if (!t)
        return;
    if (t->GetLocal())
        dc.SetLocalToWorld(mOCS(m_drawState.m_localToWorld.position, mBasis::Identity()), mVec3::One());
    else
        dc.SetLocalToWorld(mOCS::Identity(), mVec3::One());
    dc.SetColor(eColor(0xFFFFFFFFu));
    dc.SetOpacity(info.m_fOpacity);
    dc.SetInstanceValue(GetDynamicGeomDrawState().m_materialVariables);
    dc.SetFixedPointInvScale(1.0f, 1.0f, 1.0f, 0.0f);
    dc.SetLightEnvOffsetScale(mVec4(0.0f, 0.0f, 1.0f, 1.0f));
    dc.SetUVAtlasTextureArray(nullptr, false);
    if (info.m_pMaterial)
        dc.ApplyStatePlatform(camera, info.m_pMaterial, info.m_pTemplate, state.m_nChangeFlags, state.m_nPassIndex,
                              state.m_nVertexFormat, state.m_nVertexType, state.m_nPixelFormat);
    // More particles than one chunk holds go in several.
    eVertChunk chunk;
    // The loop ends when FillVertChunk returns false, either because first has passed the last
    // quad or because the chunk could not begin. If a chunk held 100 quads, 250 particles would go
    // out as 100, 100 and 50.
    for (int32_t first = 0;
         FillVertChunk(chunk, camera, info, *t, GetDrawnParticles(), *GetDrawnInfo(), eColor(0xFFFFFFFFu), first);
         first += kMaxChunkQuads)
    {
        chunk.Draw(dc);
        s_nParticlesDrawn += static_cast<uint32_t>(chunk.GetVertexCount() / 4);
    }
}

// Builds up to kMaxChunkQuads camera-space-oriented quads and returns false when there is nothing
// to draw. The value of first counts quads of the kind this record draws, not positions in the
// copies array, so a caller must step it by kMaxChunkQuads.
bool eParticleSystem::FillVertChunk(eVertChunk& chunk, const eCamera& camera, const eDrawContext::eInfo& info,
                                    const eParticleSystemTemplate& t, const eDrawParticle* copies,
                                    const eParticleSystemUpdateInfo& record, eColor tint, int32_t first) const
{
    if (!copies)
        return false;
    const eParticleSystemTemplate::eSettings& s = t.m_settings;
    const mOCS& drawn = m_drawState.m_localToWorld;
    const bool local = t.GetLocal();
    const int32_t mode = s.m_nOrientationMode;
    const bool stretched = mode == eParticleSystemTemplate::kOrientStretched;
    const mBasis billboard = ParticleBillboard(mode, camera, drawn.basis, record.m_drawEmissionBasis);

    // Which copies: every one when both kinds share a material, else the
    // record's material picks its kind.
    const eMaterial* subMaterial = s.m_subMaterial.Get();
    const bool mixed = !t.GetUseSuperparticles() || subMaterial == s.m_material.Get();
    const bool subOnly = !mixed && info.m_pMaterial == subMaterial;
    // Ten copies with three sub-particles among them give 3 for the sub-particle record and 7 for
    // the other.
    const int32_t n = mixed ? record.m_nNumDrawn
                            : (subOnly ? record.m_nNumSubDrawn : record.m_nNumDrawn - record.m_nNumSubDrawn);
    // Past this test n - first is at least 1, so a chunk is not begun for zero quads.
    if (first < 0 || first >= n)
        return false;
    const int32_t quads = n - first < kMaxChunkQuads ? n - first : kMaxChunkQuads;
    if (!chunk.Begin(eVertChunk::kQuads, quads, 0, eVertChunk::kPosition | eVertChunk::kTexCoord | eVertChunk::kColor,
                     0))
        return false;

    const eParticleQuadKind kind = ParticleQuadKind(t, subOnly);
    // The plane passes through the camera and faces along its view, so the near fade below goes by
    // depth and not by straight-line distance.
    mPlane plane(camera.GetCameraToWorld().basis.forward,
                 camera.GetCameraToWorld().basis.forward.Dot(camera.GetCameraToWorld().position));
    if (local)
    {
        const mPlane world = plane;
        plane.XformInv(world, drawn);
    }
    const bool orientAlong = t.GetOrientAlongVelocity();
    const float nearFade = s.m_fNearFadeDistance;
    const float nearRange = s.m_fNearFadeRange;
    const float opacity = info.m_fOpacity;
    const eColor systemColor = record.m_drawSystemColor;

    // Copies of the kind before the first are passed over.
    int32_t skipped = 0;
    int32_t written = 0;
    // A mixed record can start right at first. Otherwise the two kinds lie interleaved in list
    // order, so each chunk scans from the start and counts its own kind.
    for (int32_t i = mixed ? first : 0; i < record.m_nNumDrawn && written < quads; ++i)
    {
        const eDrawParticle& copy = copies[i];
        if (!mixed && copy.m_bSubParticle != subOnly)
            continue;
        if (!mixed && skipped < first)
        {
            ++skipped;
            continue;
        }
        ++written;

        mVec3 direction = copy.m_direction;
        if (local)
            direction.Xform(copy.m_direction, drawn.basis);
        mVec3 a; // height
        mVec3 b; // width
        if (stretched)
        {
            mVec3 stretch;
            // The length comes from the direction vector and the stretch factor; the particle's
            // speed plays no part. It is then held between the two limits: a length of 3 with a
            // maximum of 2 is scaled by 2/3.
            stretch.Scale(direction, s.m_fStretchFactor);
            const float length = stretch.Length();
            if (length > 0.0f)
            {
                if (length < s.m_fStretchMin)
                    stretch.Scale(s.m_fStretchMin / length);
                else if (length > s.m_fStretchMax)
                    stretch.Scale(s.m_fStretchMax / length);
            }
            else
            {
                // A zero direction has no length to divide by, so the quad lies along the
                // billboard's right axis instead.
                stretch = billboard.right;
            }
            b = stretch;
            // The height axis stands at right angles to both the view and the motion. The cross
            // product's length varies with the stretch and the angle, so it is normalized to leave
            // the height to the particle's size.
            a.Cross(billboard.forward, stretch);
            a.Normalize();
        }
        else
        {
            float angle = copy.m_fAngle;
            if (orientAlong)
            {
                mVec3 w;
                // In the billboard's frame x runs along right and z along up. Motion straight up
                // adds no turn and motion to the right adds a quarter turn, on top of the
                // particle's own angle.
                w.XformInv(direction, billboard);
                angle += mATan2(w.x, w.z);
            }
            // With no turn to make, the billboard's axes are used directly and the rotation is
            // spared.
            if (orientAlong || angle != 0.0f)
            {
                mBasis turn;
                turn.SetAxisAngle(billboard.forward, angle);
                a.Xform(billboard.up, turn);
                b.Xform(billboard.right, turn);
            }
            else
            {
                a = billboard.up;
                b = billboard.right;
            }
        }

        mVec2 origin(0.0f, 0.0f);
        if (kind.animated)
            eParticleSystemGetAnimatedUVs(copy, t, kind.du, kind.dv, &origin);

        const float h = 0.5f * copy.m_fSize;
        // Size is the full height, and aspect scales the width alone: size 10 and aspect 2 give a
        // quad 10 high and 20 wide. A stretched quad ignores aspect and runs from the particle's
        // position forward along the stretch, by its full length at size 2 or more and by half of
        // it at size 1.
        const float lo = stretched ? mMin(h, 1.0f) : -h * copy.m_fAspect;
        const float hi = stretched ? 0.0f : h * copy.m_fAspect;

        mVec3 centre = copy.m_position;
        if (local)
            centre.Xform(copy.m_position, drawn.basis);

        float fade = 1.0f;
        if (nearFade > 0.0f)
        {
            const float d = plane.Distance(centre);
            // With a fade distance of 10 and a range of 20, depth 10 or less is invisible, 20 is
            // half faded and 30 is full. A range of zero makes a hard cut and avoids dividing by
            // zero.
            if (d < nearFade + nearRange)
                fade = nearRange != 0.0f ? mClamp((d - nearFade) / nearRange, 0.0f, 1.0f) : 0.0f;
        }

        eColor color = copy.m_color;
        color.ModulateAlpha(opacity * fade);
        color.ModulateColor(tint);
        color.Modulate(systemColor);
        const uint32_t abgr = color.GetABGR();

        const float u0 = origin.x;
        const float u1 = origin.x + kind.du;
        const float v0 = origin.y;
        const float v1 = origin.y + kind.dv;
        // A flip swaps the texture edges and leaves the corners alone, so the winding of the quad
        // stays the same.
        const float left = kind.flipH ? u1 : u0;
        const float right = kind.flipH ? u0 : u1;
        const float bottom = kind.flipV ? v0 : v1;
        const float top = kind.flipV ? v1 : v0;
        // The first number of each pair weighs the height axis a and the second the width axis b.
        // The corners run round the quad, and coords must keep the same order, with bottom at -h.
        const float corner[4][2] = {{-h, lo}, {-h, hi}, {h, hi}, {h, lo}};
        const mVec2 coords[4] = {mVec2(left, bottom), mVec2(right, bottom), mVec2(right, top), mVec2(left, top)};
        mVec3 p[4];
        for (int k = 0; k < 4; ++k)
            p[k].AddScaled(centre, 1.0f, a, corner[k][0], b, corner[k][1]);
        mVec3 tangent, binormal, normal;
        if (kind.lighting)
        {
            // The tangent follows the width edge and the binormal the height edge, so one flat
            // normal serves all four corners.
            tangent.Sub(p[2], p[3]);
            tangent.Normalize();
            binormal.Sub(p[0], p[3]);
            binormal.Normalize();
            normal.Cross(binormal, tangent);
            normal.Normalize();
        }
        for (int k = 0; k < 4; ++k)
        {
            chunk.AddPosition(p[k]);
            chunk.AddColor(abgr);
            chunk.AddTexCoord(coords[k]);
            if (kind.lighting)
            {
                chunk.AddTangent(tangent);
                chunk.AddNormal(normal);
                chunk.AddBinormal(binormal);
            }
        }
    }
    chunk.End();
    return true;
}

// Finds the atlas cell a copy shows from its starting frame, its age and the frame rate, and
// returns the cell's corner. With frames 4 to 7, start 5, rate 10 and age 0.5 seconds, frame is
// 10, which loops to cell 6; in four columns that is row 1, column 2.
void eParticleSystemGetAnimatedUVs(const eDrawParticle& copy, const eParticleSystemTemplate& t, float du, float dv,
                                   mVec2* uv)
{
    const eParticleSystemTemplate::eSettings& s = t.m_settings;
    const bool sub = copy.m_bSubParticle;
    const int64_t columns = mMax<int32_t>(sub ? s.m_nSubAtlasColumns : s.m_nAtlasColumns, 1);
    const int32_t rate = sub ? s.m_nSubAtlasFrameRate : s.m_nAtlasFrameRate;
    const int32_t first = sub ? s.m_nSubFirstFrame : s.m_nFirstFrame;
    const int32_t last = sub ? s.m_nSubLastFrame : s.m_nLastFrame;
    // The first and last frame may be given in either order, so count is at least 1 and the
    // remainder below never divides by zero.
    const int64_t lo = mMin(first, last);
    const int64_t hi = mMax(first, last);
    const int64_t count = hi - lo + 1;
    // The saturating conversion keeps a high rate or a great age within 32 bits, and the 64-bit
    // sum leaves room for the starting frame.
    const int64_t frame =
        int64_t{copy.m_nFrame} + cSaturate<int32_t>(static_cast<float>(rate) * copy.m_age.GetSeconds());
    // The frames loop both ways: counting down (a negative rate) past the
    // first frame goes on from the last, never to a cell before the first.
    int64_t step = (frame - lo) % count;
    // In C++ the remainder takes the sign of the dividend. With frames 4 to 7, a frame of 3 gives
    // -1, which becomes 3 and so cell 7.
    if (step < 0)
        step += count;
    const int64_t f = lo + step;
    const int64_t row = f / columns;
    const int64_t column = f - row * columns;
    uv->x = static_cast<float>(column) * du;
    uv->y = static_cast<float>(row) * dv;
}
