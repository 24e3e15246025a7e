/*
 * Converts between a quaternion and heading, pitch and roll in degrees, building from half-angle
 * sines and cosines directly and reading back through a basis.
 */
#include "math/mQuat.h"

#include "math/mBasis.h"

void mQuat::SetHPR(const mVec3& hpr)
{
    float sh, ch, sp, cp, sr, cr;
    mSinCos(hpr.x * 0.5f, &sh, &ch);
    mSinCos(hpr.y * 0.5f, &sp, &cp);
    mSinCos(hpr.z * 0.5f, &sr, &cr);
    x = cp * sh * sr - sp * ch * cr;
    y = -(sp * sh * cr + cp * ch * sr);
    z = -(sp * ch * sr + cp * sh * cr);
    w = cp * ch * cr - sp * sh * sr;
}

void mQuat::GetHPR(mVec3* hpr) const
{
    mBasis b;
    b.SetQuat(*this);
    b.GetHPR(hpr);
}
