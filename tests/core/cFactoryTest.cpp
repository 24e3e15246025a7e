// Factories and groups over a small game tree of files on a disc folder:
// shared and localized enumerations, cleaning, failed loads, and the group
// operations themselves.
#include "core/cEnumeration.h"
#include "core/cEnumerationGroup.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cGroup.h"
#include "core/cHandle.h"
#include "core/cManager.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace StoredWriter;

namespace
{

const cGUID kMapGuid(0x11, 0x1);
const cGUID kRegionGuid(0x22, 0x2);
const cGUID kColours(0xE1, 0x1);  // referenced by the map and the region
const cGUID kShapes(0xE2, 0x2);   // referenced by the region only
const cGUID kSpare(0xE3, 0x3);    // referenced by nothing
const cGUID kLoose(0xE4, 0x4);    // referenced by nothing, in the game's group
const cGUID kSound(0x55, 0x5);
const cGUID kMapItem(0x1000, 1);
const cGUID kRegionItem(0x2000, 1);
const cGUID kRegionShapeItem(0x2000, 2);
const cGUID kBrokenItem(0x2000, 3);
const cGUID kAfterBroken(0x2000, 4);

Enumeration TwoEntries(const char* first, const char* second)
{
    Enumeration e;
    e.entries = {{first, 0x30000}, {second, 0x30001}};
    return e;
}

std::vector<uint8_t> EnumerationFile(const cGUID& guid, const Enumeration& e)
{
    return File(guid, 0xAB, [&](ObjectFileWriter& w) { EnumerationBlock(w, e); });
}

cObject* Find(cFactory* factory, const cType* type, const cGUID& guid)
{
    return factory->FindObject(type, guid, true);
}

int CountWithGuid(const cGroup* group, const cGUID& guid)
{
    int n = 0;
    if (cObject* o = group->GetHead())
        do
        {
            n += o->GetGUID() == guid;
            o = o->GetGroupNext();
        } while (o != group->GetHead());
    return n;
}

// The game in code, a map loaded from "Maps", a region loaded from
// "Regions", each in its own pool and each the child of the one before.
class GameTree : public ::testing::Test
{
protected:
    struct Options
    {
        bool localized = true;
        bool brokenItem = false;
    };

    void WriteTree(const Options& o)
    {
        // The map: an empty group record, then the item list.
        disc.Write(PathOf(cTestStoredMap::Type(), kMapGuid), File(kMapGuid, kTestStoredMapId, [&](ObjectFileWriter& w) {
                       w.BeginBlock(1);
                       w.BeginBlock(1);
                       ObjectPart(w, "Map");
                       w.EndBlock();
                       w.S32(2);
                       w.Bool(false);
                       w.Bool(true).U32(kTestItemGroupId);
                       w.BeginBlock(1).BeginBlock(1);
                       w.Bool(true);
                       Reference(w, kTestItemId, kMapItem, true, 0, "MapItem");
                       ItemBlock(w, 1, kColours, 0x30001);
                       w.Bool(false);
                       w.EndBlock().EndBlock();
                       w.EndBlock();
                   }));
        // The region: a record of an unknown group type (skipped), then items.
        disc.Write(PathOf(cTestStoredRegion::Type(), kRegionGuid),
                   File(kRegionGuid, kTestStoredRegionId, [&](ObjectFileWriter& w) {
                       w.BeginBlock(1);
                       w.BeginBlock(1);
                       ObjectPart(w, "Region");
                       w.EndBlock();
                       w.S32(2);
                       w.Bool(true).U32(0x7E5DFFFF);
                       w.BeginBlock(1).S32(77).EndBlock();
                       w.Bool(true).U32(kTestItemGroupId);
                       w.BeginBlock(1).BeginBlock(1);
                       w.Bool(true);
                       Reference(w, kTestItemId, kRegionItem, true, 0, "RegionItem");
                       ItemBlock(w, 2, kColours, 0x30000);
                       w.Bool(true);
                       Reference(w, kTestItemId, kRegionShapeItem, true, 0, "ShapeItem");
                       ItemBlock(w, 3, kShapes, 0x30000);
                       if (o.brokenItem)
                       {
                           w.Bool(true);
                           Reference(w, kTestItemId, kBrokenItem, true, 0, "Broken");
                           ItemBlock(w, 66, kSpare, 0x30000, 0xBAD);
                           w.Bool(true);
                           Reference(w, kTestItemId, kAfterBroken, true, 0, "After");
                           ItemBlock(w, 4, kColours, 0x30000);
                       }
                       w.Bool(false);
                       w.EndBlock().EndBlock();
                       w.EndBlock();
                   }));
        disc.Write(PathOf(cEnumeration::Type(), kColours), EnumerationFile(kColours, TwoEntries("Red", "Green")));
        disc.Write(PathOf(cEnumeration::Type(), kShapes), EnumerationFile(kShapes, TwoEntries("Round", "Square")));
        disc.Write(PathOf(cEnumeration::Type(), kSpare), EnumerationFile(kSpare, TwoEntries("A", "B")));
        disc.Write(PathOf(cEnumeration::Type(), kLoose), EnumerationFile(kLoose, TwoEntries("C", "D")));
        disc.Write(PathOf(cTestSound::Type(), kSound), File(kSound, kTestSoundId, [](ObjectFileWriter& w) {
                       w.BeginBlock(1);
                       ObjectPart(w, "Boom");
                       w.S32(9);
                       w.EndBlock();
                   }));
        if (o.localized)
        {
            // The map's localized file (packed): the colours, inline.
            ObjectFileWriter w(true);
            w.BeginBlock(1);
            w.Bool(true);
            w.BeginBlock(1);
            w.Bool(true);
            Reference(w, 0xAB, kColours, true, 4096);
            EnumerationBlock(w, TwoEntries("Rouge", "Vert"));
            w.Bool(false);
            w.EndBlock();
            w.Bool(false);
            w.EndBlock();
            disc.Write(PathOf(cTestStoredMap::Type(), kMapGuid, true), w.Finish());
        }
    }

