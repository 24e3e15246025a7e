#pragma once
// Four-lane float vectors for the hot transforms (the compiler's vector
// extension; SSE on the host). Every lane evaluates exactly the scalar
// expression written for it, in the same order, so results are bit for bit
// those of the scalar formulas; with -ffp-contract=off nothing is fused.
#include <cstring>

typedef float mSimd4 __attribute__((vector_size(16)));
typedef int mSimd4i __attribute__((vector_size(16)));

inline mSimd4 mSimdLoad(const void* p)
{
    mSimd4 r;
    std::memcpy(&r, p, sizeof(r));
    return r;
}

inline void mSimdStore(void* p, mSimd4 v) { std::memcpy(p, &v, sizeof(v)); }

// Clears the fourth lane: the word of an mVec3 slot that holds no component
// may hold anything, which must not reach the arithmetic (a denormal there
// would be slow).
inline mSimd4 mSimdXYZ(mSimd4 v)
{
    const mSimd4i keep = {-1, -1, -1, 0};
    return reinterpret_cast<mSimd4>(reinterpret_cast<mSimd4i>(v) & keep);
}

// Lane i of a 16-byte slot in every lane (an integer shuffle: one
// non-destructive instruction on the host).
template <int i>
inline mSimd4 mSimdSplat(const void* p)
{
    mSimd4i v;
    std::memcpy(&v, p, sizeof(v));
    return reinterpret_cast<mSimd4>(__builtin_shufflevector(v, v, i, i, i, i));
}

// One bit per lane of a comparison result (lanes all ones or all zeros):
// bit i for lane i.
inline int mSimdMask(mSimd4i v)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<mSimd4>(v));
#else
    return (v[0] & 1) | ((v[1] & 1) << 1) | ((v[2] & 1) << 2) | ((v[3] & 1) << 3);
#endif
}

// Lane by lane, a where the mask lane is set, else b.
inline mSimd4 mSimdSelect(mSimd4i mask, mSimd4 a, mSimd4 b)
{
    return reinterpret_cast<mSimd4>((mask & reinterpret_cast<mSimd4i>(a)) | (~mask & reinterpret_cast<mSimd4i>(b)));
}
