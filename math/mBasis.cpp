/*
 * Builds orientations from a direction, from angles, from an axis and angle or from a quaternion,
 * and reads them back. Setters and getters share their sign conventions, so SetHPR then GetHPR, or
 * GetQuat then SetQuat, keeps the rotation up to rounding. GetAxisAngleTo goes through GetQuat.
 * The getters expect unit, perpendicular rows, which Orthonormalize restores after drift.
 */
#include "math/mBasis.h"

const mBasis& mBasis::Identity()
{
    static const mBasis identity(mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 1.0f, 0.0f),
                                 mVec3(0.0f, 0.0f, 1.0f));
    return identity;
}

void mBasis::SetDir(const mVec3& dir)
{
    // The reference must not be parallel to dir, so a nearly vertical dir uses the Y axis:
    // straight up gives right = +X and up = -Y. dir must be unit length, since only right is
    // normalized.
    mVec3 reference(0.0f, 0.0f, 1.0f);
    if (mAbs(dir.z - 1.0f) <= 0.001f)
        reference.Set(0.0f, -1.0f, 0.0f);
    else if (mAbs(dir.z + 1.0f) <= 0.001f)
        reference.Set(0.0f, 1.0f, 0.0f);
    forward = dir;
    right.Cross(forward, reference);
    right.Normalize();
    up.Cross(right, forward);
}

void mBasis::SetH(float h)
{
    if (h == 0.0f)
    {
        MakeIdentity();
        return;
    }
    float sh, ch;
    mSinCos(h, &sh, &ch);
    right.Set(ch, sh, 0.0f);
    forward.Set(-sh, ch, 0.0f);
    up.Set(0.0f, 0.0f, 1.0f);
}

void mBasis::SetHP(float h, float p)
{
    if (h == 0.0f && p == 0.0f)
    {
        MakeIdentity();
        return;
    }
    float sh, ch, sp, cp;
    mSinCos(h, &sh, &ch);
    mSinCos(p, &sp, &cp);
    right.Set(ch, sh, 0.0f);
    forward.Set(-cp * sh, cp * ch, sp);
    up.Set(sp * sh, -sp * ch, cp);
}

void mBasis::SetHPR(float h, float p, float r)
{
    if (h == 0.0f && p == 0.0f && r == 0.0f)
    {
        MakeIdentity();
        return;
    }
    float sh, ch, sp, cp, sr, cr;
    mSinCos(h, &sh, &ch);
    mSinCos(p, &sp, &cp);
    mSinCos(r, &sr, &cr);
    right.Set(cr * ch - sr * sp * sh, cr * sh + sr * sp * ch, -sr * cp);
    forward.Set(-cp * sh, cp * ch, sp);
    up.Set(sr * ch + cr * sp * sh, sr * sh - cr * sp * ch, cr * cp);
}

// The roll, folded at straight up or down where heading and roll coincide.
static float RollOf(const mBasis& b, float p)
{
    // At pitch 90 right.z and up.z both vanish; right.x and up.x are then the cosine and sine of
    // heading + roll, so the combined turn is reported as roll.
    if (mAbs(mAbs(p) - 90.0f) <= 0.00001f)
        return mATan2(b.up.x, b.right.x);
    return mATan2(-b.right.z, b.up.z);
}

void mBasis::GetHPR(float* h, float* p, float* r) const
{
    float heading = mATan2(-forward.x, forward.y);
    if (heading <= -180.0f)
        heading += 360.0f;
    float pitch = mASin(forward.z);
    float roll = RollOf(*this, pitch);
    *h = heading;
    *p = pitch;
    *r = roll;
}

float mBasis::GetR() const { return RollOf(*this, mASin(forward.z)); }

void mBasis::SetAxisAngle(const mVec3& axis, float deg)
{
    float s, c;
    mSinCos(deg, &s, &c);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    right.Set(x * x + c * (1.0f - x * x), t * x * y + z * s, t * x * z - y * s);
    forward.Set(t * x * y - z * s, y * y + c * (1.0f - y * y), t * y * z + x * s);
    up.Set(t * x * z + y * s, t * y * z - x * s, z * z + c * (1.0f - z * z));
}

void mBasis::SetQuat(const mQuat& q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // With positive z and w these signs turn clockwise seen from above, opposite to SetAxisAngle.
    // q must be unit length.
    right.Set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w));
    forward.Set(2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w));
    up.Set(2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y));
}

void mBasis::GetQuat(mQuat* q) const
{
    const float m[3][3] = {{right.x, right.y, right.z},
                           {forward.x, forward.y, forward.z},
                           {up.x, up.y, up.z}};
    float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f)
    {
        // s is 2w: heading 90 has trace 1, which gives w = 0.707 and z = -0.707.
        float s = mSqrt(trace + 1.0f);
        float f = 0.5f / s;
        q->w = s / 2.0f;
        q->x = f * (m[2][1] - m[1][2]);
        q->y = f * (m[0][2] - m[2][0]);
        q->z = f * (m[1][0] - m[0][1]);
        return;
    }
    // Dividing by a w near zero would lose precision, so the largest diagonal element picks the
    // component to divide by. A half turn about Z picks z = 1 and leaves w = 0.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    static const int next[3] = {1, 2, 0};
    int j = next[i];
    int k = next[j];
    float s = mSqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    float v[3];
    v[i] = s / 2.0f;
    float f = mAbs(s) <= 0.00001f ? 0.0f : 0.5f / s;
    q->w = f * (m[k][j] - m[j][k]);
    v[j] = f * (m[j][i] + m[i][j]);
    v[k] = f * (m[k][i] + m[i][k]);
    q->x = v[0];
    q->y = v[1];
    q->z = v[2];
}

void mBasis::GetAxisAngleTo(const mBasis& other, mVec3* axis, float* deg) const
{
    // The rotation carrying this onto other, in this basis's local frame.
    mBasis m;
    m.XformInv(other, *this);
    mQuat q;
    m.GetQuat(&q);
    float len2 = q.Dot(q);
    if (len2 != 0.0f)
    {
        float len = mSqrt(len2);
        q.x /= len; q.y /= len; q.z /= len; q.w /= len;
    }
    float sin2 = 1.0f - q.w * q.w;
    mVec3 a;
    float angle;
    // w at 1 or -1 means no turn, so there is no axis and s would be a zero divisor.
    if (sin2 <= 0.0f)
    {
        a.Set(0.0f, 0.0f, 1.0f);
        angle = 0.0f;
    }
    else
    {
        float s = mSqrt(sin2);
        a.Set(q.x / s, q.y / s, q.z / s);
        // The minus cancels the reversed sense of GetQuat, so the result follows the right-hand
        // rule.
        angle = -2.0f * mACos(q.w);
    }
    // A negative w gives an angle below -180; adding a full turn takes the short way, so -270
    // becomes 90.
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    axis->Xform(a, *this);
    *deg = angle;
}

void mBasis::Orthonormalize()
{
    up.Normalize();
    forward.AddScaled(up, -up.Dot(forward));
    forward.Normalize();
    // right is projected rather than rebuilt by a cross product, so a mirrored basis stays
    // mirrored.
    float ur = up.Dot(right);
    float fr = forward.Dot(right);
    right.x -= up.x * ur + forward.x * fr;
    right.y -= up.y * ur + forward.y * fr;
    right.z -= up.z * ur + forward.z * fr;
    right.Normalize();
}
