#include "tests/support/NavMeshFixture.h"

#include "core/cMemPool.h"

#include <map>
#include <sstream>

NavPoolScope::NavPoolScope(unsigned bytes)
{
    eNavMesh::s_pool.GetAllocator()->AllocPoolMemory(bytes, nullptr);
}

NavPoolScope::~NavPoolScope()
{
    eNavMesh::s_pool.GetAllocator()->FreePoolMemory();
}

unsigned NavPoolScope::UsedBytes()
{
    return eNavMesh::s_pool.GetAllocator()->GetUsedSize();
}

void NavGridFloor::Corners(int k, mVec3 out[3]) const
{
    const int square = k / 2;
    const int i = square % n;
    const int j = square / n;
    const float x0 = origin.x + cell * static_cast<float>(i);
    const float x1 = origin.x + cell * static_cast<float>(i + 1);
    const float y0 = origin.y + cell * static_cast<float>(j);
    const float y1 = origin.y + cell * static_cast<float>(j + 1);
    const float z = origin.z;
    if (k % 2 == 0)
    {
        out[0] = mVec3(x0, y0, z);
        out[1] = mVec3(x1, y0, z);
        out[2] = mVec3(x1, y1, z);
    }
    else
    {
        out[0] = mVec3(x0, y0, z);
        out[1] = mVec3(x1, y1, z);
        out[2] = mVec3(x0, y1, z);
    }
}

std::vector<eNavMesh::eTri*> NavGridFloor::AddTo(eNavMesh::eContainer& container) const
{
    std::vector<eNavMesh::eTri*> out;
    out.reserve(static_cast<size_t>(GetTriangleCount()));
    for (int k = 0; k < GetTriangleCount(); ++k)
    {
        mVec3 c[3];
        Corners(k, c);
        out.push_back(container.AddTri(c[0], c[1], c[2], id, tolerance, false));
    }
    return out;
}

std::vector<eNavMesh::eTri*> NavAllTriangles(const eNavMesh::eContainer& container)
{
    std::vector<eNavMesh::eTri*> out;
    for (const auto& entry : container.trisById)
        for (eNavMesh::eTri* t : entry.value)
            out.push_back(t);
    return out;
}

std::set<eNavMesh::eTri*> NavBruteForceBoxQuery(const eNavMesh::eContainer& container, const mBox& box)
{
    std::set<eNavMesh::eTri*> out;
    for (eNavMesh::eTri* t : NavAllTriangles(container))
    {
        mBox b;
        t->GetBox(&b);
        if (box.Contains(b) != 0)
            out.insert(t);
    }
    return out;
}

namespace
{
struct NavCollectingFinder
{
    std::set<eNavMesh::eTri*>* found;
    bool OnFound(eNavMesh::eTri* t)
    {
        found->insert(t);
        return false;
    }
};
} // namespace

std::set<eNavMesh::eTri*> NavBoxWalk(eNavMesh::eContainer& container, const mBox& box)
{
    std::set<eNavMesh::eTri*> out;
    NavCollectingFinder finder{&out};
    container.Iterate(eNavMesh::eAABBBoxCuller(box), finder);
    return out;
}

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
    const int maxSteps = c.edges.GetCount() + 1;
    for (eVert* v : c.verts)
    {
        eEdge* prev = nullptr;
        int steps = 0;
        for (eEdge* e = v->pFirstEdge; e; prev = e, e = e->GetNext(v))
        {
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

void CheckEdges(const eNavMesh::eContainer& c, const std::set<eTri*>& filed, NavFaults& f)
{
    const int maxSteps = static_cast<int>(filed.size()) + 1;
    for (eEdge* e : c.edges)
    {
        for (eVert* v : e->pVerts)
        {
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

testing::AssertionResult NavCheckContainer(const eNavMesh::eContainer& c)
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
            if (!filed.insert(t).second)
                f.Add() << "triangle " << t << " is filed twice";
        }
    }
    for (eTri* t : filed)
    {
        if (!t->IsValid())
        {
            f.Add() << "triangle " << t << " is not valid";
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
    const int records = c.triTree.GetRoot() ? CountTreeRecords(c.triTree.GetRoot(), decltype(c.triTree.GetRoot())(nullptr), inRings, f) : 0;
    if (records != c.triTree.GetCount() || inRings != filed)
        f.Add() << "the tree's nodes hold " << records << " records, its map " << c.triTree.GetCount();
    CheckVertexLists(c, f);
    CheckEdges(c, filed, f);
    for (const auto& entry : c.edgesByObject)
    {
        if (entry.value.IsEmpty())
            f.Add() << "object " << entry.key.GetValue() << " has an empty edge set";
        for (eEdge* e : entry.value)
            if (!c.edges.Contains(e) || !e->dynamicObjects.Contains(entry.key))
                f.Add() << "object " << entry.key.GetValue() << " records edge " << e << " that does not name it";
    }
    if (f.failed)
        return testing::AssertionFailure() << f.text.str();
    return testing::AssertionSuccess();
}
