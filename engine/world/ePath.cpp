/*
 * Turns distances along a stored curve into parameters, and parameters into positions, directions
 * and orientations. The queries on a row start with GetRow, which checks the parallel arrays
 * against each other so that the code after it can index them freely. CalculateDistances writes
 * the running distances that GetPathT searches and GetDistance interpolates, so it has to run
 * again after points move; reading a file takes the stored distances as they are. To place
 * something at a distance, call GetPathT and pass the result to GetPosAtT or GetBasisAtT.
 * FindClosestPoint goes the other way, from a position to a distance.
 */
#include "engine/world/ePath.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "math/mBezierCurve.h"
#include "math/mCubicHermiteCurve.h"
#include "math/mLine.h"

#include <cfloat>
#include <cmath>

C_REFLECTED_TYPE(ePath, "Path", 0x18, &ePath::New, "Paths", "pth", 0)

namespace
{
// A version-1 point: position, 4 unused bytes, distance.
constexpr unsigned kVersion1PointSize = eStoredFrame::kVec3Size + 4 + 4;

// Clamped to [0, 1]; NaN gives 0.
float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// A parameter clamped to [0, n - 1]; NaN gives 0.
float ClampT(float t, int n)
{
    const float last = static_cast<float>(n - 1);
    // With one point last is 0, so every t gives 0.
    return t > 0.0f ? (t < last ? t : last) : 0.0f;
}

// The Bezier curve with keys (0, k1, k2, 1) at x, clamped to [0, 1].
float ArcLengthMap(const float keys[2], float x)
{
    // The outer keys are fixed at 0 and 1, so a segment's ends map to its ends and only the two
    // inner keys need storing.
    const float q[4] = {0.0f, keys[0], keys[1], 1.0f};
    float y;
    mBezierCurve::Bezier3Float(x, q, sizeof(float), &y);
    return Clamp01(y);
}
} // namespace

ePath::~ePath() = default;

bool ePath::GetRow(int r, Row* row) const
{
    const int n = GetNumPoints();
    // The bounds of r are tested before m_points[r] is touched. Lengths and types are tested too
    // because both are read below, while missing segments do not fail the row.
    if (r < 0 || r >= m_points.GetSize() || n <= 0 || m_points[r].GetSize() != n || r >= m_lengths.GetSize() ||
        r >= m_types.GetSize())
        return false;
    row->points = m_points[r].GetData();
    row->n = n;
    row->spline = m_types[r] == kTypeSpline;
    row->length = m_lengths[r];
    row->segments = nullptr;
    // Too few segments leave the pointer null, and callers must test it: GetPathT and GetDistance
    // then interpolate linearly, and GetPosAtT answers the first point.
    if (row->spline && n > 1 && r < m_segments.GetSize() && m_segments[r].GetSize() >= n - 1)
        row->segments = m_segments[r].GetData();
    return true;
}

// Needs row.segments to be set, since its first element is addressed here. The strides let the
// curve code read positions and tangents in place inside the larger structs.
void ePath::EvaluateSpline(const Row& row, float t, bool derivative, mVec3* out)
{
    const auto evaluate = derivative ? mCubicHermiteCurve::TangentSplineDerivative : mCubicHermiteCurve::TangentSpline;
    evaluate(t, &row.points[0].frame.position, row.n, sizeof(ePathPoint), &row.segments[0].startTangent,
             &row.segments[0].endTangent, sizeof(ePathSplineSegment), out);
}

bool ePath::IsConsistent() const
{
    const int rows = m_points.GetSize();
    const int n = GetNumPoints();
    if (rows == 0 || n == 0 || m_segments.GetSize() != rows || m_lengths.GetSize() != rows ||
        m_types.GetSize() != rows)
        return false;
    // A straight row may hold any number of segments, since GetRow hands them out for spline rows
    // alone.
    for (int r = 0; r < rows; ++r)
        if (m_points[r].GetSize() != n || (m_types[r] == kTypeSpline && m_segments[r].GetSize() != n - 1))
            return false;
    return true;
}

