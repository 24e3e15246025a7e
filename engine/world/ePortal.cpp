/*
 * Loads and copies portals, ties them to the rooms on their two sides and answers what passes
 * through the opening. The view test cuts the portal by the incoming frustum, then builds a
 * narrower frustum and screen rectangle from what is left; it runs the polygon test once per side
 * plane. The sphere and frustum tests give a plain yes or no. The room handles are not part of the
 * stored data: Read leaves them alone, and ConnectRoom and DisconnectRoom maintain them.
 */
#include "engine/world/ePortal.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/render/eCamera.h"
#include "engine/render/eViewport.h"
#include "engine/world/eRoom.h"
#include "engine/world/eStoredFrame.h"

#include <algorithm>
#include <cstdint>

C_REFLECTED_TYPE(ePortal, "Portal", 0x21E, &ePortal::New, "Portals", "prt", 3)

namespace
{
// A frustum is orthographic when its left and right normals are opposite.
bool IsOrthoFrustum(const mFrustum& f)
{
    const float dot = f.planes[mFrustum::kLeft].GetNormal().Dot(f.planes[mFrustum::kRight].GetNormal());
    // Opposite unit normals have a dot of -1, so the difference is 0 and passes; normals at right
    // angles give 0, so the difference is 1 and fails.
    return mAbs(-1.0f - dot) <= 1e-5f;
}

// Rounds half away from zero, then truncates (saturating).
int32_t Nearest(float v)
{
    // 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, and 2.4 becomes 2.9 and gives
    // 2.
    return cFloatToInt(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

// The plane through the eye and two points; d = normal . eye.
mPlane PlaneThrough(const mVec3& eye, const mVec3& a, const mVec3& b)
{
    mVec3 n;
    n.MakeNormal(eye, a, b);
    return mPlane(n, n.Dot(eye));
}
} // namespace

ePortal::~ePortal() = default;

bool ePortal::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    mVec3 corners[kNumCorners];
    mVec3 normal;
    float d = 0.0f, width = 0.0f, height = 0.0f;
    mOCS frame;
    // From here ok stops the chain at the first failure, and the version is tested first, so a
    // block of another version never reaches cObject::Read.
    bool ok = block.GetVersion() == kVersion && cObject::Read(file, pool);
    for (int i = 0; ok && i < kNumCorners; ++i)
        ok = eStoredFrame::ReadVec3(block, corners[i]);
    ok = ok && eStoredFrame::ReadVec3(block, normal) && block.Read(d) && eStoredFrame::Read(block, frame) &&
         block.Read(width) && block.Read(height);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < kNumCorners; ++i)
        m_corners[i] = corners[i];
    m_plane.Set(normal, d);
    m_frame = frame;
    m_fWidth = width;
    m_fHeight = height;
    return true;
}

void ePortal::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const ePortal* other = static_cast<const ePortal*>(source);
    cObject::operator=(*other);
    for (int i = 0; i < kNumCorners; ++i)
        m_corners[i] = other->m_corners[i];
    m_plane = other->m_plane;
    m_frame = other->m_frame;
    m_fHeight = other->m_fHeight;
    m_fWidth = other->m_fWidth;
    m_frontRoom = other->m_frontRoom;
    m_backRoom = other->m_backRoom;
    m_bActive = other->m_bActive;
}

void ePortal::ConnectRoom(cHandleT<eRoom> room, bool back)
{
    cHandleT<eRoom>& slot = back ? m_backRoom : m_frontRoom;
    if (slot.Get())
        return;
    slot = room;
    // The other room's objects may have been filed while this side led nowhere, so those near the
    // portal have to flood again.
    if (eRoom* other = (back ? m_frontRoom : m_backRoom).Get())
        other->UpdateRoomGeoms(cHandleT<ePortal>(this));
}

void ePortal::DisconnectRoom(cHandleT<eRoom> room, bool back)
{
    cHandleT<eRoom>& slot = back ? m_backRoom : m_frontRoom;
    // ConnectRoom may have refused this room because the slot was taken; the comparison keeps such
    // a room from emptying another room's slot.
    if (slot == room)
        slot.Empty();
}

