// Geom templates: making, reusing and deleting the geom of a slot, the group
// that holds loaded templates, and the stored blocks of geoms and dynamic
// geom templates.
#include "core/cMemPool.h"
#include "core/cNamed.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "engine/geom/eGeomTemplateGroup.h"
#include "engine/world/eRoomGeom.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/geom/SceneTestGeoms.h"
#include "tests/engine/world/TestGeoms.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace eGeomTemplateTest
{
// A template that makes no geom.
class BareTemplate : public eGeomTemplate
{
public:
    BareTemplate() : eGeomTemplate(nullptr) {}
};

TEST(GeomTemplates, CreateAndResetInstanceMakesReusesAndDeletes)
{
    cDynamicMemPool pool("geoms", 64 * 1024, 0);
    TestGeomTemplate first, second;
    BareTemplate bare;
    cNamed owner;
    eGeom* slot = nullptr;

    eGeomTemplate::CreateAndResetInstance(&pool, &owner, &first, &slot);
    ASSERT_NE(slot, nullptr);
    auto* made = static_cast<TestRoomGeom*>(slot);
    EXPECT_EQ(made->GetType(), TestRoomGeom::Type());
    EXPECT_EQ(made->GetTemplate(), &first) << "given directly";
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(made), &pool);
    EXPECT_EQ(made->resets, 1);

    eGeomTemplate::CreateAndResetInstance(&pool, &owner, &first, &slot);
    EXPECT_EQ(slot, made) << "the same template keeps the geom";
    EXPECT_EQ(made->resets, 2) << "and resets it";

    eGeomTemplate::CreateAndResetInstance(&pool, &owner, &second, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTemplate(), &second);
    EXPECT_EQ(static_cast<TestRoomGeom*>(slot)->resets, 1) << "a new geom for another template";

    eGeomTemplate::CreateAndResetInstance(&pool, &owner, &bare, &slot);
    EXPECT_EQ(slot, nullptr) << "a template that makes nothing empties the slot";
    eGeomTemplate::CreateAndResetInstance(&pool, &owner, &first, &slot);
    ASSERT_NE(slot, nullptr);
    eGeomTemplate::CreateAndResetInstance(&pool, &owner, nullptr, &slot);
    EXPECT_EQ(slot, nullptr) << "no template deletes the geom";
    eGeomTemplate::CreateAndResetInstance(&pool, &owner, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
}

TEST(GeomTemplates, TheGroupManagesEveryKindOfTemplate)
{
    eGeomTemplateGroup group;
    EXPECT_EQ(group.GetManagedType(), eGeomTemplate::Type());
    EXPECT_STREQ(group.GetDataDirectory(), "GeomTemplates");
    EXPECT_STREQ(group.GetFileExtension(), "gt");
    EXPECT_TRUE(group.IsManagedTypeExternal());
    EXPECT_EQ(eGeomTemplateGroup::Type()->GetTypeId(), 0x1Fu);
}

using SceneBlocks = ObjectFileFixture;

// The geom blocks: version 1 only, the dynamic and static ones around a geom
// block of version 1. A refused block is passed over whole.
TEST_F(SceneBlocks, GeomBlocksOfVersionOneOnly)
{
    enum Kind
    {
        kGeom,
        kStatic,
        kDynamic
    };
    struct Row
    {
        Kind kind;
        uint32_t version, geomVersion;
        bool read;
    };
    const Row rows[] = {
        {kGeom, 1, 1, true},     {kGeom, 2, 1, false},    {kGeom, 0, 1, false},
        {kStatic, 1, 1, true},   {kStatic, 2, 1, false},  {kStatic, 1, 2, false},
        {kDynamic, 1, 1, true},  {kDynamic, 2, 1, false}, {kDynamic, 1, 2, false},
        {kDynamic, 1, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.kind) + " " + std::to_string(row.version) + "/" +
                     std::to_string(row.geomVersion));
        ObjectFileWriter w;
        if (row.kind == kGeom)
            SceneFiles::GeomBlock(w, row.version);
        else if (row.kind == kStatic)
            SceneFiles::StaticGeomBlock(w, row.version, row.geomVersion);
        else
            SceneFiles::DynamicGeomBlock(w, row.version, row.geomVersion);
        w.U32(0x600DF00D);
        auto file = Open(w);
        NodeGeom dynamic;
        eRoomGeom roomGeom;
        bool read = false;
        if (row.kind == kGeom)
            read = dynamic.eGeom::Read(*file, nullptr);
        else if (row.kind == kDynamic)
            read = dynamic.Read(*file, nullptr);
        else
            read = roomGeom.eStaticGeom::Read(*file, nullptr);
        EXPECT_EQ(read, row.read);
        EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
    }
}

