// The groups of the stored audio types tell the factory where each type
// lives, before any object of the type has loaded.
#include "engine/audio/eSoundDataGroup.h"
#include "engine/audio/eSoundDSPGroup.h"
#include "engine/audio/eSoundEffectGroup.h"
#include "engine/audio/eSoundGraphGroup.h"
#include "engine/audio/eSoundGroupGroup.h"

#include "core/cMemPool.h"

#include <gtest/gtest.h>

#include <memory>

// Makes one group of each listed type through its runtime type descriptor and compares what it
// reports with a table: managed type, directory, extension and external flag. The groups are made
// on their own, with no file read, so the answers come from the group alone.
TEST(SoundAssetGroups, ReportTheDirectoryExtensionAndExternalFlagOfTheirType)
{
    struct Row
    {
        const cType* group;
        const cType* managed;
        const char* directory;
        const char* extension;
    };
    const Row rows[] = {
        {eSoundGroupGroup::Type(), eSoundGroup::Type(), "SoundGroups", "sgp"},
        {eSoundDataGroup::Type(), eSoundData::Type(), "Sounds", "snd"},
        {eSoundGraphGroup::Type(), eSoundGraph::Type(), "SoundGraphs", "sgr"},
        {eSoundDSPGroup::Type(), eSoundDSP::Type(), "SoundDSPs", "dsp"}, // also for filters ("dsf")
        {eSoundEffectGroup::Type(), eSoundEffect::Type(), "SoundEffects", "sfx"},
    };
    // Declared outside the loop so that it outlives each group; the unique_ptr deletes the group
    // at the end of its pass.
    cDynamicMemPool pool("groups", 64 * 1024, 0);
    for (const Row& r : rows)
    {
        std::unique_ptr<cGroup> group(static_cast<cGroup*>(r.group->New(&pool, nullptr)));
        ASSERT_NE(group, nullptr) << r.directory;
        EXPECT_EQ(group->GetManagedType(), r.managed);
        EXPECT_STREQ(group->GetDataDirectory(), r.directory);
        EXPECT_STREQ(group->GetFileExtension(), r.extension);
        EXPECT_TRUE(group->IsManagedTypeExternal()) << r.directory;
        // A null head means the new group holds no objects yet.
        EXPECT_EQ(group->GetHead(), nullptr) << r.directory;
    }
}
