// The game globals: the root factory with the two built-in enumerations
// whose entries keep fixed values from run to run.
#include "game/runtime/gcGameGlobals.h"

#include "core/cEnumerationEntry.h"
#include "core/cEnumerationGroup.h"
#include "core/cGroup.h"
#include "core/cReadBlock.h"
#include "game/runtime/gcGame.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestStored.h"

// Each test gets a fresh globals object, placed in a pool of its own, and checks what construction
// alone has set up: the static accessor, the fixed GUIDs and two enumerations with their numbered
// entries. The object is shared state, because gcGameGlobals::Get() and GetSystemMessage() reach
// it without being handed a pointer. Later tests read stored references against it, clean it and
// hang a game below it. A test that deletes it early must also clear the fixture's pointer, since
// TearDown deletes through the same one.
class GameGlobalsTest : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        globals = new (&pool) gcGameGlobals();
        ASSERT_NE(globals, nullptr);
    }
    // TearDown runs before the fixture's members are destroyed, so the pool still exists here.
    // Deleting null does nothing, which the test that deletes the globals itself relies on.
    void TearDown() override { delete globals; }

    cDynamicMemPool pool{"globals", 256 * 1024, 0};
    gcGameGlobals* globals = nullptr;
};

TEST_F(GameGlobalsTest, TwoBuiltInEnumerationsWithFixedIdentities)
{
    EXPECT_EQ(gcGameGlobals::Get(), globals);
    EXPECT_STREQ(globals->GetName(), "Global");
    EXPECT_EQ(globals->GetGUID(), cGUID(1, 1));
    EXPECT_TRUE(globals->IsLoaded());
    EXPECT_EQ(globals->GetFactoryFlags() & cFactory::kFlagReloaded, 0u);
    EXPECT_EQ(pool.GetFactory(), globals) << "objects made in its pool belong to it";
    ASSERT_EQ(globals->GetNumGroups(), 1);
    EXPECT_TRUE(globals->GetGroup(0)->IsExactlyA(cEnumerationGroup::Type()));
    EXPECT_TRUE(globals->GetGroup(0)->IsForceRefed());

    const struct
    {
        const cEnumeration* enumeration;
        uint32_t guidLow;
        int entries;
    } cases[] = {
        {globals->GetSystemMessages(), 2, 57},
        {globals->GetConnectionErrors(), 3, 12},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.enumeration, nullptr) << c.guidLow;
        EXPECT_EQ(c.enumeration->GetGUID(), cGUID(1, c.guidLow));
        EXPECT_EQ(globals->FindObject(cEnumeration::Type(), cGUID(1, c.guidLow), false), c.enumeration);
        EXPECT_STREQ(c.enumeration->GetName(), "???");
        EXPECT_NE(c.enumeration->GetFlags() & cObject::kFlagRunTime, 0u) << "built at run time";
        EXPECT_FALSE(c.enumeration->IsEditable());
        EXPECT_NE(c.enumeration->GetEnumerationFlags() & cEnumeration::kFlagSequentialIds, 0);
        ASSERT_EQ(c.enumeration->GetSize(), c.entries);
        for (int i = 0; i < c.entries; ++i)
        {
            const cEnumerationEntry* entry = c.enumeration->GetSubObject(i);
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry->GetName(), "???");
            // The upper half of a sub handle is 1 and the lower half is the entry's index, so
            // entry 24 has 0x10018 and the last of 57 entries has 0x10038.
            EXPECT_EQ(entry->GetSubHandleValue(), 0x10000u | static_cast<uint32_t>(i));
        }
    }
}

TEST_F(GameGlobalsTest, SystemMessagesByNumber)
{
    const cEnumeration* messages = globals->GetSystemMessages();
    const struct
    {
        int number;
        // Entry handles start at 0x10000, so 0 can't be a real one and is free to mark the numbers
        // outside the enumeration. 56 is the last message and 57 the first number past it.
        uint32_t sub; // 0: the empty value
    } cases[] = {{0, 0x10000}, {24, 0x10018}, {56, 0x10038}, {57, 0}, {-1, 0}, {1000, 0}};
    for (const auto& c : cases)
    {
        const cEnumerationValue value =
            gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(c.number));
        if (c.sub == 0)
        {
            EXPECT_EQ(value, cEnumerationValue()) << c.number;
            continue;
        }
        EXPECT_EQ(value.Get(), messages) << c.number;
        EXPECT_EQ(static_cast<uint32_t>(value.GetSubHandle()), c.sub) << c.number;
    }
    delete globals;
    // Without this TearDown would delete the same object a second time.
    globals = nullptr;
    EXPECT_EQ(gcGameGlobals::Get(), nullptr);
    EXPECT_EQ(gcGameGlobals::GetSystemMessage(gcStateMessages::kStateEnter), cEnumerationValue()) << "no globals";
}

TEST_F(GameGlobalsTest, StoredReferencesToTheEntriesResolve)
{
    // References as a script stores them, with the sequential magic or any
    // other; read in a pool whose factory is the globals.
    for (uint32_t stored : {0x10003u, 0x7FFF0003u})
    {
        ObjectFileWriter w;
        w.BeginBlock(1);
        StoredWriter::Reference(w, 0xAB, cGUID(1, 2), false);
        // Both stored values have 3 in their lower half, and both must lead to entry 3: the upper
        // half, 1 or 0x7FFF, doesn't affect which entry is found.
        w.U32(stored);
        w.EndBlock();
        auto file = Open(w);
        auto* value = new (&pool) cEnumerationValue();
        ASSERT_NE(value, nullptr);
        {
            // The inner scope destroys the block reader before the value is examined.
            cReadBlock block(*file, 1, true);
            ASSERT_TRUE(block.Read(*value));
        }
        EXPECT_EQ(value->Get(), globals->GetSystemMessages().Get()) << std::hex << stored;
        EXPECT_EQ(value->GetSubObject(0), globals->GetSystemMessages()->GetSubObject(3)) << std::hex << stored;
        EXPECT_EQ(*value, gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(3)));
        cMemPool::FreePtr(value);
    }
}

TEST_F(GameGlobalsTest, CleaningKeepsBothEnumerations)
{
    const cEnumeration* messages = globals->GetSystemMessages();
    const cEnumeration* errors = globals->GetConnectionErrors();
    // The pointers were taken before this call, so the comparisons after it demand the same
    // objects and not equal ones built anew.
    globals->Clean(false);
    EXPECT_EQ(globals->GetSystemMessages().Get(), messages);
    EXPECT_EQ(globals->GetConnectionErrors().Get(), errors);
    EXPECT_EQ(messages->GetSize(), 57);
    EXPECT_EQ(globals->FindObject(cEnumeration::Type(), cGUID(1, 3), false), errors);
}

TEST_F(GameGlobalsTest, ChildFactoriesAreTheGameWhenItExists)
{
    cFactory* children[cFactory::kMaxChildFactories] = {};
    // Starting at -1 shows that the call itself writes the 0 when there is no game.
    int count = -1;
    globals->GetChildFactories(children, count);
    EXPECT_EQ(count, 0);
    gcGame* game = new (&pool) gcGame(globals);
    globals->GetChildFactories(children, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(children[0], game);
    EXPECT_EQ(game->GetParentFactory(), globals);
    // The game goes before its parent factory and before the pool it lies in, both of which the
    // fixture releases later.
    delete game;
}
