// The console half of the camera: the view, projection and texture
// projection matrices that the graphics layer loads, and the projection of a
// world point to the screen. Row-vector matrices: a point is the row
// (x, y, z, 1) multiplied on the left, translation in row 3.
#include "engine/render/eCamera.h"

#include <cmath>

const mOCS eCamera::s_cameraToAPI(mVec3(0.0f, 0.0f, 0.0f),
                                  mBasis(mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, -1.0f), mVec3(0.0f, 1.0f, 0.0f)));

namespace
{
void Clear(mMatrix4* m)
{
    for (mVec4& row : m->row)
        row = mVec4::Zero();
}

// The frustum's extents: near, far, left, right, top, bottom.
struct Extents
{
    float n, f, l, r, t, b;
};

Extents GetExtents(const mFrustum& frustum, bool ortho)
{
    Extents e{};
    if (ortho)
        frustum.GetOrtho(&e.n, &e.f, &e.l, &e.r, &e.t, &e.b);
    else
        frustum.GetPerspective(&e.n, &e.f, &e.l, &e.r, &e.t, &e.b);
    return e;
}

// The general inverse by cofactors (expanded along row 0); false, with out
// untouched, for a singular matrix.
bool Invert(const mMatrix4& a, mMatrix4* out)
{
    float m[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i * 4 + j] = a.row[i][j];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f)
        return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->row[i][j] = inv[i * 4 + j] / det;
    return true;
}
} // namespace

namespace
{
// Lane i of a vector in every lane.
template <int i>
mSimd4 CameraLane(mSimd4 v)
{
    return __builtin_shufflevector(v, v, i, i, i, i);
}

// The row a times the matrix of rows b, summed in mMatrix4::Xform's order.
mSimd4 CameraRowTimes(mSimd4 a, const mSimd4 (&b)[4])
{
    return b[0] * CameraLane<0>(a) + b[1] * CameraLane<1>(a) + b[2] * CameraLane<2>(a) + b[3] * CameraLane<3>(a);
}

// x, y, z of v with 1 in the fourth lane.
mSimd4 CameraPoint(mSimd4 v)
{
    const mSimd4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    return __builtin_shufflevector(mSimdXYZ(v), one, 0, 1, 2, 7);
}
} // namespace

// The rigid inverse of the frame, turned into the API's axes, as a matrix;
// then its products with the projection. The same operations in the same
// order as Inverse, mOCS::Xform, Set and mMatrix4::Xform, with every row kept
// in registers from one step to the next.
void eCamera::CalculateWorldToCamera(const mOCS& cameraToWorld, const mMatrix4& projection, mMatrix4* worldToProj,
                                     mMatrix4* worldToView, mMatrix4* cameraToProj)
{
    const mSimd4 right = mSimdXYZ(mSimdLoad(&cameraToWorld.basis.right));
    const mSimd4 forward = mSimdXYZ(mSimdLoad(&cameraToWorld.basis.forward));
    const mSimd4 up = mSimdXYZ(mSimdLoad(&cameraToWorld.basis.up));
    const mSimd4 position = mSimdLoad(&cameraToWorld.position);
    const mVec3& p = cameraToWorld.position;
    const mSimd4 inverse = {-p.Dot(cameraToWorld.basis.right), -p.Dot(cameraToWorld.basis.forward),
                            -p.Dot(cameraToWorld.basis.up), 0.0f};
    const mBasis& api = s_cameraToAPI.basis;
    const mSimd4 apiRight = mSimdXYZ(mSimdLoad(&api.right));
    const mSimd4 apiForward = mSimdXYZ(mSimdLoad(&api.forward));
    const mSimd4 apiUp = mSimdXYZ(mSimdLoad(&api.up));
    const mSimd4 apiPosition = mSimdXYZ(mSimdLoad(&s_cameraToAPI.position));
    // Row i of the inverse basis is lane i of the frame's rows.
    const mSimd4 view[4] = {
        mSimdXYZ(apiRight * CameraLane<0>(right) + apiForward * CameraLane<0>(forward) + apiUp * CameraLane<0>(up)),
        mSimdXYZ(apiRight * CameraLane<1>(right) + apiForward * CameraLane<1>(forward) + apiUp * CameraLane<1>(up)),
        mSimdXYZ(apiRight * CameraLane<2>(right) + apiForward * CameraLane<2>(forward) + apiUp * CameraLane<2>(up)),
        CameraPoint(apiRight * CameraLane<0>(inverse) + apiForward * CameraLane<1>(inverse) +
                    apiUp * CameraLane<2>(inverse) + apiPosition)};
    const mSimd4 proj[4] = {mSimdLoad(&projection.row[0]), mSimdLoad(&projection.row[1]),
                            mSimdLoad(&projection.row[2]), mSimdLoad(&projection.row[3])};
    const mSimd4 toProj[4] = {CameraRowTimes(view[0], proj), CameraRowTimes(view[1], proj),
                              CameraRowTimes(view[2], proj), CameraRowTimes(view[3], proj)};
    const mSimd4 frame[4] = {right, forward, up, CameraPoint(position)};
    for (int i = 0; i < 4; ++i)
    {
        mSimdStore(&worldToView->row[i], view[i]);
        mSimdStore(&worldToProj->row[i], toProj[i]);
        mSimdStore(&cameraToProj->row[i], CameraRowTimes(frame[i], toProj));
    }
}