    void LoadTree(const Options& o)
    {
        WriteTree(o);
        map->SetGUID(kMapGuid);
        region->SetGUID(kRegionGuid);
        game->children = {map.factory};
        map->children = {region.factory};
        ASSERT_TRUE(map->Load());
        ASSERT_TRUE(region->Load());
    }

    cTestItem* Item(const cGUID& guid) { return static_cast<cTestItem*>(Find(region.factory, cTestItem::Type(), guid)); }
    cEnumeration* Enum(const cGUID& guid)
    {
        return static_cast<cEnumeration*>(Find(region.factory, cEnumeration::Type(), guid));
    }

    TempDisc disc;
    PooledFactory<cTestGame> game{"game"};
    PooledFactory<cTestStoredMap> map{"map", game.factory};
    PooledFactory<cTestStoredRegion> region{"region", map.factory};
};

TEST_F(GameTree, SharedEnumerationLoadsOnceAndItsLocalizedCopyWins)
{
    struct Case
    {
        const char* what;
        bool localized;
        const char* secondName;
        unsigned localizedFlag;
    };
    const Case cases[] = {
        {"without a localized file", false, "Green", 0},
        {"with the map's localized file", true, "Vert", cObject::kFlagLocalized},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        map->DeleteGroups();
        map->CreateGroups(true, true, false);
        region->DeleteGroups();
        region->CreateGroups(true, false, false);
        LoadTree({c.localized, false});

        cTestItem* mapItem = static_cast<cTestItem*>(Find(map.factory, cTestItem::Type(), kMapItem));
        cTestItem* regionItem = Item(kRegionItem);
        ASSERT_NE(mapItem, nullptr);
        ASSERT_NE(regionItem, nullptr);
        EXPECT_EQ(mapItem->value, 1);
        EXPECT_EQ(regionItem->value, 2);
        // Items live in the group of the factory whose file lists them.
        EXPECT_EQ(mapItem->GetOwner()->GetOwner(), map.factory);
        EXPECT_EQ(regionItem->GetOwner()->GetOwner(), region.factory);
        EXPECT_NE(mapItem->GetFlags() & cObject::kFlagListed, 0u);

        // Both references name one enumeration, held by the map.
        cEnumeration* colours = mapItem->kind.Get();
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(regionItem->kind.Get(), colours);
        cGroup* enumerations = map->FindGroup(cEnumeration::Type());
        ASSERT_NE(enumerations, nullptr);
        EXPECT_EQ(colours->GetOwner(), enumerations);
        EXPECT_EQ(CountWithGuid(enumerations, kColours), 1);

        char name[cEnumeration::kEntryNameCapacity] = {};
        colours->GetEntryName(1, name);
        EXPECT_STREQ(name, c.secondName);
        EXPECT_EQ(colours->GetFlags() & cObject::kFlagLocalized, c.localizedFlag);
        EXPECT_TRUE(colours->IsLoaded());
        EXPECT_FALSE(colours->DidLoadFail());
        ASSERT_NE(mapItem->kind.GetSubObject(0), nullptr);
        EXPECT_STREQ(mapItem->kind.GetSubObject(0)->GetName(), c.secondName);

        // The region's own reference resolved through the map's group.
        cTestItem* shapeItem = Item(kRegionShapeItem);
        ASSERT_NE(shapeItem, nullptr);
        ASSERT_NE(shapeItem->kind.Get(), nullptr);
        EXPECT_EQ(shapeItem->kind.Get()->GetOwner(), enumerations);
    }
}

TEST_F(GameTree, CleaningKeepsReferencedAndForceReferencedObjects)
{
    LoadTree({});
    cEnumeration* spare = static_cast<cEnumeration*>(map->LoadObject(cEnumeration::Type(), kSpare, 0, nullptr, false));
    cEnumeration* loose = static_cast<cEnumeration*>(game->LoadObject(cEnumeration::Type(), kLoose, 0, nullptr, false));
    cGroup* sounds = game->FindGroup(cTestSound::Type());
    ASSERT_NE(sounds, nullptr);
    sounds->SetForceRefed(true);
    cTestSound* sound = static_cast<cTestSound*>(game->LoadObject(cTestSound::Type(), kSound, 0, nullptr, false));
    ASSERT_NE(spare, nullptr);
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->value, 9);
    EXPECT_NE(sound->GetFlags() & cObject::kFlagListed, 0u);
    const cHandle spareHandle = spare->GetHandle();
    const cHandle looseHandle = loose->GetHandle();
    const cHandle soundHandle = sound->GetHandle();
    const cHandle colours = Enum(kColours)->GetHandle();
    const cHandle shapes = Enum(kShapes)->GetHandle();

