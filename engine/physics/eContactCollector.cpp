/*
 * Gathers the contacts of a moving sphere into one bounded list per contact type. Local hits are
 * brought into world space, soft surfaces are sent to their own list, and each list applies its
 * own rule against duplicates. The blocking list is kept sorted by distance as contacts are added,
 * and it drops edges and vertices that belong to a face or edge also hit, since these would add
 * false normals at the seams of a mesh. FindSlideVelocity then hands that list to the force solver
 * to adjust a velocity.
 */
#include "engine/physics/eContactCollector.h"

#include "engine/physics/eContactForceSolver.h"
#include "engine/world/eSurfaceProperty.h"
#include "math/mMath.h"

namespace
{
// A contact pushes into its surface only when the move heads into the
// normal by more than these.
constexpr float kDirectionTolerance = -0.0001f;
constexpr float kMoveTolerance = -0.00001f;
constexpr float kSamePoint = 0.00001f;
constexpr float kSameNormal = 0.00001f;

bool SamePoint(const mVec3& a, const mVec3& b)
{
    return a.ApproxEqual(b, kSamePoint);
}

// Matches either direction, because two triangles sharing an edge usually list its ends in
// opposite order.
bool SameEdge(const mVec3& a0, const mVec3& a1, const mVec3& b0, const mVec3& b1)
{
    return (SamePoint(a0, b0) && SamePoint(a1, b1)) || (SamePoint(a0, b1) && SamePoint(a1, b0));
}

bool IsEdge(unsigned feature)
{
    return feature == mTriangle::kEdge01 || feature == mTriangle::kEdge12 || feature == mTriangle::kEdge20;
}

bool IsVertex(unsigned feature)
{
    return feature == mTriangle::kVertex0 || feature == mTriangle::kVertex1 || feature == mTriangle::kVertex2;
}

const mVec3& Vertex(const mTriangle& t, int i)
{
    return i == 0 ? t.P0 : (i == 1 ? t.P1 : t.P2);
}

// The end points of the edge a feature names.
void GetEdge(const eContact& c, mVec3* a, mVec3* b)
{
    // Anything but the first two edges is read as edge 20, so callers test IsEdge first. For that
    // edge the corners are 2 and, by the wrap, 0.
    const int first = c.feature == mTriangle::kEdge01 ? 0 : (c.feature == mTriangle::kEdge12 ? 1 : 2);
    *a = Vertex(c.triangle, first);
    *b = Vertex(c.triangle, (first + 1) % 3);
}

const mVec3& GetVertex(const eContact& c)
{
    return Vertex(c.triangle, c.feature == mTriangle::kVertex0 ? 0 : (c.feature == mTriangle::kVertex1 ? 1 : 2));
}

bool TriangleHasEdge(const mTriangle& t, const mVec3& a, const mVec3& b)
{
    for (int i = 0; i < 3; ++i)
        if (SameEdge(Vertex(t, i), Vertex(t, (i + 1) % 3), a, b))
            return true;
    return false;
}

bool TriangleHasVertex(const mTriangle& t, const mVec3& p)
{
    return SamePoint(t.P0, p) || SamePoint(t.P1, p) || SamePoint(t.P2, p);
}

bool IsSoft(const eSurfacePropertyRef& surface)
{
    const eSurfaceProperty* property = surface.GetSubObject(0);
    return property && property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft);
}
} // namespace

void eContactCollector::AddContactPoint(eContactType type, const eContact& contact, bool keepAll)
{
    if (!IsType(type))
        return;
    eContact* list = m_contacts[type];
    int& count = m_counts[type];
    switch (type)
    {
    case kBlocking:
        AddBlocking(contact, keepAll);
        return;
    case kDistinctNormals:
        // The first contact with a given normal stays, even if a later one is nearer.
        for (int i = 0; i < count; ++i)
            if (mApproxEqual(list[i].normal.Dot(contact.normal), 1.0f, kSameNormal))
                return;
        break;
    case kSoft:
        for (int i = 0; i < count; ++i)
            if (list[i].surface == contact.surface && list[i].geom == contact.geom)
                return;
        break;
    default:
        break;
    }
    // A full list drops the new contact; only the blocking list can give up a farther one for it.
    if (count < kMaxContacts)
        list[count++] = contact;
}

void eContactCollector::AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float distance,
                                        const eGeom* geom, int colliderIndex, int subShapeIndex,
                                        eSurfacePropertyRef surface, mTriangle::mTriColPos feature,
                                        const mTriangle& triangle, bool keepAll)
{
    eContact c;
    const mVec3 planeNormal(triangle.plane.nx, triangle.plane.ny, triangle.plane.nz);
    // On a face hit the triangle's plane normal replaces the given one, except for
    // kDistinctNormals, which needs the normal as reported.
    const bool face = feature == mTriangle::kFace && type != kDistinctNormals;
    c.normal.Xform(face ? planeNormal : normal, m_localToWorld.basis);
    c.normal.Normalize();
    c.point.Xform(point, m_localToWorld);
    c.distance = distance;
    c.surface = surface;
    c.geom = geom;
    c.colliderIndex = colliderIndex;
    c.subShapeIndex = subShapeIndex;
    c.feature = feature;
    // Stored as given, not in world space; the Validate methods compare these corners directly.
    c.triangle = triangle;
    AddContactPoint(IsSoft(surface) ? kSoft : type, c, keepAll);
}

