// Editing a walkable floor: the bytes choose a small floor and then a
// sequence of steps, each of which must leave the mesh whole (the tests'
// container check) with every triangle still facing up (simplification
// repairs only around what it changed, so the mesh need not be Delaunay; a
// sliver whose corner lies within the coincidence distance of the line
// through its other two is a segment to the mesh and has no facing);
// after the steps, path queries cross the floor corner to corner (no mark
// may stay, a path found runs between the points asked for); at the end
// every obstacle is released and the emptied container must give the pool
// back every byte.
// Byte 0: the floor: bits 0-1 and 2-3 its squares along x and y (1 to 4,
// of 2 units), bit 4 squares of alternating owners, bit 5 a floor tilted
// along x. Then steps of 9 bytes (a shorter tail is ignored):
//   0: op: bits 0-1 the step, bits 2-3 the obstacle (3: the region's own);
//   1, 2: a point on the floor (x, y as n / 256 of the floor's extent
//         along that axis), which picks a triangle or a vertex;
//   3-5, 6-8: the segment's ends as weights of the triangle's corners.
// Steps: 0 and 1 cut a segment, 2 releases the obstacle and simplifies
// what it freed, 3 simplifies around the vertex nearest the point. With
// bit 4 of the op set, steps 0 and 1 stand a box of the obstacle on the
// floor instead and project it: bytes 1, 2 its centre, 3, 4 its half sizes
// (0.1 + n / 64), 5 its height (0.1 + n / 32), 6 its base above the floor
// ((n - 64) / 32), 7 its turn about +Z (n / 256 of a full turn). With bit 5
// set as well, the box is instead the collider of a dynamic model standing
// there, taken in by the model intake: byte 8's bits 0-1 pick the box's
// surface (walkable, collider, both or neither), bit 2 a mesh state of 1
// (passed over), bit 3 the counting form (nothing built), bit 4 a compound
// of the box and a copy of it one box width along its x.
#include "core/cList.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCompoundShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "math/mOCS.h"

#include <cmath>
#include "tests/support/NavMeshCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using eNavVert = eNavMesh::eVert;
using eNavEdge = eNavMesh::eEdge;
using eNavTri = eNavMesh::eTri;
using eNavContainer = eNavMesh::eContainer;

constexpr unsigned kEditPoolBytes = 4u << 20;
constexpr float kEditCell = 2.0f;
constexpr size_t kStepBytes = 9;
constexpr int kMaxSteps = 48;

struct EditObstacles
{
    cObject objects[3];
    cHandle handles[3];
    EditObstacles()
    {
        for (int i = 0; i < 3; ++i)
        {
            cManager::Add(&objects[i]);
            handles[i] = cHandle(&objects[i]);
        }
    }
};

void CheckEdit(const eNavContainer& c, const char* when, int step)
{
    std::string faults = NavContainerFaults(c);
    for (const auto& entry : c.trisById)
        for (const eNavTri* t : entry.value)
            if (faults.empty() && NavTriTurnedOver(t))
                faults = "a triangle turned over";
    if (!faults.empty())
    {
        std::fprintf(stderr, "mesh broken %s (step %d): %s\n", when, step, faults.c_str());
        std::abort();
    }
}

float EditHeight(bool tilted, float x)
{
    return tilted ? 0.25f * x : 0.0f;
}

void AddEditFloor(eNavContainer& c, uint8_t shape)
{
    const int n = 1 + (shape & 3);
    const int m = 1 + ((shape >> 2) & 3);
    const bool alternate = (shape & 0x10) != 0;
    const bool tilted = (shape & 0x20) != 0;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float x0 = kEditCell * static_cast<float>(i), x1 = x0 + kEditCell;
            const float y0 = kEditCell * static_cast<float>(j), y1 = y0 + kEditCell;
            const uint8_t id = static_cast<uint8_t>(1 + (alternate ? ((i + j) & 1) : 0));
            const mVec3 a(x0, y0, EditHeight(tilted, x0)), b(x1, y0, EditHeight(tilted, x1));
            const mVec3 d(x1, y1, EditHeight(tilted, x1)), e(x0, y1, EditHeight(tilted, x0));
            c.AddTri(a, b, d, id, 0.0f, false);
            c.AddTri(a, d, e, id, 0.0f, false);
        }
}