    // A dry run changes nothing.
    EXPECT_TRUE(game->Clean(true));
    for (const cHandle& h : {spareHandle, looseHandle, soundHandle, colours, shapes})
        EXPECT_NE(h.Get(), nullptr);

    EXPECT_TRUE(game->Clean(false));
    EXPECT_NE(colours.Get(), nullptr);
    EXPECT_NE(shapes.Get(), nullptr);
    EXPECT_NE(soundHandle.Get(), nullptr);
    EXPECT_EQ(spareHandle.Get(), nullptr);
    EXPECT_EQ(looseHandle.Get(), nullptr);
    EXPECT_EQ(Find(map.factory, cEnumeration::Type(), kSpare), nullptr);
    EXPECT_EQ(cManager::Find(cEnumeration::Type(), kLoose), nullptr);
    EXPECT_EQ(CountWithGuid(map->FindGroup(cEnumeration::Type()), kColours), 1);
    // Items of internal types are never cleaned.
    EXPECT_NE(Item(kRegionItem), nullptr);
}

TEST_F(GameTree, CleaningARegionsGroupsDropsWhatOnlyTheRegionMarked)
{
    region->SetCleanMark(0x200000);
    LoadTree({});
    const cHandle colours = Enum(kColours)->GetHandle();
    const cHandle shapes = Enum(kShapes)->GetHandle();
    EXPECT_TRUE(Enum(kColours)->WasReferenceVisited(0x100000));
    EXPECT_TRUE(Enum(kColours)->WasReferenceVisited(0x200000));
    EXPECT_FALSE(Enum(kShapes)->WasReferenceVisited(0x100000));

    EXPECT_TRUE(region->CleanGroups(0x200000, false, true));
    EXPECT_NE(colours.Get(), nullptr);
    EXPECT_EQ(shapes.Get(), nullptr);
    // The region's item still holds its (now stale) reference.
    ASSERT_NE(Item(kRegionShapeItem), nullptr);
    EXPECT_EQ(Item(kRegionShapeItem)->kind.Get(), nullptr);
}

