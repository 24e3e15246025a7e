#pragma once
// Paths built in code for the path and path-follower tests and benchmarks
// of the tests: rows of positions, straight or spline.
#include "engine/world/ePath.h"

#include <initializer_list>
#include <utility>
#include <vector>

struct RowSpec
{
    std::vector<mVec3> positions;
    int32_t type = ePath::kTypeStraight;
    // Start and end tangent of each segment (spline rows).
    std::vector<std::pair<mVec3, mVec3>> tangents;
    std::vector<mBasis> bases; // identity where not given
};

// Fills the path's four arrays with the rows, every spline segment marked
// out of date (beside other flag bits), and measures them.
void BuildPath(ePath& path, const std::vector<RowSpec>& rows);
// A straight row along +X through the given x values.
RowSpec StraightRow(std::initializer_list<float> xs);
// A flat S-shaped spline of four points, segments about 5 long.
RowSpec CurveRow();
