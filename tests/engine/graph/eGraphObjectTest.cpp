// Graph-object files: the current layout, the old version-1 layout, colour
// curves, rejected and truncated blocks, and the stored types.
#include "engine/graph/eGraphObject.h"

#include "core/cEndian.h"
#include "core/cFactory.h"
#include "core/cGroup.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/graph/eGraphObjectGroup.h"
#include "tests/engine/ObjectFileFixture.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kMarker = 0x600DF00D;

struct Curve
{
    std::vector<float> keys = {0.0f, 1.0f, 3.0f};
    std::vector<uint32_t> types = {1, 2}; // linear, smooth step
    std::vector<std::array<int32_t, 3>> regions = {};
    bool looping = false;
};

void WriteGraphBlock(ObjectFileWriter& w, uint32_t version, const Curve& c)
{
    w.BeginBlock(version);
    w.U32(static_cast<uint32_t>(c.keys.size()));
    for (float k : c.keys)
        w.F32(k);
    w.U32(static_cast<uint32_t>(c.types.size()));
    for (uint32_t t : c.types)
        w.U8(static_cast<uint8_t>(t));
    w.U32(static_cast<uint32_t>(c.regions.size()));
    for (const auto& r : c.regions)
        w.S32(r[0]).S32(r[1]).S32(r[2]);
    if (version >= 2)
        w.Bool(c.looping);
    w.EndBlock();
}

// The graph-object block: the object part (its name), and in version 1 the
// keys with word-sized curve types.
void WriteGraphObjectBlock(ObjectFileWriter& w, uint32_t version, const Curve& c)
{
    w.BeginBlock(version);
    // The stored-object part: its block holding the name's block.
    w.BeginBlock(1);
    w.BeginBlock(1).Name("curve", 0).EndBlock();
    w.EndBlock();
    if (version == 1)
    {
        w.U32(static_cast<uint32_t>(c.keys.size()));
        for (float k : c.keys)
            w.F32(k);
        w.U32(static_cast<uint32_t>(c.types.size()));
        for (uint32_t t : c.types)
            w.U32(t);
        w.U32(static_cast<uint32_t>(c.regions.size()));
        for (const auto& r : c.regions)
            w.S32(r[0]).S32(r[1]).S32(r[2]);
    }
    w.EndBlock();
}

void WriteValues(ObjectFileWriter& w, const std::vector<uint32_t>& words)
{
    w.U32(static_cast<uint32_t>(words.size()));
    for (uint32_t v : words)
        w.U32(v);
}

// A whole data or colour graph object file of version 1 or 2. `graphVersion`
// is the inner curve block's version in version-2 files.
ObjectFileWriter GraphFile(uint32_t version, const Curve& c, const std::vector<uint32_t>& values,
                           uint32_t graphVersion = 2, uint32_t objectVersion = 0)
{
    ObjectFileWriter w;
    w.BeginBlock(version);
    WriteGraphObjectBlock(w, objectVersion ? objectVersion : version, c);
    if (version == 1)
    {
        WriteValues(w, values);
    }
    else
    {
        w.BeginBlock(1).BeginBlock(1);
        WriteGraphBlock(w, graphVersion, c);
        WriteValues(w, values);
        w.EndBlock().EndBlock();
    }
    w.EndBlock();
    w.U32(kMarker);
    return w;
}

std::vector<uint32_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint32_t> out;
    for (float f : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        out.push_back(bits);
    }
    return out;
}

using GraphObjectTest = ObjectFileFixture;

