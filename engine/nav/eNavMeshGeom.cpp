/*
 * Turns collision geometry into navigation mesh triangles. Static models give the triangles of
 * their collision mesh; dynamic models are walked collider by collider, mesh colliders as
 * triangles and other shapes as one box per sub-shape. Two configured masks sort surfaces into
 * walkable and collider. Triangles of an object whose handle resolves are gathered in a temporary
 * container for projection, while the rest go straight into the shared walkable or collider
 * container. Given a count structure, the same walk tallies surfaces and adds no triangles. The
 * shared containers are changed under s_lock.
 */
#include "core/cBitmask.h"
#include "core/cHandle.h"
#include "core/cList.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/world/eSurfaceProperty.h"
#include "math/mOCS.h"

// Corner triples of a box's triangles, wound outward: x minimum, x maximum,
// y maximum, y minimum, z minimum, z maximum, two each.
const unsigned char eNavMesh::kBoxTriangles[12][3] = {
    {0, 1, 2}, {2, 1, 3}, {7, 5, 6}, {6, 5, 4}, {3, 7, 2}, {2, 7, 6},
    {0, 4, 1}, {1, 4, 5}, {0, 2, 4}, {4, 2, 6}, {3, 1, 7}, {7, 1, 5},
};

// The corner number is a bit pattern: 4 picks maximum x, 2 maximum y and 1 maximum z, so corner 5
// is (max.x, min.y, max.z). kBoxTriangles indexes by this numbering, so the two must change
// together.
void eNavMesh::GetBoxCorners(const mBox& box, const mOCS& frame, mVec3* corners)
{
    for (int k = 0; k < 8; ++k)
    {
        const mVec3 local((k & 4) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                          (k & 1) ? box.max.z : box.min.z);
        corners[k].Xform(local, frame);
    }
}

// Succeeds only when exactly one of the two masks matches; a surface matching both or neither is
// refused. The outputs are written only once both early returns are passed, so callers set them to
// false first.
bool eNavMesh::IsValidSurface(const eSurfaceProperty* surface, const eCollisionMask* mask, cBitmask walkableMask,
                              cBitmask colliderMask, bool* walkable, bool* collider) const
{
    if (surface && surface->GetSurfaceFlag(1))
        return false;
    if (!mask)
        return false;
    const uint32_t bits = mask->GetBits();
    *walkable = (bits & static_cast<unsigned>(walkableMask)) != 0;
    *collider = (bits & static_cast<unsigned>(colliderMask)) != 0;
    return *walkable != *collider;
}

void eNavMesh::AddBox(const mBox& box, const mOCS& frame, bool project, cHandle object, bool walkable,
                      unsigned char id) const
{
    // Only a box inverted on all three axes is skipped. A flat box, with min equal to max on one
    // axis, is still added.
    if (box.min.x > box.max.x && box.min.y > box.max.y && box.min.z > box.max.z)
        return;
    const bool dynamic = object.Get() != nullptr;
    // Projection empties the container it is given: an obstacle whose
    // handle does not resolve would hand it a shared one.
    if (project && !dynamic)
        return;
    const eConfigBase* config = eConfigBase::s_pInstance;
    const float padding = config ? config->m_fNavMeshPadding : 0.1f;
    const float height = config ? config->m_fNavMeshProjectDistance : 2.0f;

    mVec3 corners[8];
    GetBoxCorners(box, frame, corners);
    // A temporary container takes its memory from the navigation pool too,
    // which path queries and region reads on other threads use under the
    // lock: it is made, projected and freed under the lock as well.
    cLockRef hold(s_lock, true);
    // Declared after the lock reference, so it is also destroyed before the lock is released.
    eContainer temporary;
    eContainer* target = dynamic ? &temporary : (walkable ? s_dataWalkable : s_dataCollider);
    if (target)
        for (const unsigned char* tri : kBoxTriangles)
            target->AddTri(corners[tri[0]], corners[tri[1]], corners[tri[2]], id, padding, walkable);
    if (project && !walkable)
        Project(temporary, height, project, object);
    temporary.RemoveAll();
}

void eNavMesh::RemoveDynamicObject(cHandle object) const
{
    // Removal and the simplification that follows share one hold, so no other thread that takes
    // the lock finds the mesh between the two steps. The edges collected in touched by the first
    // are the input of the second.
    cLockRef hold(s_lock, true);
    if (!s_dataWalkable)
        return;
    eContainer::tEdgeSet touched;
    s_dataWalkable->RemoveDynamicObject(object, touched);
    tEdgeQueue queue;
    Simplify(*s_dataWalkable, touched, 0.0f, &queue);
}