bool ePath::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    bool ok = block.IsVersionKnown(kVersion) && cObject::Read(file, pool);
    if (ok && block.GetVersion() == 1)
        ok = ReadVersion1(block);
    else if (ok)
        ok = block.Read(m_points) && block.Read(m_segments) && block.Read(m_lengths) && block.Read(m_types);
    // The arrays are filled before this test, so after a false return they may hold partly read or
    // inconsistent rows.
    if (!ok || !IsConsistent())
    {
        block.Skip();
        return false;
    }
    return true;
}

bool ePath::ReadVersion1(cReadBlock& block)
{
    int n = 0;
    // The count is checked against what the block can still hold before it sizes an array, so a
    // corrupt count cannot ask for a huge row. A count of 0 passes here and is refused by
    // IsConsistent in Read.
    if (!block.Read(n) || n < 0 || !block.CanHold(static_cast<uint64_t>(n), kVersion1PointSize))
        return false;
    m_points.SetSize(1);
    m_segments.SetSize(1);
    m_lengths.SetSize(1);
    m_types.SetSize(1);
    // The sizes are read back before anything is indexed, so an array that did not grow ends the
    // read instead of being written past its end.
    if (m_points.GetSize() != 1 || m_segments.GetSize() != 1 || m_lengths.GetSize() != 1 || m_types.GetSize() != 1)
        return false;
    cArray<ePathPoint>& row = m_points[0];
    row.RemoveAll();
    row.SetSize(n);
    if (row.GetSize() != n)
        return false;
    for (int i = 0; i < n; ++i)
    {
        uint32_t unused = 0;
        if (!eStoredFrame::ReadVec3(block, row[i].frame.position) || !block.Read(unused) ||
            !block.Read(row[i].distance))
            return false;
    }
    m_segments[0].RemoveAll();
    m_types[0] = kTypeStraight;
    // The row's length follows its points in the stream, so this read must come last.
    return block.Read(m_lengths[0]);
}

void ePath::Reset(cMemPool* pool, bool full)
{
    if (full)
        cObject::Reset(pool, full);
    // A path that already has rows keeps them. The aim is that row 0 has a point, because GetRow
    // refuses every row while the point count is 0.
    if (m_points.GetSize() == 0)
    {
        m_points.SetSize(1);
        m_segments.SetSize(1);
        m_lengths.SetSize(1);
        m_types.SetSize(1);
        if (m_points.GetSize() == 1)
            m_points[0].SetSize(1);
        if (m_segments.GetSize() == 1)
            m_segments[0].RemoveAll();
        if (m_lengths.GetSize() == 1)
            m_lengths[0] = 0.0f;
        if (m_types.GetSize() == 1)
            m_types[0] = kTypeStraight;
    }
    else if (m_points[0].GetSize() == 0)
    {
        m_points[0].SetSize(1);
    }
}

void ePath::AssignCopy(const cBase* source)
{
    // The type test makes the downcast below valid. A null source or one of another type leaves
    // this path unchanged.
    if (!source || !source->IsA(Type()))
        return;
    const ePath* other = static_cast<const ePath*>(source);
    cObject::operator=(*other);
    m_points = other->m_points;
    m_segments = other->m_segments;
    m_lengths = other->m_lengths;
    m_types = other->m_types;
}

void ePath::OnSpawned(const char* name)
{
    SetName(name);
    AddFlags(kFlagLoaded);
}

