/*
 * Checks a navigation mesh container and answers its faults as text, empty when none was found.
 * NavContainerFaults gathers the triangles filed by id, then holds the tree, the linked lists and
 * the object records against that set and against each other. NavDelaunayFaults tests edges
 * between two coplanar triangles of one id with an in-circle determinant. NavTriTurnedOver looks
 * at a single triangle's winding in the xy plane.
 */
#include "tests/support/NavMeshCheck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace
{
using eVert = eNavMesh::eVert;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;

// Collects the first fault as text.
struct NavFaults
{
    std::ostringstream text;
    bool failed = false;
    // Writes the separator before every fault but the first; the caller streams the fault's text
    // into the stream returned.
    std::ostream& Add()
    {
        if (failed)
            text << "; ";
        failed = true;
        return text;
    }
};

void CheckVertexLists(const eNavMesh::eContainer& c, NavFaults& f)
{
    // A sound list holds an edge once, so it can't be longer than the container's edge count.
    // Going past this limit means the links form a loop.
    const int maxSteps = c.edges.GetCount() + 1;
    for (eVert* v : c.verts)
    {
        eEdge* prev = nullptr;
        int steps = 0;
        // The comma expression saves e in prev before moving on, so prev is the edge just left, or
        // null at the head of the list.
        for (eEdge* e = v->pFirstEdge; e; prev = e, e = e->GetNext(v))
        {
            // An edge sits in the lists of both its vertices and keeps one previous link per end;
            // end selects the link for v. Without a valid index neither the link nor the next edge
            // can be looked up, so the check stops.
            const int end = e->GetVertIndex(v);
            if (end < 0)
            {
                f.Add() << "vertex " << v << " lists edge " << e << " that does not use it";
                return;
            }
            if (!c.edges.Contains(e))
                f.Add() << "vertex " << v << " lists edge " << e << " that is not in the container";
            if (e->pPrevEdge[end] != prev)
                f.Add() << "edge " << e << " has a wrong previous link at vertex " << v;
            if (++steps > maxSteps)
            {
                f.Add() << "the edge list of vertex " << v << " does not end";
                return;
            }
        }
    }
}

bool ListsEdge(const eVert* v, const eEdge* e)
{
    for (eEdge* x = v->pFirstEdge; x; x = x->GetNext(v))
        if (x == e)
            return true;
    return false;
}

// Checks each edge against its vertices, its triangles and its object records. The set filed comes
// from the id sets and also bounds the walk of a triangle list, as the edge count does for
// vertices. An edge with no triangles is not a fault here.
void CheckEdges(const eNavMesh::eContainer& c, const std::set<eTri*>& filed, NavFaults& f)
{
    const int maxSteps = static_cast<int>(filed.size()) + 1;
    for (eEdge* e : c.edges)
    {
        for (eVert* v : e->pVerts)
        {
            // The vertex's list is walked only once the vertex is known to be in the container, so
            // a stale pointer is reported and not followed.
            if (!c.verts.Contains(v))
                f.Add() << "edge " << e << " ends at vertex " << v << " that is not in the container";
            else if (!ListsEdge(v, e))
                f.Add() << "edge " << e << " is not listed at its vertex " << v;
        }
        eTri* prev = nullptr;
        int steps = 0;
        for (eTri* t = e->pFirstTri; t; prev = t, t = t->GetNext(e))
        {
            const int slot = t->GetEdgeIndex(e);
            if (slot < 0)
            {
                f.Add() << "edge " << e << " lists triangle " << t << " that does not use it";
                return;
            }
            if (!filed.count(t))
                f.Add() << "edge " << e << " lists triangle " << t << " that is not filed";
            if (t->pPrevTri[slot] != prev)
                f.Add() << "triangle " << t << " has a wrong previous link on edge " << e;
            if (++steps > maxSteps)
            {
                f.Add() << "the triangle list of edge " << e << " does not end";
                return;
            }
        }
        // Every handle of the edge has the edge in its record.
        for (const cHandle& h : e->dynamicObjects)
        {
            auto entry = c.edgesByObject.Find(h);
            if (!entry.IsValid() || !entry->value.Contains(e))
                f.Add() << "edge " << e << " names object " << h.GetValue() << " whose record lacks it";
        }
    }
}

bool OnTriangleList(const eEdge* e, const eTri* t)
{
    for (eTri* x = e->pFirstTri; x; x = x->GetNext(e))
        if (x == t)
            return true;
    return false;
}

// Counts the records of the tree's nodes and checks parent links and that
// every record names the node whose ring holds it.
template <class Node>
int CountTreeRecords(const Node* node, const Node* parent, std::set<eTri*>& inRings, NavFaults& f)
{
    if (node->GetParent() != parent)
        f.Add() << "tree node " << node << " has a wrong parent";
    int count = 0;
    auto* r = node->GetFirstObject();
    // The records form a ring, so taking as many steps as the count must lead back to the first:
    // with 3 records, the third step returns to it. The check after the loop relies on r being
    // left there.
    for (int i = 0; i < node->GetNumObjects(); ++i, r = r->m_pNext)
    {
        if (r->m_pNode != node)
            f.Add() << "a tree record names another node than the one holding it";
        inRings.insert(r->m_object.pTri);
        ++count;
    }
    if (node->GetNumObjects() > 0 && r != node->GetFirstObject())
        f.Add() << "the ring of tree node " << node << " does not match its count";
    for (int slot = 0; slot < 3; ++slot)
        if (const Node* child = node->GetChild(slot))
            count += CountTreeRecords(child, node, inRings, f);
    return count;
}
} // namespace