void eContactCollector::AddBlocking(const eContact& contact, bool keepAll)
{
    mVec3 move;
    move.Scale(m_direction, m_length);
    // The second test depends on the length of the move: a head-on move of 0.000005 passes the
    // first but is too short for the second.
    if (!(m_direction.Dot(contact.normal) < kDirectionTolerance && move.Dot(contact.normal) < kMoveTolerance))
        return;
    eContact* list = m_contacts[kBlocking];
    int& count = m_counts[kBlocking];
    if (count == 0)
    {
        list[0] = contact;
        count = 1;
        return;
    }

    // Merge into a copy with room for one more, after stored contacts of
    // equal distance.
    eContact merged[kMaxContacts + 1];
    int n = 0;
    int i = 0;
    // Equal distances put the new contact last, so of two duplicates the older one survives
    // validation.
    while (i < count && list[i].distance <= contact.distance)
        merged[n++] = list[i++];
    merged[n++] = contact;
    while (i < count)
        merged[n++] = list[i++];

    // Only contacts tied with the nearest remain: distances 1, 1, 3 are cut to the first two.
    if (!keepAll)
    {
        int tied = 1;
        while (tied < n && merged[tied].distance <= merged[0].distance)
            ++tied;
        n = tied;
    }
    if (n > kMaxContacts)
        n = kMaxContacts;

    // The whole list is validated again, because a new face can make an edge or vertex stored
    // earlier redundant.
    count = 0;
    for (int k = 0; k < n; ++k)
    {
        const unsigned feature = merged[k].feature;
        bool valid = true;
        if (IsVertex(feature))
            valid = ValidatePoint(merged, k, n);
        else if (IsEdge(feature))
            valid = ValidateEdge(merged, k, n);
        else if (feature == mTriangle::kFace)
            valid = ValidateTri(merged, k);
        if (valid)
            list[count++] = merged[k];
    }
}

bool eContactCollector::ValidateTri(const eContact* contacts, int i)
{
    const mTriangle& t = contacts[i].triangle;
    for (int j = 0; j < i; ++j)
    {
        const eContact& c = contacts[j];
        if (c.feature == mTriangle::kFace && SamePoint(c.triangle.P0, t.P0) && SamePoint(c.triangle.P1, t.P1) &&
            SamePoint(c.triangle.P2, t.P2))
            return false;
    }
    return true;
}

// Checks edges only against earlier ones so that one of two duplicates remains, but faces at any
// position, since a face always wins.
bool eContactCollector::ValidateEdge(const eContact* contacts, int i, int n)
{
    mVec3 a, b;
    GetEdge(contacts[i], &a, &b);
    for (int j = 0; j < n; ++j)
    {
        if (j == i)
            continue;
        const eContact& c = contacts[j];
        if (j < i && IsEdge(c.feature))
        {
            mVec3 ca, cb;
            GetEdge(c, &ca, &cb);
            if (SameEdge(a, b, ca, cb))
                return false;
        }
        if (c.feature == mTriangle::kFace && TriangleHasEdge(c.triangle, a, b))
            return false;
    }
    return true;
}

// A vertex gives way to any edge or face that contains it, and to an earlier equal vertex.
bool eContactCollector::ValidatePoint(const eContact* contacts, int i, int n)
{
    const mVec3& p = GetVertex(contacts[i]);
    for (int j = 0; j < n; ++j)
    {
        if (j == i)
            continue;
        const eContact& c = contacts[j];
        if (j < i && IsVertex(c.feature) && SamePoint(GetVertex(c), p))
            return false;
        if (IsEdge(c.feature))
        {
            mVec3 a, b;
            GetEdge(c, &a, &b);
            if (SamePoint(a, p) || SamePoint(b, p))
                return false;
        }
        if (c.feature == mTriangle::kFace && TriangleHasVertex(c.triangle, p))
            return false;
    }
    return true;
}

// Leaves v unchanged when nothing blocks.
void eContactCollector::FindSlideVelocity(mVec3* v) const
{
    if (m_counts[kBlocking] == 0)
        return;
    eContactForceSolver solver;
    solver.ComputeForces(v, m_contacts[kBlocking], m_counts[kBlocking]);
}

// Copies without the type filter or duplicate checks and stops when the list is full.
void eContactCollector::AppendContacts(eContactType type, const eContact* contacts, int count)
{
    for (int i = 0; i < count && m_counts[type] < kMaxContacts; ++i)
        m_contacts[type][m_counts[type]++] = contacts[i];
}

void eContactCollector::KeepContactsWithin(eContactType type, float distance)
{
    eContact* list = m_contacts[type];
    int kept = 0;
    // Compacts in place and keeps the order; kept never passes i, so no unread contact is
    // overwritten.
    for (int i = 0; i < m_counts[type]; ++i)
        if (list[i].distance <= distance)
            list[kept++] = list[i];
    m_counts[type] = kept;
}
