#pragma once
// A 4x4 matrix of four rows in the row-vector convention: a point is a row
// multiplied on the left, row 3 holds the translation and column 3 the
// projective part.
#include "math/mOCS.h"
#include "math/mSimd.h"
#include "math/mVec4.h"

#include <cstring>

struct alignas(16) mMatrix4
{
    mVec4 row[4];

    mMatrix4() = default;
    explicit mMatrix4(const mOCS& o) { Set(o); }

    void Set(const mOCS& o)
    {
        row[0].Set(o.basis.right.x, o.basis.right.y, o.basis.right.z, 0.0f);
        row[1].Set(o.basis.forward.x, o.basis.forward.y, o.basis.forward.z, 0.0f);
        row[2].Set(o.basis.up.x, o.basis.up.y, o.basis.up.z, 0.0f);
        row[3].Set(o.position.x, o.position.y, o.position.z, 1.0f);
    }
    // Copies all sixteen floats into the coordinate system's storage; the
    // fourth column lands in the words that hold no component.
    void Get(mOCS* o) const { std::memcpy(static_cast<void*>(o), this, sizeof(mMatrix4)); }

    static const mMatrix4& Identity();
    void MakeIdentity() { *this = Identity(); }

    mVec4& operator[](int i) { return row[i]; }
    const mVec4& operator[](int i) const { return row[i]; }

    // The product a * b (a applied first to a row vector).
    void Xform(const mMatrix4& a, const mMatrix4& b)
    {
        const mSimd4 b0 = mSimdLoad(&b.row[0]), b1 = mSimdLoad(&b.row[1]), b2 = mSimdLoad(&b.row[2]),
                     b3 = mSimdLoad(&b.row[3]);
        mSimd4 r[4];
        for (int i = 0; i < 4; ++i)
        {
            const void* ai = &a.row[i];
            r[i] = b0 * mSimdSplat<0>(ai) + b1 * mSimdSplat<1>(ai) + b2 * mSimdSplat<2>(ai) + b3 * mSimdSplat<3>(ai);
        }
        for (int i = 0; i < 4; ++i)
            mSimdStore(&row[i], r[i]);
    }
    // diag(sx, sy, sz, 1) * a * b.
    void ScaleXform(float sx, float sy, float sz, const mMatrix4& a, const mMatrix4& b)
    {
        mMatrix4 r;
        const float s[4] = {sx, sy, sz, 1.0f};
        for (int i = 0; i < 3; ++i)
            RowTimes(r.row[i], a.row[i].x * s[i], a.row[i].y * s[i], a.row[i].z * s[i],
                     a.row[i].w * s[i], b);
        RowTimes(r.row[3], a.row[3].x, a.row[3].y, a.row[3].z, a.row[3].w, b);
        *this = r;
    }

private:
    // out = x*b0 + y*b1 + z*b2 + w*b3, four lanes at once.
    static void RowTimes(mVec4& out, float x, float y, float z, float w, const mMatrix4& b)
    {
        mSimd4 r = mSimdLoad(&b.row[0]) * x + mSimdLoad(&b.row[1]) * y + mSimdLoad(&b.row[2]) * z +
                   mSimdLoad(&b.row[3]) * w;
        mSimdStore(&out, r);
    }
};

static_assert(sizeof(mOCS) == sizeof(mMatrix4), "a coordinate system shares the matrix layout");