bool ePortal::Clip(const mPlane& plane, const mVec3* in, int inCount, mVec3* out, int& outCount)
{
    outCount = 0;
    inCount = std::min(inCount, kMaxClipPoints);
    for (int k = 0; k < inCount; ++k)
    {
        const mVec3& p = in[k];
        const mVec3& q = in[(k + 1) % inCount];
        const float dp = plane.Distance(p);
        const float dq = plane.Distance(q);
        if (dp > 0.0f && outCount < kMaxClipPoints)
            out[outCount++] = p;
        // The edge crosses the plane only when its ends lie strictly on opposite sides. With dp =
        // 3 and dq = -1 the crossing is at 3 / (3 + 1) = 0.75 of the way from p to q.
        if (((dp > 0.0f && dq < 0.0f) || (dp < 0.0f && dq > 0.0f)) && outCount < kMaxClipPoints)
        {
            mVec3 edge;
            edge.Sub(q, p);
            out[outCount++].AddScaled(p, edge, dp / (dp - dq));
        }
    }
    return outCount >= 3;
}

bool ePortal::Clip(const eCamera& camera, const mVec3& eye, const eViewport&, const mFrustum& frustum, bool side,
                   mFrustum* frustumOut, eViewport* viewportOut) const
{
    mVec3 buffers[2][kMaxClipPoints];
    const mVec3* polygon = m_corners;
    int count = kNumCorners;
    if (!IsOrthoFrustum(frustum))
    {
        // The two buffers take turns: a pass reads what the last one wrote and writes the other,
        // since Clip cannot work in place. The first pass reads the corners themselves.
        int pass = 0;
        for (int p = mFrustum::kLeft; p <= mFrustum::kBottom; ++p, pass ^= 1)
        {
            int outCount = 0;
            if (!Clip(frustum.planes[p], polygon, count, buffers[pass], outCount))
                return false;
            polygon = buffers[pass];
            count = outCount;
        }
    }
    else
    {
        mVec3 frustumCorners[8];
        frustum.GetCorners(frustumCorners);
        mBox view, portal;
        view.SetEmpty();
        portal.SetEmpty();
        view.Extend(8, frustumCorners, sizeof(mVec3));
        portal.Extend(kNumCorners, m_corners, sizeof(mVec3));
        // This test only rejects. The polygon stays the four uncut corners, so the extents below
        // cover the whole portal.
        if (view.Contains(portal) == 0)
            return false;
    }

    // The polygon's extents along the portal's right (mirrored from the
    // back) and up axes, from corner 0.
    mVec3 axisR = m_frame.basis.right;
    // The flip leaves the rectangle where it is but reverses the order in which its corners are
    // walked, and so the direction of the normals that PlaneThrough makes from them.
    if (!side)
        axisR.Negate();
    const mVec3& axisU = m_frame.basis.up;
    float minR = 100000.0f, maxR = -100000.0f, minU = 100000.0f, maxU = -100000.0f;
    for (int i = 0; i < count; ++i)
    {
        mVec3 offset;
        offset.Sub(polygon[i], m_corners[0]);
        const float r = offset.Dot(axisR), u = offset.Dot(axisU);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
    }
    // The rectangle A, B, C, D.
    mVec3 rect[4];
    // Read in pairs with us: A is (minR, minU), B (maxR, minU), C (maxR, maxU) and D (minR, maxU).
    const float rs[4] = {minR, maxR, maxR, minR};
    const float us[4] = {minU, minU, maxU, maxU};
    for (int i = 0; i < 4; ++i)
    {
        mVec3 p = m_corners[0];
        p.AddScaled(axisR, rs[i]);
        p.AddScaled(axisU, us[i]);
        rect[i] = p;
    }
    if (frustumOut)
    {
        frustumOut->planes[mFrustum::kNear] = frustum.planes[mFrustum::kNear];
        frustumOut->planes[mFrustum::kFar] = frustum.planes[mFrustum::kFar];
        // Opposite edges go to opposite slots, A-B to kLeft and C-D to kRight. IsOrthoFrustum
        // compares just these two when the narrowed frustum meets the next portal.
        frustumOut->planes[mFrustum::kLeft] = PlaneThrough(eye, rect[0], rect[1]);
        frustumOut->planes[mFrustum::kTop] = PlaneThrough(eye, rect[1], rect[2]);
        frustumOut->planes[mFrustum::kRight] = PlaneThrough(eye, rect[2], rect[3]);
        frustumOut->planes[mFrustum::kBottom] = PlaneThrough(eye, rect[3], rect[0]);
    }
    if (!viewportOut)
        return true;

    const mMatrix4& toProjection = camera.GetWorldToProjection();
    const eViewport& cameraViewport = camera.GetViewport();
    const float w = static_cast<float>(cameraViewport.m_w), h = static_cast<float>(cameraViewport.m_h);
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const mVec3& p = rect[i];
        const float clipW = p.x * toProjection[0][3] + p.y * toProjection[1][3] + p.z * toProjection[2][3] +
                            toProjection[3][3];
        // A corner level with or behind the eye has no usable screen position, so the caller's
        // viewport stays as it was and the portal counts as seen.
        if (clipW <= 0.0f)
            return true;
        mVec3 screen;
        camera.XformWorldToScreen(p, &screen, cameraViewport.m_w, cameraViewport.m_h);
        const float x = screen.x + 0.5f * w;
        // Screen y is measured from the centre and flipped here: with h = 480, a y of 100 becomes
        // 480 - (100 + 240) = 140.
        const float y = h - (screen.y + 0.5f * h);
        if (i == 0)
        {
            minX = maxX = x;
            minY = maxY = y;
        }
        else
        {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    eViewport& v = *viewportOut;
    // The low edges truncate and the high edges round: 10.7 to 20.6 gives 10 to 21, a width of 11.
    // The 64-bit sums keep position plus size from overflowing.
    const int64_t left = std::max<int64_t>(v.m_x, cFloatToInt(minX));
    const int64_t top = std::max<int64_t>(v.m_y, cFloatToInt(minY));
    const int64_t right = std::min<int64_t>(int64_t(v.m_x) + v.m_w, Nearest(maxX));
    const int64_t bottom = std::min<int64_t>(int64_t(v.m_y) + v.m_h, Nearest(maxY));
    const int64_t width = right - left, height = bottom - top;
    if (width < 1 || height < 1)
        return false;
    v.m_x = static_cast<int32_t>(left);
    v.m_y = static_cast<int32_t>(top);
    v.m_w = static_cast<int32_t>(width);
    v.m_h = static_cast<int32_t>(height);
    return true;
}

bool ePortal::Clip(const mSphere& sphere) const
{
    mVec3 offset, local;
    offset.Sub(sphere.GetCenter(), m_frame.position);
    // In the portal's own axes the opening runs from 0 to the width, lies at 0 in depth and runs
    // from 0 to the height, so the frame's position must be a corner of it.
    local.Set(offset.Dot(m_frame.basis.right), offset.Dot(m_frame.basis.forward), offset.Dot(m_frame.basis.up));
    const float r = sphere.radius;
    const float hi[3] = {m_fWidth, 0.0f, m_fHeight};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float c = local[axis];
        // Each axis is tested alone, so the answer errs toward yes near corners: radius 0.5 at
        // (-0.4, 0.4, -0.4) passes, though the corner at the origin is about 0.69 away.
        if (c < -r || c > hi[axis] + r)
            return false;
    }
    return true;
}

bool ePortal::Clip(const mFrustum& frustum) const
{
    mBox box;
    box.SetEmpty();
    box.Extend(kNumCorners, m_corners, sizeof(mVec3));
    return frustum.Clip(box, 0x40) != 0;
}
