/*
 * Changes a whole pair-test result at once: storing its axis, stamping feature keys, carrying it
 * between spaces and turning its normals. The loops run over the contacts held at the time of the
 * call, so one added later keeps its own key, space and normal.
 */
#include "engine/collision/eCollisionContactInfo.h"

#include "math/mOCS.h"

void eCollisionContactInfo::SetSeperationAxis(const mVec3& axis)
{
    m_separationAxis = axis;
    m_hasSeparationAxis = true;
    m_separationAxis.Normalize();
}

void eCollisionContactInfo::SetSubObjectFeature(unsigned a, unsigned b)
{
    const uint16_t packed = eContactFeature::PackPair(a, b);
    for (int i = 0; i < m_numContacts; ++i)
        m_contacts[i].feature.subObjects = packed;
}

void eCollisionContactInfo::SetMeshIndex(unsigned a, unsigned b)
{
    const uint16_t packed = eContactFeature::PackPair(a, b);
    for (int i = 0; i < m_numContacts; ++i)
        m_contacts[i].feature.meshIndices = packed;
}

void eCollisionContactInfo::Xform(const mOCS& frame)
{
    // Each result goes through v, so no vector is written while it is still being read.
    mVec3 v;
    v.Xform(m_separationAxis, frame.basis);
    m_separationAxis = v;
    for (int i = 0; i < m_numContacts; ++i)
    {
        eCollisionContact& c = m_contacts[i];
        v.Xform(c.normal, frame.basis);
        c.normal = v;
        v.Xform(c.pointA, frame);
        c.pointA = v;
        v.Xform(c.pointB, frame);
        c.pointB = v;
    }
}

void eCollisionContactInfo::NegateNormals()
{
    for (int i = 0; i < m_numContacts; ++i)
        m_contacts[i].normal.Negate();
}
