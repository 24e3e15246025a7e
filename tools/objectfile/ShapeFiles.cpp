/*
 * Writes collision shapes, masks and mask sets as nested blocks through the writer passed in. The
 * box and sphere writers open their own block, put the common base block inside it, then add their
 * dimensions. The version in ShapeBase and in Mask decides which fields come out. Inner blocks are
 * closed before the outer one.
 */
#include "tools/objectfile/ShapeFiles.h"

namespace ShapeFiles
{
namespace
{
void Vec3(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}
} // namespace

void BaseBlock(ObjectFileWriter& w, const ShapeBase& b)
{
    w.BeginBlock(b.version);
    w.Name(b.name, 0);
    w.S32(b.surface).S32(b.nodeIndex);
    Vec3(w, b.position);
    Vec3(w, b.right);
    Vec3(w, b.forward);
    Vec3(w, b.up);
    // The version tests add up: version 3 gets the mass group and meshState, and version 5 writes
    // the same fields as 4.
    if (b.version >= 2)
    {
        w.F32(b.mass).F32(b.invMass);
        Vec3(w, b.invInertia);
        w.F32(b.linearScale).F32(b.angularScale).F32(b.fluidLinearScale).F32(b.fluidDrag).F32(b.fluidBuoyancy);
    }
    if (b.version >= 3)
        w.S32(b.meshState);
    if (b.version >= 4)
        w.S32(b.baseShapeIndex);
    if (b.version >= 6)
        w.U8(b.subShapeByte);
    if (b.version >= 7)
        Vec3(w, b.centerOfMass);
    w.EndBlock();
}

void BoxBlock(ObjectFileWriter& w, const ShapeBase& base, const Vec& halfExtents, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    Vec3(w, halfExtents);
    w.EndBlock();
}

void SphereBlock(ObjectFileWriter& w, const ShapeBase& base, float radius, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
    w.F32(radius);
    w.EndBlock();
}

ShapeBase SolidBox(const std::string& name, float mass, const Vec& halfExtents)
{
    ShapeBase b;
    b.name = name;
    b.mass = mass;
    b.invMass = 1.0f / mass;
    const float x = 2 * halfExtents[0], y = 2 * halfExtents[1], z = 2 * halfExtents[2];
    // Inertia about an axis is mass / 12 times the sum of the squares of the other two full edges;
    // this stores its inverse. Mass 12 with half extents 0.5, 1, 1.5 gives edges 1, 2, 3 and so
    // 1/13, 1/10, 1/5. Mass must not be zero, and at most one extent may be.
    b.invInertia = {12.0f / (mass * (y * y + z * z)), 12.0f / (mass * (x * x + z * z)),
                    12.0f / (mass * (x * x + y * y))};
    return b;
}

int PassedBlocks(uint32_t version)
{
    static const int counts[] = {1, 2, 4, 5, 8, 7};
    // The table starts at version 2, so version 6 reads counts[4] and gives 8; the range test runs
    // before the lookup.
    return version >= 2 && version <= 7 ? counts[version - 2] : 0;
}

void MaskBlock(ObjectFileWriter& w, const Mask& m)
{
    w.BeginBlock(m.version);
    // Versions below 2 match neither branch and give an empty block.
    if (m.version >= 8)
    {
        if (m.version >= 9)
            w.ObjectPart(m.name);
        w.U32(m.bits).U32(m.secondWord);
        if (m.version <= 9)
        {
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
            w.U32(0xD20BBED0u);
        }
    }
    else if (m.version >= 2)
    {
        w.BeginBlock(m.nestedVersion);
        w.ObjectPart(m.name);
        w.U32(m.bits).U32(0xD20BBED1u);
        if (m.nestedVersion == 6)
            w.U32(1).U32(2).U32(3).U32(4);
        w.U32(m.secondWord);
        w.U32(0xD20BBED2u); // a later field, passed over
        w.EndBlock();
        const int passed = m.passed >= 0 ? m.passed : PassedBlocks(m.version);
        for (int i = 0; i < passed; ++i)
            w.BeginBlock(1).U32(0xB10C0000u + static_cast<uint32_t>(i)).EndBlock();
    }
    w.EndBlock();
}

void MaskSetBlock(ObjectFileWriter& w, const std::vector<Entry>& entries, uint32_t version)
{
    w.BeginBlock(version);
    w.ObjectPart("set");
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries)
    {
        // An invalid GUID still takes a slot, so the count written above matches the handles that
        // follow.
        if (e.guid.IsValid())
            w.StoredHandle(0, e.typeId, e.guid.m_high, e.guid.m_low, 0, "", e.load);
        else
            w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    }
    w.EndBlock();
}
} // namespace ShapeFiles
