#pragma once
// Where the geometry that a moving sphere meets files its contacts: four
// bounded lists of 32 contacts, one per contact type, and the frame of the
// geometry being tested (shapes that build world-space contacts carry their
// local results into world space with it).
//
// Until the filing rules of the lists are built, a contact is appended to
// its type's list while that list has room.
#include "engine/physics/eContact.h"

class eContactCollector
{
public:
    enum eContactType : int
    {
        kBlocking = 0,        // contacts the move pushes into
        kDistinctNormals = 1, // one per normal
        kSoft = 2,            // soft surfaces, one per surface and geom
        kPlain = 3,           // appended in order
    };
    static constexpr int kNumTypes = 4;
    static constexpr int kMaxContacts = 32;

    eContactCollector() = default;
    eContactCollector(const eContactCollector&) = delete;
    eContactCollector& operator=(const eContactCollector&) = delete;

    // Files a world-space contact; a full list drops it. keepAll keeps every
    // blocking contact instead of only the nearest ones.
    void AddContactPoint(eContactType type, const eContact& contact, bool keepAll);

    // The contacts of one list; an unknown type has none.
    int GetNumContacts(eContactType type) const { return IsType(type) ? m_counts[type] : 0; }
    const eContact& GetContact(eContactType type, int i) const { return m_contacts[type][i]; }

    const mOCS& GetLocalToWorld() const { return m_localToWorld; }
    void SetLocalToWorld(const mOCS& frame) { m_localToWorld = frame; }

private:
    static bool IsType(int type) { return type >= 0 && type < kNumTypes; }

    mOCS m_localToWorld = mOCS::Identity();
    eContact m_contacts[kNumTypes][kMaxContacts];
    int m_counts[kNumTypes] = {};
};