// Fills the filed set before anything else, because the tree and edge checks compare with it. Most
// links are checked from both sides, since a one-way check would miss an entry left behind on the
// other.
std::string NavContainerFaults(const eNavMesh::eContainer& c)
{
    NavFaults f;
    std::set<eTri*> filed;
    for (const auto& entry : c.trisById)
    {
        if (entry.value.IsEmpty())
            f.Add() << "id " << int(entry.key) << " has an empty set";
        for (eTri* t : entry.value)
        {
            if (t->id != entry.key)
                f.Add() << "triangle " << t << " of id " << int(t->id) << " is filed under " << int(entry.key);
            // The insert fails when an earlier id set, or this one, already gave the same
            // triangle.
            if (!filed.insert(t).second)
                f.Add() << "triangle " << t << " is filed twice";
        }
    }
    for (eTri* t : filed)
    {
        if (!t->IsValid())
        {
            f.Add() << "triangle " << t << " is not valid";
            // The edges of an invalid triangle are not followed, so it gives one fault here and no
            // more from this loop.
            continue;
        }
        for (int i = 0; i < 3; ++i)
        {
            if (!c.edges.Contains(t->pEdges[i]))
                f.Add() << "triangle " << t << " uses edge " << t->pEdges[i] << " that is not in the container";
            else if (!OnTriangleList(t->pEdges[i], t))
                f.Add() << "triangle " << t << " is not on the list of its edge " << i;
        }
        if (!c.triTree.Contains(eNavMesh::eAABBObject(t)))
            f.Add() << "triangle " << t << " is not in the tree";
    }
    if (c.triTree.GetCount() != static_cast<int>(filed.size()))
        f.Add() << "the tree holds " << c.triTree.GetCount() << " triangles, the id sets " << filed.size();
    std::set<eTri*> inRings;
    // The root must have a null parent. The null is given the root's pointer type because Node
    // can't be deduced from a bare nullptr.
    const int records = c.triTree.GetRoot() ? CountTreeRecords(c.triTree.GetRoot(), decltype(c.triTree.GetRoot())(nullptr), inRings, f) : 0;
    // Both tests are needed: if A and B are filed but the rings hold A twice, the count of 2
    // agrees and only the set differs.
    if (records != c.triTree.GetCount() || inRings != filed)
        f.Add() << "the tree's nodes hold " << records << " records, its map " << c.triTree.GetCount();
    CheckVertexLists(c, f);
    CheckEdges(c, filed, f);
    // The reverse of the handle check in CheckEdges: here each record's edges must name the object
    // back.
    for (const auto& entry : c.edgesByObject)
    {
        if (entry.value.IsEmpty())
            f.Add() << "object " << entry.key.GetValue() << " has an empty edge set";
        for (eEdge* e : entry.value)
            if (!c.edges.Contains(e) || !e->dynamicObjects.Contains(entry.key))
                f.Add() << "object " << entry.key.GetValue() << " records edge " << e << " that does not name it";
    }
    return f.failed ? f.text.str() : std::string();
}