float ePath::CalcSplineSegmentLengthData(int s, int r)
{
    if (r < 0 || r >= m_points.GetSize() || r >= m_segments.GetSize())
        return 0.0f;
    const cArray<ePathPoint>& points = m_points[r];
    cArray<ePathSplineSegment>& segments = m_segments[r];
    // The segment's own count of points; the curve reads the tangents of
    // every segment it may land on.
    const int count = points.GetSize();
    if (s < 0 || s + 1 >= count || segments.GetSize() < count - 1)
        return 0.0f;
    constexpr int kSamples = 101;
    float u[kSamples];
    float a[kSamples];
    float length = 0.0f;
    // Starting at the segment's first point makes the sample at k = 0 add no length, as a Hermite
    // curve passes through its points.
    mVec3 previous = points[s].frame.position;
    for (int k = 0; k < kSamples; ++k)
    {
        u[k] = static_cast<float>(k) / 100.0f;
        mVec3 sample;
        mCubicHermiteCurve::TangentSpline(static_cast<float>(s) + u[k], &points[0].frame.position, count,
                                          sizeof(ePathPoint), &segments[0].startTangent, &segments[0].endTangent,
                                          sizeof(ePathSplineSegment), &sample);
        length += sample.Distance(previous);
        a[k] = length;
        previous = sample;
    }
    // Dividing by the total makes the last entry 1. A segment of no length keeps its zeros, which
    // avoids a division by zero.
    if (length != 0.0f)
        for (float& v : a)
            v /= length;
    float keys[4];
    ePathSplineSegment& segment = segments[s];
    mBezierCurve::FitFloat(u, a, kSamples, keys);
    segment.parameterToFraction[0] = keys[1];
    segment.parameterToFraction[1] = keys[2];
    // Swapping the two arrays fits the inverse mapping from the same samples. The two fits are
    // separate approximations, so going through both does not return exactly the starting value.
    mBezierCurve::FitFloat(a, u, kSamples, keys);
    segment.fractionToParameter[0] = keys[1];
    segment.fractionToParameter[1] = keys[2];
    return length;
}

void ePath::CalculateDistances(int r)
{
    // A negative r covers every row. An r past the end still enters the loop once, where GetRow
    // refuses it.
    const int first = r < 0 ? 0 : r;
    const int last = r < 0 ? m_points.GetSize() - 1 : r;
    for (int rr = first; rr <= last; ++rr)
    {
        Row row;
        if (!GetRow(rr, &row))
            continue;
        // Row holds pointers to const, so the points are fetched again here for writing. GetRow
        // has already ensured that there is at least one.
        cArray<ePathPoint>& points = m_points[rr];
        float length = 0.0f;
        points[0].distance = 0.0f;
        for (int i = 0; i + 1 < row.n; ++i)
        {
            float segmentLength;
            ePathSplineSegment* segment = row.segments ? &m_segments[rr][i] : nullptr;
            // A mark in either flag byte is enough to have the segment measured along the curve,
            // so both bytes are cleared afterwards.
            if (segment && ((segment->flags[0] | segment->flags[1]) & ePathSplineSegment::kFlagDirty))
            {
                segmentLength = CalcSplineSegmentLengthData(i, rr);
                segment->flags[0] &= static_cast<uint8_t>(~ePathSplineSegment::kFlagDirty);
                segment->flags[1] &= static_cast<uint8_t>(~ePathSplineSegment::kFlagDirty);
            }
            else
            {
                segmentLength = points[i].frame.position.Distance(points[i + 1].frame.position);
            }
            length += segmentLength;
            // Each point gets the running sum: segments of 3 and 4 give distances 0, 3 and 7 and a
            // row length of 7. The terms are lengths, so the values never decrease, which the
            // binary search in GetPathT depends on.
            points[i + 1].distance = length;
        }
        m_lengths[rr] = length;
    }
}

