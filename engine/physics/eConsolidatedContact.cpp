/*
 * Merges contacts into one average contact: values are summed as contacts join, then finalizing
 * turns the sums into means. Clear must come first, since the constructor sets no field, and
 * members must join before Finalize.
 */
#include "engine/physics/eConsolidatedContact.h"

void eConsolidatedContact::Clear()
{
    m_normal = m_pointA = m_pointB = mVec3::Zero();
    m_depth = 0.0f;
    m_nMembers = 0;
    m_pFirstRow = nullptr;
    m_nRows = 0;
    m_finalized = false;
    m_ignoreSides = 0;
}

bool eConsolidatedContact::CheckNormal(const mVec3& normal) const
{
    if (m_nMembers == 0)
        return false;
    mVec3 n = m_normal;
    // The sum grows with each member, so a unit copy is compared; 0.985 allows about 10 degrees.
    if (!m_finalized && !(n == mVec3::Zero()))
        n.Normalize();
    return n.Dot(normal) > kSameNormal;
}

void eConsolidatedContact::AddContact(const mVec3& normal, const mVec3& pointA, const mVec3& pointB, float depth,
                                      int index)
{
    if (m_nMembers >= kMaxMembers)
        return;
    m_normal.Add(normal);
    m_pointA.Add(pointA);
    m_pointB.Add(pointB);
    m_depth += depth;
    m_members[m_nMembers++] = index;
}

void eConsolidatedContact::Finalize()
{
    // A single member's sums already equal its means.
    if (m_nMembers >= 2)
    {
        if (!(m_normal == mVec3::Zero()))
            m_normal.Normalize();
        const float inv = 1.0f / static_cast<float>(m_nMembers);
        m_pointA.Scale(inv);
        m_pointB.Scale(inv);
        m_depth *= inv;
    }
    m_finalized = true;
}
