// Factories and groups over a small game tree of files on a disc folder:
// shared and localized enumerations, cleaning, failed loads, and the group
// operations themselves.
#include "core/cEnumeration.h"
#include "core/cEnumerationGroup.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cFileSystem.h"
#include "core/cGroup.h"
#include "core/cHandle.h"
#include "core/cManager.h"
#include "core/cMemBlockAllocation.h"
#include "core/cReadBlock.h"
#include "core/cStandIn.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
                       if (mapNames.IsValid())
                       {
                           w.Bool(true);
                           Reference(w, kTestItemId, mapNames, false, 0, "Named");
                       }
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

    // A reference to the item (without its data) read into the factory's
    // pool, as a file of the factory holds it.
    cHandle NameFrom(cFactory& factory, const cGUID& item)
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        Reference(w, kTestItemId, item, false, 0, "Named");
        w.EndBlock();
        disc.Write("named.bin", w.Finish());
        cFile file;
        cHandle handle;
        if (!file.Open("named.bin"))
            return handle;
        cReadBlock block(file, 1, false);
        EXPECT_TRUE(handle.Read(block, cMemPool::GetPoolFromPtr(&factory)));
        return handle;
    }

    TempDisc disc;
    // When valid, the map names this region item (a reference without its
    // data) before the region has loaded.
    cGUID mapNames;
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
    // The file that held the item is named once, with the one object passed
    // over in it.
    static std::vector<std::pair<std::string, int>> s_told;
    s_told.clear();
    cFileSystem::SetPassedOverNotify([](const char* path, int count) { s_told.emplace_back(path, count); });
    LoadTree({true, true});
    cFileSystem::SetPassedOverNotify(nullptr);
    ASSERT_EQ(s_told.size(), 1u);
    EXPECT_EQ(s_told[0].second, 1);
    EXPECT_FALSE(s_told[0].first.empty());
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