// The triangle under the point (first found), or null.
eNavTri* EditTriUnder(const eNavContainer& c, float x, float y)
{
    for (const auto& entry : c.trisById)
        for (eNavTri* t : entry.value)
        {
            eNavVert* v[3];
            t->GetVerts(v);
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k)
            {
                const mVec3& s = v[k]->pos;
                const mVec3& e = v[(k + 1) % 3]->pos;
                inside = (e.x - s.x) * (y - s.y) - (e.y - s.y) * (x - s.x) >= 0.0f;
            }
            if (inside)
                return t;
        }
    return nullptr;
}

mVec3 EditWeighted(const eNavTri* t, const uint8_t* w)
{
    eNavVert* v[3];
    t->GetVerts(v);
    const float sum = static_cast<float>(w[0]) + static_cast<float>(w[1]) + static_cast<float>(w[2]);
    if (sum == 0.0f)
        return v[0]->pos;
    mVec3 p(0.0f);
    for (int k = 0; k < 3; ++k)
        p.AddScaled(v[k]->pos, static_cast<float>(w[k]) / sum);
    return p;
}

void EditCut(eNavContainer& c, const uint8_t* s, float extentX, float extentY, bool dynamic, cHandle h)
{
    eNavTri* t = EditTriUnder(c, extentX * (static_cast<float>(s[1]) + 0.37f) / 256.0f,
                              extentY * (static_cast<float>(s[2]) + 0.61f) / 256.0f);
    if (!t)
        return;
    mVec3 a, b;
    const unsigned ca = eNavMesh::TessellateClassify(t, EditWeighted(t, s + 3), &a);
    const unsigned cb = eNavMesh::TessellateClassify(t, EditWeighted(t, s + 6), &b);
    if (a.ApproxEqual(b, 0.0001f))
        return;
    eNavMesh::Tessellate(t, eNavMesh::eRawEdge{a, b}, ca, cb, c, dynamic, h);
}

// The container is the walkable mesh while the box is projected onto it.
void EditBox(eNavContainer& c, const uint8_t* s, float extentX, float extentY, bool tilted, cHandle h)
{
    static const eNavMesh s_mesh;
    const float x = extentX * static_cast<float>(s[1]) / 256.0f;
    const float y = extentY * static_cast<float>(s[2]) / 256.0f;
    const float hx = 0.1f + static_cast<float>(s[3]) / 64.0f;
    const float hy = 0.1f + static_cast<float>(s[4]) / 64.0f;
    const float height = 0.1f + static_cast<float>(s[5]) / 32.0f;
    const float turn = 6.2831853f * static_cast<float>(s[7]) / 256.0f;
    mOCS frame = mOCS::Identity();
    frame.basis.right = mVec3(std::cos(turn), std::sin(turn), 0.0f);
    frame.basis.forward = mVec3(-std::sin(turn), std::cos(turn), 0.0f);
    frame.position = mVec3(x, y, EditHeight(tilted, x) + (static_cast<float>(s[6]) - 64.0f) / 32.0f);
    eNavContainer* walkable = eNavMesh::s_dataWalkable;
    eNavMesh::s_dataWalkable = &c;
    s_mesh.AddBox(mBox(mVec3(-hx, -hy, 0.0f), mVec3(hx, hy, height)), frame, true, h, false, 1);
    eNavMesh::s_dataWalkable = walkable;
}

// A dynamic model whose surfaces 0-3 have the masks of the intake's
// configuration: walkable, collider, both and neither.
class EditModel : public eDynamicModel
{
public:
    cHandleT<eCollisionMask> GetCollisionMask(int surface) const override
    {
        return surface >= 0 && surface < 4 ? cHandleT<eCollisionMask>(masks[surface]) : cHandleT<eCollisionMask>();
    }
    const eCollisionMask* masks[4] = {};
};

struct EditIntake
{
    eConfigBase config;
    eCollisionMask masks[4];
    EditIntake()
    {
        config.m_nNavMeshWalkableMask = 0x1;
        config.m_nNavMeshColliderMask = 0x2;
        const uint32_t bits[4] = {0x1, 0x2, 0x3, 0x4};
        for (int i = 0; i < 4; ++i)
        {
            masks[i].m_bits = bits[i];
            cManager::Add(&masks[i]);
        }
    }
};

