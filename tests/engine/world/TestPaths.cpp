/*
 * Fills an ePath from row descriptions. StraightRow and CurveRow only make descriptions; BuildPath
 * sizes the path's four arrays together, so index r means the same row in each, and measures last,
 * when points, segments and types are in place.
 */
#include "tests/engine/world/TestPaths.h"

void BuildPath(ePath& path, const std::vector<RowSpec>& rows)
{
    const int numRows = static_cast<int>(rows.size());
    path.m_points.SetSize(numRows);
    path.m_segments.SetSize(numRows);
    path.m_lengths.SetSize(numRows);
    path.m_types.SetSize(numRows);
    for (int r = 0; r < numRows; ++r)
    {
        const RowSpec& spec = rows[r];
        const int n = static_cast<int>(spec.positions.size());
        path.m_points[r].SetSize(n);
        for (int i = 0; i < n; ++i)
        {
            path.m_points[r][i].frame.position = spec.positions[i];
            if (i < static_cast<int>(spec.bases.size()))
                path.m_points[r][i].frame.basis = spec.bases[i];
        }
        // Segments are counted by tangents, not positions, so a straight row without tangents gets
        // none.
        const int segments = static_cast<int>(spec.tangents.size());
        path.m_segments[r].SetSize(segments);
        for (int i = 0; i < segments; ++i)
        {
            ePathSplineSegment& s = path.m_segments[r][i];
            s.startTangent = spec.tangents[i].first;
            s.endTangent = spec.tangents[i].second;
            s.flags[0] = 0x40;
            s.flags[1] = ePathSplineSegment::kFlagDirty | 0x01;
        }
        path.m_types[r] = spec.type;
    }
    // -1 measures all the rows instead of a single one.
    path.CalculateDistances(-1);
}

RowSpec StraightRow(std::initializer_list<float> xs)
{
    RowSpec row;
    for (float x : xs)
        row.positions.emplace_back(x, 0.0f, 0.0f);
    return row;
}

RowSpec CurveRow()
{
    RowSpec row;
    row.type = ePath::kTypeSpline;
    row.positions = {mVec3(0, 0, 0), mVec3(4, 3, 0), mVec3(8, 0, 0), mVec3(12, 4, 0)};
    // Four tangents make three segments: t[1] ends the first and starts the second, so the curve
    // keeps its direction where segments meet.
    const mVec3 t[] = {mVec3(4, 6, 0), mVec3(4, 0, 0), mVec3(4, 0.5f, 0), mVec3(4, 8, 0)};
    for (int i = 0; i < 3; ++i)
        row.tangents.emplace_back(t[i], t[i + 1]);
    return row;
}
