#pragma once
// The outcome of one pair test: up to 32 contacts in the order they were
// added, or, when the shapes are apart, the axis that separates them (a
// test that fails may still leave one). A pair caller builds it on its stack
// and hands it to the shape dispatch; tests only append.
#include "engine/collision/eCollisionContact.h"

struct mOCS;

class eCollisionContactInfo
{
public:
    static constexpr int kMaxContacts = 32;

    eCollisionContactInfo() = default;

    // Appends a copy while fewer than 32 are held; a contact offered to a
    // full info is dropped.
    void AddContact(const eCollisionContact& contact)
    {
        if (m_numContacts < kMaxContacts)
            m_contacts[m_numContacts++] = contact;
    }
    // Contact i, for 0 <= i < GetNumContacts().
    const eCollisionContact& GetContact(int i) const { return m_contacts[i]; }
    eCollisionContact& GetContact(int i) { return m_contacts[i]; }
    int GetNumContacts() const { return m_numContacts; }

    // Stores the axis and marks it set; a non-zero axis is normalised, a
    // zero one kept as it is.
    void SetSeperationAxis(const mVec3& axis);
    bool HasSeperationAxis() const { return m_hasSeparationAxis; }
    const mVec3& GetSeperationAxis() const { return m_separationAxis; }

    // Tags every held contact's feature key with the sub-object indices (or
    // the mesh indices) of the two shapes, each modulo 256, a's in the high
    // byte.
    void SetSubObjectFeature(unsigned a, unsigned b);
    void SetMeshIndex(unsigned a, unsigned b);

    // The shapes touch but the test produced no usable contact.
    bool HasMaskedContact() const { return m_maskedContact; }
    void SetMaskedContact(bool on) { m_maskedContact = on; }

    // Carries the info from a shape's local space into the frame's parent:
    // the separating axis (set or not) and every normal are rotated, both
    // points of every contact transformed.
    void Xform(const mOCS& frame);
    // Negates the normal of every held contact (points, depths and feature
    // keys stay): what a caller does that ran a test with the shapes the
    // other way round.
    void NegateNormals();

private:
    mVec3 m_separationAxis = mVec3::Zero();
    bool m_hasSeparationAxis = false;
    bool m_maskedContact = false;
    int m_numContacts = 0;
    eCollisionContact m_contacts[kMaxContacts];
};