void eCamera::GetProjection(const mFrustum& frustum, mMatrix4* out)
{
    Clear(out);
    const bool ortho = IsOrtho(frustum);
    const Extents e = GetExtents(frustum, ortho);
    mMatrix4& m = *out;
    if (ortho)
    {
        m[0][0] = 2.0f / (e.r - e.l);
        m[1][1] = 2.0f / (e.t - e.b);
        m[2][2] = -2.0f / (e.f - e.n);
        m[3][0] = -(e.r + e.l) / (e.r - e.l);
        m[3][1] = -(e.t + e.b) / (e.t - e.b);
        m[3][2] = -(e.f + e.n) / (e.f - e.n);
        m[3][3] = 1.0f;
    }
    else
    {
        m[0][0] = 2.0f * e.n / (e.r - e.l);
        m[1][1] = 2.0f * e.n / (e.t - e.b);
        m[2][0] = (e.r + e.l) / (e.r - e.l);
        m[2][1] = (e.t + e.b) / (e.t - e.b);
        m[2][2] = -(e.f + e.n) / (e.f - e.n);
        m[2][3] = -1.0f;
        m[3][2] = -2.0f * e.f * e.n / (e.f - e.n);
    }
}

void eCamera::GetInvZProjection(float nearDist, float farDist, bool ortho, mMatrix4* out)
{
    // The depth mapping divides by far - near: with no depth range there is
    // nothing to invert, and none either when near or far is 0 in
    // perspective (a singular mapping). Those give the identity.
    if (farDist == nearDist)
    {
        out->MakeIdentity();
        return;
    }
    const float n = nearDist;
    const float f = farDist;
    mMatrix4 m;
    Clear(&m);
    m[0][0] = 1.0f;
    m[1][1] = 1.0f;
    if (ortho)
    {
        m[2][2] = -1.0f / (f - n);
        m[3][2] = -n / (f - n);
        m[3][3] = 1.0f;
    }
    else
    {
        m[2][2] = -f / (f - n);
        m[3][2] = -n * f / (f - n);
        m[2][3] = -1.0f;
    }
    if (!Invert(m, out))
    {
        out->MakeIdentity();
        return;
    }
    // Times diag(1, 1, 1, n - f): the fourth column scaled.
    for (mVec4& row : out->row)
        row.w *= n - f;
}

