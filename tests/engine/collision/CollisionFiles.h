#pragma once
// Writers of the stored forms of collision shapes, masks and mask sets, for
// the collision tests and the seeds of the collision fuzz targets. Each
// writes the object's block (inside whatever file or block holds it).
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <functional>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace CollisionFiles
{
using Vec = std::array<float, 3>;

// The base block of every shape; fields the version lacks are not written.
struct ShapeBase
{
    uint32_t version = 7;
    std::string name = "shape";
    int32_t surface = 0;
    int32_t nodeIndex = 0;
    Vec position{0, 0, 0};
    Vec right{1, 0, 0};
    Vec forward{0, 1, 0};
    Vec up{0, 0, 1};
    float mass = 5.0f;
    float invMass = 0.2f;
    Vec invInertia{0, 0, 0};
    float linearScale = 1.0f;
    float angularScale = 1.0f;
    float fluidLinearScale = 0.98f;
    float fluidDrag = 0.25f;
    float fluidBuoyancy = 1.3f;
    int32_t meshState = -1;
    int32_t baseShapeIndex = -1;
    uint8_t subShapeByte = 0;
    Vec centerOfMass{0, 0, 0};
};

void BaseBlock(ObjectFileWriter& w, const ShapeBase& base);
void BoxBlock(ObjectFileWriter& w, const ShapeBase& base, const Vec& halfExtents, uint32_t version = 1);
void SphereBlock(ObjectFileWriter& w, const ShapeBase& base, float radius, uint32_t version = 1);

// A mask's block. Versions 2-7 hold a nested block of nestedVersion and then
// `passed` blocks (by default as many as the version has); versions 8 and 9
// carry two empty references and a word after the second word.
struct Mask
{
    uint32_t version = 10;
    std::string name = "mask";
    uint32_t bits = 1;
    uint32_t secondWord = 0xFFA0A0A0u;
    uint32_t nestedVersion = 7;
    int passed = -1;
};
// The blocks versions 2 to 7 pass over after the nested block.
int PassedBlocks(uint32_t version);
void MaskBlock(ObjectFileWriter& w, const Mask& mask);

// An entry of a mask set: a stored reference to the object of this type and
// GUID, or none when the GUID is not valid.
struct Entry
{
    cGUID guid;
    uint32_t typeId = 0x7E;
};
void MaskSetBlock(ObjectFileWriter& w, const std::vector<Entry>& entries, uint32_t version = 1);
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
