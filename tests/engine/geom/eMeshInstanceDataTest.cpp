// Baked instance lighting: the lighting object and its records as stored,
// their sub-handle ids, look-ups and cleaning.
#include "core/cFactory.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightInstanceGroup.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/platform/wii/eMeshInstanceColors.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/RegionFiles.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace eMeshInstanceDataTest
{
constexpr uint32_t kMarker = 0x11647000;

// Holds one lighting object at a time, replaced by each Read. Tests reach it through m_manager;
// one that deletes it must set the pointer to null.
class LightingFiles : public ObjectFileFixture
{
protected:
    LightingFiles() : m_pool("lighting", 16 * 1024 * 1024, 0), m_video("video", 1024 * 1024, 0)
    {
        // Names m_video as the video pool of m_pool, so objects read into m_pool can find where
        // their colours go.
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
    }
    // Runs before the members are destroyed, so both pools still exist when the object gives its
    // memory back.
    ~LightingFiles() override { delete m_manager; }

    // The high half of the key is 1 for each record; look-ups match on the whole key together with
    // the mesh id. The three rigid values are what the colour count of 3 is checked against.
    static SceneFiles::InstanceData Entry(uint32_t guidLow, uint32_t meshId)
    {
        SceneFiles::InstanceData e;
        e.guidHigh = 1;
        e.guidLow = guidLow;
        e.meshId = meshId;
        e.rigid = {0x1111, 0x2222, 0x3333};
        return e;
    }

    // A fresh lighting object read from the block.
    bool Read(const SceneFiles::Lighting& lighting)
    {
        delete m_manager;
        m_manager = new (&m_pool) eMeshInstanceDataManager(nullptr);
        ObjectFileWriter w;
        SceneFiles::LightingBlock(w, lighting);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = m_manager->Read(*file, &m_pool);
        // Checked for each read, refused ones included, so the reader must leave the file at the
        // block's end in either case. It is an EXPECT because the ASSERT macros return without a
        // value and cannot be used in a function that returns bool.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    }

    cDynamicMemPool m_pool;
    cDynamicMemPool m_video;
    eMeshInstanceDataManager* m_manager = nullptr;
};

TEST_F(LightingFiles, RecordsLoadFromVersionFiveWithUniqueIds)
{
    SceneFiles::Lighting lighting;
    lighting.version = 4;
    lighting.entries = {Entry(1, 10)};
    // The read itself succeeds; the one stored entry is simply not loaded.
    ASSERT_TRUE(Read(lighting));
    EXPECT_EQ(m_manager->GetNumInstanceData(), 0) << "version 4 loads no records";

    lighting.version = 5;
    lighting.entries.clear();
    for (uint32_t i = 0; i < 40; ++i)
        lighting.entries.push_back(Entry(i, 10));
    lighting.entries[3].hasColors = false;
    ASSERT_TRUE(Read(lighting));
    ASSERT_EQ(m_manager->GetNumInstanceData(), 40);
    std::set<uint32_t> ids;
    for (int i = 0; i < 40; ++i)
    {
        const eMeshInstanceData* entry = m_manager->GetEntry(i);
        ASSERT_NE(entry, nullptr);
        // An id keeps the list index in its low 16 bits. With bit 16 set, even the record at index
        // 0 has an id other than 0, which leaves 0 free to mean no record.
        EXPECT_EQ(entry->m_nSubHandle & 0xFFFFu, static_cast<uint32_t>(i));
        EXPECT_NE(entry->m_nSubHandle & 0x10000u, 0u) << "bit 16 is always set";
        ids.insert(entry->m_nSubHandle);
        // Entry 3 was stored without colours and must still keep its place in the list.
        EXPECT_EQ(entry->GetColors() != nullptr, i != 3);
    }
    EXPECT_EQ(ids.size(), 40u);
    const eMeshInstanceColors* colors = m_manager->GetEntry(0)->GetColors();
    EXPECT_EQ(colors->m_nRigid, 3u);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(colors->m_pRigid), &m_video);

    for (uint32_t version : {0u, 6u})
    {
        lighting.version = version;
        EXPECT_FALSE(Read(lighting)) << version;
    }
}

TEST_F(LightingFiles, LookUpsBySubHandle)
{
    SceneFiles::Lighting lighting;
    // Records 1 and 2 share key and mesh id, so only their order decides which one is found.
    lighting.entries = {Entry(1, 10), Entry(2, 10), Entry(2, 10), Entry(3, 20)};
    lighting.entries[2].valueA = 99;
    ASSERT_TRUE(Read(lighting));
    // The reference returned by a look-up holds a handle to the lighting object, which resolves
    // only once that object is registered.
    ASSERT_TRUE(cManager::Add(m_manager));

    const eMeshInstanceDataManager::tRef found = m_manager->GetInstanceData(cGUID(1, 2), 10);
    EXPECT_EQ(found.Get(), m_manager);
    const cSubHandleT<eMeshInstanceData> sub = found.GetSubHandle();
    EXPECT_EQ(sub.GetIndex(), 1) << "the first of two in list order";
    // A miss gives sub-handle 0, not a reference to some other record.
    EXPECT_EQ(static_cast<uint32_t>(m_manager->GetInstanceData(cGUID(1, 3), 10).GetSubHandle()), 0u);

    const uint32_t id = static_cast<uint32_t>(sub);
    const struct Case
    {
        const char* what;
        uint32_t sub;
        // Counted from the record that the sub-handle names. That is index 1, so offset 2 reaches
        // 3, the last record, and offset 3 falls past the end. Offset -1 is null although record 0
        // exists.
        int offset;
        int expected; // index, -1 for null
    } cases[] = {
        {"the named record", id, 0, 1},
        {"an offset past it", id, 2, 3},
        {"offset -1", id, -1, -1},
        {"past the end", id, 3, -1},
        {"another check number", id ^ 0x20000u, 0, -1},
        {"sub-handle 0", 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        const eMeshInstanceData* got = m_manager->GetSubObject(cSubHandleT<eMeshInstanceData>(c.sub), c.offset);
        EXPECT_EQ(got, c.expected < 0 ? nullptr : m_manager->GetEntry(c.expected)) << c.what;
    }

    // Cleaning keeps the claimed records; a cleaned slot resolves to null.
    const_cast<eMeshInstanceData*>(m_manager->GetEntry(1))->m_bUsed = 1;
    // Copied before the cleaning, since the record it is read from is gone afterwards.
    const uint32_t cleaned = m_manager->GetEntry(0)->m_nSubHandle;
    m_manager->CleanUnused();
    // The slots stay and only their contents go. Closing the gaps would move record 1 and break
    // the index inside its id.
    EXPECT_EQ(m_manager->GetNumInstanceData(), 4);
    EXPECT_EQ(m_manager->GetEntry(0), nullptr);
    EXPECT_NE(m_manager->GetEntry(1), nullptr);
    EXPECT_EQ(m_manager->GetEntry(2), nullptr);
    EXPECT_EQ(m_manager->GetSubObject(cSubHandleT<eMeshInstanceData>(cleaned), 0), nullptr);
    EXPECT_EQ(m_manager->GetSubObject(sub, 0), m_manager->GetEntry(1));
    cManager::Remove(m_manager);
}

TEST_F(LightingFiles, OldRecordsAreFoundUnderTheOldMeshId)
{
    SceneFiles::Lighting lighting;
    lighting.entries = {Entry(1, 10)};
    lighting.entries[0].version = 1;
    ASSERT_TRUE(Read(lighting));
    // A version 1 record ends up with this fixed mesh id and not the 10 given to Entry, so a
    // look-up under 10 misses.
    EXPECT_EQ(m_manager->GetEntry(0)->m_nMeshId, 0xABCD1234u);
    EXPECT_EQ(static_cast<uint32_t>(m_manager->GetInstanceData(cGUID(1, 1), 10).GetSubHandle()), 0u);
    EXPECT_NE(static_cast<uint32_t>(m_manager->GetInstanceData(cGUID(1, 1), 0xABCD1234).GetSubHandle()), 0u);
}

TEST_F(LightingFiles, RecordsOfAnotherClassOrTooManyFailTheRead)
{
    SceneFiles::Lighting lighting;
    lighting.entries = {Entry(1, 10), Entry(2, 10)};
    // Names the lighting object's own class where the record class is expected.
    lighting.entryTypeId = eMeshInstanceDataManager::Type()->GetTypeId();
    EXPECT_FALSE(Read(lighting));
    EXPECT_EQ(m_manager->GetNumInstanceData(), 0);

    lighting.entryTypeId = eMeshInstanceData::Type()->GetTypeId();
    // One more than the 65,536 records that a 16-bit index can tell apart.
    lighting.entries.assign(eMeshInstanceDataManager::kMaxEntries + 1, Entry(1, 10));
    for (auto& e : lighting.entries)
    {
        // Without colours this many records take nothing from the 1 MB video pool, so the limit on
        // their number is what the test meets.
        e.hasColors = false;
        e.version = 1;
    }
    EXPECT_FALSE(Read(lighting));
    EXPECT_EQ(m_manager->GetNumInstanceData(), 0);
    // Exactly the limit now, so the same records must load.
    lighting.entries.pop_back();
    EXPECT_TRUE(Read(lighting)) << "65,536 fit";
}

TEST_F(LightingFiles, TheAttachedProbeTreeLightsTheWorld)
{
    SceneFiles::Lighting lighting;
    // The attached object is stored as a type id followed by that class's block. Here it is an
    // instance record, a class that can be read but is no probe tree.
    lighting.attached = [](ObjectFileWriter& w) {
        w.TypeId(eMeshInstanceData::Type()->GetTypeId());
        SceneFiles::InstanceDataBlock(w, SceneFiles::InstanceData{});
    };
    ASSERT_TRUE(Read(lighting));
    ASSERT_NE(m_manager->GetAttachedObject(), nullptr);
    EXPECT_EQ(m_manager->GetIBLProbeTree(), nullptr) << "kept, but not a probe tree";
}

TEST_F(LightingFiles, ALightingFileIsFoundThroughItsGroup)
{
    cFactory* factory = new (&m_pool) cFactory(nullptr);
    factory->CreateGroups(false, true, false);
    cGroup* group = factory->FindGroup(eMeshInstanceDataManager::Type());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetType(), eMeshInstanceDataManagerGroup::Type());
    EXPECT_STREQ(group->GetDataDirectory(), "InstanceData");
    EXPECT_STREQ(group->GetFileExtension(), "light");

    SceneFiles::Lighting lighting;
    lighting.entries = {Entry(5, 10)};
    // The name is the two halves of the key in eight hex digits each, inside the group's directory
    // and with its extension, which is how the factory gets from the key to the file.
    m_disc.Write("InstanceData/0000000A0000000B.light",
                 ObjectFile(0xA, 0xB, eMeshInstanceDataManager::Type()->GetTypeId(),
                            [&](ObjectFileWriter& w) { SceneFiles::LightingBlock(w, lighting); }));
    cObject* loaded = factory->LoadObject(eMeshInstanceDataManager::Type(), cGUID(0xA, 0xB), 0, nullptr, false);
    ASSERT_NE(loaded, nullptr);
    // A returned object is not proof of a good load, so the failure mark is checked separately.
    EXPECT_FALSE(loaded->DidLoadFail());
    ASSERT_TRUE(loaded->IsA(eMeshInstanceDataManager::Type()));
    EXPECT_EQ(static_cast<eMeshInstanceDataManager*>(loaded)->GetNumInstanceData(), 1);
    factory->DeleteGroups();
    delete factory;
}
// A lighting object holds its region's placed lights in its one group; the
// block stores them after the attached object as a factory stores its
// groups, and they go into that group even while another factory is the
// one of the pool it is read into.
TEST_F(LightingFiles, ThePlacedLightsAfterTheAttachedObjectGoIntoItsGroupOfLights)
{
    cFactory* factory = new (&m_pool) cFactory(nullptr);
    factory->CreateGroups(false, true, false);
    // A second factory stands in the pool during the read. The lights must not land in it, and it
    // must be back in place afterwards.
    m_pool.SetFactory(factory);
    const auto lights = [](std::vector<uint32_t> guids) {
        RegionFiles::StoredGroup group;
        group.typeId = eLightInstanceGroup::Type()->GetTypeId();
        for (uint32_t low : guids)
            group.objects.push_back({eLightInstance::Type()->GetTypeId(), cGUID(0x1E, low), [low](ObjectFileWriter& w) {
                                         SceneFiles::LightInstance l;
                                         l.name = "Lamp " + std::to_string(low);
                                         l.lightMode = 1;
                                         SceneFiles::LightInstanceBlock(w, l);
                                     }});
        return group;
    };
    SceneFiles::Lighting lighting;
    lighting.entries = {Entry(5, 10)};
    lighting.groups = [&](ObjectFileWriter& w) { RegionFiles::StoredGroups(w, {lights({1, 2})}); };
    ASSERT_TRUE(Read(lighting));
    EXPECT_EQ(m_pool.GetFactory(), factory) << "the pool's factory is given back";
    EXPECT_EQ(m_manager->GetNumInstanceData(), 1);
    // The group is asked for by the class of the objects in it, not by the group's own class.
    const cGroup* group = m_manager->GetOwnGroup(eLightInstance::Type());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsA(eLightInstanceGroup::Type()));
    EXPECT_EQ(group->GetCount(), 2);
    for (uint32_t low : {1u, 2u})
    {
        const cObject* light = group->FindObject(cGUID(0x1E, low));
        ASSERT_NE(light, nullptr) << low;
        EXPECT_TRUE(light->IsA(eLightInstance::Type()));
        EXPECT_EQ(static_cast<const eLightInstance*>(light)->GetSettings().m_nLightMode, 1);
    }
    EXPECT_EQ(factory->FindObject(eLightInstance::Type(), cGUID(0x1E, 1), false), nullptr)
        << "nothing went into the pool's factory";

    // Without groups the block reads as before, with no lights; groups that
    // break fail the read, which still ends at the block's end.
    lighting.groups = nullptr;
    ASSERT_TRUE(Read(lighting));
    EXPECT_EQ(m_manager->GetOwnGroup(eLightInstance::Type())->GetCount(), 0);
    // Announces three groups and then ends after a single flag, so the reader runs out in the
    // middle of the first one.
    lighting.groups = [](ObjectFileWriter& w) { w.S32(3).Bool(true); };
    EXPECT_FALSE(Read(lighting));
    // The pool's factory has to be given back on the failing path too.
    EXPECT_EQ(m_pool.GetFactory(), factory);
    // A negative count must be refused and not taken as no groups.
    lighting.groups = [](ObjectFileWriter& w) { w.S32(-1); };
    EXPECT_FALSE(Read(lighting));

    // Deleted by hand while the pool still has its factory; the null pointer keeps the fixture's
    // destructor from deleting it again.
    delete m_manager;
    m_manager = nullptr;
    // Detached before the delete, so the pool does not keep a pointer to a factory that is gone.
    m_pool.SetFactory(nullptr);
    factory->DeleteGroups();
    delete factory;
}
} // namespace eMeshInstanceDataTest
