#pragma once
// The finder of the navigation debug view: each triangle a frustum walk
// hands it becomes one record of a triangle-list helper, filled in the
// colour of its container or its marks, with its edges outlined.
#include "engine/nav/eNavMeshContainer.h"

class eTriangleListHelper;

class eNavMesh::eDrawFinder
{
public:
    // Fill colours and edge colours and weights.
    static constexpr uint32_t kClosedColor = 0xFF0000FFu;
    static constexpr uint32_t kTestColor = 0xFFFF0000u;
    static constexpr uint32_t kWalkableColor = 0xFF008000u;
    static constexpr uint32_t kColliderColor = 0xFFFF0000u;
    static constexpr uint32_t kInnerEdgeColor = 0xFFFFFFFFu;
    static constexpr float kInnerEdgeWeight = 2.0f;
    static constexpr uint32_t kOutlineEdgeColor = 0xFFFF0000u;
    static constexpr float kOutlineEdgeWeight = 3.0f;

    eDrawFinder(const eCamera& view, const eContainer& drawn, eTriangleListHelper& out)
        : camera(&view), container(&drawn), helper(&out)
    {
    }
    // Appends the triangle; the walk goes on.
    bool OnFound(eTri* tri);

    const eCamera* camera;
    const eContainer* container;
    eTriangleListHelper* helper;
};