eBoxShape* EditModelBox(cBase* owner, const mVec3& half, int surface)
{
    auto* box = new eBoxShape(owner);
    box->m_halfExtents = half;
    box->m_surface = surface;
    return box;
}

// The container is the walkable mesh while the model is taken in.
void EditModelIntake(eNavContainer& c, const uint8_t* s, float extentX, float extentY, bool tilted, cHandle h)
{
    static const eNavMesh s_mesh;
    static EditIntake s_intake;
    eConfigBase* savedConfig = eConfigBase::s_pInstance;
    eConfigBase::s_pInstance = &s_intake.config;
    const float x = extentX * static_cast<float>(s[1]) / 256.0f;
    const float y = extentY * static_cast<float>(s[2]) / 256.0f;
    const mVec3 half(0.1f + static_cast<float>(s[3]) / 64.0f, 0.1f + static_cast<float>(s[4]) / 64.0f,
                     0.05f + static_cast<float>(s[5]) / 64.0f);
    const float turn = 6.2831853f * static_cast<float>(s[7]) / 256.0f;
    mOCS frame = mOCS::Identity();
    frame.basis.right = mVec3(std::cos(turn), std::sin(turn), 0.0f);
    frame.basis.forward = mVec3(-std::sin(turn), std::cos(turn), 0.0f);
    frame.position = mVec3(x, y, EditHeight(tilted, x) + (static_cast<float>(s[6]) - 64.0f) / 32.0f + half.z);
    const int surface = s[8] & 3;
    {
        eDynamicMesh mesh;
        eDynamicModelTemplate modelTemplate;
        EditModel model;
        for (int i = 0; i < 4; ++i)
            model.masks[i] = &s_intake.masks[i];
        if (cManager::Add(&mesh))
        {
            eShape* shape = nullptr;
            if (s[8] & 0x10)
            {
                auto* compound = new eCompoundShape(&mesh);
                eShape* first = EditModelBox(compound, half, surface);
                eShape* second = EditModelBox(compound, half, surface);
                first->m_isSubShape = second->m_isSubShape = true;
                second->m_localFrame.position = mVec3(2.0f * half.x, 0.0f, 0.0f);
                compound->m_subShapes.InsertAt(0, first);
                compound->m_subShapes.InsertAt(1, second);
                shape = compound;
            }
            else
                shape = EditModelBox(&mesh, half, surface);
            shape->m_meshState = (s[8] & 0x4) ? 1 : -1;
            mesh.m_colliders.InsertAt(0, shape);
            modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
            model.SetTemplatePointer(&modelTemplate);
            model.ApplyLocalToWorld(frame);
            eNavMesh::eSurfaceCounts counts;
            eNavContainer* walkable = eNavMesh::s_dataWalkable;
            eNavMesh::s_dataWalkable = &c;
            s_mesh.AddModel(&model, h, (s[8] & 0x8) ? &counts : nullptr);
            eNavMesh::s_dataWalkable = walkable;
            model.SetTemplatePointer(nullptr);
            modelTemplate.SetMesh(cHandleT<eMesh>());
            cManager::Remove(&mesh);
        }
    }
    eConfigBase::s_pInstance = savedConfig;
}

void EditRelease(eNavContainer& c, cHandle h)
{
    eNavContainer::tEdgeSet touched;
    c.RemoveDynamicObject(h, touched);
    eNavMesh::tEdgeQueue queue;
    eNavMesh::Simplify(c, touched, 0.0f, &queue);
}