TEST_F(GameTree, AnItemThatFailsPartWayIsReplacedByAnEmptyPlaceholder)
{
    LoadTree({true, true});
    cTestItem* broken = Item(kBrokenItem);
    ASSERT_NE(broken, nullptr);
    // The half-read item is gone: its old handle resolves to nothing.
    ASSERT_NE(cTestItem::s_lastFailedHandle, 0u);
    EXPECT_EQ(cHandle::FromValue(cTestItem::s_lastFailedHandle).Get(), nullptr);
    EXPECT_NE(broken->GetHandleValue(), cTestItem::s_lastFailedHandle);
    EXPECT_EQ(broken->value, 0);
    EXPECT_EQ(broken->kind.Get(), nullptr);
    EXPECT_EQ(broken->GetFlags() & (cObject::kFlagLoadFailed | cObject::kFlagLoaded),
              cObject::kFlagLoadFailed | cObject::kFlagLoaded);
    EXPECT_STREQ(broken->GetName(), "Broken*");
    // The list reads on after it, and the group holds each GUID once.
    ASSERT_NE(Item(kAfterBroken), nullptr);
    EXPECT_EQ(Item(kAfterBroken)->value, 4);
    cGroup* items = region->FindGroup(cTestItem::Type());
    EXPECT_EQ(items->GetCount(), 4);
    EXPECT_EQ(CountWithGuid(items, kBrokenItem), 1);
    // What the broken item loaded before failing is whole and stays.
    cEnumeration* spare = Enum(kSpare);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->GetSize(), 2);
}

// Objects loaded from their own files whose data breaks part-way.
TEST_F(GameTree, ObjectsWhoseOwnFilesBreakPartWayLeaveEmptyPlaceholders)
{
    WriteTree({});
    const cGUID halfSound(0x55, 0x6);
    const cGUID shortEnum(0xE9, 0x9);
    const cGUID missing(0xE9, 0xA);
    // A sound whose value is cut off after its name was read.
    std::vector<uint8_t> sound = File(halfSound, kTestSoundId, [](ObjectFileWriter& w) {
        w.BeginBlock(1);
        ObjectPart(w, "Half");
        w.EndBlock();
    });
    disc.Write(PathOf(cTestSound::Type(), halfSound), sound);
    // An enumeration that announces three entries and holds one.
    ObjectFileWriter w;
    w.BeginBlock(1);
    Header(w, shortEnum, 0xAB, "");
    w.BeginBlock(3);
    ObjectPart(w, "Short");
    w.U32(3).TypeId(0xAA).BeginBlock(2).BeginBlock(1).Name("X", 0).EndBlock().U32(0x30000).U8(0).EndBlock();
    w.EndBlock();
    w.EndBlock();
    disc.Write(PathOf(cEnumeration::Type(), shortEnum), w.Finish());

    struct Case
    {
        const char* what;
        const cType* type;
        cGUID guid;
    };
    const Case cases[] = {
        {"sound cut off after its name", cTestSound::Type(), halfSound},
        {"enumeration with fewer entries than announced", cEnumeration::Type(), shortEnum},
        {"enumeration without a file", cEnumeration::Type(), missing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cObject* object = game->LoadObject(c.type, c.guid, 256, nullptr, false);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetFlags() & (cObject::kFlagLoadFailed | cObject::kFlagLoaded),
                  cObject::kFlagLoadFailed | cObject::kFlagLoaded);
        EXPECT_STREQ(object->GetName(), "");
        EXPECT_EQ(cManager::Find(c.type, c.guid), object);
        EXPECT_EQ(game->FindObject(c.type, c.guid, false), object);
        EXPECT_EQ(CountWithGuid(game->FindGroup(c.type), c.guid), 1);
        if (c.type == cEnumeration::Type())
            EXPECT_EQ(static_cast<cEnumeration*>(object)->GetSize(), 0);
        else
            EXPECT_EQ(static_cast<cTestSound*>(object)->value, 0);
    }
}

} // namespace
