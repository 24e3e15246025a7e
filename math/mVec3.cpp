/*
 * Converts directions to and from heading and pitch in degrees, and draws random directions around
 * +Y.
 */
#include "math/mVec3.h"

#include "core/cRandom.h"

void mVec3::SetHP(float h, float p)
{
    float sh, ch, sp, cp;
    mSinCos(h, &sh, &ch);
    mSinCos(p, &sp, &cp);
    x = -cp * sh;
    y = cp * ch;
    z = sp;
}

float mVec3::GetH() const
{
    float h = mATan2(-x, y);
    // Folds -180 onto 180, keeping the heading in (-180, 180].
    if (h <= -180.0f)
        h += 360.0f;
    return h;
}

float mVec3::GetP() const { return mASin(z); }

void mVec3::GetHP(float* h, float* p) const
{
    *h = GetH();
    *p = GetP();
}

// (sin a cos b, cos a, sin a sin b) with a = cone (1 - 2 u1), b = 360 u2.
static void DirInCone(mVec3* v, float cone, unsigned draw1, unsigned draw2)
{
    float u1 = static_cast<float>(draw1) * mRandScale;
    float u2 = static_cast<float>(draw2) * mRandScale;
    float sa, ca, sb, cb;
    // With cone 40, u1 = 0.25 tilts by 20 degrees.
    mSinCos(cone * (1.0f - 2.0f * u1), &sa, &ca);
    mSinCos(360.0f * u2, &sb, &cb);
    v->Set(sa * cb, ca, sa * sb);
}

void mVec3::RandDir(float cone)
{
    // Separate statements fix the draw order; as call arguments, the two draws could be evaluated
    // in either order.
    unsigned d1 = cRand();
    unsigned d2 = cRand();
    DirInCone(this, cone, d1, d2);
}

void mVec3::IRandDir(float cone)
{
    unsigned d1 = cIRand();
    unsigned d2 = cIRand();
    DirInCone(this, cone, d1, d2);
}
