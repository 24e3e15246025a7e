/*
 * Checks what the core has set up before main: the registered types, the global memory pool and
 * the recorded main thread. The first test compares a fixed table of ids, names and parents with
 * lookups by id. The second walks the registry by index instead, so it also covers registered
 * types that the table lacks. The tests only look at process-wide state and pass nothing to each
 * other.
 */
#include "core/cBase.h"
#include "core/cCoreInit.h"
#include "core/cMemPool.h"
#include "core/cThread.h"

#include <gtest/gtest.h>

// The types that the core registers before main. Add each new core type here.
TEST(cCoreInit, EveryCoreTypeIsRegisteredAtStartUp)
{
    struct Expected
    {
        unsigned id;
        const char* className;
        const char* displayName;
        // 0 stands for no parent, as for cBase.
        unsigned parentId;
    };
    const Expected expected[] = {
        {1, "cBase", "Base", 0},
        {2, "cNamed", "Named", 1},
        {3, "cObject", "Object", 2},
        {4, "cGroup", "Group", 1},
        {5, "cFactory", "Factory", 3},
        {0xAA, "cEnumerationEntry", "Enumeration Entry", 2},
        {0xAB, "cEnumeration", "Enumeration", 3},
        {0xAC, "cEnumerationGroup", nullptr, 4},
        {0x187, "cListSubscriber", "List Subscriber", 1},
        {0xEF, "cLanguageSubscriber", "Language Subscriber", 0x187},
        {0x28A, "cConfigBase", "Core Config", 1},
    };
    for (const Expected& e : expected)
    {
        const cType* t = cType::GetTypeFromId(e.id);
        ASSERT_NE(t, nullptr) << e.className;
        EXPECT_STREQ(t->GetClassName(), e.className);
        if (e.displayName)
            EXPECT_STREQ(t->GetDisplayName(), e.displayName);
        else
            EXPECT_EQ(t->GetDisplayName(), nullptr);
        EXPECT_EQ(t->GetParent() ? t->GetParent()->GetTypeId() : 0u, e.parentId);
    }
}

TEST(cCoreInit, RegisteredTypesFormOneTreeUnderBase)
{
    const cTypeRegistry& registry = cTypeRegistry::Global();
    // An empty registry would let the loop below pass without checking anything.
    ASSERT_GE(registry.GetCount(), 1);
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const cType* t = registry.GetByIndex(i);
        // Looking the id up must give back the same object, which would fail for one of two types
        // sharing an id.
        EXPECT_EQ(cType::GetTypeFromId(t->GetTypeId()), t) << t->GetClassName();
        EXPECT_TRUE(t->IsDerivedFrom(cBase::Type())) << t->GetClassName();
    }
}

TEST(cCoreInit, StartUpMadeTheGlobalPoolAndRecordedTheMainThread)
{
    EXPECT_TRUE(cCoreInit::Run());
    ASSERT_NE(cMemPool::s_pGlobalPool, nullptr);
    EXPECT_STREQ(cMemPool::s_pGlobalPool->GetName(), "Global");
    // Tests run on the thread that ran the static initialisers.
    EXPECT_EQ(cThread::s_nPrimaryThreadId, reinterpret_cast<uintptr_t>(OSGetCurrentThread()));
}
