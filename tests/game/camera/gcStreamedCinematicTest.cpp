// Streamed cinematics and their configuration lists from their stored
// forms: the versions each reads, groups passed over, configurations of
// each version; and the seeds of the streamed-cinematic fuzz target
// (selector 0 a cinematic, 1 a configuration list, then the object file).
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"

#include "core/cMemPool.h"
#include "core/cType.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eVideo.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/CinematicFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gcStreamedCinematicTestNs
{
using namespace CinematicWriter;

// Written straight after a block; reading it back proves the reader stopped exactly at the block's
// end, even when it refused the content.
constexpr uint32_t kMarker = 0xC1E0C1E0;
// Must stay unregistered, or the odd-groups case would no longer exercise passing over an unknown
// type.
constexpr uint32_t kUnknownType = 0x0BAD0C1E;
// The two GUIDs differ so that a configuration returning the wrong one shows up: the first
// configuration below stores both, and its cinematic must be kIntro.
constexpr cGUID kIntro(0xC1, 1);
constexpr cGUID kOutro(0xC1, 2);

// One row drives both tests below. The name is the trace label and also the seed's file name, so
// renaming a case moves its seed.
struct Case
{
    const char* name;
    uint8_t selector; // 0 cinematic, 1 configuration list
    std::function<void(ObjectFileWriter&)> block;
    bool reads;
};

// Builds the table afresh on each call. The writers run after this function has returned, so they
// capture what they need by value.
std::vector<Case> Cases()
{
    // An absent group, then a group of a type nobody registered, passed over.
    const auto oddGroups = [](ObjectFileWriter& w) {
        // The count is 2: the first flag, false, is an absent group with nothing after it; the
        // second, true, is followed by a type id and a body.
        w.S32(2).Bool(false).Bool(true).U32(kUnknownType);
        w.BeginBlock(1).U32(0).EndBlock();
    };
    // The returned writer keeps its own copy of the configuration, because the argument is a
    // temporary that is gone when the writer runs.
    const auto config = [](const Config& c) {
        return [c](ObjectFileWriter& w) {
            w.TypeId(gcStreamedCinematicConfig::Type()->GetTypeId());
            ConfigBlock(w, c);
        };
    };
    // The list's content is the same for either version, so the refusal of version 2 comes from
    // the version number alone. The two elements are themselves stored as versions 3 and 2, which
    // lets one list cover both layouts.
    const auto configs = [=](uint32_t version) {
        return [=](ObjectFileWriter& w) {
            ConfigGroupBlock(w, "Intro", {config({3, kIntro, true, kOutro, true, {}}), config({2, kOutro, false, {}, false, {}})}, version);
        };
    };
    return {
        {"cinematic_v2", 0, [](ObjectFileWriter& w) { StreamedCinematicBlock(w); }, true},
        {"cinematic_v1", 0, [](ObjectFileWriter& w) { StreamedCinematicBlock(w, 1); }, true},
        {"cinematic_odd_groups", 0, [=](ObjectFileWriter& w) { StreamedCinematicBlock(w, 2, oddGroups); }, true},
        {"cinematic_v3", 0, [](ObjectFileWriter& w) { StreamedCinematicBlock(w, 3); }, false},
        {"cinematic_negative_group_count", 0,
         [](ObjectFileWriter& w) { StreamedCinematicBlock(w, 2, [](ObjectFileWriter& o) { o.S32(-1); }); }, false},
        {"configs", 1, configs(1), true},
        {"configs_v2", 1, configs(2), false},
    };
}

class StreamedCinematicRead : public ObjectFileFixture
{
protected:
    // The video and audio pools are published as values of m_pool, the pool each object is created
    // in and reads with; the test then expects the cinematic to be the video pool's factory.
    void SetUp() override
    {
        m_pool.SetValue(eVideo::GetVideoPoolId(), &m_video);
        m_pool.SetValue(eAudio::GetAudioPoolId(), &m_audio);
    }

    // Declared before m_pool, which holds their addresses, so they are destroyed after it.
    cDynamicMemPool m_video{"cinematic video", 16 * 1024, 0};
    cDynamicMemPool m_audio{"cinematic audio", 16 * 1024, 0};
    cDynamicMemPool m_pool{"cinematics", 256 * 1024, 0};
};

// Each case reads (or is refused) and the reader stops at the block's end;
// a cinematic holds its slot and is its pools' factory while it lives.
TEST_F(StreamedCinematicRead, EachVersionAndGroupListReadsWhole)
{
    // Checks the premise of the odd-groups case before any case runs.
    ASSERT_EQ(cType::GetTypeFromId(kUnknownType), nullptr);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        ObjectFileWriter w;
        c.block(w);
        w.U32(kMarker);
        auto file = Open(w);
        if (c.selector == 0)
        {
            auto* cinematic = static_cast<gcStreamedCinematic*>(gcStreamedCinematic::New(&m_pool, nullptr));
            ASSERT_NE(cinematic, nullptr);
            // Copied out now because the slot is looked up again after the cinematic has been
            // deleted.
            const int slot = cinematic->GetSlot();
            EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[slot], cinematic);
            EXPECT_EQ(cinematic->Read(*file, &m_pool), c.reads);
            // Checked for refused cases too: an unsupported version or a group count of -1 must
            // still leave the file just past the block.
            EXPECT_EQ(ReadMarker(*file), kMarker);
            EXPECT_EQ(m_video.GetFactory(), cinematic);
            delete cinematic;
            // The pools and the slot table outlive this case and serve the next one, so deletion
            // must leave neither pointing at the dead cinematic.
            EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[slot], nullptr);
            EXPECT_EQ(m_pool.GetFactory(), nullptr);
            EXPECT_EQ(m_video.GetFactory(), nullptr);
            continue;
        }
        auto* group =
            static_cast<gcStreamedCinematicConfigGroup*>(gcStreamedCinematicConfigGroup::New(&m_pool, nullptr));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Read(*file, &m_pool), c.reads);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        // A refused list promises nothing about its contents, so they are examined only after a
        // successful read.
        if (c.reads)
        {
            EXPECT_STREQ(group->GetName(), "Intro");
            const cBaseArrayT<gcStreamedCinematicConfig>& configs = group->GetConfigs();
            ASSERT_EQ(configs.GetSize(), 2);
            // Both elements are dereferenced below, so a null one ends the test here.
            ASSERT_TRUE(configs[0] && configs[1]);
            EXPECT_EQ(configs[0]->GetCinematic(), kIntro);
            EXPECT_TRUE(configs[0]->IsFullscreen());
            EXPECT_TRUE(configs[0]->IsHalfPool());
            EXPECT_EQ(configs[1]->GetCinematic(), kOutro) << "version 2 holds the GUID only";
            EXPECT_FALSE(configs[1]->IsFullscreen());
            EXPECT_FALSE(configs[1]->IsHalfPool());
        }
        delete group;
    }
}

// Uses the same table as the read test, so a change to a case's bytes also changes the seed
// expected in the corpus.
TEST(StreamedCinematicFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Case& c : Cases())
    {
        ObjectFileWriter w;
        c.block(w);
        // A seed is the selector followed by the block; the marker is left out, as it serves only
        // the read test.
        CheckOrWriteSeed(corpus / "fuzz_streamed_cinematic" / c.name, SelectorSeed(c.selector, w.Finish()));
    }
}
} // namespace gcStreamedCinematicTestNs
