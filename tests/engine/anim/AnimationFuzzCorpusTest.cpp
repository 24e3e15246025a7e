// Builds the seed inputs of the animation fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_animation: a selector byte (even: a clip; odd: a clip and an
//     animation), then an object file holding the clip's block and, for odd
//     selectors, the animation's block after it; with bit 7 of the selector
//     set, a blend-node configuration's block (even) or a transition table's
//     block (odd).
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "tests/engine/anim/AnimationFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace AnimationTest;
using AnimationFiles::Animation;
using AnimationFiles::Clip;

// Small builders put together clips, animations, a blend-node configuration and a transition
// table, and two lists pair each with a file name and a selector byte. Bytes and SelectorSeed turn
// a list entry into the selector followed by an object file. Two fixture tests drop that first
// byte and pass the rest to the engine's own readers, so a seed that no longer parses shows up
// here. The last test hands the same bytes to CheckOrWriteSeed, one path per name.
AnimationFiles::Quat Turn(float deg)
{
    // A quaternion holds half the turn, with the sine negated here: Turn(90) has h = 0.785 and
    // gives (0, 0, -0.707, 0.707).
    const double h = deg * 0.5 * 3.14159265358979323846 / 180.0;
    return {0.0f, 0.0f, static_cast<float>(-std::sin(h)), static_cast<float>(std::cos(h))};
}

// Three tracks: a moving, turning root, an absent track and a track with
// varying channels; shared rotation keys.
Clip Walk(uint32_t version)
{
    Clip clip;
    clip.version = version;
    clip.name = "walk";
    // Four frames 20 ticks apart span three gaps, 3 x 20 = 60, so framePeriod, duration and
    // numFrames must change together.
    clip.framePeriod = 20;
    clip.duration = 60;
    clip.numFrames = 4;
    clip.positionKeyScale = 1.0f / 64.0f;
    clip.scaleKeyScale = 1.0f / 64.0f;
    clip.version3Tail = {9, 9, 9};
    AnimationFiles::AddTrack(clip, AnimationFiles::kScaleConstant, {Turn(0), Turn(30), Turn(60), Turn(90)},
                             {{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}, {3, 1, 0}}, {{1, 1, 1}});
    AnimationFiles::AddTrack(clip, AnimationFiles::kTrackAbsent, {}, {}, {});
    // The position is constant and has one key; the scale has four keys although the flag says it
    // is not applied.
    AnimationFiles::AddTrack(clip, AnimationFiles::kPositionConstant | AnimationFiles::kScaleNotApplied,
                             {Turn(0), Turn(90), Turn(90), Turn(0)}, {{0, 1, 0}},
                             {{1, 1, 1}, {2, 2, 2}, {1, 1, 1}, {2, 2, 2}});
    AnimationFiles::ShareKeys(clip, true, false, false);
    return clip;
}

Clip Shared()
{
    Clip clip = Walk(4);
    clip.loops = false;
    clip.keepsPartner = true;
    AnimationFiles::ShareKeys(clip, true, true, true);
    return clip;
}

// Each config plays the same clip, (kClipHigh, 1), so configs differ only in their timing.
AnimationFiles::ClipConfig Config(int32_t offset, int32_t blendIn, int32_t blendOut, float timeScale)
{
    AnimationFiles::ClipConfig c;
    c.clip = AnimationFiles::ClipReference(kClipHigh, 1);
    c.startOffset = offset;
    c.blendInTime = blendIn;
    c.blendOutTime = blendOut;
    c.timeScale = timeScale;
    return c;
}

Animation Tree()
{
    Animation a;
    a.name = "tree";
    a.clipConfigs = {Config(0, 0, 0, 1.0f), Config(20, 10, 10, 2.0f), Config(0, 5, 5, 0.5f)};
    AnimationFiles::BlendNode root;
    root.flags = 1;
    // An input is a node flag, an index and a position. The root takes config 0 at 0, node 1 at
    // 0.5 and node 2 at 1, so both other nodes, stored as versions 1 and 2, are reached from it.
    root.inputs = {{false, 0, 0.0f}, {true, 1, 0.5f}, {true, 2, 1.0f}};
    AnimationFiles::BlendNode pair;
    pair.version = 1;
    pair.inputs = {{false, 1, 0}, {false, 2, 0}};
    AnimationFiles::BlendNode old;
    old.version = 2;
    old.inputs = {{false, 2, 0.0f}, {false, 0, 0.0f}, {false, 1, 1.0f}};
    a.blendNodes = {root, pair, old};
    // Two events share tick 40, so equal times occur in the file; their tags still tell them
    // apart.
    a.timedEvents = {TestEvent(5, 1), TestEvent(40, 2), TestEvent(40, 3), TestEvent(100, 4)};
    a.startEvents = {TestEvent(0, 5)};
    a.endEvents = {TestEvent(0, 6)};
    AnimationFiles::IkInterval interval;
    // The start lies after the end, 0.8 against 0.2. The version 3 interval below gives ticks
    // instead of phases.
    interval.startPhase = 0.8f;
    interval.endPhase = 0.2f;
    AnimationFiles::IkInterval timed;
    timed.version = 3;
    timed.startTime = 10;
    timed.endTime = 50;
    a.ikIntervals = {interval, timed};
    return a;
}

Animation Old(uint32_t version)
{
    Animation a = Tree();
    a.version = version;
    a.flags = 0x02;
    a.clip = AnimationFiles::ClipReference(kClipHigh, 1);
    return a;
}

