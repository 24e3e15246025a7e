#include "math/mVec3.h"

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
