// The factory's groups of entities, entity templates and entity attacks:
// what each answers and whether it starts force-referenced.
#include "core/cMemPool.h"
#include "game/entity/gcEntityAttackGroup.h"
#include "game/entity/gcEntityGroup.h"
#include "game/entity/gcEntityTemplateGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(EntityGroups, EachGroupAnswersForItsManagedType)
{
    const struct
    {
        const cType* groupType;
        const cType* managed;
        const char* directory;
        const char* extension;
        bool external;
    } rows[] = {
        {gcEntityGroup::Type(), gcEntity::Type(), "Entities", "ent", false},
        {gcEntityTemplateGroup::Type(), gcEntityTemplate::Type(), "EntityTemplates", "et", true},
        {gcEntityAttackGroup::Type(), gcEntityAttack::Type(), "EntityAttack", "eat", true},
    };
    cDynamicMemPool pool{"entity groups", 64 * 1024, 0};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.groupType->GetClassName());
        cGroup* group = static_cast<cGroup*>(row.groupType->New(&pool, nullptr));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetManagedType(), row.managed);
        EXPECT_EQ(std::string(group->GetDataDirectory()), row.directory);
        EXPECT_EQ(std::string(group->GetFileExtension()), row.extension);
        EXPECT_EQ(group->IsManagedTypeExternal(), row.external);
        // Objects not stored in files of their own are kept whether or not
        // anything refers to them.
        EXPECT_EQ(group->IsForceRefed(), !row.external);

        // A copy takes the flag only.
        cGroup* copy = static_cast<cGroup*>(row.groupType->New(&pool, nullptr));
        ASSERT_NE(copy, nullptr);
        group->SetForceRefed(row.external);
        copy->AssignCopy(group);
        EXPECT_EQ(copy->IsForceRefed(), row.external);
        EXPECT_EQ(copy->GetHead(), nullptr);
        delete copy;
        delete group;
    }
}
} // namespace
