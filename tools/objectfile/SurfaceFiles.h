#pragma once
// Writers of the stored forms of surface properties, their pairs, tables
// and sets, into an ObjectFileWriter. Each writes the object's block
// (inside whatever file or block holds it).
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SurfaceFiles
{
constexpr uint32_t kSurfacePropertyTableTypeId = 0x2B8;

// An enumeration value or a table reference: a stored handle to the object
// with this GUID (none when the GUID is not valid), then the sub-handle.
struct Ref
{
    cGUID guid;
    uint32_t sub = 0;
    // The object is loaded from its own file when it is not there yet.
    bool load = false;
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

void RefRecord(ObjectFileWriter& w, const Ref& ref, uint32_t typeId);
void PropertyBlock(ObjectFileWriter& w, const Property& p);
void PairBlock(ObjectFileWriter& w, const Pair& p);
void TableBlock(ObjectFileWriter& w, const Table& t, const std::string& name = "");
// A surface set of references to tables.
void SetBlock(ObjectFileWriter& w, const std::vector<Ref>& refs, uint32_t version = 1);
} // namespace SurfaceFiles
