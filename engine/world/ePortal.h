#pragma once
// A planar quadrilateral opening between two rooms of a room set. Culls look
// through it (narrowing the view's frustum and screen rectangle to it), room
// floods carry geoms and volumes through it, and lights decide through it
// which rooms they reach. A portal is its own object file; it learns its two
// rooms at run time, when they enter a world (ConnectRoom). Scripts switch
// it on and off: an inactive portal is never looked through by culls, but
// floods still pass it.
#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cRelaxed.h"
#include "math/mFrustum.h"
#include "math/mOCS.h"
#include "math/mPlane.h"
#include "math/mSphere.h"

#include <cstdint>

class eCamera;
class eRoom;
class eViewport;

class alignas(16) ePortal : public cObject
{
    C_REFLECTED_CLASS(ePortal, cObject)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr int kNumCorners = 4;
    // Each clipping pass adds at most one point to a polygon.
    static constexpr int kMaxClipPoints = 8;

    explicit ePortal(cBase* owner = nullptr) : cObject(owner) {}
    ~ePortal() override;

    // One block of version 1: the cObject part, the four corners, the plane
    // (normal, d), the frame (position, right, forward, up), width and
    // height. Another version, a failing cObject part or data that ends
    // early skips the block and answers false with the portal as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field, room handles and active flag included.
    void AssignCopy(const cBase* source) override;

    void Activate(bool on) { m_bActive = on ? 1 : 0; }
    bool IsActive() const { return m_bActive.Load() != 0; }

    // Fills the back (true) or front room slot, unless it still holds a live
    // room. When the other side's room is live, it re-files the geoms and
    // volumes it holds near this portal (eRoom::UpdateRoomGeoms).
    void ConnectRoom(cHandleT<eRoom> room, bool back);
    // Empties the slot when it holds the room.
    void DisconnectRoom(cHandleT<eRoom> room, bool back);

    // Clips a polygon of inCount points (at most kMaxClipPoints) by a plane,
    // keeping the part where n.p - d > 0 (points exactly on the plane are
    // dropped); out holds at least kMaxClipPoints points. True when at least
    // three points remain.
    static bool Clip(const mPlane& plane, const mVec3* in, int inCount, mVec3* out, int& outCount);
    // The view through the portal from the eye: the frustum narrowed to the
    // portal's rectangle (side false looks from the front) and, when
    // viewportOut is given (the caller fills it with the incoming
    // viewport), the viewport narrowed to the portal's screen rectangle.
    // False when nothing of the portal is seen.
    bool Clip(const eCamera& camera, const mVec3& eye, const eViewport& viewport, const mFrustum& frustum, bool side,
              mFrustum* frustumOut, eViewport* viewportOut) const;
    // The sphere reaches the portal's rectangle (a gap equal to the radius
    // touches).
    bool Clip(const mSphere& sphere) const;
    // The box around the corners is not outside the frustum.
    bool Clip(const mFrustum& frustum) const;

    mVec3 m_corners[kNumCorners] = {mVec3::Zero(), mVec3::Zero(), mVec3::Zero(), mVec3::Zero()};
    mPlane m_plane{mVec3::Zero(), 0.0f};
    mOCS m_frame = mOCS::Identity();
    float m_fHeight = 0.0f;
    float m_fWidth = 0.0f;
    cHandleT<eRoom> m_frontRoom;
    cHandleT<eRoom> m_backRoom;
    // Written by scripts while a cull may read it.
    cRelaxed<uint8_t> m_bActive = 1;
};