// A map that names an item of its region before the region has loaded
// holds a stand-in for it; the region's record of the item is still read,
// and the map's reference names what it read (the item, or the placeholder
// of an item that broke part-way). The stand-in is no longer one of the
// map's items.
TEST_F(GameTree, ARegionReadsTheItemsItsMapNamedBeforeIt)
{
    struct Case
    {
        const char* what;
        cGUID item;
        int value;    // the item's value once the region has loaded
        bool failed;  // the region's record of it broke part-way
    };
    const Case cases[] = {
        {"an item read whole", kRegionShapeItem, 3, false},
        {"an item that breaks part-way", kBrokenItem, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mapNames = c.item;
        WriteTree({true, true});
        map->SetGUID(kMapGuid);
        region->SetGUID(kRegionGuid);
        game->children = {map.factory};
        map->children = {region.factory};
        ASSERT_TRUE(map->Load());
        cGroup* mapItems = map->FindGroup(cTestItem::Type());
        ASSERT_NE(mapItems, nullptr);
        cObject* standIn = map->FindObject(cTestItem::Type(), c.item, false);
        ASSERT_NE(standIn, nullptr);
        EXPECT_FALSE(standIn->IsLoaded());
        const cHandle named(standIn);
        EXPECT_EQ(mapItems->GetCount(), 2);

        ASSERT_TRUE(region->Load());
        cTestItem* item = Item(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(item), &region.pool)
            << "the region holds it";
        EXPECT_TRUE(item->IsLoaded());
        EXPECT_EQ(item->DidLoadFail(), c.failed);
        EXPECT_EQ(item->value, c.value);
        EXPECT_EQ(named.Get(), item) << "the map's reference names it";
        EXPECT_EQ(cManager::Find(cTestItem::Type(), c.item), item);
        EXPECT_EQ(map->FindObject(cTestItem::Type(), c.item, false), nullptr);
        EXPECT_EQ(mapItems->GetCount(), 1) << "the stand-in is not one of the map's items";
        EXPECT_EQ(CountWithGuid(region->FindGroup(cTestItem::Type()), c.item), 1);
        ASSERT_NE(Item(kAfterBroken), nullptr) << "the region reads on";
        EXPECT_EQ(Item(kAfterBroken)->value, 4);

        // The region goes first: the map's reference names the stand-in
        // again, one of the map's items once more, until the map goes.
        region->FindGroup(cTestItem::Type())->RemoveAll();
        EXPECT_EQ(named.Get(), standIn);
        EXPECT_EQ(mapItems->GetCount(), 2);
        mapItems->RemoveAll();
        EXPECT_EQ(named.Get(), nullptr);
    }
}

// A reference to an item read before the region holding it, by the map or
// by the region's sibling, names the region's item once the region has
// read it, whichever thread reads the region; when the region goes, the
// reference names the stand-in again, back in its group, and the item the
// region reads next. On the loader's thread the hand-over waits for the
// main thread: until then the reference names the stand-in.
TEST_F(GameTree, AReferenceReadBeforeItsRegionFollowsTheRegionsItemsOnEitherThread)
{
    PooledFactory<cTestStoredRegion> sibling{"sibling", map.factory};
    struct Namer
    {
        const char* what;
        cFactory* factory;
    };
    const Namer namers[] = {{"the map", map.factory}, {"the sibling", sibling.factory}};
    struct Named
    {
        cGUID guid;
        int value;   // once read
        bool failed; // its record breaks part-way: a placeholder takes the handle
    };
    for (const Named& wanted : {Named{kRegionShapeItem, 3, false}, Named{kBrokenItem, 0, true}})
    {
        for (const Namer& n : namers)
            for (const bool loaderThread : {false, true})
            {
                SCOPED_TRACE(testing::Message() << n.what << (loaderThread ? ", loader thread" : ", main thread")
                                                << (wanted.failed ? ", broken" : ""));
                cFactory* namer = n.factory;
                WriteTree({true, true});
                map->SetGUID(kMapGuid);
                region->SetGUID(kRegionGuid);
                game->children = {map.factory};
                map->children = {region.factory, sibling.factory};
                ASSERT_TRUE(map->Load());
                const cHandle named = NameFrom(*namer, wanted.guid);
                cObject* standIn = named.Get();
                ASSERT_NE(standIn, nullptr);
                EXPECT_FALSE(standIn->IsLoaded());
                EXPECT_EQ(standIn->GetType(), cTestItem::Type());
                EXPECT_EQ(namer->FindObject(cTestItem::Type(), wanted.guid, false), standIn);

                // The work on the chosen thread; from the loader's, the main
                // thread completes the hand-overs after it.
                const auto onThread = [&](const std::function<void()>& work) {
                    if (!loaderThread)
                        return work();
                    std::thread loader([&] {
                        cStandIn::SetHandOversWait(true);
                        work();
                    });
                    loader.join();
                    cStandIn::CompleteHandOvers();
                };
                // Read, the region's item is named (the main thread completes
                // what the loader read: until then the stand-in is).
                onThread([&] {
                    ASSERT_TRUE(region->Load());
                    if (loaderThread)
                    {
                        EXPECT_EQ(named.Get(), standIn) << "the main thread has not taken the item yet";
                    }
                });
                cTestItem* item = Item(wanted.guid);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(named.Get(), item);
                EXPECT_EQ(item->value, wanted.value);
                EXPECT_TRUE(item->IsLoaded());
                EXPECT_EQ(item->DidLoadFail(), wanted.failed);
                EXPECT_EQ(namer->FindObject(cTestItem::Type(), wanted.guid, false), nullptr)
                    << "the stand-in left its group";

                // The region's items go: the stand-in again, in its group.
                onThread([&] { region->FindGroup(cTestItem::Type())->RemoveAll(); });
                EXPECT_EQ(named.Get(), standIn);
                EXPECT_EQ(namer->FindObject(cTestItem::Type(), wanted.guid, false), standIn);

                // They come back: the new item is named.
                onThread([&] { ASSERT_TRUE(region->Load()); });
                item = Item(wanted.guid);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(named.Get(), item);
                EXPECT_EQ(item->value, wanted.value);
                EXPECT_EQ(CountWithGuid(region->FindGroup(cTestItem::Type()), wanted.guid), 1);

                region->FindGroup(cTestItem::Type())->RemoveAll();
                for (const Namer& each : namers)
                    each.factory->GetOwnGroup(cTestItem::Type())->RemoveAll();
                EXPECT_EQ(named.Get(), nullptr);
            }
    }
}

// An enumeration whose own file names it as its base, loaded from that
// file: the reference names the enumeration being loaded, which is loaded
// once. So it is whatever flags the file stores (the load-failed flag
// without the loaded one makes the enumeration look like a stand-in while
// it loads), whether the factory loads it or it loads itself, and when it
// takes the place of a stand-in, on either thread. Each case loads into a
// game of its own, with room for many copies.
TEST_F(GameTree, AnObjectWhoseFileNamesItselfIsLoadedOnce)
{
    const cGUID self(0xE7, 0x7);
    Enumeration stored = TwoEntries("Up", "Down");
    stored.base = self;
    enum Via
    {
        kFactory,        // the factory loads it
        kOwnLoad,        // made in its group, then its own Load
        kStandIn,        // a reference with its data, in the place of a stand-in
        kStandInOnLoader // the same on the loader's thread
    };
    struct Case
    {
        const char* what;
        uint16_t flags; // the flags word its file stores
        Via via;
    };
    const Case cases[] = {
        {"no flags", 0x0000, kFactory},
        {"load-failed", 0x0008, kFactory},
        {"load-failed, listed", 0x000C, kFactory},
        {"load-failed, made at run time", 0x0028, kFactory},
        {"load-failed, made at run time, listed, platform", 0x002E, kFactory},
        {"load-failed, its own load", 0x0008, kOwnLoad},
        {"over a stand-in", 0x0000, kStandIn},
        {"over a stand-in, on the loader's thread", 0x0000, kStandInOnLoader},
        {"load-failed, over a stand-in, on the loader's thread", 0x0008, kStandInOnLoader},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PooledFactory<cTestGame> own{"self", nullptr, 32 * 1024 * 1024};
        cGroup* group = own->FindGroup(cEnumeration::Type());
        ASSERT_NE(group, nullptr);
        stored.objectFlags = c.flags;
        disc.Write(PathOf(cEnumeration::Type(), self), EnumerationFile(self, stored));
        // A reference to it read with the game's pool: with its data, or
        // only naming it in a packed file with a recorded size.
        const auto readReference = [&](bool withData) {
            ObjectFileWriter w(!withData);
            w.BeginBlock(1);
            Reference(w, 0xAB, self, withData, withData ? 0 : 64, "Self");
            w.EndBlock();
            disc.Write("self.bin", w.Finish());
            cFile file;
            cHandle handle;
            if (!file.Open("self.bin"))
                return handle;
            cReadBlock block(file, 1, false);
            EXPECT_TRUE(handle.Read(block, &own.pool));
            return handle;
        };
        const bool overStandIn = c.via == kStandIn || c.via == kStandInOnLoader;
        cHandle named;
        cObject* standIn = nullptr;
        if (overStandIn)
        {
            named = readReference(false);
            standIn = named.Get();
            ASSERT_NE(standIn, nullptr);
            ASSERT_TRUE(cStandIn::Is(standIn));
        }
        cHandle loaded;
        cObject* made = nullptr; // what the factory or the caller made
        const auto load = [&] {
            if (overStandIn)
            {
                loaded = readReference(true);
            }
            else if (c.via == kFactory)
            {
                made = own->LoadObject(cEnumeration::Type(), self, 0, nullptr, false);
                loaded = cHandle(made);
            }
            else
            {
                made = own->CreateObject(cEnumeration::Type(), self, false, 0, false);
                ASSERT_NE(made, nullptr);
                loaded = cHandle(made);
                EXPECT_TRUE(made->Load());
            }
        };
        if (c.via == kStandInOnLoader)
        {
            std::thread loader([&] {
                cStandIn::SetHandOversWait(true);
                load();
            });
            loader.join();
            cStandIn::CompleteHandOvers();
        }
        else
        {
            load();
        }

        auto* e = static_cast<cEnumeration*>(own->FindObject(cEnumeration::Type(), self, false));
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e, standIn);
        EXPECT_EQ(CountWithGuid(group, self), 1) << "loaded once";
        EXPECT_EQ(loaded.Get(), e);
        if (!overStandIn)
        {
            EXPECT_EQ(made, e) << "the enumeration loaded is the one its group holds";
        }
        EXPECT_TRUE(e->IsLoaded());
        // The factory's load clears the load-failed flag once the read
        // succeeds; an object's own load keeps the flags its file stores.
        EXPECT_EQ(e->DidLoadFail(), c.via == kOwnLoad && (c.flags & cObject::kFlagLoadFailed) != 0);
        EXPECT_EQ(e->GetSize(), 2);
        EXPECT_EQ(e->GetBaseEnumeration().Get(), e) << "its base is itself";
        if (overStandIn)
        {
            EXPECT_EQ(named.Get(), e) << "the stand-in's reference names it";
        }
    }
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

namespace
{

constexpr unsigned kTestSubItemId = 0x7E5D0030;
constexpr unsigned kTestOnDemandId = 0x7E5D0031;
constexpr unsigned kTestOnDemandGroupId = 0x7E5D0032;

class cTestSubItem : public cTestItem
{
    C_REFLECTED_CLASS(cTestSubItem, cTestItem)
public:
    explicit cTestSubItem(cBase* owner = nullptr) : cTestItem(owner) {}
};

// A managed type whose group is made only when a factory asks for flagged groups.
class cTestOnDemand : public cObject
{
    C_REFLECTED_CLASS(cTestOnDemand, cObject)
public:
    explicit cTestOnDemand(cBase* owner = nullptr) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
};

class cTestOnDemandGroup : public cGroup
{
    C_REFLECTED_CLASS(cTestOnDemandGroup, cGroup)
public:
    explicit cTestOnDemandGroup(cBase* owner = nullptr) : cGroup(owner) {}
    const cType* GetManagedType() const override { return cTestOnDemand::Type(); }
    const char* GetDataDirectory() const override { return ""; }
    const char* GetFileExtension() const override { return ""; }
    bool IsManagedTypeExternal() const override { return false; }
    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};

} // namespace

C_REFLECTED_TYPE(cTestSubItem, "Test Sub Item", kTestSubItemId, &cTestSubItem::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestOnDemand, "Test On Demand", kTestOnDemandId, &cTestOnDemand::New, nullptr, nullptr, 0x20)
C_REFLECTED_TYPE(cTestOnDemandGroup, nullptr, kTestOnDemandGroupId, &cTestOnDemandGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(cTestOnDemand::Type()))

namespace
{

std::vector<unsigned> ManagedIds(const cFactory& factory)
{
    std::vector<unsigned> ids;
    for (int i = 0; i < factory.GetNumGroups(); ++i)
        if (const cGroup* g = factory.GetGroup(i))
            ids.push_back(g->GetManagedType()->GetTypeId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(cFactoryGroups, CreateGroupsPicksInternalExternalAndFlaggedGroups)
{
    EXPECT_EQ(cEnumerationGroup::Type()->GetFlags(), cType::kGroupOfExternal);
    EXPECT_EQ(cTestOnDemandGroup::Type()->GetFlags(), cType::kOnDemandGroup);
    struct Case
    {
        const char* what;
        bool internal, external, flagged;
        std::vector<unsigned> managed;
    };
    const Case cases[] = {
        {"internal", true, false, false, {kTestItemId}},
        {"external", false, true, false, {0xAB, kTestSoundId}},
        {"both", true, true, false, {0xAB, kTestItemId, kTestSoundId}},
        {"internal and flagged", true, false, true, {kTestItemId, kTestOnDemandId}},
        {"none", false, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cDynamicMemPool pool("groups", 64 * 1024, 0);
        cFactory* factory = new (&pool) cFactory(nullptr);
        factory->CreateGroups(c.internal, c.external, c.flagged);
        std::vector<unsigned> expected = c.managed;
        std::sort(expected.begin(), expected.end());
        // Groups of the higher layers' types are registered in this program
        // too: only the ones this test knows are compared.
        std::vector<unsigned> known;
        for (unsigned id : ManagedIds(*factory))
            if (id == 0xAB || id == kTestItemId || id == kTestSoundId || id == kTestOnDemandId)
                known.push_back(id);
        EXPECT_EQ(known, expected);
        for (int i = 0; i < factory->GetNumGroups(); ++i)
        {
            EXPECT_EQ(factory->GetGroup(i)->GetOwner(), factory);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(factory->GetGroup(i)), &pool);
        }
        factory->DeleteGroups();
        for (int i = 0; i < factory->GetNumGroups(); ++i)
            EXPECT_EQ(factory->GetGroup(i), nullptr);
        delete factory;
    }
}

// The first object of the group's ring with the GUID, walking from the head.
cObject* FirstInRing(const cGroup* items, const cGUID& guid)
{
    cObject* object = items->GetHead();
    if (!object)
        return nullptr;
    do
    {
        if (object->GetGUID() == guid)
            return object;
        object = object->GetGroupNext();
    } while (object != items->GetHead());
    return nullptr;
}

// A seeded pick below n, the same on every run.
struct SeededPick
{
    uint32_t seed;
    uint32_t operator()(uint32_t n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    }
};

class FactoryGroups : public ::testing::Test
{
protected:
    // "item.bin": an item's block, inside an outer block the test opens.
    void WriteItemFile(int value, const cGUID& kind, uint32_t sub)
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        ItemBlock(w, value, kind, sub);
        w.EndBlock();
        disc.Write("item.bin", w.Finish());
    }

    TempDisc disc;
    // When valid, the map names this region item (a reference without its
    // data) before the region has loaded.
    cGUID mapNames;
    PooledFactory<cTestGame> game{"game"};
    PooledFactory<cTestStoredMap> map{"map", game.factory};
    PooledFactory<cTestStoredRegion> region{"region", map.factory};
};

TEST_F(FactoryGroups, GroupsAreFoundByTypeUpTheTree)
{
    EXPECT_EQ(region->GetParentFactory(), map.factory);
    EXPECT_EQ(map->GetParentFactory(), game.factory);
    EXPECT_EQ(game->GetParentFactory(), nullptr);
    cGroup* regionItems = region->FindGroup(cTestItem::Type());
    ASSERT_NE(regionItems, nullptr);
    EXPECT_EQ(regionItems->GetOwner(), region.factory);
    // A derived type finds its managed type's group.
    EXPECT_EQ(region->FindGroup(cTestSubItem::Type()), regionItems);
    // The region has no external groups: the map's answer.
    ASSERT_NE(region->FindGroup(cEnumeration::Type()), nullptr);
    EXPECT_EQ(region->FindGroup(cEnumeration::Type())->GetOwner(), map.factory);
    // No factory of the tree manages these.
    EXPECT_EQ(region->FindGroup(cObject::Type()), nullptr);
    EXPECT_EQ(region->FindGroup(cTestOnDemand::Type()), nullptr);
    EXPECT_EQ(region->FindGroup(nullptr), nullptr);
}

TEST_F(FactoryGroups, ObjectsAreFoundByGuidInTheirGroup)
{
    cObject* mapItem = map->CreateObject(cTestItem::Type(), cGUID(1, 1), false, 0, false);
    cObject* first = region->CreateObject(cTestSubItem::Type(), cGUID(2, 2), true, 0, true);
    cObject* second = region->CreateObject(cTestItem::Type(), cGUID(2, 2), false, 0, false);
    ASSERT_NE(mapItem, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetFlags(), cObject::kFlagPlatform | cObject::kFlagListed);
    EXPECT_EQ(second->GetFlags(), 0u);
    // Two objects with one GUID: the one added first, whatever the type asked.
    EXPECT_EQ(region->FindObject(cTestItem::Type(), cGUID(2, 2), false), first);
    EXPECT_EQ(region->FindGroup(cTestItem::Type())->FindObject(cGUID(2, 2)), first);
    // The region's own item group does not hold the map's item ...
    EXPECT_EQ(region->FindObject(cTestItem::Type(), cGUID(1, 1), false), nullptr);
    EXPECT_EQ(region->FindObject(cTestItem::Type(), cGUID(1, 1), true), mapItem);
    // ... while a group the region finds in the map is searched either way.
    cObject* e = map->CreateObject(cEnumeration::Type(), cGUID(3, 3), false, 0, false);
    EXPECT_EQ(region->FindObject(cEnumeration::Type(), cGUID(3, 3), false), e);
    // Ring order and removal.
    cGroup* items = region->FindGroup(cTestItem::Type());
    EXPECT_EQ(items->GetHead(), first);
    EXPECT_EQ(first->GetGroupNext(), second);
    delete first;
    EXPECT_EQ(items->GetHead(), second);
    EXPECT_EQ(items->GetCount(), 1);
    EXPECT_EQ(region->FindObject(cTestItem::Type(), cGUID(2, 2), false), second);
    // A type no group manages.
    EXPECT_EQ(region->CreateObject(cTestOnDemand::Type(), cGUID(4, 4), false, 0, false), nullptr);
    EXPECT_EQ(region->LoadObject(cTestOnDemand::Type(), cGUID(4, 4), 0, nullptr, false), nullptr);
}

// Random adds and deletions over few GUIDs (so many share one): the group
// answers as a walk of its ring from the head would.
TEST_F(FactoryGroups, FindingByGuidFollowsTheRingThroughChanges)
{
    cGroup* items = region->FindGroup(cTestItem::Type());
    ASSERT_NE(items, nullptr);
    std::vector<cObject*> live;
    SeededPick next{7u};
    for (int step = 0; step < 3000; ++step)
    {
        const cGUID guid(5, next(12));
        if (next(10) < 6 || live.empty())
        {
            if (cObject* o = region->CreateObject(cTestItem::Type(), guid, false, 0, false))
                live.push_back(o);
        }
        else
        {
            const size_t i = next(static_cast<uint32_t>(live.size()));
            delete live[i];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (uint32_t low = 0; low < 12; ++low)
            ASSERT_EQ(items->FindObject(cGUID(5, low)), FirstInRing(items, cGUID(5, low))) << "step " << step << " low " << low;
    }
    EXPECT_EQ(items->FindObject(cGUID(6, 0)), nullptr);
    for (cObject* o : live)
        delete o;
    EXPECT_EQ(items->FindObject(cGUID(5, 0)), nullptr);
}

// A registered object given another GUID is filed again: the group and the
// instance manager find it by the new GUID, never by the old one, the group
// answers the first object of its ring with a GUID (which may be the moved
// one), and the object leaves both cleanly when it goes.
TEST_F(FactoryGroups, ARegisteredObjectGivenAnotherGuidIsFoundByIt)
{
    cGroup* items = region->FindGroup(cTestItem::Type());
    ASSERT_NE(items, nullptr);
    const cGUID g1(7, 1);
    const cGUID g2(7, 2);
    cObject* a = region->CreateObject(cTestItem::Type(), g1, false, 0, false);
    cObject* b = region->CreateObject(cTestItem::Type(), g2, false, 0, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    a->SetGUID(g2);
    EXPECT_EQ(a->GetGUID(), g2);
    EXPECT_EQ(items->FindObject(g1), nullptr);
    EXPECT_EQ(items->FindObject(g2), a) << "a comes first in the ring";
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g1), nullptr);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g2), b) << "b was filed under g2 first";
    EXPECT_EQ(cManager::Find(cObjectKey(g1)), nullptr);

    b->SetGUID(g1);
    EXPECT_EQ(items->FindObject(g1), b);
    EXPECT_EQ(items->FindObject(g2), a);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g1), b);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g2), a);
    EXPECT_EQ(cManager::Find(cObjectKey(g2)), a);

    a->SetGUID(g2); // the same GUID again changes nothing
    EXPECT_EQ(items->FindObject(g2), a);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g2), a);

    delete a;
    EXPECT_EQ(items->FindObject(g2), nullptr);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g2), nullptr);
    EXPECT_EQ(items->FindObject(g1), b);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g1), b);
    delete b;
    EXPECT_EQ(items->FindObject(g1), nullptr);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g1), nullptr);

    // Not registered: a plain setter.
    cTestItem loose;
    loose.SetGUID(g1);
    EXPECT_EQ(loose.GetGUID(), g1);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), g1), nullptr);
}

