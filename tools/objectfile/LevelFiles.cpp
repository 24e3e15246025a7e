/*
 * Turns plain level structures into nested version blocks, and builds the box hulls and upright
 * portals that can fill them. Each block writer opens a block with the structure's own version,
 * emits the fields that version stores and closes it, so the order of calls is the format itself.
 * Rooms embed hulls, room data and trees, and room sets share the tree writer. References go
 * through Ref, which turns an invalid GUID into an empty handle.
 */
#include "tools/objectfile/LevelFiles.h"

namespace LevelFiles
{
namespace
{
constexpr uint32_t kBspTreeId = 0x25A;
constexpr uint32_t kRoomDataId = 0x31D;
constexpr uint32_t kRoomGeomId = 0xC2692D74;
constexpr uint32_t kFluidVolumeId = 0x25B;
constexpr uint32_t kPortalId = 0x21E;
constexpr uint32_t kRoomId = 0x21C;
constexpr uint32_t kMaterialId = 0x10;
constexpr uint32_t kCollisionMaskId = 0x7E;
constexpr uint32_t kSoundEffectId = 0x308;

void Vector(ObjectFileWriter& w, const Vec& v)
{
    w.Vec3(v[0], v[1], v[2]);
}

void Refs(ObjectFileWriter& w, uint32_t typeId, const std::vector<cGUID>& guids, bool load = false)
{
    // The count includes invalid GUIDs, which Ref stores as empty handles, so each entry keeps its
    // position in the list.
    w.U32(static_cast<uint32_t>(guids.size()));
    for (const cGUID& g : guids)
        Ref(w, typeId, g, load);
}

void FrameFields(ObjectFileWriter& w, const Frame& f)
{
    Vector(w, f.position);
    Vector(w, f.right);
    Vector(w, f.forward);
    Vector(w, f.up);
}

void Mesh(ObjectFileWriter& w, const Bsp& b)
{
    w.U32(static_cast<uint32_t>(b.vertices.size()));
    for (const Vec& v : b.vertices)
        Vector(w, v);
    w.U32(static_cast<uint32_t>(b.indices.size()));
    for (uint16_t i : b.indices)
        w.U16(i);
    w.U32(b.hullWord);
}
} // namespace

// A point is tested against one plane per node and either moves on or ends in a leaf. With max x =
// 4 the outward plane has d = 4: x = 1 gives 1 - 4 = -3, behind, so the walk goes on through back.
Bsp BoxBsp(const Vec& min, const Vec& max, bool room)
{
    Bsp b;
    // +x, -x, +y, -y, +z, -z, outward (n.p - d >= 0 outside the face).
    const Plane outward[6] = {{{1, 0, 0}, max[0]},  {{-1, 0, 0}, -min[0]}, {{0, 1, 0}, max[1]},
                              {{0, -1, 0}, -min[1]}, {{0, 0, 1}, max[2]},  {{0, 0, -1}, -min[2]}};
    for (int i = 0; i < 6; ++i)
    {
        Plane p = outward[i];
        BspNode n;
        n.plane = static_cast<uint16_t>(i);
        if (room)
        {
            // Inward planes: inside every plane (in front) is the room.
            p.normal = {-p.normal[0], -p.normal[1], -p.normal[2]};
            // Normal and d must change sign together to describe the same plane: for max x = 4, d
            // becomes -4 and x = 1 gives -1 + 4 = 3, in front.
            p.d = -p.d;
            n.front = i < 5 ? static_cast<uint16_t>(i + 1) : 0xFFFE;
            n.back = 0xFFFF;
        }
        else
        {
            n.back = i < 5 ? static_cast<uint16_t>(i + 1) : 0xFFFF;
            n.front = 0xFFFE;
        }
        b.planes.push_back(p);
        b.nodes.push_back(n);
    }
    return b;
}

namespace
{
// The upright portal of the size whose lower corner is origin, running
// along right, facing normal (forward) at distance d, with z up.
Portal UprightPortal(const Vec& normal, float d, const Vec& origin, const Vec& right, float width, float height)
{
    Portal p;
    const Vec across{origin[0] + right[0] * width, origin[1] + right[1] * width, origin[2]};
    p.corners = {origin, across, Vec{across[0], across[1], origin[2] + height},
                 Vec{origin[0], origin[1], origin[2] + height}};
    p.normal = normal;
    p.d = d;
    p.frame.position = origin;
    p.frame.right = right;
    p.frame.forward = normal;
    p.frame.up = {0, 0, 1};
    p.width = width;
    p.height = height;
    return p;
}
} // namespace

Portal PortalAtX(float x0, float y0, float y1, float z0, float z1)
{
    return UprightPortal({1, 0, 0}, x0, {x0, y0, z0}, {0, 1, 0}, y1 - y0, z1 - z0);
}

Portal PortalAtY(float y0, float x0, float x1, float z0, float z1)
{
    // The run starts at x1 and goes towards -x so that the corners wind the same way, seen from
    // the front, as in PortalAtX. With x0 = 0 and x1 = 4 the origin is at x = 4 and the second
    // corner at 4 - 4 = 0.
    return UprightPortal({0, 1, 0}, y0, {x1, y0, z0}, {-1, 0, 0}, x1 - x0, z1 - z0);
}

void Ref(ObjectFileWriter& w, uint32_t typeId, const cGUID& guid, bool load)
{
    if (guid.IsValid())
        w.StoredHandle(0, typeId, guid.m_high, guid.m_low, 0, "", load);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void BspOld(ObjectFileWriter& w, const Bsp& b, bool bytes)
{
    w.U32(static_cast<uint32_t>(b.nodes.size()));
    for (const BspNode& n : b.nodes)
    {
        // Byte nodes keep the low eight bits, so the leaves 0xFFFF and 0xFFFE become 0xFF and
        // 0xFE; child indices must stay below 0xFE to remain distinct from them.
        if (bytes)
            w.U8(static_cast<uint8_t>(n.plane)).U8(static_cast<uint8_t>(n.back)).U8(static_cast<uint8_t>(n.front));
        else
            w.U16(n.plane).U16(n.back).U16(n.front);
    }
    w.U32(static_cast<uint32_t>(b.planes.size()));
    for (const Plane& p : b.planes)
    {
        Vector(w, p.normal);
        w.F32(p.d);
    }
}

void BspBlock(ObjectFileWriter& w, const Bsp& b)
{
    w.BeginBlock(b.version);
    BspOld(w, b, b.version == 1);
    // Versions 1 and 2 wrap the mesh in its own block behind a presence flag; from version 3 it
    // follows directly and hasMesh is ignored.
    if (b.version < 3)
    {
        w.BeginBlock(1).U8(b.hasMesh ? 1 : 0);
        if (b.hasMesh)
            Mesh(w, b);
        w.EndBlock();
    }
    else
    {
        Mesh(w, b);
    }
    w.EndBlock();
}

void PortalBlock(ObjectFileWriter& w, const Portal& p)
{
    w.BeginBlock(p.version);
    w.ObjectPart(p.name);
    for (const Vec& c : p.corners)
        Vector(w, c);
    Vector(w, p.normal);
    w.F32(p.d);
    FrameFields(w, p.frame);
    w.F32(p.width).F32(p.height);
    w.EndBlock();
}

void RoomTreeFields(ObjectFileWriter& w, const RoomTree& t, bool load)
{
    w.U32(static_cast<uint32_t>(t.nodes.size()));
    for (const RoomTreeNode& n : t.nodes)
    {
        w.U16(n.first).U16(n.countOrChild);
        Vector(w, n.min);
        Vector(w, n.max);
    }
    Refs(w, kRoomId, t.rooms, load);
}

void RoomDataBlock(ObjectFileWriter& w, const RoomData& d)
{
    w.BeginBlock(d.version);
    // The thresholds add up: version 1 is an empty block, version 2 adds the DSP list and version
    // 3 the ambience after it.
    if (d.version >= 2)
        Refs(w, d.dspTypeId, d.dsps, d.loads);
    if (d.version >= 3)
        Ref(w, kSoundEffectId, d.ambient, d.loads);
    w.EndBlock();
}

// The version picks which fields are stored and in what form, while their order stays fixed.
// Members that a version has no place for, such as masks from version 9, are left out without
// notice.
void RoomBlock(ObjectFileWriter& w, const Room& r)
{
    const uint32_t v = r.version;
    w.BeginBlock(v);
    w.ObjectPart(r.name);
    if (v >= 8)
    {
        if (r.data)
        {
            w.TypeId(kRoomDataId);
            RoomDataBlock(w, *r.data);
        }
        else
        {
            w.TypeId(0xFFFFFFFF);
        }
    }
    w.U32(r.flags);
    Vector(w, r.min);
    Vector(w, r.max);
    if (v <= 3)
    {
        // The inline form has no type id to mark absence, so a room without a hull stores an empty
        // tree: two zero counts.
        BspOld(w, r.hull ? *r.hull : Bsp{}, v == 1);
    }
    else if (r.hull)
    {
        w.TypeId(kBspTreeId);
        BspBlock(w, *r.hull);
    }
    else
    {
        w.TypeId(0xFFFFFFFF);
    }
    Refs(w, kPortalId, r.portals, r.loads);
    if (v <= 5)
    {
        Ref(w, 0x222, cGUID());
        RoomTreeFields(w, r.oldTree, r.loads);
    }
    Refs(w, kMaterialId, r.materials);
    if (v >= 9)
    {
        w.U32(static_cast<uint32_t>(r.visibility.size()));
        for (const auto& row : r.visibility)
        {
            w.U32(static_cast<uint32_t>(row.size()));
            for (uint8_t b : row)
                w.U8(b);
        }
        w.U32(static_cast<uint32_t>(r.sides.size()));
        for (uint8_t b : r.sides)
            w.U8(b);
    }
    else
    {
        w.U32(static_cast<uint32_t>(r.masks.size()));
        for (uint16_t m : r.masks)
            w.U16(m);
    }
    FrameFields(w, r.frame);
    Refs(w, kCollisionMaskId, r.collisionMasks);
    if (v >= 10)
        w.U32(0); // no surface properties
    Ref(w, r.geomTemplateTypeId, r.geomTemplate, r.loads);
    // Version 1 stores no fluids, not even a count. Versions 2 and 3 use untyped blocks with an
    // inline tree; from version 4 the fluid and its hull are typed objects.
    if (v == 2 || v == 3)
    {
        w.S32(static_cast<int32_t>(r.fluids.size()));
        for (const FluidVolume& f : r.fluids)
        {
            w.BeginBlock(2);
            BspOld(w, f.hull, false);
            w.F32(f.density).F32(f.drag);
            w.EndBlock();
        }
    }
    else if (v >= 4)
    {
        w.U32(static_cast<uint32_t>(r.fluids.size()));
        for (const FluidVolume& f : r.fluids)
        {
            w.TypeId(kFluidVolumeId);
            w.BeginBlock(1);
            w.TypeId(kBspTreeId);
            BspBlock(w, f.hull);
            w.F32(f.density).F32(f.drag);
            w.EndBlock();
        }
    }
    // These two versions carry a default room data object whatever r.data holds; r.data itself is
    // written only from version 8.
    if (v == 3 || v == 4)
    {
        w.TypeId(kRoomDataId);
        RoomDataBlock(w, RoomData{});
    }
    w.Bool(r.geometry);
    if (r.geometry)
    {
        // A room-hull geom: its block holds the static-geom block, which
        // holds the geom block.
        w.TypeId(kRoomGeomId);
        w.BeginBlock(1).BeginBlock(1).BeginBlock(1).EndBlock().EndBlock().EndBlock();
    }
    w.EndBlock();
}

void RoomSetBlock(ObjectFileWriter& w, const RoomSet& s)
{
    w.BeginBlock(s.version);
    w.ObjectPart(s.name);
    RoomTreeFields(w, s.tree, s.loads);
    if (s.version >= 2)
        Refs(w, kPortalId, s.portals, s.loads);
    // An equality, not a minimum: version 4 no longer stores this object.
    if (s.version == 3)
    {
        w.TypeId(kRoomDataId);
        RoomDataBlock(w, RoomData{});
    }
    w.EndBlock();
}
} // namespace LevelFiles
