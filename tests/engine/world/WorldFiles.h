#pragma once
// Writers of the stored forms of surface properties, paths and points, for
// the world tests and the seeds of the world fuzz targets. Each writes the
// object's block (inside whatever file or block holds it).
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace WorldFiles
{
using Vec = std::array<float, 3>;

// An enumeration value or a table reference: a stored handle to the object
// with this GUID (none when the GUID is not valid), then the sub-handle.
struct Ref
{
    cGUID guid;
    uint32_t sub = 0;
};

struct Property
{
    std::string name;
    uint32_t id = 0;
    int32_t spare = -1;
    uint32_t flags = 0;
    Ref enumeration;
    float speed = 0.0f;
    float heading = 0.0f;
    float pitch = 0.0f;
    uint32_t version = 4;
};

struct Pair
{
    Ref first;
    Ref second;
    int32_t firstIndex = 0x7FFFFFFF;
    int32_t secondIndex = 0x7FFFFFFF;
    float bounce = 0.3f;
    float friction = 0.5f;
    float rollingFriction = 0.001f;
    float frictionFloor = 0.01f;
    std::array<uint8_t, 4> spare = {255, 128, 128, 128};
    uint32_t version = 2;
};

struct Table
{
    std::vector<std::optional<Property>> entries; // nullopt: an empty slot
    std::optional<Pair> defaultPair;
    std::vector<Pair> pairs;
    uint32_t version = 3;
};

struct PathPoint
{
    Vec position{};
    Vec right{1, 0, 0};
    Vec forward{0, 1, 0};
    Vec up{0, 0, 1};
    float distance = 0.0f;
};

struct PathSegment
{
    std::array<float, 2> parameterToFraction{1.0f / 3, 2.0f / 3};
    std::array<float, 2> fractionToParameter{1.0f / 3, 2.0f / 3};
    Vec startTangent{};
    Vec endTangent{};
    std::array<uint8_t, 2> flags{};
};

struct Path
{
    std::vector<std::vector<PathPoint>> rows;
    std::vector<std::vector<PathSegment>> segments;
    std::vector<float> lengths;
    std::vector<int32_t> types;
};

void RefRecord(ObjectFileWriter& w, const Ref& ref, uint32_t typeId);
void PropertyBlock(ObjectFileWriter& w, const Property& p);
void PairBlock(ObjectFileWriter& w, const Pair& p);
void TableBlock(ObjectFileWriter& w, const Table& t, const std::string& name = "");
// A surface set of references to tables.
void SetBlock(ObjectFileWriter& w, const std::vector<Ref>& refs, uint32_t version = 1);
// Version 2 (the block's version word may say another): the four arrays
// as given.
void PathBlock(ObjectFileWriter& w, const Path& p, const std::string& name = "", uint32_t version = 2);
// Version 1: one row of positions with distances, and its length.
void PathBlockVersion1(ObjectFileWriter& w, const std::vector<PathPoint>& points, float length);
// A volume's block: shape, radius, size, then the frame, position first.
void VolumeBlock(ObjectFileWriter& w, uint32_t shape, float radius, const Vec& size, const PathPoint& frame,
                 uint32_t version = 1);
// A sky's block: the cObject part, the geometry reference, the scale.
void SkyBlock(ObjectFileWriter& w, const Ref& geometry, float scale, uint32_t version = 6,
              const std::string& name = "");
// A sky geom template's block: reference, flag byte, vector, three values.
void SkyGeomTemplateBlock(ObjectFileWriter& w, const Ref& reference, bool flag, const Vec& vector,
                          const Vec& values, uint32_t version = 1);
void PointBlock(ObjectFileWriter& w, const PathPoint& frame, uint32_t spare, uint32_t version = 2,
                const std::string& name = "");
} // namespace WorldFiles