mMatrix4* eCamera::MakeTextureProjection(const mFrustum& frustum, bool ortho, mMatrix4* out)
{
    Clear(out);
    const Extents e = GetExtents(frustum, ortho);
    mMatrix4& m = *out;
    if (ortho)
    {
        m[0][0] = 2.0f / (e.r - e.l);
        m[1][1] = 2.0f / (e.t - e.b);
        m[2][2] = -1.0f;
        m[3][3] = 1.0f;
    }
    else
    {
        m[0][0] = 2.0f * e.n / (e.r - e.l);
        m[1][1] = 2.0f * e.n / (e.t - e.b);
        m[2][2] = -1.0f;
        m[2][3] = -1.0f;
    }
    return out;
}

mMatrix4* MakeTextureScaleOffset(mMatrix4* out, const mVec2& scale, const mVec2& offset)
{
    out->MakeIdentity();
    mMatrix4& m = *out;
    m[0][0] = 0.5f + scale.x;
    m[1][1] = -(0.5f + scale.y);
    m[3][0] = 0.5f + offset.x;
    m[3][1] = 0.5f + offset.y;
    return out;
}

mMatrix4* eCamera::MakeTextureProjectionMatrix(mMatrix4* tex, mMatrix4* proj, const mOCS& viewerToWorld,
                                               const mOCS& projectorToWorld, const mFrustum& frustum, bool ortho,
                                               const mVec2& scale, const mVec2& offset)
{
    mOCS projectorInverse;
    projectorInverse.Inverse(projectorToWorld);
    mOCS viewerInverse;
    viewerInverse.Inverse(viewerToWorld);
    mOCS viewerView;
    viewerView.Xform(viewerInverse, s_cameraToAPI);
    mOCS viewToWorld;
    viewToWorld.Inverse(viewerView);
    mOCS viewToProjector;
    viewToProjector.Xform(viewToWorld, projectorInverse);
    // The projector's camera axes to graphics axes, as for any camera.
    mOCS viewToProjectorView;
    viewToProjectorView.Xform(viewToProjector, s_cameraToAPI);

    MakeTextureProjection(frustum, ortho, proj);
    mMatrix4 scaleOffset;
    MakeTextureScaleOffset(&scaleOffset, scale, offset);
    mMatrix4 viewToClip;
    viewToClip.Xform(mMatrix4(viewToProjectorView), *proj);
    tex->Xform(viewToClip, scaleOffset);
    if (ortho)
    {
        for (int i = 0; i < 4; ++i)
            tex->row[i].z = i == 3 ? 1.0f : 0.0f;
    }
    return tex;
}

bool eCamera::XformWorldToScreen(const mVec3& point, mVec3* screen, int width, int height) const
{
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    if (width < 0 || height < 0)
        GetScreenExtents(&w, &h);
    return XformWorldToScreenExtents(point, screen, w, h);
}

void eCamera::GetScreenExtents(float* width, float* height) const
{
    eCamera screenCamera(*this);
    screenCamera.MakeOrtho(nullptr);
    float n = 0.0f, f = 0.0f, l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    screenCamera.GetFrustum().GetOrtho(&n, &f, &l, &r, &t, &b);
    *width = mAbs(r - l);
    *height = mAbs(t - b);
}

bool eCamera::XformWorldToScreenExtents(const mVec3& point, mVec3* screen, float w, float h) const
{
    const mMatrix4& m = GetWorldToProjection();
    mVec4 clip;
    for (int j = 0; j < 4; ++j)
        clip[j] = point.x * m[0][j] + point.y * m[1][j] + point.z * m[2][j] + m[3][j];
    // A point in the eye's plane has no screen position.
    if (clip.w == 0.0f)
    {
        screen->Set(0.0f, 0.0f, clip.z);
        return false;
    }
    const float k = 1.0f / clip.w;
    screen->Set(w / 2.0f * k * clip.x, h / 2.0f * k * clip.y, clip.z);
    return k >= 0.0f && -w / 2.0f <= screen->x && screen->x <= w / 2.0f && -h / 2.0f <= screen->y &&
           screen->y <= h / 2.0f;
}