// Random adds, deletions and GUID changes over few GUIDs: the group answers
// as a walk of its ring from the head would, and the instance manager finds
// an object of each GUID that some object has, and none of the others.
TEST_F(FactoryGroups, FindingByGuidFollowsGuidChanges)
{
    cGroup* items = region->FindGroup(cTestItem::Type());
    ASSERT_NE(items, nullptr);
    std::vector<cObject*> live;
    SeededPick next{11u};
    for (int step = 0; step < 2000; ++step)
    {
        const cGUID guid(9, next(8));
        const uint32_t what = next(10);
        if (what < 4 || live.empty())
        {
            if (cObject* o = region->CreateObject(cTestItem::Type(), guid, false, 0, false))
                live.push_back(o);
        }
        else if (what < 7)
        {
            live[next(static_cast<uint32_t>(live.size()))]->SetGUID(guid);
        }
        else
        {
            const size_t i = next(static_cast<uint32_t>(live.size()));
            delete live[i];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (uint32_t low = 0; low < 8; ++low)
        {
            const cGUID g(9, low);
            cObject* first = FirstInRing(items, g);
            ASSERT_EQ(items->FindObject(g), first) << "step " << step << " low " << low;
            cObject* found = cManager::Find(cTestItem::Type(), g);
            ASSERT_EQ(found != nullptr, first != nullptr) << "step " << step << " low " << low;
            if (found)
            {
                ASSERT_EQ(found->GetGUID(), g);
            }
        }
    }
    for (cObject* o : live)
        delete o;
    for (uint32_t low = 0; low < 8; ++low)
        EXPECT_EQ(cManager::Find(cTestItem::Type(), cGUID(9, low)), nullptr);
}

TEST_F(FactoryGroups, ObjectsMadeWithARecordedSizeLiveInOnePiece)
{
    const cGUID kind(0xE7, 7);
    disc.Write(PathOf(cEnumeration::Type(), kind), File(kind, 0xAB, [](ObjectFileWriter& w) {
                   Enumeration e;
                   for (int i = 0; i < 20; ++i)
                       e.entries.push_back({"Entry" + std::to_string(i), 0x30000u + i});
                   EnumerationBlock(w, e);
               }));
    WriteItemFile(12, kind, 0x30003);
    cFile file;
    ASSERT_TRUE(file.Open("item.bin"));
    cReadBlock outer(file, 1, false);
    const size_t usedBefore = region.pool.GetDynamicAllocator().GetUsedSize();
    cTestItem* item = static_cast<cTestItem*>(region->LoadObject(cTestItem::Type(), cGUID(9, 9), 4096, &file, false));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, 12);
    EXPECT_EQ(item->GetFlags() & (cObject::kFlagLoaded | cObject::kFlagLoadFailed), cObject::kFlagLoaded);
    EXPECT_GT(item->GetMemorySize(), 0u);
    EXPECT_LE(item->GetMemorySize(), 4096u);
    // The enumeration it names was loaded from its own file, in its own piece.
    cEnumeration* e = item->kind.Get();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSize(), 20);
    ASSERT_NE(e->GetSubObject(item->kind.GetSubHandle(), 0), nullptr);
    EXPECT_STREQ(e->GetSubObject(item->kind.GetSubHandle(), 0)->GetName(), "Entry3");
    // Deleting the item gives its piece back whole.
    delete item;
    EXPECT_EQ(region->FindObject(cTestItem::Type(), cGUID(9, 9), false), nullptr);
    EXPECT_EQ(region.pool.GetDynamicAllocator().GetUsedSize(), usedBefore);
    // An enumeration whose entries outgrow its reserve is still whole and
    // goes back cleanly.
    // goes back cleanly: with a reserve smaller than the enumeration itself,
    // the enumeration gets an ordinary piece while its smaller parts are
    // carved from the reserve.
    const size_t mapUsed = map.pool.GetDynamicAllocator().GetUsedSize();
    const unsigned reserve = static_cast<unsigned>(sizeof(cEnumeration)) - 8;
    ASSERT_GT(reserve, static_cast<unsigned>(sizeof(cEnumerationEntry)));
    cObject* tight = map->LoadObject(cEnumeration::Type(), cGUID(0xE7, 8), reserve, nullptr, false);
    disc.Write(PathOf(cEnumeration::Type(), cGUID(0xE7, 8)), File(cGUID(0xE7, 8), 0xAB, [](ObjectFileWriter& w) {
                   EnumerationBlock(w, TwoEntries("P", "Q"));
               }));
    delete tight;
    tight = map->LoadObject(cEnumeration::Type(), cGUID(0xE7, 8), reserve, nullptr, false);
    ASSERT_NE(tight, nullptr);
    EXPECT_FALSE(tight->DidLoadFail());
    EXPECT_EQ(static_cast<cEnumeration*>(tight)->GetSize(), 2);
    EXPECT_GT(tight->GetMemorySize(), 0u);
    delete tight;
    EXPECT_EQ(map.pool.GetDynamicAllocator().GetUsedSize(), mapUsed);
    delete e;
    EXPECT_LT(map.pool.GetDynamicAllocator().GetUsedSize(), mapUsed);
    cObject* created = map->CreateObject(cEnumeration::Type(), cGUID(8, 8), false, 1024, false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetMemorySize(), 0u);
    delete created;
}