TEST_F(GraphObjectTest, OldAndNewDataGraphFilesEvaluateAlike)
{
    Curve c;
    c.regions = {{0, 1, 2}};
    c.types = {1, 257}; // an old file's word 257 keeps its low byte: linear
    const std::vector<uint32_t> values = Floats({0.0f, 10.0f, 30.0f});
    Curve current = c;
    current.types = {1, 1};

    eDataGraphObject oldObject;
    eDataGraphObject newObject;
    auto oldFile = Open(GraphFile(1, c, values));
    auto newFile = Open(GraphFile(2, current, values));
    ASSERT_TRUE(oldObject.Read(*oldFile, nullptr));
    ASSERT_TRUE(newObject.Read(*newFile, nullptr));
    EXPECT_STREQ(oldObject.GetName(), "curve");
    EXPECT_EQ(ReadMarker(*oldFile), kMarker);
    EXPECT_EQ(ReadMarker(*newFile), kMarker);
    EXPECT_EQ(oldObject.m_graph.m_curveTypes[1], eGraph::kCurveLinear);
    EXPECT_FALSE(oldObject.m_graph.m_bLooping);
    ASSERT_EQ(oldObject.m_graph.m_loopRegions.GetSize(), 1);
    EXPECT_EQ(oldObject.m_graph.m_loopRegions[0].m_nRepeatCount, 2);
    for (float x : {-1.0f, 0.25f, 1.0f, 1.5f, 2.5f, 3.0f, 3.5f, 10.0f})
        EXPECT_FLOAT_EQ(oldObject.m_graph.Evaluate(x), newObject.m_graph.Evaluate(x)) << x;
    EXPECT_FLOAT_EQ(newObject.m_graph.Evaluate(1.5f), 5.0f) << "second pass of the region";
    EXPECT_FLOAT_EQ(newObject.m_graph.Evaluate(2.5f), 20.0f) << "halfway from the region's end to key 2";
}

TEST_F(GraphObjectTest, LoopingFlagComesFromVersionTwoGraphBlocks)
{
    Curve c;
    c.looping = true;
    for (uint32_t graphVersion : {1u, 2u})
    {
        eDataGraphObject object;
        auto file = Open(GraphFile(2, c, Floats({0, 1, 3}), graphVersion));
        ASSERT_TRUE(object.Read(*file, nullptr));
        EXPECT_EQ(object.m_graph.m_bLooping, graphVersion == 2);
        EXPECT_EQ(ReadMarker(*file), kMarker);
    }
}

TEST_F(GraphObjectTest, ColorGraphFilesOfBothVersions)
{
    Curve c;
    c.keys = {0.0f, 1.0f};
    c.types = {1};
    for (uint32_t version : {1u, 2u})
    {
        eColorGraphObject object;
        auto file = Open(GraphFile(version, c, {0xFF000000u, 0xFFFFFFFFu}));
        ASSERT_TRUE(object.Read(*file, nullptr)) << version;
        EXPECT_EQ(ReadMarker(*file), kMarker);
        ASSERT_EQ(object.m_graph.m_colors.GetSize(), 2);
        EXPECT_EQ(object.m_graph.m_colors[1], eColor(0xFFFFFFFFu));
        EXPECT_EQ(object.m_graph.Evaluate(0.5f), eColor(255, 127, 127, 127)) << version;
    }
}

// Blocks of versions the readers do not know: the reader moves to the end of
// the block it opened. A rejected curve inside a version-2 object leaves the
// curve as it was, and the object still loads.
TEST_F(GraphObjectTest, RejectedBlocks)
{
    const Curve c;
    const std::vector<uint32_t> values = Floats({1, 2, 3});
    struct Case
    {
        const char* name;
        uint32_t version;
        uint32_t graphVersion;
        uint32_t objectVersion;
        bool loads;
        int keys;
    };
    const Case cases[] = {
        {"object version 3", 3, 2, 2, false, 0},
        {"object part version 3", 2, 2, 3, false, 0},
        {"curve block version 3", 2, 3, 2, true, 0},
        {"curve block version 0", 2, 0, 2, true, 0},
        {"whole", 2, 2, 2, true, 3},
    };
    for (const Case& k : cases)
    {
        eDataGraphObject object;
        auto file = Open(GraphFile(k.version, c, values, k.graphVersion, k.objectVersion));
        EXPECT_EQ(object.Read(*file, nullptr), k.loads) << k.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << k.name;
        EXPECT_EQ(object.m_graph.GetNumKeys(), k.keys) << k.name;
    }
}