namespace
{
struct NavPoint2
{
    double x, y;
};

struct NavPoint3
{
    double x, y, z;
};

// Floats convert to double exactly, so rounding enters only in the arithmetic that follows.
NavPoint3 NavToDouble(const mVec3& p)
{
    return {p.x, p.y, p.z};
}

NavPoint3 NavSub(const NavPoint3& a, const NavPoint3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double NavDot(const NavPoint3& a, const NavPoint3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

NavPoint3 NavCross(const NavPoint3& a, const NavPoint3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged. A triangle without area therefore gets a zero normal, its
// dot product is 0, and the coplanarity test skips the edge.
NavPoint3 NavUnit(const NavPoint3& a)
{
    const double l = std::sqrt(NavDot(a, a));
    return l > 0.0 ? NavPoint3{a.x / l, a.y / l, a.z / l} : a;
}

double NavLength(const NavPoint3& a)
{
    return std::sqrt(NavDot(a, a));
}

// The triangle's corner that is not on the edge.
const eVert* NavApex(const eTri* t, const eEdge* e)
{
    eVert* v[3];
    t->GetVerts(v);
    for (const eVert* x : v)
        if (!e->Contains(x))
            return x;
    return nullptr;
}
} // namespace

std::string NavDelaunayFaults(const eNavMesh::eContainer& c)
{
    NavFaults f;
    for (eEdge* e : c.edges)
    {
        eTri* t1 = e->pFirstTri;
        eTri* t2 = t1 ? t1->GetNext(e) : nullptr;
        // Only an unconstrained edge with exactly two valid triangles of the same id has a
        // diagonal to judge; border edges and edges shared by three or more triangles are passed
        // over.
        if (e->IsConstrained() || !t2 || t2->GetNext(e) || t1->id != t2->id || !t1->IsValid() || !t2->IsValid())
            continue;
        const int slot = t1->GetEdgeIndex(e);
        if (slot < 0)
            continue;
        // p and q follow the direction in which the first triangle runs along the edge, which
        // fixes the sign of the normal and of the determinant below.
        const NavPoint3 p = NavToDouble(t1->GetStartVert(slot)->pos);
        const NavPoint3 q = NavToDouble(t1->GetEndVert(slot)->pos);
        const eVert* rv = NavApex(t1, e);
        const eVert* sv = NavApex(t2, e);
        if (!rv || !sv)
            continue;
        const NavPoint3 r = NavToDouble(rv->pos);
        const NavPoint3 s = NavToDouble(sv->pos);
        // Both triangles in one plane (their normals within 0.001).
        const NavPoint3 n1 = NavUnit(NavCross(NavSub(q, p), NavSub(r, q)));
        // The second triangle runs along the shared edge from q to p, so its normal starts from
        // that direction. Two flat neighbours then give a dot product near 1, while a folded pair
        // gives -1 and is skipped.
        const NavPoint3 n2 = NavUnit(NavCross(NavSub(p, q), NavSub(s, p)));
        if (std::fabs(1.0 - NavDot(n1, n2)) > 0.001)
            continue;
        // An edge the mesh may not flip (its quadrilateral is not convex,
        // or the other diagonal would make a degenerate triangle: a sliver
        // beside a constraint) stays as it is, Delaunay or not.
        if (!eNavMesh::FlipEdge(e, false, const_cast<eNavMesh::eContainer&>(c), nullptr))
            continue;
        // The first triangle's plane: p at the origin, u along p->q.
        const NavPoint3 u = NavUnit(NavSub(q, p));
        // This axis points to the side of p->q where r lies, so p, q, r are counter-clockwise in
        // the flat coordinates. The determinant is positive for a point inside their circle only
        // with that winding.
        const NavPoint3 w = NavCross(n1, u);
        auto flat = [&](const NavPoint3& x) {
            const NavPoint3 d = NavSub(x, p);
            return NavPoint2{NavDot(d, u), NavDot(d, w)};
        };
        const NavPoint2 a = flat(p), b = flat(q), cc = flat(r), d = flat(s);
        const double adx = a.x - d.x, ady = a.y - d.y;
        const double bdx = b.x - d.x, bdy = b.y - d.y;
        const double cdx = cc.x - d.x, cdy = cc.y - d.y;
        // For a (0,0), b (4,0), cc (2,1) and d (2,-1) this is 20 + 20 - 16 = 24: d lies inside the
        // circle. The four sides multiply to 25, so the ratio is 0.96 and the edge is reported.
        const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                           (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        // det is the product of the four sides times the sine of the angle by
        // which the opposite angles exceed 180 degrees; float angles near
        // 180 are good to a few hundredths of a degree.
        const double scale = NavLength(NavSub(r, p)) * NavLength(NavSub(r, q)) * NavLength(NavSub(s, p)) *
                             NavLength(NavSub(s, q));
        // Scaling by the side lengths makes the limit an angle, about 0.06 degrees, whatever the
        // size of the triangles.
        if (det > 1e-3 * scale)
            f.Add() << "edge " << e << " (" << p.x << "," << p.y << "," << p.z << ")-(" << q.x << "," << q.y << ","
                    << q.z << ") is not Delaunay: " << det / scale;
    }
    return f.failed ? f.text.str() : std::string();
}

// True when the corners run clockwise seen from +z; heights are ignored. The cross product is the
// longest side times the height over it, so the limit amounts to a height of 0.00001, and a
// triangle with no area is not turned over. For (0,0), (0,1), (1,0) the cross product is -1 and
// the longest side about 1.41, so the answer is true.
bool NavTriTurnedOver(const eNavMesh::eTri* tri)
{
    eNavMesh::eVert* v[3];
    tri->GetVerts(v);
    double x[3], y[3];
    for (int k = 0; k < 3; ++k)
    {
        x[k] = v[k]->pos.x;
        y[k] = v[k]->pos.y;
    }
    const double cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    double longest = 0.0;
    for (int k = 0; k < 3; ++k)
        longest = std::max(longest, std::hypot(x[(k + 1) % 3] - x[k], y[(k + 1) % 3] - y[k]));
    return -cross > 0.00001 * longest;
}