void eNavMesh::AddGeom(const eGeom* geom, eSurfaceCounts* counts, cHandle object) const
{
    if (geom && geom->IsA(eDynamicModel::Type()))
    {
        AddModel(static_cast<const eDynamicModel*>(geom), object, counts);
        return;
    }
    // A null geom fails the dynamic model test above and ends here.
    if (!geom || !geom->IsA(eStaticModel::Type()))
        return;
    const cBase* tmpl = geom->GetTemplate();
    if (!tmpl || !tmpl->IsA(eStaticModelTemplate::Type()))
        return;
    const eMesh* mesh = static_cast<const eStaticModelTemplate*>(tmpl)->GetMesh().Get();
    const eMeshShape* shape = mesh ? mesh->GetCollisionMeshShape() : nullptr;
    if (!shape || shape->m_meshState >= 1)
        return;
    // The frame is brought up to date first when the model has moved.
    const mOCS& frame = const_cast<eGeom*>(geom)->GetLocalToWorld();
    // The empty handle makes the triangles go directly into the shared containers, without
    // projection; the object argument matters only to dynamic models.
    AddMeshShape(geom, shape, frame, false, cHandle(), false, counts);
}

// Works list by list, since the surface decides for a whole triangle list whether it is walkable
// or a collider. With asBoxes the triangles only widen one box per kind, and AddBox does the
// adding at the end.
void eNavMesh::AddMeshShape(const eGeom* geom, const eMeshShape* shape, const mOCS& frame, bool project,
                            cHandle object, bool asBoxes, eSurfaceCounts* counts) const
{
    cLockRef hold(s_lock, true);
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (!config || !shape)
        return;
    const uint8_t id = GetId();
    const bool dynamic = object.Get() != nullptr;
    eContainer temporary;
    mBox walkableBox, colliderBox;
    // Starting from empty boxes lets the first corner set both min and max, and leaves a kind
    // without triangles as a box that AddBox can skip.
    walkableBox.SetEmpty();
    colliderBox.SetEmpty();
    const int nVerts = shape->m_vertices.GetSize();
    const int nTris = shape->m_triangles.GetSize();
    for (int l = 0; l < shape->m_triLists.GetSize(); ++l)
    {
        const eMeshShapeTriList& list = shape->m_triLists[l];
        bool walkable = false, collider = false;
        const eSurfaceProperty* surface = geom ? geom->GetSurfaceProperty(list.surface).GetSubObject(0) : nullptr;
        const eCollisionMask* mask = geom ? geom->GetCollisionMask(list.surface).Get() : nullptr;
        if (!IsValidSurface(surface, mask, config->m_nNavMeshWalkableMask, config->m_nNavMeshColliderMask, &walkable,
                            &collider))
            continue;
        // Counts go up once per accepted list, not per triangle, and the geometry is left unread.
        if (counts)
        {
            counts->nWalkable += walkable ? 1 : 0;
            counts->nCollider += collider ? 1 : 0;
            continue;
        }
        // Loaded shapes were checked when read; a list or index that still
        // points outside the arrays is passed over rather than read.
        const int count = list.GetCount();
        // Comparing against the remainder avoids a sum that could wrap. With 10 triangles and a
        // first of 8, a count of 3 exceeds the remaining 2 and the list is skipped; a negative
        // count becomes huge as unsigned and is skipped too.
        if (list.firstTriangle > static_cast<uint32_t>(nTris) ||
            static_cast<uint32_t>(count) > static_cast<uint32_t>(nTris) - list.firstTriangle)
            continue;
        for (int t = 0; t < count; ++t)
        {
            const eMeshShapeTriangle& tri = shape->m_triangles[static_cast<int>(list.firstTriangle) + t];
            mVec3 corners[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k)
            {
                // Widened before the addition, so a large base plus an index cannot wrap round to
                // a small index that looks valid.
                const uint64_t index = static_cast<uint64_t>(list.vertexBase) + tri.vertex[k];
                inside = inside && index < static_cast<uint64_t>(nVerts);
                if (inside)
                    corners[k] = shape->m_vertices[static_cast<int>(index)];
            }
            if (!inside)
                continue;
            if (asBoxes)
            {
                // The box grows in the shape's own space, before the frame is applied. AddBox
                // places its corners later, so it turns with the shape.
                mBox& box = walkable ? walkableBox : colliderBox;
                for (const mVec3& c : corners)
                    for (int k = 0; k < 3; ++k)
                    {
                        box.min[k] = mMin(box.min[k], c[k]);
                        box.max[k] = mMax(box.max[k], c[k]);
                    }
                continue;
            }
            mVec3 placed[3];
            for (int k = 0; k < 3; ++k)
                placed[k].Xform(corners[k], frame);
            eContainer* target = dynamic ? &temporary : (walkable ? s_dataWalkable : s_dataCollider);
            if (target)
                target->AddTri(placed[0], placed[1], placed[2], id, config->m_fNavMeshPadding, walkable);
        }
    }
    if (asBoxes && !counts)
    {
        // AddBox takes s_lock again while this method still holds it, so the lock has to allow
        // re-entry by the same thread.
        AddBox(walkableBox, frame, project, object, true, id);
        AddBox(colliderBox, frame, project, object, false, id);
    }
    // Runs once, after the triangles of all accepted lists are gathered, so the shape is projected
    // as a whole.
    if (project && dynamic)
        Project(temporary, config->m_fNavMeshProjectDistance, project, object);
    temporary.RemoveAll();
}

