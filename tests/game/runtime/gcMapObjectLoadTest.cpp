// Objects that scripts load into the running map during play and delete
// again, observed through the messages their entity gets, the map's flags
// and the objects the map holds; and the checkpoint record of the loaded
// entity templates.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "tests/game/runtime/GamePhaseFixture.h"

#include <vector>

namespace gcMapObjectLoadTestNs
{
// One message an entity got: the message, the other object and the first
// argument.
struct Message
{
    // The raw number is kept, so the expected lists spell it out: 44 for the messages of a load
    // batch, 7 for the one that ends a deletion.
    int message;
    cBase* other;
    // The float holds the running index of the loaded object, a small whole number, so comparing
    // it exactly is sound.
    float index;
    // Compares member by member, which lets a test compare the whole recorded vector at once and
    // so check order, count and content together.
    bool operator==(const Message&) const = default;
};

// An entity that records its messages and checks that it is their self
// object.
class RecordingEntity : public gcEntity
{
public:
    // Stands in for the entity's script handling: nothing runs, the call is just noted. The second
    // object and the first argument are the parts that vary between the messages of one batch.
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams& params,
               const gcEventStackData& stack) override
    {
        // The deletion message is excused from the self check; for the others the first object has
        // to be this entity.
        EXPECT_TRUE(params.m_pObjects[0] == this || message == gcStateMessages::kObjectsDeleted);
        messages.push_back({message, params.m_pObjects[1], stack.m_fArguments[0]});
        return 0.0f;
    }
    std::vector<Message> messages;
};

// The high words descend (5, 2, 1), so messages sent in ascending GUID order would not match the
// expected list, which follows the order of adding. No file is written for kMissing, so its load
// fails.
constexpr cGUID kA(5, 1), kB(2, 9), kC(1, 7), kMissing(3, 3);
// Both flags are compared as one mask: both stay set while a batch is with the loader, and both
// are clear once it is over.
constexpr uint32_t kBatchFlags = gcMap::kFlagObjectLoading | gcMap::kFlagObjectBatch;
constexpr uint32_t kDeletionFlags = gcMap::kFlagObjectDeleting | gcMap::kFlagObjectDeletingGroup;

class MapObjectLoadTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        for (const auto& [guid, value] : {std::pair{kA, 10}, std::pair{kB, 20}, std::pair{kC, 30}})
            m_disc.Write(StoredWriter::PathOf(cTestSound::Type(), guid), StoredWriter::SoundFile(guid, value));
        m_map = cPoolNew<gcMap>(&m_mapPool);
        m_mapPool.SetFactory(m_map);
        m_map->CreateGroups(false, true, false);
        // No flag is set at the start, so neither a batch nor a deletion counts as open, and the
        // tests see the bits their own calls set.
        m_map->SetMapFlags(0);
        // The entity is a member of the fixture, so it is registered by hand here and taken out
        // again first thing in TearDown, before it is destroyed.
        ASSERT_TRUE(cManager::Add(&m_entity));
    }
    void TearDown() override
    {
        cManager::Remove(&m_entity);
        // The groups go before the map that holds them, and the map before the base fixture tears
        // down what it was built on.
        m_map->DeleteGroups();
        delete m_map;
        // The static pointer must not go on naming the map deleted on the line above.
        gcMap::s_pMap = nullptr;
        GamePhaseFixture::TearDown();
    }

    // Frames until the batch is over: the first hands it to the loader,
    // which is waited for, the next finishes it.
    void LoadBatch(std::initializer_list<std::pair<int, cGUID>> records)
    {
        m_map->LoadObjectBackgroundBegin(&m_entity);
        for (const auto& [category, guid] : records)
            m_map->LoadObjectBackgroundAdd(category, cTestSound::Type(), guid);
        m_map->LoadObjectBackgroundEnd();
        m_map->HandleObjectLoading();
        // Without this wait the next call could find the loader still at work, and the objects
        // would be missing when LoadBatch returns.
        gcBackgroundLoader::Get().WaitForIdle();
        m_map->HandleObjectLoading();
    }
    // Null means that the object was never loaded or has been deleted again, which is how the
    // tests tell the two deletion phases apart.
    cObject* Find(const cGUID& guid) const { return m_map->FindObject(cTestSound::Type(), guid, false); }

    cDynamicMemPool m_mapPool{"test map", 1024 * 1024, 0};
    gcMap* m_map = nullptr;
    RecordingEntity m_entity;
};

