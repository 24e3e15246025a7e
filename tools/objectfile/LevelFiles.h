#pragma once
// Writers of the stored forms of level geometry (BSP trees, portals, rooms,
// room data and room sets) for the demo disc, the level tests and the seeds
// of the level fuzz targets. Each writes the object's block (inside whatever file or
// block holds it); references are stored handles naming objects by GUID.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LevelFiles
{
using Vec = std::array<float, 3>;

struct Plane
{
    Vec normal{0, 0, 1};
    float d = 0.0f;
};

struct BspNode
{
    uint16_t plane = 0;
    uint16_t back = 0xFFFF;
    uint16_t front = 0xFFFE;
};

struct Bsp
{
    std::vector<BspNode> nodes;
    std::vector<Plane> planes;
    bool hasMesh = true; // versions 1-2: the mesh block's flag
    std::vector<Vec> vertices;
    std::vector<uint16_t> indices;
    uint32_t hullWord = 0;
    uint32_t version = 3;
};

// The box from min to max as six outward planes chained through their back
// children (node i has plane i, back child i + 1, the last back child the
// solid leaf, every front child the empty leaf): inside is solid. With
// room = true the planes face inward and the chain runs through the front
// children, so that inside is the empty region, as a room's hull.
Bsp BoxBsp(const Vec& min, const Vec& max, bool room = false);

struct Frame
{
    Vec position{};
    Vec right{1, 0, 0};
    Vec forward{0, 1, 0};
    Vec up{0, 0, 1};
};

struct Portal
{
    std::array<Vec, 4> corners{};
    Vec normal{1, 0, 0};
    float d = 0.0f;
    Frame frame;
    float width = 0.0f;
    float height = 0.0f;
    uint32_t version = 1;
    std::string name;
};
// The portal in the plane x = x0 spanning y in [y0, y1] and z in [z0, z1],
// facing +x (its front side is x > x0).
Portal PortalAtX(float x0, float y0, float y1, float z0, float z1);
// The portal in the plane y = y0 spanning x in [x0, x1] and z in [z0, z1],
// facing +y (its front side is y > y0).
Portal PortalAtY(float y0, float x0, float x1, float z0, float z1);

struct RoomTreeNode
{
    uint16_t first = 0;
    uint16_t countOrChild = 0;
    Vec min{};
    Vec max{};
};

struct RoomTree
{
    std::vector<RoomTreeNode> nodes;
    std::vector<cGUID> rooms; // an invalid GUID stores no reference
};

struct FluidVolume
{
    Bsp hull;
    float density = 1.0f;
    float drag = 0.0f;
};

struct RoomData
{
    std::vector<cGUID> dsps;
    cGUID ambient;
    uint32_t version = 3;
    // The type id the DSP references store (the DSP base by default; a
    // loading reference names the concrete kind, 0x30E a reverb).
    uint32_t dspTypeId = 0x30D;
    bool loads = false; // the DSPs and the ambience load from their own files
};

struct Room
{
    uint32_t version = 10;
    std::string name;
    std::optional<RoomData> data; // versions 8-10: none stores no object
    uint32_t flags = 0;
    Vec min{};
    Vec max{};
    std::optional<Bsp> hull;
    std::vector<cGUID> portals;
    std::vector<cGUID> materials;
    std::vector<std::vector<uint8_t>> visibility; // versions 9-10
    std::vector<uint8_t> sides;                    // versions 9-10
    std::vector<uint16_t> masks;                   // versions 1-8
    Frame frame;
    std::vector<cGUID> collisionMasks;
    cGUID geomTemplate;
    uint32_t geomTemplateTypeId = 0x20; // the geom template's own type, when it loads
    std::vector<FluidVolume> fluids;
    bool geometry = false; // a room geometry (a room-hull geom) follows
    RoomTree oldTree;      // versions 1-5
    bool loads = false;    // its portals, geom template (and old tree's rooms) load from their own files
};

struct RoomSet
{
    uint32_t version = 4;
    std::string name;
    RoomTree tree;
    std::vector<cGUID> portals; // versions 2-4
    bool loads = false;         // its rooms and portals load from their own files
};

void BspBlock(ObjectFileWriter& w, const Bsp& b);
// The older inline layout: node count, nodes (bytes or words), planes.
void BspOld(ObjectFileWriter& w, const Bsp& b, bool bytes);
void PortalBlock(ObjectFileWriter& w, const Portal& p);
void RoomTreeFields(ObjectFileWriter& w, const RoomTree& t, bool load = false);
void RoomDataBlock(ObjectFileWriter& w, const RoomData& d);
void RoomBlock(ObjectFileWriter& w, const Room& r);
void RoomSetBlock(ObjectFileWriter& w, const RoomSet& s);
// A stored reference to an object of typeId, or none for an invalid GUID.
// With load set the object is loaded from its own file when the reference
// is read; otherwise the reference finds it only when it is already there.
void Ref(ObjectFileWriter& w, uint32_t typeId, const cGUID& guid, bool load = false);
} // namespace LevelFiles
