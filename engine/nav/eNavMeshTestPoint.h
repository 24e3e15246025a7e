#pragma once
// A debug record of a case the navigation code could not handle (a refused
// removal, a failed cut): a point or a segment with a colour. The debug view
// draws the recorded ones (eNavMesh::s_testPoints); nothing else reads them.
#include "engine/nav/eNavMesh.h"
#include "engine/platform/wii/eColor.h"
#include "math/mVec3.h"

#include <cstdint>

class eNavMesh::eTestPoint
{
public:
    // Colours of the recording code.
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kYellow = 0xFFFFFF00u;
    static constexpr uint32_t kHalfRed = 0x80FF0000u;

    eTestPoint() = default;
    eTestPoint(const mVec3& point, eColor c) : a(point), b(mVec3::Zero()), color(c), isEdge(0) {}
    // The positions the edge's vertices have now (pVerts[0], then pVerts[1]).
    eTestPoint(const eEdge& edge, eColor c);
    eTestPoint(const eRawEdge& edge, eColor c);

    mVec3 a;         // the point, or the segment's first end
    mVec3 b;         // the segment's second end; zero for a point
    eColor color{0};
    uint8_t isEdge = 0; // 1 for a segment
};
