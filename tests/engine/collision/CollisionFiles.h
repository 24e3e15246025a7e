#pragma once
// Writers of the stored forms of collision shapes, masks and mask sets, for
// the collision tests and the seeds of the collision fuzz targets. Each
// writes the object's block (inside whatever file or block holds it).
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/ShapeFiles.h"

#include <array>
#include <functional>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace CollisionFiles
{
using Vec = std::array<float, 3>;

// The base block of every shape, the box and sphere blocks, masks and mask
// sets are the object-file writers' (the demo disc writes its boxes with
// them).
using ShapeFiles::BaseBlock;
using ShapeFiles::BoxBlock;
using ShapeFiles::ShapeBase;
using ShapeFiles::SphereBlock;

using ShapeFiles::Entry;
using ShapeFiles::Mask;
using ShapeFiles::MaskBlock;
using ShapeFiles::MaskSetBlock;
using ShapeFiles::PassedBlocks;
} // namespace CollisionFiles

#include "tests/support/MeshFileWriter.h"

namespace CollisionFiles
{
// A convex hull's arrays as stored.
struct Hull
{
    std::vector<Vec> vertices;
    std::vector<Vec> faceNormals;
    std::vector<Vec> edgeDirections;
    std::vector<uint8_t> ids;
    std::vector<std::array<uint8_t, 4>> faces; // first id, id count, normal index, negated
    std::vector<std::array<uint8_t, 3>> edges; // vertex A, vertex B, direction index
};
void HullBlock(ObjectFileWriter& w, const ShapeBase& base, const Hull& hull, uint32_t version = 1);
// The capsule, cylinder and multi-sphere block: the base, a radius and a
// half length (or half height).
void RadiusLengthBlock(ObjectFileWriter& w, const ShapeBase& base, float radius, float halfLength,
                       uint32_t version = 1);
void MeshBlock(ObjectFileWriter& w, const ShapeBase& base, const MeshFile::Layout& layout, uint32_t version = 8);
// The triangle's block: the base block only.
void TriangleBlock(ObjectFileWriter& w, const ShapeBase& base, uint32_t version = 1);
// The constrained shape's block: the base, the count (the number of indices
// unless given), the indices.
void ConstrainedBlock(ObjectFileWriter& w, const ShapeBase& base, const std::vector<int32_t>& indices,
                      std::optional<int32_t> count = {}, uint32_t version = 1);
// A compound's block: the base, then the sub-shapes as stored objects, each
// its type id followed by what its writer writes.
struct SubShape
{
    uint32_t typeId;
    std::function<void(ObjectFileWriter&)> write;
};
void CompoundBlock(ObjectFileWriter& w, const ShapeBase& base, const std::vector<SubShape>& subShapes,
                   uint32_t version = 1);
} // namespace CollisionFiles
