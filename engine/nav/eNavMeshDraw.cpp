#include "engine/nav/eNavMeshDraw.h"

#include "engine/nav/eNavMeshTestPoint.h"
#include "engine/render/eGeomHelper.h"
#include "math/mFrustum.h"

namespace
{
// Half the side of a test point's box, and how far test segments are
// raised above the mesh.
constexpr float kNavTestPointSize = 0.005f;
} // namespace

bool eNavMesh::eDrawFinder::OnFound(eTri* tri)
{
    eTriangleListHelper::eTriangle record;
    if (tri->flags & eTri::kClosedMark)
        record.color = kClosedColor;
    else if (tri->flags & eTri::kTestMark)
        record.color = kTestColor;
    else
        record.color = container == s_dataWalkable ? kWalkableColor : kColliderColor;
    for (int i = 0; i < 3; ++i)
    {
        record.corners[i] = tri->GetStartVert(i)->pos;
        const eEdge* e = tri->pEdges[i];
        const bool inner = !e->IsConstrained() && !e->IsExternal();
        record.colors[i] = inner ? kInnerEdgeColor : kOutlineEdgeColor;
        record.values[i] = inner ? kInnerEdgeWeight : kOutlineEdgeWeight;
    }
    // The record array grows to r + r/2, r the next multiple of 4 above the
    // count (cVector's rule); a record that finds no memory is dropped.
    helper->m_triangles.Append(record);
    return false;
}

void eNavMesh::DrawDebugView(eDrawContext& context, const eCamera& camera, const mFrustum& frustum)
{
    for (eContainer** data : {&s_dataWalkable, &s_dataCollider})
    {
        eTriangleListHelper helper(mOCS::Identity(), 0xFFFFFFFFu, eGeomHelper::kFlagCustomAttributes);
        {
            cLockRef hold(s_lock, true);
            if (!*data)
                continue;
            eDrawFinder finder(camera, **data, helper);
            (*data)->Iterate(eAABBFrustumCuller(frustum), finder);
        }
        if (helper.m_triangles.GetSize() > 0)
            helper.Add();
    }
    DrawTestPoints(context, camera);
}

void eNavMesh::DrawTestPoints(eDrawContext&, const eCamera&)
{
    // The recording code adds points under the lock on other threads: take
    // a consistent copy.
    eTestPoint points[kMaxTestPoints];
    int count = 0;
    {
        cLockRef hold(s_lock, true);
        count = s_nTestPoints < kMaxTestPoints ? s_nTestPoints : kMaxTestPoints;
        for (int i = 0; i < count; ++i)
            points[i] = s_testPoints[i];
    }
    const mVec3 raise(0.0f, 0.0f, kNavTestPointSize);
    for (int i = 0; i < count; ++i)
    {
        const eTestPoint& p = points[i];
        const uint32_t colour = p.color.GetARGB();
        if (!p.isEdge)
        {
            eBoxHelper box(mOCS::Identity(), colour, 0);
            box.m_box.min.Sub(p.a, mVec3(kNavTestPointSize));
            box.m_box.max.Add(p.a, mVec3(kNavTestPointSize));
            box.Add();
            continue;
        }
        eRayHelper ray(mOCS::Identity(), colour, 0);
        mVec3 end;
        ray.m_origin.Add(p.a, raise);
        end.Add(p.b, raise);
        ray.m_direction.Sub(end, ray.m_origin);
        ray.m_fLength = ray.m_direction.Normalize();
        ray.Add();
    }
}
