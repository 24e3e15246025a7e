#pragma once
// Writers of the stored forms of collision shapes' common part, of the box
// and sphere shapes, and of collision masks and mask sets, into an ObjectFileWriter: each writes the shape's
// block (inside whatever file or block holds it, such as a skeletal mesh's
// list of colliders).
#include "tools/objectfile/ObjectFileWriter.h"

#include "core/cGUID.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ShapeFiles
{
using Vec = std::array<float, 3>;

constexpr uint32_t kBoxShapeTypeId = 0x229;
constexpr uint32_t kCollisionMaskTypeId = 0x7E;
constexpr uint32_t kCollisionMaskSetTypeId = 0x3B;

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

// The base of a solid box of the mass and half extents: its inverse mass
// and the inverse of its inertia about its centre.
ShapeBase SolidBox(const std::string& name, float mass, const Vec& halfExtents);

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
    uint32_t typeId = kCollisionMaskTypeId;
    // The object is loaded from its own file when it is not there yet.
    bool load = false;
};
void MaskSetBlock(ObjectFileWriter& w, const std::vector<Entry>& entries, uint32_t version = 1);
} // namespace ShapeFiles