TEST_F(MapObjectLoadTest, ALoadedBatchSendsOneMessagePerLoadedObjectThenOneWithout)
{
    // Four records in alternating categories, the last without a file, so that one batch covers
    // the order of messages, the marks of both categories and a failure.
    m_map->LoadObjectBackgroundBegin(&m_entity);
    m_map->LoadObjectBackgroundAdd(0, cTestSound::Type(), kA);
    m_map->LoadObjectBackgroundAdd(1, cTestSound::Type(), kB);
    m_map->LoadObjectBackgroundAdd(0, cTestSound::Type(), kC);
    m_map->LoadObjectBackgroundAdd(1, cTestSound::Type(), kMissing);
    m_map->LoadObjectBackgroundEnd();
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagObjectBatch)) << "queued records keep the batch open";
    // The record without a file counts too, as nothing has been read from the disc yet.
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 4);

    m_map->HandleObjectLoading();
    EXPECT_EQ(m_map->GetMapFlags() & kBatchFlags, kBatchFlags);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0) << "the list is emptied once handed over";
    gcBackgroundLoader::Get().WaitForIdle();
    // The loader being done is not enough: the messages come from the map's next pass, not from
    // the loader's thread.
    EXPECT_TRUE(m_entity.messages.empty());

    m_map->HandleObjectLoading();
    EXPECT_EQ(m_map->GetMapFlags() & kBatchFlags, 0u);
    ASSERT_NE(Find(kA), nullptr);
    ASSERT_NE(Find(kB), nullptr);
    ASSERT_NE(Find(kC), nullptr);
    // The argument counts the loaded objects 0, 1, 2 in the order of adding. The closing message
    // is told apart by its null object, since its argument is 0 like that of the first.
    const std::vector<Message> expected = {{44, Find(kA), 0.0f}, {44, Find(kB), 1.0f}, {44, Find(kC), 2.0f},
                                           {44, nullptr, 0.0f}};
    EXPECT_EQ(m_entity.messages, expected) << "the record that failed gets no message";
    // The mark follows the category: 0x40000 for category 0, and one bit higher, 0x80000, for
    // category 1. A deletion by category depends on an object carrying just its own.
    EXPECT_TRUE(Find(kA)->WasReferenceVisited(0x40000));
    EXPECT_TRUE(Find(kB)->WasReferenceVisited(0x80000));
    EXPECT_FALSE(Find(kB)->WasReferenceVisited(0x40000));
    EXPECT_EQ(gcBackgroundLoader::Get().GetNumObjectRequests(), 0);

    // Over, the next frame sends nothing more.
    m_map->HandleObjectLoading();
    EXPECT_EQ(m_entity.messages.size(), expected.size());
}

TEST_F(MapObjectLoadTest, EndRightAfterBeginClosesTheBatchWithoutAMessage)
{
    m_map->LoadObjectBackgroundBegin(&m_entity);
    m_map->LoadObjectBackgroundEnd();
    // With an empty list, End clears the flags itself, with no frame needed; the pass below then
    // has no batch to finish and so no closing message to send.
    EXPECT_EQ(m_map->GetMapFlags() & kBatchFlags, 0u);
    m_map->HandleObjectLoading();
    EXPECT_TRUE(m_entity.messages.empty());
    EXPECT_FALSE(gcBackgroundLoader::Get().IsBusy());
}

TEST_F(MapObjectLoadTest, TheListTakesAHundredRecordsOfCategoriesZeroAndOneWithAGuid)
{
    RecordingEntity other;
    m_map->LoadObjectBackgroundBegin(&m_entity);
    m_map->LoadObjectBackgroundBegin(&other); // ignored: a batch is open
    const struct
    {
        int category;
        cGUID guid;
    } refused[] = {{-1, kA}, {2, kA}, {0, cGUID()}};
    // Each refused record has a single thing wrong: a category below the range, one above it, or
    // an empty GUID.
    for (const auto& r : refused)
        m_map->LoadObjectBackgroundAdd(r.category, cTestSound::Type(), r.guid);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    // One record more than the list holds: the call with i = 100 is dropped, so entry 99 is still
    // the one made with i = 99, whose GUID ends in 100 and whose odd number gives category 1.
    for (int i = 0; i < 101; ++i)
        m_map->LoadObjectBackgroundAdd(i & 1, cTestSound::Type(), cGUID(0x100, i + 1));
    ASSERT_EQ(gcMap::s_nObjectsToLoad, gcMap::kMaxObjectLoads);
    EXPECT_EQ(gcMap::s_objectsToLoad[99].guid, cGUID(0x100, 100));
    EXPECT_EQ(gcMap::s_objectsToLoad[99].mark, 0x80000u);
    EXPECT_EQ(gcMap::s_objectsToLoad[98].mark, 0x40000u);
}

