/*
 * Writes stored collision shapes as blocks for tests to read back. A block function opens a
 * versioned block on the caller's writer, writes the common base part, then the shape's own
 * fields, and closes it; meshes go through MeshFile instead. The order and width of the writes are
 * the format, so a change here must match the reader. Nothing is validated, which lets a test
 * store broken data.
 */
#include "tests/engine/collision/CollisionFiles.h"

#include "tests/support/TestStored.h"

namespace CollisionFiles
{
namespace
{
void Vec3(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}
} // namespace

void HullBlock(ObjectFileWriter& w, const ShapeBase& base, const Hull& hull, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    // The three vector lists share one layout, a 32-bit count followed by the vectors.
    for (const std::vector<Vec>* list : {&hull.vertices, &hull.faceNormals, &hull.edgeDirections})
    {
        w.U32(static_cast<uint32_t>(list->size()));
        for (const Vec& v : *list)
            Vec3(w, v);
    }
    w.U32(static_cast<uint32_t>(hull.ids.size()));
    for (uint8_t id : hull.ids)
        w.U8(id);
    w.U32(static_cast<uint32_t>(hull.faces.size()));
    for (const auto& f : hull.faces)
        w.U8(f[0]).U8(f[1]).U8(f[2]).U8(f[3]);
    w.U32(static_cast<uint32_t>(hull.edges.size()));
    for (const auto& e : hull.edges)
        w.U8(e[0]).U8(e[1]).U8(e[2]);
    w.EndBlock();
}

void RadiusLengthBlock(ObjectFileWriter& w, const ShapeBase& base, float radius, float halfLength, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    w.F32(radius).F32(halfLength);
    w.EndBlock();
}

void MeshBlock(ObjectFileWriter& w, const ShapeBase& base, const MeshFile::Layout& layout, uint32_t version)
{
    // The base part goes in as a callback, because MeshFile opens the block itself and decides
    // where the base belongs.
    MeshFile::Write(w, layout, version, [&base](ObjectFileWriter& out) { BaseBlock(out, base); });
}

void TriangleBlock(ObjectFileWriter& w, const ShapeBase& base, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    w.EndBlock();
}

void ConstrainedBlock(ObjectFileWriter& w, const ShapeBase& base, const std::vector<int32_t>& indices,
                      std::optional<int32_t> count, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    // A given count replaces the real one, so a test can claim 5 indices and store 2.
    w.S32(count ? *count : static_cast<int32_t>(indices.size()));
    for (int32_t i : indices)
        w.S32(i);
    w.EndBlock();
}

void CompoundBlock(ObjectFileWriter& w, const ShapeBase& base, const std::vector<SubShape>& subShapes,
                   uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    w.U32(static_cast<uint32_t>(subShapes.size()));
    for (const SubShape& s : subShapes)
    {
        // The type id comes before the nested shape, whose own callback then writes it inside the
        // still open compound block.
        w.TypeId(s.typeId);
        s.write(w);
    }
    w.EndBlock();
}
} // namespace CollisionFiles