// A curve block that is rejected after its keys were read leaves the
// object's curve whole: the keys and values it held before.
TEST_F(GraphObjectTest, ACurveRejectedPartWayLeavesTheOldCurveWhole)
{
    const Curve c;
    ObjectFileWriter w;
    w.BeginBlock(2);
    WriteGraphObjectBlock(w, 2, c);
    w.BeginBlock(1).BeginBlock(1);
    WriteGraphBlock(w, 2, c);
    w.U32(0x40); // more values than the block holds
    for (uint32_t v : Floats({1, 2, 3}))
        w.U32(v);
    w.EndBlock().EndBlock();
    w.EndBlock();
    w.U32(kMarker);
    auto file = Open(w);

    eDataGraphObject object;
    object.m_graph.AddPoint(5.0f);
    object.m_graph.m_values.SetSize(1, 50.0f);
    EXPECT_TRUE(object.Read(*file, nullptr)) << "the object loads";
    EXPECT_EQ(ReadMarker(*file), kMarker);
    ASSERT_EQ(object.m_graph.GetNumKeys(), 1);
    EXPECT_EQ(object.m_graph.m_xValues[0], 5.0f);
    ASSERT_EQ(object.m_graph.m_values.GetSize(), 1);
    EXPECT_EQ(object.m_graph.Evaluate(5.0f), 50.0f);
}

TEST_F(GraphObjectTest, CountsBeyondTheBlockAreRefused)
{
    struct Case
    {
        const char* name;
        size_t countIndex; // which u32 count of the curve block to spoil
    };
    const Case cases[] = {{"keys", 0}, {"types", 1}, {"regions", 2}};
    for (const Case& k : cases)
    {
        Curve c;
        ObjectFileWriter w;
        WriteGraphBlock(w, 2, c);
        w.U32(kMarker);
        std::vector<uint8_t> bytes = w.Bytes();
        // Count offsets: after the 8-byte file header and the 12-byte block
        // header: keys at 20, types after 3 floats, regions after 2 bytes.
        const size_t offsets[] = {20, 20 + 4 + 12, 20 + 4 + 12 + 4 + 2};
        bytes[offsets[k.countIndex]] = 0x7F;
        ObjectFileWriter patched = ObjectFileWriter::Raw();
        patched.Bytes(bytes.data(), bytes.size());
        auto file = Open(patched);
        eDataGraph graph;
        graph.AddPoint(42.0f);
        EXPECT_FALSE(graph.Read(*file, nullptr)) << k.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << k.name;
        ASSERT_EQ(graph.GetNumKeys(), 1) << k.name << ": unchanged";
        EXPECT_EQ(graph.m_xValues[0], 42.0f);
    }
    // Values past the block in an old file.
    Curve c;
    ObjectFileWriter w = GraphFile(1, c, {});
    std::vector<uint8_t> bytes = w.Bytes();
    // The value count is the last word of the outer block before its trailer.
    const size_t valueCount = bytes.size() - 4 - 4 - 4;
    bytes[valueCount] = 0x40;
    ObjectFileWriter patched = ObjectFileWriter::Raw();
    patched.Bytes(bytes.data(), bytes.size());
    auto file = Open(patched);
    eDataGraphObject object;
    EXPECT_FALSE(object.Read(*file, nullptr));
    EXPECT_EQ(object.m_graph.m_values.GetSize(), 0);
}

