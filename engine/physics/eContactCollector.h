#pragma once
// Where the geometry that a moving sphere meets files its contacts: four
// bounded lists of 32 contacts, one per contact type, the current move, and
// the frame of the geometry being tested (shapes that build world-space
// contacts carry their local results into world space with it).
//
// Blocking contacts are only those the move pushes into, sorted by distance
// and by default only those tied with the nearest. Contacts on triangle
// features are validated against the other candidates, so that a face
// shadows the edges and corners of its own triangle and an edge or corner
// shared by neighbouring triangles counts once: a sphere sliding over a mesh
// does not snag on its inner edges.
#include "engine/physics/eContact.h"
#include "math/mOCS.h"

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

    // The owner's view of a list of contacts: the collector (null for the
    // closing report of soft contacts), the user data, the contacts, the count.
    using ContactCallback = void (*)(eContactCollector*, void*, eContact*, int);

    eContactCollector() = default;
    eContactCollector(const eContactCollector&) = delete;
    eContactCollector& operator=(const eContactCollector&) = delete;

    // Files a world-space contact; a full list drops it (a full blocking
    // list drops the farthest). keepAll keeps every blocking contact instead
    // of only the nearest ones.
    void AddContactPoint(eContactType type, const eContact& contact, bool keepAll);
    // The same from a point and normal in the current frame; a face contact
    // takes the triangle's plane normal (except in the distinct-normals
    // list) and a soft surface sends the contact to the soft list.
    void AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float distance,
                         const eGeom* geom, int colliderIndex, int subShapeIndex, eSurfacePropertyRef surface,
                         mTriangle::mTriColPos feature, const mTriangle& triangle, bool keepAll);

    // Whether candidate i of n survives the other candidates on its vertex,
    // edge or triangle.
    static bool ValidatePoint(const eContact* contacts, int i, int n);
    static bool ValidateEdge(const eContact* contacts, int i, int n);
    static bool ValidateTri(const eContact* contacts, int i);

    // Turns the move vector so that it no longer pushes into the blocking
    // contacts; unchanged without any. A failed solve gives zero.
    void FindSlideVelocity(mVec3* v) const;

    // The move the blocking filter measures contacts against.
    void SetMove(const mVec3& direction, float length)
    {
        m_direction = direction;
        m_length = length;
    }
    const mVec3& GetDirection() const { return m_direction; }
    float GetLength() const { return m_length; }

    // The contacts of one list; an unknown type has none.
    int GetNumContacts(eContactType type) const { return IsType(type) ? m_counts[type] : 0; }
    const eContact& GetContact(eContactType type, int i) const { return m_contacts[type][i]; }
    eContact* GetContacts(eContactType type) { return m_contacts[type]; }
    const eContact* GetContacts(eContactType type) const { return m_contacts[type]; }

    void ClearContacts()
    {
        for (int& count : m_counts)
            count = 0;
    }
    void ClearContacts(eContactType type) { m_counts[type] = 0; }
    // Appends the contacts as they are while the list has room.
    void AppendContacts(eContactType type, const eContact* contacts, int count);
    // Keeps, in order, the contacts of the list no farther than distance.
    void KeepContactsWithin(eContactType type, float distance);

    const mOCS& GetLocalToWorld() const { return m_localToWorld; }
    void SetLocalToWorld(const mOCS& frame) { m_localToWorld = frame; }

    void SetContactCallback(ContactCallback callback, void* user)
    {
        m_callback = callback;
        m_pCallbackUser = user;
    }
    // Calls the owner's callback, when there is one, with the list; the
    // closing report passes no collector.
    void ReportContacts(eContactType type, bool closing)
    {
        if (m_callback)
            m_callback(closing ? nullptr : this, m_pCallbackUser, m_contacts[type], m_counts[type]);
    }

private:
    static bool IsType(int type) { return type >= 0 && type < kNumTypes; }
    void AddBlocking(const eContact& contact, bool keepAll);

    mVec3 m_direction = mVec3::Zero();
    float m_length = 0.0f;
    mOCS m_localToWorld = mOCS::Identity();
    eContact m_contacts[kNumTypes][kMaxContacts];
    int m_counts[kNumTypes] = {};
    ContactCallback m_callback = nullptr;
    void* m_pCallbackUser = nullptr;
};