// The dynamic-geom-template block: versions 2 and 3 around a geom-template
// block of version 1 (holding the stored-object part); version 2 adds a word
// that is not used. Anything else, a failing inner block or a block too
// short for its word is passed over whole and leaves the template as it was.
TEST_F(SceneBlocks, DynamicGeomTemplateBlocks)
{
    struct Row
    {
        const char* name;
        SceneFiles::DynamicGeomTemplate block;
        size_t cut; // bytes cut off the end of the file (0: whole)
        bool read;
    };
    auto block = [](uint32_t version, uint32_t inner = 1) {
        SceneFiles::DynamicGeomTemplate t;
        t.version = version;
        t.geomTemplateVersion = inner;
        t.name = "Lantern";
        t.objectFlags = 0x0100;
        t.unusedWord = 0xDEADBEEF;
        return t;
    };
    const Row rows[] = {
        {"version 2", block(2), 0, true},
        {"version 3", block(3), 0, true},
        {"version 1", block(1), 0, false},
        {"version 4", block(4), 0, false},
        {"inner version 2", block(3, 2), 0, false},
        {"inner version 0", block(2, 0), 0, false},
        {"cut in the word", block(2), 6, false},
        {"cut in the name", block(3), 30, false},
        {"cut in the header", block(3), 48, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ObjectFileWriter w;
        SceneFiles::DynamicGeomTemplateBlock(w, row.block);
        const bool marked = row.cut == 0;
        if (marked)
            w.U32(0x600DF00D);
        std::vector<uint8_t> bytes = w.Finish();
        bytes.resize(bytes.size() - row.cut);
        auto file = Open(bytes);

        eDynamicGeomTemplate geomTemplate;
        geomTemplate.SetName("Before");
        geomTemplate.SetFlags(0x2);
        EXPECT_EQ(geomTemplate.Read(*file, nullptr), row.read);
        if (row.read)
        {
            EXPECT_STREQ(geomTemplate.GetName(), "Lantern");
            EXPECT_EQ(geomTemplate.GetFlags(), 0x102u);
        }
        else
        {
            EXPECT_STREQ(geomTemplate.GetName(), "Before");
            EXPECT_EQ(geomTemplate.GetFlags(), 0x2u);
        }
        if (marked)
        {
            EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
        }
    }
}

// A version-2 block whose word is missing (the block ends right after the
// geom-template block) is refused as too short.
TEST_F(SceneBlocks, AVersionTwoBlockWithoutItsWordIsTooShort)
{
    ObjectFileWriter w;
    w.BeginBlock(2);
    w.BeginBlock(1).ObjectPart("Short", 0x0100).EndBlock();
    w.EndBlock();
    w.U32(0x600DF00D);
    auto file = Open(w);
    eDynamicGeomTemplate geomTemplate;
    geomTemplate.SetName("Before");
    EXPECT_FALSE(geomTemplate.Read(*file, nullptr));
    EXPECT_STREQ(geomTemplate.GetName(), "Before");
    EXPECT_EQ(geomTemplate.GetFlags(), 0u);
    EXPECT_EQ(ReadMarker(*file), 0x600DF00Du);
}
} // namespace eGeomTemplateTest
