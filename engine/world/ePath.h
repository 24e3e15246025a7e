#pragma once
// Paths: stored, named curves through the world. A path holds one or more
// rows; a row is a list of points, each a frame with its distance along the
// row, joined either by straight segments or by cubic Hermite segments with
// their own tangents. Along a row of n points the path parameter t runs
// from 0 to n - 1: its integer part is the segment (point i to point i + 1)
// and its fraction the place inside it. Spline segments carry two small
// Bezier curves that map between the parameter and the fraction of the
// segment's length, so that equal distance steps move evenly along the
// curve. A row is always open; followers loop by themselves.
//
// The point count of a path is that of row 0, and every operation takes n
// from row 0: all rows hold the same number of points and a spline row has
// n - 1 segments. Reading refuses a path that does not. A row that does not
// hold n points (possible only for a path built in code) is treated as
// absent: positions are the origin, distances and parameters 0.
#include "core/cArray.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/world/eStoredFrame.h"
#include "math/mOCS.h"

#include <cstdint>

struct ePathPoint
{
    mOCS frame = mOCS::Identity();
    float distance = 0.0f; // along the row from its first point
};

struct ePathSplineSegment
{
    static constexpr uint8_t kFlagDirty = 0x02; // in either byte: the length data is out of date

    mVec3 startTangent;
    mVec3 endTangent;
    uint8_t flags[2];
    float fractionToParameter[2]; // inner keys of the curve: length fraction -> parameter fraction
    float parameterToFraction[2]; // inner keys of the curve: parameter fraction -> length fraction
};

class ePath : public cObject
{
    C_REFLECTED_CLASS(ePath, cObject)
public:
    static constexpr unsigned kVersion = 2;
    static constexpr int32_t kTypeStraight = 0;
    static constexpr int32_t kTypeSpline = 1;

    explicit ePath(cBase* owner = nullptr) : cObject(owner) {}
    ~ePath() override;

    // A block of version 1 (one straight row of positions with distances
    // and the row's length) or 2 (the four arrays). Another version, a
    // failing cObject part, data that ends early, or rows that break the
    // rules above (no row, an empty row 0, rows of unequal length, arrays of
    // another row count than the points, a spline row without n - 1
    // segments) are skipped and the read fails. Distances are not computed.
    bool Read(cFile& file, cMemPool* pool) override;
    // With full, the cObject reset first. A path without rows gets one row
    // of one default point (straight, length 0); an empty row 0 gets one
    // default point.
    void Reset(cMemPool* pool, bool full) override;
    // The cObject part and the four arrays.
    void AssignCopy(const cBase* source) override;
    // Names a path made at run time and marks it loaded.
    void OnSpawned(const char* name);

    // Refits the arc-length keys of spline segment s of row r; answers the
    // segment's length (0 for a segment the row does not have).
    float CalcSplineSegmentLengthData(int s, int r);
    // The distances of row r's points and its length, or of every row when
    // r < 0. A spline segment marked out of date is measured along the curve
    // (and refitted); any other segment by its chord.
    void CalculateDistances(int r);

    int GetNumRows() const { return m_points.GetSize(); }
    // n: the point count of row 0.
    int GetNumPoints() const { return m_points.GetSize() > 0 ? m_points[0].GetSize() : 0; }
    // The length of row r; 0 for a row the path does not have.
    float GetLength(int r) const { return r >= 0 && r < m_lengths.GetSize() ? m_lengths[r] : 0.0f; }

    // Distance to parameter: 0 below 0, n - 1 at or past the length.
    float GetPathT(float distance, int r) const;
    // Parameter (in [0, n - 1]) to distance.
    float GetDistance(float t, int r) const;
    void GetPosAtT(float t, int r, mVec3* out) const;
    // The unit direction of travel at t; zero when the row has none (one
    // point, or a zero-length segment).
    void GetTangentAtT(float t, int r, mVec3* out) const;
    void GetBasisAtT(float t, int r, mBasis* out) const;
    // The distance along row r of its point closest to position, looked for
    // from distance from toward to, at most window away from from. Whole
    // segments are scanned; without use3D heights are ignored. outDistSq
    // (when given) receives the squared distance to that point.
    float FindClosestPoint(const mVec3& position, int r, float from, float to, bool use3D, float window,
                           float* outDistSq) const;

    cArray<cArray<ePathPoint>> m_points;
    cArray<cArray<ePathSplineSegment>> m_segments; // per row; empty for straight rows
    cArray<float> m_lengths;
    cArray<int32_t> m_types; // kTypeSpline, or straight

private:
    // What the operations on one row need.
    struct Row
    {
        const ePathPoint* points;
        const ePathSplineSegment* segments; // null unless a spline row with its n - 1 segments
        int n;
        bool spline;
        float length;
    };
    // False for a row the path does not have or that does not hold n points.
    bool GetRow(int r, Row* row) const;
    // The Hermite curve of a row with its segments at t, or its derivative.
    static void EvaluateSpline(const Row& row, float t, bool derivative, mVec3* out);
    // True when the arrays hold together as the rules above say.
    bool IsConsistent() const;
    bool ReadVersion1(cReadBlock& block);
};

// A stored point: its frame (position first), then its distance.
template <>
struct cBlockReader<ePathPoint>
{
    static bool Read(cReadBlock& block, ePathPoint& point)
    {
        return eStoredFrame::Read(block, point.frame) && block.Read(point.distance);
    }
};
template <>
struct cStoredSize<ePathPoint>
{
    static constexpr unsigned kMin = eStoredFrame::kSize + 4;
};

// A stored spline segment: the parameter-to-fraction keys, the
// fraction-to-parameter keys, the two tangents, the flag bytes.
template <>
struct cBlockReader<ePathSplineSegment>
{
    static bool Read(cReadBlock& block, ePathSplineSegment& segment)
    {
        return block.Read(2, segment.parameterToFraction) && block.Read(2, segment.fractionToParameter) &&
               eStoredFrame::ReadVec3(block, segment.startTangent) &&
               eStoredFrame::ReadVec3(block, segment.endTangent) && block.Read(2, segment.flags);
    }
};
template <>
struct cStoredSize<ePathSplineSegment>
{
    static constexpr unsigned kMin = 4 * 4 + 2 * eStoredFrame::kVec3Size + 2;
};