TEST_F(MapObjectLoadTest, ADeletionOfBothCategoriesRunsItsTwoPhasesAFrameApart)
{
    LoadBatch({{0, kA}, {1, kB}});
    ASSERT_NE(Find(kA), nullptr);
    ASSERT_NE(Find(kB), nullptr);
    // Drops the three messages of the load, two for objects and the closing one, so that the
    // comparison at the end sees the deletion's alone.
    m_entity.messages.clear();

    m_map->ScheduleDynamicallyLoadedObjectsDeletion(-1, &m_entity);
    m_map->ScheduleDynamicallyLoadedObjectsDeletion(0, cHandleT<gcEntity>()); // ignored: one is pending
    // -1 stands for both categories. Had the second call been taken, the value would now be 0.
    EXPECT_EQ(gcMap::s_nObjectDeleteGroup, -1);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagObjectDeleting));

    m_map->HandleObjectLoading();
    // The first pass trades one deletion flag for the other; the second pass clears that one too.
    EXPECT_EQ(m_map->GetMapFlags() & kDeletionFlags, gcMap::kFlagObjectDeletingGroup);
    EXPECT_NE(Find(kA), nullptr) << "the objects go in the second phase";
    EXPECT_TRUE(m_entity.messages.empty());

    m_map->HandleObjectLoading();
    EXPECT_EQ(m_map->GetMapFlags() & kDeletionFlags, 0u);
    EXPECT_EQ(Find(kA), nullptr);
    EXPECT_EQ(Find(kB), nullptr);
    // One message reports the whole deletion, although two objects went.
    EXPECT_EQ(m_entity.messages, (std::vector<Message>{{7, nullptr, 0.0f}}));
}

TEST_F(MapObjectLoadTest, ADeletionRemovesOnlyItsCategoryAndOtherCategoriesAreRefused)
{
    LoadBatch({{0, kA}, {1, kB}});
    // These are the nearest values outside the accepted range of -1 to 1.
    for (int category : {2, -2})
    {
        m_map->ScheduleDynamicallyLoadedObjectsDeletion(category, &m_entity);
        EXPECT_EQ(m_map->GetMapFlags() & kDeletionFlags, 0u) << category;
    }
    m_map->ScheduleDynamicallyLoadedObjectsDeletion(1, &m_entity);
    // Two passes, because the objects are still there after the first.
    m_map->HandleObjectLoading();
    m_map->HandleObjectLoading();
    EXPECT_NE(Find(kA), nullptr);
    EXPECT_EQ(Find(kB), nullptr);
}

TEST_F(MapObjectLoadTest, WithoutTemplatesTheCheckpointRecordIsAZeroCount)
{
    // The first four bytes are set so that a count which was never written would read back as -1
    // and not pass for zero.
    uint8_t buffer[16] = {0xFF, 0xFF, 0xFF, 0xFF};
    cOutStream out(buffer, sizeof(buffer));
    m_map->WriteDynamicallyLoadedObjects(out);
    cInStream in(buffer, sizeof(buffer));
    int count = -1;
    in.Read(count, 32, false);
    EXPECT_EQ(count, 0);
}
TEST_F(MapObjectLoadTest, TheCheckpointRecordHoldsTheLoadedTemplatesUpToAHundred)
{
    // The templates are made directly in the map's own group, which gives exact control over their
    // flags without any files.
    cGroup* group = m_map->GetOwnGroup(gcEntityTemplate::Type());
    ASSERT_NE(group, nullptr);
    auto add = [&](uint32_t low, unsigned flags) {
        cObject* made = group->CreateObject(gcEntityTemplate::Type(), cGUID(0x7E, low), &m_mapPool, false, false);
        ASSERT_NE(made, nullptr);
        made->SetFlags(made->GetFlags() | flags);
    };
    // Neither a template of no category nor one that was not assigned counts.
    add(1000, cObject::kFlagAssigned);
    add(1001, gcMap::kObjectLoadMark);
    // 105 templates qualify, five more than the record takes. Even ones get the mark of category
    // 0, odd ones that of category 1.
    for (uint32_t i = 0; i < 105; ++i)
        add(i, cObject::kFlagAssigned | (gcMap::kObjectLoadMark << (i % 2)));

    // Four bytes of count and 16 for a record of type, GUID and mark. Room for 110 records means
    // that the limit of 100, and not the buffer, ends the list.
    std::vector<uint8_t> buffer(4 + 110 * 16, 0xEE);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    m_map->WriteDynamicallyLoadedObjects(out);
    cInStream in(buffer.data(), static_cast<int>(buffer.size()));
    int count = -1;
    in.Read(count, 32, false);
    ASSERT_EQ(count, gcMap::kMaxObjectLoads);
    for (int i = 0; i < count; ++i)
    {
        uint32_t typeId = 0, bits = 0;
        cGUID guid;
        in.Read(typeId, 32, false);
        guid.Read(in);
        in.Read(bits, 32, false);
        EXPECT_EQ(typeId, gcEntityTemplate::Type()->GetTypeId()) << i;
        // Record i is template i: the two that do not count were made first, yet they leave no
        // gap, and the order of creation is kept.
        EXPECT_EQ(guid, cGUID(0x7E, static_cast<uint32_t>(i))) << i;
        EXPECT_EQ(bits, gcMap::kObjectLoadMark << (i % 2)) << i;
    }
}
} // namespace gcMapObjectLoadTestNs