// Bit 0 of the selector must agree with withAnimation and bit 7 must be clear, or the target would
// expect blocks that Bytes did not write. Without withAnimation the animation is ignored.
struct Seed
{
    const char* name;
    uint8_t selector;
    Clip clip;
    bool withAnimation;
    Animation animation;
};

std::vector<Seed> Seeds()
{
    return {
        {"clip_v4", 0, Walk(4), false, {}},
        {"clip_v3_tail", 2, Walk(3), false, {}},
        {"clip_shared_keys", 4, Shared(), false, {}},
        {"animation_tree", 1, Walk(4), true, Tree()},
        {"animation_v5_sorted", 3, Shared(), true, Old(5)},
        {"animation_v3", 0x15, Walk(4), true, Old(3)},
        {"animation_v2", 0x27, Walk(4), true, Old(2)},
    };
}

// The configuration and table seeds.
struct BlockSeed
{
    const char* name;
    uint8_t selector;
    std::function<void(ObjectFileWriter&)> block;
};

std::vector<BlockSeed> BlockSeeds()
{
    AnimationFiles::BlendNodeConfig config;
    config.name = "aim";
    AnimationFiles::BlendNodeEntry up;
    up.name = "up";
    // The low 16 bits of a sub-handle are the slot: up is 0, and side is 2 because the null entry
    // takes slot 1.
    up.subHandle = 0x00A30000;
    AnimationFiles::BlendNodeEntry none;
    none.null = true;
    AnimationFiles::BlendNodeEntry side = up;
    side.name = "side";
    side.subHandle = 0x00B70002;
    side.flags = 0;
    config.entries = {up, none, side};
    config.flags = 0x02;

    AnimationFiles::TransitionTable table;
    table.name = "moves";
    AnimationFiles::Transition fromNothing;
    fromNothing.blendTime = 30;
    fromNothing.flags = 2;
    AnimationFiles::Transition any;
    // The reading test gives the table this same GUID, so the rule refers to its own table.
    any.fromTable = AnimationFiles::TransitionTableReference(0x7AB, 1);
    any.blendTime = 50;
    AnimationFiles::Transition exact = any;
    // Narrows the rule above to one category: 0x00910001 is the sub-handle of run, at index 1.
    exact.fromCategory = 0x00910001;
    exact.blendTime = 12;
    exact.startPhase = 0.5f;
    exact.flags = 0;
    AnimationFiles::TransitionCategory walk;
    walk.name = "walk";
    walk.subHandle = 0x00570000;
    walk.doneLeadTime = 45;
    walk.transitions = {fromNothing, any, exact};
    AnimationFiles::TransitionCategory run;
    run.name = "run";
    run.subHandle = 0x00910001;
    run.transitions = {exact, fromNothing};
    table.categories = {walk, run};

    // The lambdas hold copies, because config and table are gone by the time a caller runs them.
    return {
        {"blend_node_config", 0x80, [config](ObjectFileWriter& w) { AnimationFiles::BlendNodeConfigBlock(w, config); }},
        {"transition_table", 0x81, [table](ObjectFileWriter& w) { AnimationFiles::TransitionTableBlock(w, table); }},
    };
}

std::vector<uint8_t> Bytes(const Seed& s)
{
    return SelectorSeed(s.selector, [&s](ObjectFileWriter& w) {
        AnimationFiles::ClipBlock(w, s.clip);
        // The animation must follow the clip, as ReadWhole takes both from one file in this order.
        if (s.withAnimation)
            AnimationFiles::AnimationBlock(w, s.animation);
    });
}

using AnimationFuzzSeeds = AnimationFixture;

TEST_F(AnimationFuzzSeeds, ConfigurationAndTableSeedsReadWhole)
{
    for (const BlockSeed& s : BlockSeeds())
    {
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> bytes = SelectorSeed(s.selector, s.block);
        auto file = Open(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
        cBase* object = s.selector % 2 == 0 ? static_cast<cBase*>(Make<eAnimationBlendNodeConfig>(cGUID(0xAB0, 1)))
                                            : static_cast<cBase*>(Make<eAnimationTransitionTable>(cGUID(0x7AB, 1)));
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->Read(*file, &game.pool));
    }
}

// The seeds are files the readers take whole.
TEST_F(AnimationFuzzSeeds, ReadWhole)
{
    uint32_t low = 1;
    for (const Seed& s : Seeds())
    {
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> bytes = Bytes(s);
        auto file = Open(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
        eAnimationClip* clip = MakeClip(low++);
        EXPECT_TRUE(clip->Read(*file, &game.pool));
        if (!s.withAnimation)
            continue;
        auto* animation = static_cast<eAnimation*>(eAnimation::New(&game.pool, nullptr));
        // Put in the fixture's list before reading, so it is there even when the read fails.
        m_animations.push_back(animation);
        EXPECT_TRUE(animation->Read(*file, &game.pool));
        // Tree has three configs, so an empty list after a successful read means they were
        // dropped.
        EXPECT_GT(animation->GetClipConfigs().GetSize(), 0);
    }
}

TEST(AnimationFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& s : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_animation" / s.name, Bytes(s));
    for (const BlockSeed& s : BlockSeeds())
        CheckOrWriteSeed(corpus / "fuzz_animation" / s.name, SelectorSeed(s.selector, s.block));
}
} // namespace