TEST_F(GraphObjectTest, StoredTypes)
{
    struct Expected
    {
        const cType* type;
        unsigned id;
        const char* display;
        const char* directory;
        const char* extension;
        bool factory;
    };
    const Expected types[] = {
        {eGraphObject::Type(), 0x8, "Graph Object", "Graphs", "gr", false},
        {eDataGraphObject::Type(), 0xD, "Data Graph Object", "DataGraphs", "dgr", true},
        {eColorGraphObject::Type(), 0x15, "Color Graph Object", "ColorGraphs", "cgr", true},
    };
    for (const Expected& e : types)
    {
        EXPECT_EQ(cType::GetTypeFromId(e.id), e.type);
        EXPECT_STREQ(e.type->GetDisplayName(), e.display);
        EXPECT_STREQ(e.type->GetDataDirectory(), e.directory);
        EXPECT_STREQ(e.type->GetFileExtension(), e.extension);
        EXPECT_EQ(e.type->GetFlags(), 5u);
        EXPECT_EQ(e.type->GetFactory() != nullptr, e.factory);
    }
    EXPECT_EQ(eDataGraphObject::Type()->GetParent(), eGraphObject::Type());
    EXPECT_EQ(eGraphObject::Type()->GetParent(), cObject::Type());

    // Created through the type: an empty curve owned by the new object.
    cDynamicMemPool pool("graphs", 0x10000, 0);
    cBase* made = eDataGraphObject::Type()->New(&pool, nullptr);
    ASSERT_NE(made, nullptr);
    auto* object = static_cast<eDataGraphObject*>(made);
    EXPECT_EQ(object->m_graph.GetOwner(), object);
    EXPECT_EQ(object->m_graph.GetNumKeys(), 0);
    object->m_graph.AddPoint(1.0f);
    // (A stored object's Copy goes through the group of its type; assign
    // into a new object directly.)
    cBase* copy = eDataGraphObject::Type()->New(&pool, nullptr);
    if (copy)
        copy->AssignCopy(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<eDataGraphObject*>(copy)->m_graph.GetNumKeys(), 1);
    EXPECT_EQ(static_cast<eDataGraphObject*>(copy)->m_graph.GetOwner(), copy) << "the embedded curve keeps its owner";

    // The walk reports the object, then the curve it owns.
    std::vector<std::pair<cBase*, cBase*>> edges;
    object->VisitReferences(
        0x40000, nullptr,
        [](cBase* from, cBase* to, void* user) {
            static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->emplace_back(from, to);
        },
        &edges, 0);
    const std::vector<std::pair<cBase*, cBase*>> expected = {{nullptr, object}, {object, &object->m_graph}};
    EXPECT_EQ(edges, expected);
    delete copy;
    delete object;
}
} // namespace

TEST(eGraphObjectGroup, AFactoryFindsBothCurveKindsInOneExternalGroup)
{
    cDynamicMemPool pool("graph groups", 64 * 1024, 0);
    cFactory* factory = new (&pool) cFactory(nullptr);
    factory->CreateGroups(false, true, false);
    cGroup* data = factory->FindGroup(eDataGraphObject::Type());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetType(), eGraphObjectGroup::Type());
    EXPECT_EQ(factory->FindGroup(eColorGraphObject::Type()), data);
    EXPECT_STREQ(data->GetDataDirectory(), "Graphs");
    EXPECT_STREQ(data->GetFileExtension(), "gr");
    EXPECT_TRUE(data->IsManagedTypeExternal());
    EXPECT_FALSE(data->IsForceRefed());
    factory->DeleteGroups();
    delete factory;
}

TEST(eGraphObjectCopy, TakesTheNameAndTheAssignedFlagButNotTheIdentity)
{
    cDynamicMemPool pool("graph copies", 64 * 1024, 0);
    eDataGraphObject* source = new (&pool) eDataGraphObject(nullptr);
    eDataGraphObject* copy = new (&pool) eDataGraphObject(nullptr);
    source->SetName("Curve");
    source->AddFlags(cObject::kFlagAssigned | 0x100);
    source->SetGUID(cGUID(1, 2));
    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName(), "Curve");
    EXPECT_EQ(copy->GetFlags() & cObject::kFlagAssigned, cObject::kFlagAssigned);
    EXPECT_EQ(copy->GetFlags() & 0x100, 0u);
    EXPECT_FALSE(copy->GetGUID().IsValid());
    delete copy;
    delete source;
}
