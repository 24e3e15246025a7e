#pragma once
// Bridges between our conventions and Eigen's. Our bases hold rows and carry
// row vectors (v' = v * B); Eigen carries column vectors (v' = R * v), so
// R = transpose(B): R's columns are our rows. Our quaternion stores the
// negated axis (the conjugate of the usual form), so Eigen's quaternion is
// (w, -x, -y, -z) of ours.
#include "math/mBasis.h"
#include "math/mMatrix4.h"

#include "mPrint.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <random>

inline Eigen::Vector3f ToEigen(const mVec3& v) { return Eigen::Vector3f(v.x, v.y, v.z); }

inline Eigen::Matrix3f ToEigen(const mBasis& b)
{
    Eigen::Matrix3f r;
    r.col(0) = ToEigen(b.right);
    r.col(1) = ToEigen(b.forward);
    r.col(2) = ToEigen(b.up);
    return r;
}

inline Eigen::Quaternionf ToEigen(const mQuat& q) { return Eigen::Quaternionf(q.w, -q.x, -q.y, -q.z); }

// A row-major Eigen matrix has the same element order as ours, and products
// of row-vector transforms read the same in both.
using RowMatrix4 = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
inline RowMatrix4 ToEigen(const mMatrix4& m)
{
    RowMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = m[i][j];
    return r;
}

// Distance between rotations that ignores the quaternion's sign.
inline float QuatDistance(const Eigen::Quaternionf& a, const Eigen::Quaternionf& b)
{
    return std::min((a.coeffs() - b.coeffs()).norm(), (a.coeffs() + b.coeffs()).norm());
}

// Seeded random values for the reference comparisons.
struct TestRandom
{
    std::mt19937 gen;
    explicit TestRandom(unsigned seed) : gen(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    mVec3 Vec(float lo, float hi) { return mVec3(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
    mVec3 Unit()
    {
        for (;;)
        {
            mVec3 v = Vec(-1.0f, 1.0f);
            float l2 = v.LengthSquared();
            if (l2 > 0.01f && l2 <= 1.0f)
            {
                v.Normalize();
                return v;
            }
        }
    }
};