float ePath::GetPathT(float distance, int r) const
{
    Row row;
    if (!GetRow(r, &row))
        return 0.0f;
    const int n = row.n;
    if (distance < 0.0f)
        return 0.0f;
    if (distance >= row.length)
        return static_cast<float>(n - 1);
    // The first segment i with distance <= d[i + 1]: a binary search, since
    // a row's distances never decrease; n - 1 when there is none.
    int lo = 0;
    // One past the last segment, which stands for no match. Since mid stays below hi, mid + 1 is
    // at most n - 1 and the read stays in the row. With distances 0, 3 and 7, a distance of 5 ends
    // at segment 1.
    int hi = n - 1;
    while (lo < hi)
    {
        const int mid = (lo + hi) >> 1;
        if (distance <= row.points[mid + 1].distance)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Reached when the row's length is larger than its last point's distance and the request falls
    // between the two.
    if (lo == n - 1)
        return static_cast<float>(n - 1);
    const int i = lo;
    const float start = row.points[i].distance;
    const float gap = row.points[i + 1].distance - start;
    float f = 0.0f;
    // Points at the same distance leave f at 0, which avoids dividing by zero. On a straight row
    // with distances 0, 3 and 7, a distance of 5 gives v = 2 / 4 and the parameter 1.5.
    if (gap > 0.0f)
    {
        const float v = (distance - start) / gap;
        f = row.segments ? ArcLengthMap(row.segments[i].fractionToParameter, v) : Clamp01(v);
    }
    return static_cast<float>(i) + f;
}

float ePath::GetDistance(float t, int r) const
{
    Row row;
    if (!GetRow(r, &row))
        return 0.0f;
    const float last = static_cast<float>(row.n - 1);
    t = ClampT(t, row.n);
    // The last point starts no segment, so it must be answered before points[i + 1] is read below.
    if (t == last)
        return row.length;
    const int i = cFloatToInt(t);
    const float f = t - static_cast<float>(i);
    const float start = row.points[i].distance;
    const float gap = row.points[i + 1].distance - start;
    // This is the reverse of GetPathT and uses the other pair of keys. On a straight row with
    // distances 0, 3 and 7, t = 1.5 gives 3 + 0.5 * 4 = 5.
    if (row.segments)
        return start + ArcLengthMap(row.segments[i].parameterToFraction, f) * gap;
    return start + f * gap;
}

void ePath::GetPosAtT(float t, int r, mVec3* out) const
{
    Row row;
    if (!GetRow(r, &row))
    {
        out->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    t = ClampT(t, row.n);
    if (row.spline)
    {
        // A spline row of one point has no segments, so it answers that point for every t.
        if (!row.segments)
        {
            *out = row.points[0].frame.position;
            return;
        }
        EvaluateSpline(row, t, false, out);
        return;
    }
    const int i = cFloatToInt(t);
    // Clamping t + 1 keeps j inside the row. With three points, t = 2 gives i = j = 2 and the last
    // point is answered without blending.
    const int j = cFloatToInt(ClampT(t + 1.0f, row.n));
    const mVec3& a = row.points[i].frame.position;
    if (i == j)
    {
        *out = a;
        return;
    }
    out->Lerp(a, row.points[j].frame.position, t - static_cast<float>(i));
}

void ePath::GetTangentAtT(float t, int r, mVec3* out) const
{
    // Set first so that each early return below leaves a zero direction.
    out->Set(0.0f, 0.0f, 0.0f);
    Row row;
    if (!GetRow(r, &row) || row.n < 2)
        return;
    t = ClampT(t, row.n);
    if (row.spline)
    {
        if (!row.segments)
            return;
        EvaluateSpline(row, t, true, out);
    }
    else
    {
        // The last point has no segment after it, so it takes the direction of the one before:
        // with three points, t = 2 uses segment 1.
        const int i = mMin(cFloatToInt(t), row.n - 2);
        out->Sub(row.points[i + 1].frame.position, row.points[i].frame.position);
    }
    out->Normalize();
}

void ePath::GetBasisAtT(float t, int r, mBasis* out) const
{
    Row row;
    if (!GetRow(r, &row))
    {
        out->MakeIdentity();
        return;
    }
    t = ClampT(t, row.n);
    if (row.spline)
    {
        // The orientation spline takes just the points' bases, so it needs no test of
        // row.segments.
        mCubicHermiteCurve::CardinalBasisSpline(t, &row.points[0].frame.basis, row.n, sizeof(ePathPoint), out);
        return;
    }
    const int i = cFloatToInt(t);
    // At the last point j equals i, and the blend is between two equal orientations.
    const int j = mMin(i + 1, row.n - 1);
    mQuat a, b, q;
    row.points[i].frame.basis.GetQuat(&a);
    row.points[j].frame.basis.GetQuat(&b);
    // Blending as quaternions keeps the result a rotation, which mixing the basis vectors one by
    // one would not.
    q.Slerp(a, b, t - static_cast<float>(i));
    out->SetQuat(q);
}

float ePath::FindClosestPoint(const mVec3& position, int r, float from, float to, bool use3D, float window,
                              float* outDistSq) const
{
    Row row;
    if (!GetRow(r, &row))
    {
        if (outDistSq)
            *outDistSq = FLT_MAX;
        return from;
    }
    const bool forward = from <= to;
    // The window is cut to the row first and then to the goal. On a row of length 10, going from 2
    // to 10 with window 3 stops at 5, and going from 8 to 0 with window 3 also stops at 5.
    const float reach = mClamp(forward ? from + window : from - window, 0.0f, row.length);
    const float limit = forward ? mMin(reach, to) : mMax(reach, to);
    const float t0 = GetPathT(from, r);
    const float t1 = GetPathT(limit, r);

    float bestDistSq = FLT_MAX;
    float bestT = t0;
    bool scanned = false;
    const auto scan = [&](int s) {
        mVec3 a = row.points[s].frame.position;
        mVec3 b = row.points[s + 1].frame.position;
        // Raising both ends to the height of position, and flattening the tangents below, puts the
        // whole segment in one horizontal plane, so height adds nothing to the distances compared.
        if (!use3D)
            a.z = b.z = position.z;
        mVec3 point;
        float u;
        if (row.segments)
        {
            mVec3 startTangent = row.segments[s].startTangent;
            mVec3 endTangent = row.segments[s].endTangent;
            if (!use3D)
                startTangent.z = endTangent.z = 0.0f;
            u = mCubicHermiteCurve::TangentSplineClosest(a, b, startTangent, endTangent, position, &point);
        }
        else
        {
            u = mLine::FindClosestPointOnSegment(a, b, position, &point);
        }
        scanned = true;
        const float distSq = point.DistanceSquared(position);
        // The strict comparison keeps the segment scanned first, the one nearer to from, when two
        // are equally close.
        if (distSq < bestDistSq)
        {
            bestDistSq = distSq;
            bestT = static_cast<float>(s) + u;
        }
    };
    // Parameters lie in [0, n - 1], so every segment scanned is one of the
    // row's n - 1.
    if (forward)
    {
        // Rounds outward to whole segments: parameters 0.4 to 1.5 scan segments 0 and 1.
        for (int k = cFloatToInt(t0), end = cFloatToInt(std::ceil(t1)); k < end; ++k)
            scan(k);
    }
    else
    {
        // Here k is the upper end of a segment, hence k - 1. Going from 1.5 down to 0.4 scans
        // segment 1 and then segment 0.
        for (int k = cFloatToInt(std::ceil(t0)), end = cFloatToInt(t1); k > end; --k)
            scan(k - 1);
    }

    float result;
    // Nothing is scanned when both parameters are the same whole number, as for a row of one point
    // or a search that starts at its goal on a point. The distance then stays at from, and just
    // the squared distance is worked out.
    if (scanned)
    {
        result = GetDistance(bestT, r);
    }
    else
    {
        mVec3 point;
        GetPosAtT(t0, r, &point);
        if (!use3D)
            point.z = position.z;
        bestDistSq = point.DistanceSquared(position);
        result = from;
    }
    if (outDistSq)
        *outDistSq = bestDistSq;
    return result;
}