// Placeholders are never carved from the piece of the object being loaded:
// they outlive it. An item loaded with a recorded size names an enumeration
// whose file is missing; a size-0 creation runs inside a loader's block.
TEST_F(FactoryGroups, PlaceholdersAreMadeOutsideTheReserveOfTheObjectBeingLoaded)
{
    const cGUID missing(0xE7, 0x99);
    WriteItemFile(5, missing, 0x30000);
    cFile file;
    ASSERT_TRUE(file.Open("item.bin"));
    cReadBlock outer(file, 1, false);
    cDynamicMemAllocator& heap = map.pool.GetDynamicAllocator();
    const unsigned usedBefore = heap.GetUsedSize();
    constexpr unsigned kReserve = 4096;
    cTestItem* item = static_cast<cTestItem*>(map->LoadObject(cTestItem::Type(), cGUID(9, 9), kReserve, &file, false));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, 5);
    cEnumeration* placeholder = item->kind.Get();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->DidLoadFail());
    const char* piece = reinterpret_cast<const char*>(item); // made first, at the start of its piece
    const char* at = reinterpret_cast<const char*>(placeholder);
    EXPECT_TRUE(at < piece || at >= piece + kReserve) << "the placeholder lies in the item's piece";
    delete item;
    EXPECT_STREQ(placeholder->GetName(), "*");
    EXPECT_EQ(map->Clean(false), true); // nothing references the placeholder any more
    EXPECT_EQ(map->FindObject(cEnumeration::Type(), missing, true), nullptr);
    EXPECT_EQ(heap.GetUsedSize(), usedBefore);
    char fault[256] = "";
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;

    void* reserve = nullptr;
    cObject* made = nullptr;
    {
        cMemBlockAllocation loading(&map.pool, kReserve, false);
        reserve = loading.GetMemory();
        made = map->CreateObject(cEnumeration::Type(), cGUID(0xE7, 0x98), false, 0, true);
    }
    ASSERT_NE(made, nullptr);
    ASSERT_NE(reserve, nullptr);
    at = reinterpret_cast<const char*>(made);
    EXPECT_TRUE(at < static_cast<char*>(reserve) || at >= static_cast<char*>(reserve) + kReserve);
    cMemPool::FreePtr(reserve);
    delete made;
    EXPECT_EQ(heap.GetUsedSize(), usedBefore);
}

