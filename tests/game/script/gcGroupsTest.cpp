// The groups of the stored script types: what each answers about its
// managed type, how it starts, and what a copy takes.
#include "game/script/gcGroups.h"

#include "core/cMemPool.h"

#include <gtest/gtest.h>

namespace
{

// Checks the group types of the script objects against a table, then checks what copying a group
// carries over. Each row looks its group type up by id, creates a group from it, and compares what
// the type, the live group and the managed type report. Both tests build their groups in a local
// pool and delete them before that pool goes out of scope.
TEST(ScriptGroups, AnswerForTheirManagedTypes)
{
    struct Case
    {
        // Two type ids per row: this one finds the group's own type, while managedId is the one
        // expected of the type whose objects the group holds.
        unsigned groupId;
        const char* className;
        unsigned managedId;
        const char* displayName;
        const char* directory;
        const char* extension;
        unsigned managedFlags;
        unsigned groupFlags;
    };
    const Case cases[] = {
        {0x7C, "gcConstantGroup", 0x7B, "Constant", "Constants", "k", 5, 0x10},
        {0x167, "gcExternalVariableGroup", 0x165, "External Variable", "External Variables", "ekv", 0x21, 0x30},
        {0x75, "gcFunctionGroup", 0x74, "Function", "Functions", "fn", 5, 0x10},
        {0x7A, "gcVariableGroup", 0x79, "Variable", "Variables", "kv", 4, 0},
        {0xDE, "gcTimerGroup", 0xDD, "Timer", "Timers", "tim", 4, 0},
        {0x9C, "gcTriggerGroup", 0x9B, "Trigger", "Triggers", "trg", 0, 0},
        {0xB7, "gcStateMachineGroup", 0xB6, "State Machine", "StateMachines", "sm", 5, 0x10},
        {0x2C7, "gcPlannerTaskGroup", 0x2C6, "Planner Task", "Planner Tasks", "tsk", 5, 0x10},
        {0x88, "gcStringTableGroup", 0x11C, "StringTable", "StringTables", "stb", 5, 0x10},
        {0x217, "gcTableTemplateGroup", 0x216, "TableTemplate", "TableTemplates", "tt", 5, 0x10},
        {0x8B, "gcUITemplateGroup", 0xB48D79DF, "UI Template", "UITemplates", "ui", 5, 0x10},
        {0x2A7, "gcUITemplateInstanceGroup", 0x7ABC85D2, "UI Template Instance", nullptr, nullptr, 0, 0},
        {0x2B2, "gcUIAnimationGroup", 0xA28D1B71, "UI Animation", "UIAnimations", "uan", 5, 0x10},
    };
    cDynamicMemPool pool("groups", 64 * 1024, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        const cType* groupType = cType::GetTypeFromId(c.groupId);
        ASSERT_NE(groupType, nullptr);
        EXPECT_STREQ(groupType->GetClassName(), c.className);
        // The group type itself has no display name; the readable name belongs to the managed type
        // checked below.
        EXPECT_EQ(groupType->GetDisplayName(), nullptr);
        EXPECT_EQ(groupType->GetParent(), cGroup::Type());
        EXPECT_EQ(groupType->GetFlags(), c.groupFlags);
        cGroup* group = static_cast<cGroup*>(groupType->New(&pool, nullptr));
        ASSERT_NE(group, nullptr);
        const cType* managed = group->GetManagedType();
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(managed->GetTypeId(), c.managedId);
        EXPECT_STREQ(managed->GetDisplayName(), c.displayName);
        EXPECT_EQ(managed->GetParent(), cObject::Type());
        EXPECT_EQ(managed->GetFlags(), c.managedFlags);
        // EXPECT_STREQ accepts two null pointers as equal but not null against an empty string, so
        // the row without a directory and extension requires real nulls.
        EXPECT_STREQ(group->GetDataDirectory(), c.directory);
        EXPECT_STREQ(group->GetFileExtension(), c.extension);
        // The expected answer comes from the row's managed flags, so the group has to agree with
        // its type. Trigger has flags 0, so it can't be external and its group must start
        // force-referenced.
        const bool external = (c.managedFlags & cType::kExternal) != 0;
        EXPECT_EQ(group->IsManagedTypeExternal(), external);
        EXPECT_EQ(group->IsForceRefed(), !external) << "groups of objects stored in other files are never cleaned";
        delete group;
    }
}

// A copy takes the force-referenced flag only: two groups naming one ring
// would destroy its objects twice.
TEST(ScriptGroups, CopiesKeepTheirOwnRing)
{
    cDynamicMemPool pool("groups", 64 * 1024, 0);
    gcTimerGroup* timers = static_cast<gcTimerGroup*>(gcTimerGroup::New(&pool, nullptr));
    // Gives the source group one member; with an empty source, the null head expected of the copy
    // would prove nothing.
    ASSERT_NE(timers->CreateObject(gcTimer::Type(), cGUID(1, 1), &pool, false, false), nullptr);
    EXPECT_NE(timers->GetHead()->GetFlags() & cObject::kFlagListed, 0u) << "objects of a force-referenced group";
    gcTimerGroup* copy = static_cast<gcTimerGroup*>(timers->Copy(&pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsForceRefed());
    EXPECT_EQ(copy->GetHead(), nullptr);
    // The timer was neither moved to the copy nor lost from the source.
    EXPECT_EQ(timers->GetCount(), 1);

    gcFunctionGroup* functions = static_cast<gcFunctionGroup*>(gcFunctionGroup::New(&pool, nullptr));
    functions->SetForceRefed(true);
    // The source is now a group of another class, and its flag was set by hand above. The copy was
    // already force-referenced, so this checks that the assignment keeps the flag set.
    copy->AssignCopy(functions);
    EXPECT_TRUE(copy->IsForceRefed());
    delete functions;
    // The copy goes first, while the timer is still held by the source group.
    delete copy;
    delete timers;
}

} // namespace
