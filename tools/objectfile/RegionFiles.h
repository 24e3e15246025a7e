#pragma once
// Writers of the stored forms of regions, region sets and region-set
// groups, shared by the demo disc, the region tests and the seeds of their fuzz
// target.
#include "core/cGUID.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace RegionFiles
{
// A group of objects stored in the region's own file: the group's type id,
// then each object's type id, GUID and the writer of its block (none: named only).
struct StoredObject
{
    uint32_t typeId = 0;
    cGUID guid;
    std::function<void(ObjectFileWriter&)> write;
};
struct StoredGroup
{
    uint32_t typeId = 0;
    std::vector<StoredObject> objects;
};

// A factory's stored groups: their count, then per group its type id and
// the list of its objects, each stored in place after its reference.
void StoredGroups(ObjectFileWriter& w, const std::vector<StoredGroup>& groups);

// A region's navigation block (versions 1 and 2). Each triangle record:
// the corners a, b, c, the constrained flags of the edges a-b, b-c, c-a,
// (version 2) their constrained-static flags, three reserved floats and
// (version 2) one obstacle list per edge, each entry a present flag and,
// when present, the obstacle's type id and GUID.
struct NavObstacle
{
    bool present = true;
    uint32_t typeId = 0;
    cGUID guid;
};
struct NavTriangle
{
    float corners[3][3] = {};
    bool constrained[3] = {};
    bool constrainedStatic[3] = {};
    float reserved[3] = {};
    std::vector<NavObstacle> obstacles[3];
    // The stored entry counts (their low 32 bits); -1 stores the list's
    // size.
    int64_t storedCounts[3] = {-1, -1, -1};
};
struct NavBlock
{
    uint32_t version = 2;
    std::vector<NavTriangle> triangles;
    // The stored triangle count (its low 32 bits); -1 stores the number of
    // triangles.
    int64_t storedCount = -1;
    // Bytes cut off the end of the records (a block whose last record ends
    // early).
    size_t cutBytes = 0;
};
void NavBlockWrite(ObjectFileWriter& w, const NavBlock& b);

struct Base
{
    uint32_t version = 11;
    // The instance data (the baked-lighting object), loaded from its own
    // file (none when not valid; versions from 8).
    cGUID instanceData;
    uint32_t instanceDataTypeId = 0;
    // The groups with their objects.
    std::vector<StoredGroup> groups;
    // Versions 3 to 5: the configuration GUIDs of the single stored list.
    std::vector<cGUID> cinematics;
    // Version 11: the navigation byte, and the navigation block that
    // follows it when it is not zero.
    uint8_t navigation = 0;
    NavBlock navBlock;
    // Versions from 4: the room set, loaded from its own file (none when
    // not valid).
    cGUID roomSet;
};
void BaseBlock(ObjectFileWriter& w, const Base& b);

struct Region
{
    uint32_t version = 4;
    Base base;
    uint32_t loadedWord = 0x1111;
    uint32_t unloadingWord = 0x2222;
};
void RegionBlock(ObjectFileWriter& w, const Region& r);
// A stand-alone region file.
std::vector<uint8_t> RegionFile(const cGUID& guid, const Region& r);

// A placed static instance (version 11): the object part, its template,
// its geometry (type id and block, written by geometry; none when empty)
// and its scale.
struct StaticInstance
{
    uint32_t version = 11;
    std::string name;
    uint32_t templateTypeId = 0;
    cGUID modelTemplate;
    uint32_t geometryTypeId = 0xFFFFFFFF;
    std::function<void(ObjectFileWriter&)> geometry;
    float scale = 1.0f;
};
void StaticInstanceBlock(ObjectFileWriter& w, const StaticInstance& s);

struct Set
{
    uint32_t id = 1;
    std::vector<cGUID> regions;
    uint32_t version = 2;
    uint32_t count = UINT32_MAX; // the stored count; the number of regions when left
};
void SetBlock(ObjectFileWriter& w, const Set& s);

struct Group
{
    std::string name;
    std::vector<Set> sets;
    bool nullSet = false; // a null entry after the sets
    uint32_t version = 1;
};
void GroupBlock(ObjectFileWriter& w, const Group& g);
// As a polymorphic element (type id, then the block).
void GroupObject(ObjectFileWriter& w, const Group& g);
} // namespace RegionFiles