// An enumeration loaded with a reserve grows, is read again and is copied
// into: the parts carved from its reserve that these replace are freed
// outside any block, and the heap must stay whole.
TEST_F(FactoryGroups, AnObjectLoadedWithAReserveGrowsAndIsReadAgain)
{
    const cGUID guid(0xE7, 0x20);
    disc.Write(PathOf(cEnumeration::Type(), guid), EnumerationFile(guid, TwoEntries("A", "B")));
    cDynamicMemAllocator& heap = map.pool.GetDynamicAllocator();
    const unsigned usedBefore = heap.GetUsedSize();
    auto* e = static_cast<cEnumeration*>(map->LoadObject(cEnumeration::Type(), guid, 2048, nullptr, false));
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->DidLoadFail());
    ASSERT_EQ(e->GetSize(), 2);
    char fault[256] = "";
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(e->CreateSubObject(cEnumerationEntry::Type(), nullptr), nullptr);
    EXPECT_EQ(e->GetSize(), 5);
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
    ASSERT_TRUE(e->Load());
    EXPECT_EQ(e->GetSize(), 2);
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
    cEnumeration* other = static_cast<cEnumeration*>(map->CreateObject(cEnumeration::Type(), cGUID(0xE7, 0x21), false, 0, false));
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < 4; ++i)
        other->CreateSubObject(cEnumerationEntry::Type(), nullptr);
    e->AssignCopy(other);
    EXPECT_EQ(e->GetSize(), 4);
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
    delete other;
    delete e;
    EXPECT_EQ(heap.GetUsedSize(), usedBefore);
    EXPECT_TRUE(heap.CheckHeap(fault, sizeof fault)) << fault;
}

TEST_F(FactoryGroups, AFullInstanceTableLeavesNothingBehind)
{
    cGroup* items = region->FindGroup(cTestItem::Type());
    std::unique_ptr<cTestItem[]> fillers(new cTestItem[cManager::kMaxInstances]);
    int added = 0;
    while (added < cManager::kMaxInstances && cManager::Add(&fillers[added]))
        ++added;
    EXPECT_EQ(region->CreateObject(cTestItem::Type(), cGUID(5, 5), false, 0, false), nullptr);
    EXPECT_EQ(region->CreateObject(cTestItem::Type(), cGUID(5, 5), false, 512, false), nullptr);
    EXPECT_EQ(items->GetCount(), 0);
    EXPECT_EQ(cManager::Find(cTestItem::Type(), cGUID(5, 5)), nullptr);
    for (int i = 0; i < added; ++i)
        cManager::Remove(&fillers[i]);
    EXPECT_NE(region->CreateObject(cTestItem::Type(), cGUID(5, 5), false, 0, false), nullptr);
    EXPECT_EQ(items->GetCount(), 1);
}

} // namespace
