#pragma once
// The cull of a world box: every piece of collision whose bounds meet the
// box, handed to a process function or filed in cull bins.
#include "engine/physics/eCollisionIterator.h"

class eBoxCullCollisionIterator : public eCollisionIterator<eBoxCullCollisionIterator, 0>
{
public:
    // Collision mask, ignore mask, body mask, flags, bins (null when a
    // process function will be set) and the box.
    eBoxCullCollisionIterator(uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask, uint32_t flags,
                              eCollisionCullBins* bins, const mBox& box);
    // The same with the point that orders the descent of the trees.
    eBoxCullCollisionIterator(const mVec3& reference, uint32_t collisionMask, uint32_t ignoreMask, uint32_t bodyMask,
                              uint32_t flags, eCollisionCullBins* bins, const mBox& box);

    // The box carried into the frame's local space (the box about the
    // transformed corners).
    void SetLocalToWorld(const mOCS& frame);
    // 2 when the query box holds the box, 0 when they are apart on an axis
    // (touching boxes meet), else 1.
    int ContainsWorldBox(const mBox& box) const { return Contains(m_worldBox, box); }
    int ContainsLocalBox(const mBox& box) const { return Contains(m_localBox, box); }
    // 0 for an empty query box; 2 for a sphere whose centre is inside and
    // that crosses no face; 1 for one that crosses a face, or whose centre
    // is outside but within its radius of the box; else 0.
    int ContainsWorldSphere(const mSphere& sphere) const;
    int ContainsGeomSphere(const mSphere& sphere) const { return ContainsWorldSphere(sphere); }
    mVec3 GetQueryCentre() const { return m_worldBox.GetCenter(); }
    void PreTraverse() {}
    void PostTraverse() {}

    const mBox& GetWorldBox() const { return m_worldBox; }
    const mBox& GetLocalBox() const { return m_localBox; }

private:
    static int Contains(const mBox& query, const mBox& box);

    mBox m_worldBox;
    mBox m_localBox;
};