void EditSimplifyNear(eNavContainer& c, float x, float y)
{
    eNavVert* nearest = nullptr;
    float best = 0.0f;
    for (eNavVert* v : c.verts)
    {
        const float d = (v->pos.x - x) * (v->pos.x - x) + (v->pos.y - y) * (v->pos.y - y);
        if (!nearest || d < best)
        {
            nearest = v;
            best = d;
        }
    }
    if (!nearest)
        return;
    eNavContainer::tEdgeSet edges;
    for (eNavEdge* e = nearest->pFirstEdge; e; e = e->GetNext(nearest))
        edges.Add(e);
    eNavMesh::tEdgeQueue queue;
    eNavMesh::Simplify(c, edges, 0.0f, &queue);
}
// Path queries across the edited floor, corner to corner both ways round,
// for a point agent and a wide one: whatever they answer, no triangle may
// keep the search's mark, and a path found starts and ends over the points
// asked for.
void EditFindPaths(eNavContainer& c, float extentX, float extentY, bool tilted)
{
    const float m = 0.05f;
    const float xs[2] = {m, extentX - m};
    const float ys[2] = {m, extentY - m};
    eNavContainer* walkable = eNavMesh::s_dataWalkable;
    eNavMesh::s_dataWalkable = &c;
    eNavMeshPath path;
    for (int k = 0; k < 2; ++k)
        for (float radius : {0.0f, 0.3f})
        {
            const mVec3 start(xs[k], ys[0], EditHeight(tilted, xs[k]) + 1.0f);
            const mVec3 goal(xs[1 - k], ys[1], EditHeight(tilted, xs[1 - k]) + 1.0f);
            const bool found = eNavMesh::FindPath(start, goal, 4.0f, radius, &path);
            for (const auto& entry : c.trisById)
                for (const eNavMesh::eTri* t : entry.value)
                    if (t->flags & eNavMesh::eTri::kClosedMark)
                    {
                        std::fprintf(stderr, "a path query left its mark on a triangle\n");
                        std::abort();
                    }
            const ePath* p = path.Get();
            if (found && p)
            {
                const int n = p->m_points[0].GetSize();
                const mVec3& first = p->m_points[0][0].frame.position;
                const mVec3& last = p->m_points[0][n - 1].frame.position;
                if (n < 2 || std::fabs(first.x - start.x) > 1e-3f || std::fabs(first.y - start.y) > 1e-3f ||
                    std::fabs(last.x - goal.x) > 1e-3f || std::fabs(last.y - goal.y) > 1e-3f)
                {
                    std::fprintf(stderr, "a path found does not run between the points asked for\n");
                    std::abort();
                }
            }
        }
    path.Clear();
    eNavMesh::s_dataWalkable = walkable;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_pool = eNavMesh::s_pool.GetAllocator()->AllocPoolMemory(kEditPoolBytes, nullptr);
    static EditObstacles s_obstacles;
    if (!s_pool || size < 1)
        return 0;
    const unsigned baseline = eNavMesh::s_pool.GetAllocator()->GetUsedSize();
    {
        eNavContainer c;
        AddEditFloor(c, data[0]);
        CheckEdit(c, "after building", 0);
        const float extentX = kEditCell * static_cast<float>(1 + (data[0] & 3));
        const float extentY = kEditCell * static_cast<float>(1 + ((data[0] >> 2) & 3));
        size_t at = 1;
        for (int step = 1; step <= kMaxSteps && size - at >= kStepBytes; ++step, at += kStepBytes)
        {
            const uint8_t* s = data + at;
            const int who = (s[0] >> 2) & 3;
            const cHandle h = who < 3 ? s_obstacles.handles[who] : cHandle();
            switch (s[0] & 3)
            {
            case 0:
            case 1:
                if ((s[0] & 0x30) == 0x30 && who < 3)
                    EditModelIntake(c, s, extentX, extentY, (data[0] & 0x20) != 0, h);
                else if ((s[0] & 0x10) && who < 3)
                    EditBox(c, s, extentX, extentY, (data[0] & 0x20) != 0, h);
                else
                    EditCut(c, s, extentX, extentY, who < 3, h);
                break;
            case 2:
                if (who < 3)
                    EditRelease(c, h);
                break;
            default:
                EditSimplifyNear(c, extentX * static_cast<float>(s[1]) / 256.0f,
                                 extentY * static_cast<float>(s[2]) / 256.0f);
                break;
            }
            CheckEdit(c, "after a step", step);
        }
        EditFindPaths(c, extentX, extentY, (data[0] & 0x20) != 0);
        for (const cHandle& h : s_obstacles.handles)
            EditRelease(c, h);
        CheckEdit(c, "after releasing every obstacle", -1);
        c.RemoveAll();
    }
    if (eNavMesh::s_pool.GetAllocator()->GetUsedSize() != baseline)
    {
        std::fprintf(stderr, "the pool kept %u bytes\n", eNavMesh::s_pool.GetAllocator()->GetUsedSize() - baseline);
        std::abort();
    }
    return 0;
}
