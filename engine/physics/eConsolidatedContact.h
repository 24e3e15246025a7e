#pragma once
// A group of a pair's contacts whose normals nearly agree: the sums (then
// means) of their normals, points and depths, the indices of its members and
// the normal rows made for it. Built on the stack during contact handling.
#include "math/mVec3.h"

#include <cstdint>

class eSolverRow;

class eConsolidatedContact
{
public:
    static constexpr int kMaxMembers = 32;
    // A normal joins a group when its dot product with the group's normal
    // exceeds this.
    static constexpr float kSameNormal = 0.985f;

    eConsolidatedContact() {}

    void Clear();
    // False for an empty group.
    bool CheckNormal(const mVec3& normal) const;
    // Nothing once the group holds kMaxMembers.
    void AddContact(const mVec3& normal, const mVec3& pointA, const mVec3& pointB, float depth, int index);
    // With two or more members the normal becomes unit length and the points
    // and depth their means.
    void Finalize();

    mVec3 m_normal;
    mVec3 m_pointA;
    mVec3 m_pointB;
    eSolverRow* m_pFirstRow;
    int32_t m_nRows;
    float m_depth;
    int32_t m_nMembers;
    int32_t m_members[kMaxMembers];
    bool m_finalized;
    // 0x1: A takes no impulse from the group, 0x2: the same for B.
    uint8_t m_ignoreSides;
};