namespace
{
// Where a collider of the model stands now: its own frame on the node
// (sub-object) that carries it.
mOCS NavColliderToWorld(const eDynamicModel& model, const eShape& shape)
{
    mOCS node;
    model.GetSubObjectToWorld(shape.m_nodeIndex, &node);
    mOCS frame;
    frame.Xform(shape.m_localFrame, node);
    return frame;
}
} // namespace

void eNavMesh::AddModel(const eDynamicModel* model, cHandle object, eSurfaceCounts* counts) const
{
    // The template and its mesh: either missing, nothing to add.
    const eDynamicMesh* mesh = model ? model->GetDynamicMesh() : nullptr;
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (!mesh || !config)
        return;
    const uint8_t id = GetId();
    const cBitmask walkableMask = config->m_nNavMeshWalkableMask;
    const cBitmask colliderMask = config->m_nNavMeshColliderMask;
    for (int s = 0; s < mesh->m_colliders.GetSize(); ++s)
    {
        const eShape* shape = mesh->m_colliders[s];
        if (!shape || shape->m_meshState >= 1)
            continue;
        // Only an exact mesh shape goes in as triangles; a type derived from it takes the
        // sub-shape path below.
        if (shape->IsExactlyA(eMeshShape::Type()))
        {
            AddMeshShape(model, static_cast<const eMeshShape*>(shape), NavColliderToWorld(*model, *shape), true,
                         object, false, counts);
            continue;
        }
        bool placed = false;
        mOCS shapeFrame;
        for (int i = 0; i < shape->GetNumSubShapes(); ++i)
        {
            const eShape* sub = shape->GetSubShape(i);
            if (!sub || sub->m_meshState >= 1)
                continue;
            const int surface = sub->GetSurface();
            const eSurfaceProperty* property = model->GetSurfaceProperty(surface).GetSubObject(0);
            const eCollisionMask* mask = model->GetCollisionMask(surface).Get();
            bool walkable = false, collider = false;
            if (!IsValidSurface(property, mask, walkableMask, colliderMask, &walkable, &collider))
                continue;
            if (counts)
            {
                counts->nWalkable += walkable ? 1 : 0;
                counts->nCollider += collider ? 1 : 0;
                continue;
            }
            // The frame is worked out at the first accepted sub-shape and reused, so a collider
            // with none costs no transform.
            if (!placed)
            {
                shapeFrame = NavColliderToWorld(*model, *shape);
                placed = true;
            }
            mOCS subFrame = shapeFrame;
            // When the sub-shape is the shape itself, shapeFrame already includes its local frame,
            // and applying it again would offset the box twice.
            if (sub != shape)
                subFrame.Xform(sub->m_localFrame, shapeFrame);
            mBox box;
            // Measured in the sub-shape's own space, so the box stays tight once subFrame turns
            // it. A 1 by 1 square turned 45 degrees keeps its size this way, where bounds along
            // the world axes would grow to about 1.41 by 1.41.
            sub->GetAABB(&box, mOCS::Identity());
            AddBox(box, subFrame, true, object, walkable, id);
        }
    }
}
