/*
 * Writes paths, points, volumes and skies field by field, in the order the bytes are stored. Each
 * block is opened, filled and closed by one function, and small helpers keep vectors, frames and
 * handles alike in all of them. A version passed in changes only the block's version word, not the
 * layout that follows.
 */
#include "tests/engine/world/WorldFiles.h"

#include "tests/support/TestStored.h"

namespace WorldFiles
{
namespace
{
void WriteVec(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}

// The point's frame as stored: position first, then the rows.
void WriteFrame(ObjectFileWriter& w, const PathPoint& p)
{
    WriteVec(w, p.position);
    WriteVec(w, p.right);
    WriteVec(w, p.forward);
    WriteVec(w, p.up);
}
} // namespace

// Each array is preceded by its own count, and rows by theirs: one row of three points starts 1,
// 3, then the points. The four counts are not compared, so a caller that wants a consistent path
// must give segments, lengths and types one entry per row.
void PathBlock(ObjectFileWriter& w, const Path& p, const std::string& name, uint32_t version)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, name);
    w.U32(static_cast<uint32_t>(p.rows.size()));
    for (const std::vector<PathPoint>& row : p.rows)
    {
        w.U32(static_cast<uint32_t>(row.size()));
        for (const PathPoint& point : row)
        {
            WriteFrame(w, point);
            w.F32(point.distance);
        }
    }
    w.U32(static_cast<uint32_t>(p.segments.size()));
    for (const std::vector<PathSegment>& row : p.segments)
    {
        w.U32(static_cast<uint32_t>(row.size()));
        for (const PathSegment& s : row)
        {
            w.F32(s.parameterToFraction[0]).F32(s.parameterToFraction[1]);
            w.F32(s.fractionToParameter[0]).F32(s.fractionToParameter[1]);
            WriteVec(w, s.startTangent);
            WriteVec(w, s.endTangent);
            w.U8(s.flags[0]).U8(s.flags[1]);
        }
    }
    w.U32(static_cast<uint32_t>(p.lengths.size()));
    for (float length : p.lengths)
        w.F32(length);
    w.U32(static_cast<uint32_t>(p.types.size()));
    for (int32_t type : p.types)
        w.S32(type);
    w.EndBlock();
}

// There is a single row, so only a point count is written. The length is stored as given, not
// worked out from the points.
void PathBlockVersion1(ObjectFileWriter& w, const std::vector<PathPoint>& points, float length)
{
    w.BeginBlock(1);
    StoredWriter::ObjectPart(w, "");
    w.U32(static_cast<uint32_t>(points.size()));
    for (const PathPoint& point : points)
    {
        WriteVec(w, point.position);
        // A fixed word, not taken from the point; a reader has to step over it to reach the
        // distance.
        w.U32(0xDEADBEEF);
        w.F32(point.distance);
    }
    w.F32(length);
    w.EndBlock();
}

void PointBlock(ObjectFileWriter& w, const PathPoint& frame, uint32_t spare, uint32_t version,
                const std::string& name)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, name);
    WriteFrame(w, frame);
    w.U32(spare);
    w.EndBlock();
}

// Has no object part, unlike paths, points and skies. Radius and size are both written whatever
// the shape, so the layout is the same for each.
void VolumeBlock(ObjectFileWriter& w, uint32_t shape, float radius, const Vec& size, const PathPoint& frame,
                 uint32_t version)
{
    w.BeginBlock(version);
    w.U32(shape).F32(radius);
    WriteVec(w, size);
    WriteFrame(w, frame);
    w.EndBlock();
}

namespace
{
// A stored handle without the sub-handle word.
void HandleRecord(ObjectFileWriter& w, const Ref& ref, uint32_t typeId)
{
    // An invalid id still writes a record, an empty one, so the fields after it are not left out
    // of step.
    if (ref.guid.IsValid())
        StoredWriter::Reference(w, typeId, ref.guid, false);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}
} // namespace

void SkyBlock(ObjectFileWriter& w, const Ref& geometry, float scale, uint32_t version, const std::string& name)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, name);
    HandleRecord(w, geometry, 0x20);
    w.F32(scale);
    w.EndBlock();
}

void SkyGeomTemplateBlock(ObjectFileWriter& w, const Ref& reference, bool flag, const Vec& vector,
                          const Vec& values, uint32_t version)
{
    w.BeginBlock(version);
    HandleRecord(w, reference, 0x20);
    w.U8(flag ? 1 : 0);
    WriteVec(w, vector);
    WriteVec(w, values);
    w.EndBlock();
}
} // namespace WorldFiles
