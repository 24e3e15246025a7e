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

void NoReference(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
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

int PassedBlocks(uint32_t version)
{
    static const int counts[] = {1, 2, 4, 5, 8, 7};
    return version >= 2 && version <= 7 ? counts[version - 2] : 0;
}

void MaskBlock(ObjectFileWriter& w, const Mask& m)
{
    w.BeginBlock(m.version);
    if (m.version >= 8)
    {
        if (m.version >= 9)
            StoredWriter::ObjectPart(w, m.name);
        w.U32(m.bits).U32(m.secondWord);
        if (m.version <= 9)
        {
            NoReference(w);
            NoReference(w);
            w.U32(0xD20BBED0u);
        }
    }
    else if (m.version >= 2)
    {
        w.BeginBlock(m.nestedVersion);
        StoredWriter::ObjectPart(w, m.name);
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
    StoredWriter::ObjectPart(w, "set");
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries)
    {
        if (e.guid.IsValid())
            StoredWriter::Reference(w, e.typeId, e.guid, false);
        else
            NoReference(w);
    }
    w.EndBlock();
}
} // namespace CollisionFiles

namespace CollisionFiles
{
void HullBlock(ObjectFileWriter& w, const ShapeBase& base, const Hull& hull, uint32_t version)
{
    w.BeginBlock(version);
    BaseBlock(w, base);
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
        w.TypeId(s.typeId);
        s.write(w);
    }
    w.EndBlock();
}
} // namespace CollisionFiles
