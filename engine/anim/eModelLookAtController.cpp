/*
 * Turns one node of a pose toward a point or by given angles, with limits on speed and range, and
 * fades that turn against the animated rotation. LookAt works out the wanted heading, pitch and
 * roll, filters m_angles toward them, applies the limits and builds the node's frame from the
 * result. The angles, the angular speeds and the blend count carry over from call to call, so it
 * should run once per update, after the parent's frame is final.
 */
#include "engine/anim/eModelLookAtController.h"

#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "math/mFilter.h"
#include "math/mMath.h"
#include "math/mOCS.h"

namespace
{
// Heading and roll are clamped when limited, else wrapped; pitch is always
// clamped.
void Limit(const eDynamicModelLookAtTemplate& t, mVec3& a)
{
    a.x = t.m_bLimitHeading ? mClamp(a.x, t.m_minAngles.x, t.m_maxAngles.x) : mAdjustHeading(a.x);
    a.y = mClamp(a.y, t.m_minAngles.y, t.m_maxAngles.y);
    a.z = t.m_bLimitRoll ? mClamp(a.z, t.m_minAngles.z, t.m_maxAngles.z) : mAdjustHeading(a.z);
}
} // namespace

void eModelLookAtController::Reset()
{
    m_target = mVec3::Zero();
    m_angles = mVec3::Zero();
    m_angularSpeeds = mVec3::Zero();
    m_flags = 0;
}

void eModelLookAtController::LookAt(mOCS* frames, const eAnimationClipKey* keys, cTimeValue dt,
                                    const eDynamicModelLookAtTemplate* t, int index, const eDynamicMesh* mesh)
{
    if (!frames || !keys || !t || !mesh || index < 0 || index >= mesh->m_lookAts.GetSize())
        return;
    const eDynamicMeshLookAt& record = mesh->m_lookAts[index];
    const int node = record.m_node;
    if (node < 0 || node >= mesh->m_nodes.GetSize())
        return;
    const int parent = mesh->m_nodes[node].m_parent;
    const mOCS& parentFrame = parent >= 0 && parent < mesh->m_nodes.GetSize() ? frames[parent] : mOCS::Identity();
    const eAnimationClipKey& key = keys[node];

    // The working frame: the animated position with the look-at axes.
    mOCS local(key.position, record.m_frame.basis);
    mOCS work;
    work.Xform(local, parentFrame);

    mVec3 wanted = m_target;
    if (IsLookAtPoint())
    {
        // The target point is brought into the working frame, where its direction gives heading
        // and pitch; a point asks for no roll.
        mOCS inverse;
        inverse.AffineInverse(work);
        mVec3 dir;
        dir.Xform(m_target, inverse);
        dir.Normalize();
        dir.GetHP(&wanted.x, &wanted.y);
        wanted.z = 0.0f;
    }

    const float seconds = dt.GetSeconds();
    mVec3 a = m_angles;
    for (int axis = 0; axis < 3; ++axis)
    {
        // An axis without a maximum speed above 0 is not filtered and keeps its angle.
        if (!(t->m_maxSpeeds[axis] > 0.0f))
            continue;
        // Heading takes the short way round: from 170 to -170 the difference of -340 wraps to 20,
        // so the goal is 190.
        const float goal = axis == 0 ? m_angles.x + mAdjustHeading(wanted.x - m_angles.x) : wanted[axis];
        mFilter::OptimumAccelDecel(t->m_accelTimes[axis], t->m_decelTimes[axis], t->m_maxSpeeds[axis],
                                   m_angles[axis], m_angularSpeeds[axis], goal, seconds, &a[axis],
                                   &m_angularSpeeds[axis]);
    }

    mVec3 angles;
    if (!IsLookAtPoint() && IsWorldLAEnabled())
    {
        a.x = mAdjustHeading(a.x);
        a.y = mClamp(a.y, -90.0f, 90.0f);
        a.z = mAdjustHeading(a.z);
        // World angles are kept before the limits, which apply to the turn relative to the
        // animated pose. The other branch keeps the limited angles, so its next filter step starts
        // from within the range.
        m_angles = a;
        // The world rotation in the working frame's axes.
        mBasis world;
        world.SetHPR(a);
        mBasis inWork;
        inWork.XformInv(world, work.basis);
        inWork.GetHPR(&angles);
        Limit(*t, angles);
    }
    else
    {
        Limit(*t, a);
        m_angles = a;
        angles = a;
    }

    mBasis turn;
    turn.SetHPR(angles);
    mBasis turned;
    turned.Xform(record.m_secondBasis, turn);
    mOCS look;
    look.basis.Xform(turned, record.m_frame.basis);
    look.position = key.position;

    // The blend counts in 32 bits and is stored clamped, so no step can
    // wrap the 16-bit count.
    const int full = FullBlendTicks();
    // With 120 full ticks and a count of 110, a step of 20 stops at 120 and the look rotation is
    // used whole; a new count of 30 mixes in a quarter of it.
    const int blend = m_blendTicks + (IsEnabled() ? static_cast<int>(dt) : -static_cast<int>(dt));
    if (blend > full)
    {
        m_blendTicks = static_cast<int16_t>(full);
    }
    else if (blend < 0)
    {
        Activate(false);
        m_blendTicks = 0;
        look.basis.SetQuat(key.rotation);
    }
    else
    {
        m_blendTicks = static_cast<int16_t>(blend);
        mQuat turnedQuat;
        look.basis.GetQuat(&turnedQuat);
        mQuat blended;
        blended.Slerp(key.rotation, turnedQuat, static_cast<float>(blend) / static_cast<float>(full));
        look.basis.SetQuat(blended);
    }
    frames[node].Xform(look, parentFrame);
}
