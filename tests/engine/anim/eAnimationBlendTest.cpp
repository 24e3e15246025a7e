// Evaluating animations: the blend tree at the blend values, the fades of
// clip configs over the timeline, the phase, done and the timed events, and
// trees and node ranges that cannot be evaluated.
#include "engine/anim/eAnimation.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "tests/engine/anim/AnimationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace AnimationTest;
using AnimationFiles::Animation;
using AnimationFiles::BlendInput;
using AnimationFiles::BlendNode;
using AnimationFiles::ClipConfig;

// Clips by GUID low word. Node 1 of the constant clips sits at x = value;
// the ramps' node 1 follows the time (x = ticks / 64).
enum : uint32_t
{
    // Small clips with known positions are loaded once per test, and animations built from configs
    // and blend nodes are read back and evaluated through GetKeys. Evaluate fills its output with
    // a byte pattern first, so a test can tell a written key from one left alone. Most
    // expectations come down to node 1's x, a weight, the new phase and the tags of the events
    // passed. Later tests turn to refused trees and node ranges, the depth limit, damaged blocks,
    // and the blending of two key arrays.
    kA = 1,      // x 1
    kB = 2,      // x 2, its scale not applied
    kBKeeps = 3, // as B, keeping its partner
    kC = 4,      // x 4
    kRamp100 = 5,
    kRamp200 = 6,
    kFade = 7,    // 384 ticks
    kLoop = 8,    // 512 ticks, looping
    kOnce = 9,    // 512 ticks, not looping
    kEighths = 10 // + k: x = k, for k = 1 .. 8
};

ClipConfig Config(uint32_t low)
{
    ClipConfig c;
    c.clip = AnimationFiles::ClipReference(kClipHigh, low);
    return c;
}

// Inputs keep the order given, which matters because the tree looks at neighbouring pairs with
// rising positions.
BlendNode Node(std::vector<BlendInput> inputs, uint8_t flags = 0)
{
    BlendNode n;
    n.flags = flags;
    n.inputs = std::move(inputs);
    return n;
}

// An input that plays a clip config, named by its index in the animation. An index past the
// configs can be written on purpose; 200 is used for that below.
BlendInput In(uint8_t config, float position)
{
    return {false, config, position};
}

// An input that takes the result of another blend node. Nothing here prevents a node from naming
// itself, which two tests rely on.
BlendInput Sub(uint8_t node, float position)
{
    return {true, node, position};
}

// The root is signed so that a test can store -1. Without nodes the default root of 0 names
// nothing, and config 0 plays alone.
Animation Plays(std::vector<ClipConfig> configs, std::vector<BlendNode> nodes = {}, int16_t root = 0)
{
    Animation a;
    a.clipConfigs = std::move(configs);
    a.blendNodes = std::move(nodes);
    a.rootBlendNode = root;
    return a;
}

class AnimationBlending : public AnimationFixture
{
protected:
    void SetUp() override
    {
        AnimationFiles::Clip b = ConstantClip(2.0f, 3, 31, 600);
        // Only track 1, the one the tests look at, loses its scale.
        b.trackFlags[1] |= AnimationFiles::kScaleNotApplied;
        // Copied after the flag is set, so this clip also leaves its scale out and differs from b
        // only in keeping its partner.
        AnimationFiles::Clip keeps = b;
        keeps.keepsPartner = true;
        // Six frames 20 ticks apart last 5 x 20 = 100 ticks; the eleven frames below last 200.
        AnimationFiles::Clip ramp100 = RampClip(3, 6, 20);
        ramp100.loops = false;
        AnimationFiles::Clip ramp200 = RampClip(3, 11, 20);
        ramp200.loops = false;
        AnimationFiles::Clip once = ConstantClip(1.0f, 3, 27, 512);
        once.loops = false;
        LoadClip(ConstantClip(1.0f, 3, 31, 600), kA);
        LoadClip(b, kB);
        LoadClip(keeps, kBKeeps);
        LoadClip(ConstantClip(4.0f, 3, 31, 600), kC);
        LoadClip(ramp100, kRamp100);
        LoadClip(ramp200, kRamp200);
        LoadClip(ConstantClip(1.0f, 3, 21, 384), kFade);
        LoadClip(ConstantClip(1.0f, 3, 27, 512), kLoop);
        LoadClip(once, kOnce);
        // Clips 11 to 18, whose node 1 stands at x = 1 to 8.
        for (uint32_t k = 1; k <= 8; ++k)
            LoadClip(ConstantClip(static_cast<float>(k), 3, 31, 600), kEighths + k);
    }
};

// Marks an expectation that a case leaves open. It has to be tested with isnan, since a NaN
// compares unequal even to itself.
constexpr float kAny = std::numeric_limits<float>::quiet_NaN();

// The cases fill the first fields by position, from what to capacity, so reordering these shifts
// the values in the tests below without a compile error in many places. The expected fields are
// set by name.
struct Case
{
    const char* what = "";
    std::function<Animation()> animation = {};
    std::vector<float> blendValues = {};
    float phase = 0.0f;
    int dt = 0;
    int doneLead = 0;
    bool doneIn = false;
    // Must not exceed 8, the size of the events array in Outcome.
    int capacity = 8;
    // Expected.
    bool ok = true;
    float phaseOut = kAny;
    bool valid = true;
    bool done = false;
    // Compared in each valid or invalid case, so leaving it empty demands that no event was
    // reported.
    std::vector<int> events = {};
    float x = kAny; // node 1's position
    float positionWeight = 1.0f;
    float scaleWeight = kAny;
};

// What one GetKeys call left behind. The phase and done go in and come out through the same
// fields, and numEvents goes in as the capacity and comes out as the count.
struct Outcome
{
    bool ok, valid, done;
    float phase;
    int numEvents;
    eAnimationClipKey keys[eAnimation::kMaxKeys];
    const eAnimationEvent* events[8];
};

// Runs GetKeys once on an animation already read; the builder in c is not called here. The end is
// exclusive, so the default range covers nodes 1 and 2.
Outcome Evaluate(const eAnimation* animation, const Case& c, int first = 1, int end = 3)
{
    Outcome o;
    // The same pattern that Untouched compares against; the two must change together.
    std::memset(o.keys, 0x7F, sizeof o.keys);
    std::memset(o.events, 0, sizeof o.events);
    o.phase = c.phase;
    o.done = c.doneIn;
    // Starts false, so a true result must have been set by the call.
    o.valid = false;
    o.numEvents = c.capacity;
    std::vector<float> values = c.blendValues;
    // Pads the blend values with zeros, so a case lists only the ones it needs. More than 64 would
    // be cut off.
    values.resize(64, 0.0f);
    o.ok = animation->GetKeys(&o.phase, c.dt, first, end, values.data(), o.keys, &o.numEvents, o.events,
                              c.doneLead, &o.done, &o.valid);
    return o;
}

// Compares raw bytes, so a write to a single field of the key is enough to make this false.
bool Untouched(const eAnimationClipKey& key)
{
    uint8_t pattern[sizeof key];
    std::memset(pattern, 0x7F, sizeof pattern);
    return std::memcmp(&key, pattern, sizeof key) == 0;
}

TEST_F(AnimationBlending, EvaluatesTheTreeAtThePhase)
{
    // Clips at x = 1, 2 and 4 sit at positions 0, 0.5 and 1, with the middle clip chosen by the
    // case.
    const auto three = [](uint32_t middle) {
        return Plays({Config(kA), Config(middle), Config(kC)},
                     {Node({In(0, 0.0f), In(1, 0.5f), In(2, 1.0f)})});
    };
    const auto fade = [] {
        ClipConfig c = Config(kFade);
        // The config starts at tick 128 and its clip lasts 384, so the whole animation is 512
        // ticks long.
        c.startOffset = 128;
        c.blendInTime = 64;
        c.blendOutTime = 128;
        Animation a = Plays({c});
        a.timedEvents = {TestEvent(100, 1), TestEvent(200, 2)};
        return a;
    };
    const auto ramps = [](uint8_t flags) {
        return Plays({Config(kRamp100), Config(kRamp200)}, {Node({In(0, 0.0f), In(1, 1.0f)}, flags)});
    };
    const auto withEvents = [](uint32_t clip) {
        Animation a = Plays({Config(clip)});
        // Over 512 ticks these events lie at phases 0.0625, 0.5, 0.875 and 0.9375.
        a.timedEvents = {TestEvent(32, 1), TestEvent(256, 2), TestEvent(448, 3), TestEvent(480, 4)};
        return a;
    };
    // Node 0 blends nodes 1 and 2, these blend nodes 3 to 6, and the last four each blend two
    // neighbouring clips.
    const auto eighths = [] {
        std::vector<ClipConfig> configs;
        for (uint32_t k = 1; k <= 8; ++k)
            configs.push_back(Config(kEighths + k));
        return Plays(configs,
                     {Node({Sub(1, 0.0f), Sub(2, 1.0f)}), Node({Sub(3, 0.0f), Sub(4, 1.0f)}),
                      Node({Sub(5, 0.0f), Sub(6, 1.0f)}), Node({In(0, 0.0f), In(1, 1.0f)}),
                      Node({In(2, 0.0f), In(3, 1.0f)}), Node({In(4, 0.0f), In(5, 1.0f)}),
                      Node({In(6, 0.0f), In(7, 1.0f)})});
    };

    std::vector<Case> cases;
    const auto add = [&](Case c) { cases.push_back(std::move(c)); };
    {
        // The second config at x = 4 must have no influence.
        Case c{"without nodes config 0 plays alone", [] { return Plays({Config(kA), Config(kC)}); }};
        c.x = 1.0f;
        c.scaleWeight = 1.0f;
        add(c);
    }
    {
        // The value falls exactly on the middle input, so the scale comes from that clip alone and
        // carries no weight.
        Case c{"a value on an inner input plays that input alone", [&] { return three(kB); }, {0.5f}};
        c.x = 2.0f;
        c.scaleWeight = 0.0f;
        add(c);
    }
    {
        // Its partner stays in the blend: it brings the scale that the
        // input does not apply.
        Case c{"unless the input keeps its partner", [&] { return three(kBKeeps); }, {0.5f}};
        c.x = 2.0f;
        c.scaleWeight = 1.0f;
        add(c);
    }
    {
        // 0.25 is halfway from 0 to 0.5, so x = 1 + 0.5 x (2 - 1) = 1.5. The first clip applies
        // its scale, which gives the blend full scale weight.
        Case c{"between two inputs", [&] { return three(kB); }, {0.25f}};
        c.x = 1.5f;
        c.scaleWeight = 1.0f;
        add(c);
    }
    {
        Case c{"below the first input: the first", [&] { return three(kB); }, {-3.0f}};
        c.x = 1.0f;
        add(c);
    }
    {
        Case c{"above the last input: the last", [&] { return three(kB); }, {7.0f}};
        c.x = 4.0f;
        add(c);
    }
    {
        // The pair at 0 and 0 does not rise, so the pair at 0 and 1 is used. The value 0 is its
        // start, which is the second clip at x = 2.
        Case c{"an equal-position pair is passed over",
               [] { return Plays({Config(kA), Config(kB), Config(kC)}, {Node({In(0, 0), In(1, 0), In(2, 1)})}); },
               {0.0f}};
        c.x = 2.0f;
        add(c);
    }
    {
        // Halfway between the second clip at 2 and the third at 4 gives 3; the first clip plays no
        // part.
        Case c{"the next rising pair blends",
               [] { return Plays({Config(kA), Config(kB), Config(kC)}, {Node({In(0, 0), In(1, 0), In(2, 1)})}); },
               {0.5f}};
        c.x = 3.0f;
        add(c);
    }
    {
        // Length 100 + 0.5 x (200 - 100) = 150 (30 ticks are 0.2 of it); at
        // phase 0.5 (tick 75) the clips play at 150/100 and 150/200 of their
        // speed: ticks 50 and 100.
        Case c{"a synchronised node blends the lengths", [&] { return ramps(1); }, {0.5f}, 0.3f, 30};
        c.phaseOut = 0.5f;
        // The clips stand at 50 / 64 and 100 / 64, and half of each makes 75 / 64.
        c.x = 75.0f / 64.0f;
        add(c);
    }
    {
        // The longer length, 200 (20 ticks are 0.1 of it); each clip at its
        // own speed: at phase 0.5 tick 100 of both.
        Case c{"an unsynchronised node takes the longer length", [&] { return ramps(0); }, {0.5f}, 0.4f, 20};
        c.phaseOut = 0.5f;
        c.x = 100.0f / 64.0f;
        add(c);
    }
    // The fade clip starts at tick 128 of 512 and lasts 384 ticks, fading in
    // over 64 and out over 128 ticks.
    const struct
    {
        int tick;
        // The weights follow 3t² - 2t³. Fading in, tick 16 has t = 16 / 64 = 0.25, so 0.1875 -
        // 0.03125 = 0.15625. Fading out, tick 352 has t = (384 - 352) / 128 = 0.25 and the same
        // weight.
        float weight;
    } fades[] = {{16, 0.15625f}, {32, 0.5f}, {64, 1.0f}, {200, 1.0f}, {320, 0.5f}, {352, 0.15625f}};
    for (const auto& f : fades)
    {
        Case c{"a fading config", fade};
        // The phase is measured over the whole animation, so the config's start is added first:
        // tick 16 becomes 144 / 512 = 0.28125.
        c.phase = static_cast<float>(128 + f.tick) / 512.0f;
        c.phaseOut = c.phase;
        c.x = 1.0f;
        c.positionWeight = f.weight;
        add(c);
    }
    // One tick before the start, the first tick after the last, and phase 0. The end is exclusive:
    // tick 384 is already outside.
    for (int tick : {-1, 384, -128})
    {
        Case c{"outside the config: nothing carries weight", fade};
        c.phase = static_cast<float>(128 + tick) / 512.0f;
        // The call still succeeds, since ok keeps its default of true; only valid tells that there
        // is no pose to use.
        c.valid = false;
        add(c);
    }
    {
        // Events from the previous phase to the new one.
        Case c{"the events passed", [&] { return withEvents(kLoop); }, {}, 0.0625f, 256};
        c.phaseOut = 0.5625f;
        // The step runs from 0.0625 to 0.0625 + 256 / 512 = 0.5625. Event 1 lies exactly on the
        // starting phase and is included.
        c.events = {1, 2};
        c.x = 1.0f;
        add(c);
    }
    {
        // 0.875 + 128 / 512 = 1.125 wraps to 0.125. The events come in the order they are passed,
        // the two before the end first and then event 1 from the new round.
        Case c{"a looping phase wraps", [&] { return withEvents(kLoop); }, {}, 0.875f, 128};
        c.phaseOut = 0.125f;
        c.events = {3, 4, 1};
        add(c);
    }
    {
        // The phase is already at 1 and past the lead, yet without a time step done stays false.
        Case c{"dt 0: no events, done unchanged", [&] { return withEvents(kOnce); }, {}, 1.0f, 0, 64};
        c.phaseOut = 1.0f;
        add(c);
    }
    {
        // The phase moves on as usual although there is no room to report the events it passes.
        Case c{"capacity 0: no events", [&] { return withEvents(kLoop); }, {}, 0.0625f, 256};
        c.capacity = 0;
        c.phaseOut = 0.5625f;
        add(c);
    }
    {
        // Done begins at 1 - 64 / 512 = 0.875, and this step reaches only 0.625 + 0.125 = 0.75. No
        // event lies in between.
        Case c{"before the lead: not done", [&] { return withEvents(kOnce); }, {}, 0.625f, 64, 64};
        c.phaseOut = 0.75f;
        add(c);
    }
    {
        // 0.75 + 0.125 lands exactly on 0.875, which already counts as done. Event 4 at 0.9375
        // lies beyond the new phase and is reported all the same.
        Case c{"done from 1 - lead / length", [&] { return withEvents(kOnce); }, {}, 0.75f, 64, 64};
        c.phaseOut = 0.875f;
        c.done = true;
        c.events = {3, 4}; // to the end once done
        add(c);
    }
    {
        // 0.9375 + 0.125 would be 1.0625, and a clip that does not loop is held at 1.
        Case c{"a phase past the end stops at 1", [&] { return withEvents(kOnce); }, {}, 0.9375f, 64, 0};
        c.phaseOut = 1.0f;
        c.done = true;
        c.events = {4};
        add(c);
    }
    {
        // The step passes events 1 and 2, at ticks 32 and 256, but done was already set on entry.
        // The phase still advances.
        Case c{"once done no more events", [&] { return withEvents(kOnce); }, {}, 0.0f, 300, 0, true};
        c.phaseOut = 300.0f / 512.0f;
        c.done = true;
        add(c);
    }
    {
        // 1 - 1024 / 512 is below 0, so the first step is already done and brings all four events,
        // although the phase has only reached 0.0625.
        Case c{"a lead longer than the animation", [&] { return withEvents(kOnce); }, {}, 0.0f, 32, 1024};
        c.phaseOut = 0.0625f;
        c.done = true;
        c.events = {1, 2, 3, 4};
        add(c);
    }
    {
        // Pairs of 1..8 at 0.5 at each of three levels.
        Case c{"a three-level tree", eighths, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}};
        // The lowest nodes give 1.5, 3.5, 5.5 and 7.5, the middle ones 2.5 and 6.5, and the root
        // 4.5.
        c.x = 4.5f;
        add(c);
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const eAnimation* animation = ReadAnimation(c.animation());
        const Outcome o = Evaluate(animation, c);
        // Ends the test on a mismatch, since the checks that follow read outputs that depend on
        // the call's result.
        ASSERT_EQ(o.ok, c.ok);
        EXPECT_EQ(o.valid, c.valid);
        EXPECT_EQ(o.done, c.done);
        if (!std::isnan(c.phaseOut))
        {
            EXPECT_FLOAT_EQ(o.phase, c.phaseOut);
        }
        std::vector<int> tags;
        for (int i = 0; i < o.numEvents; ++i)
            tags.push_back(static_cast<const TestAnimationEvent*>(o.events[i])->tag);
        EXPECT_EQ(tags, c.events);
        if (!c.valid)
        {
            // Without any weight the keys are left as they were, so a caller must look at valid
            // before using them.
            EXPECT_TRUE(Untouched(o.keys[1]));
            continue;
        }
        // Node 0 is below the first node; node 3 is not asked for.
        EXPECT_EQ(o.keys[0].positionWeight, 0.0f);
        EXPECT_TRUE(Untouched(o.keys[3]));
        EXPECT_EQ(o.keys[1].positionWeight, c.positionWeight);
        if (!std::isnan(c.x))
        {
            EXPECT_FLOAT_EQ(o.keys[1].position.x, c.x);
        }
        if (!std::isnan(c.scaleWeight))
        {
            EXPECT_EQ(o.keys[1].scaleWeight, c.scaleWeight);
        }
    }
}

// What cannot be evaluated returns false with the phase, the keys and the
// events as they were; inputs that name nothing yield nothing.
TEST_F(AnimationBlending, TreesThatCannotBeEvaluated)
{
    // No clip is loaded under low word 77, so the reference cannot resolve.
    ClipConfig missing = Config(77);
    ClipConfig null;
    null.null = true;
    BlendNode nullNode;
    nullNode.null = true;
    struct Failing
    {
        const char* what;
        Animation animation;
    };
    // A bad config 0 is not replaced by the good config after it. With nodes, an input that yields
    // nothing is tolerated while another can play, so these trees fail only when nothing is left.
    const Failing failing[] = {
        {"no config", Plays({})},
        {"config 0 is null", Plays({null, Config(kA)})},
        {"config 0's clip does not resolve", Plays({missing, Config(kA)})},
        {"the root past the nodes", Plays({Config(kA)}, {Node({In(0, 0), In(0, 1)})}, 1)},
        {"a negative root", Plays({Config(kA)}, {Node({In(0, 0), In(0, 1)})}, -1)},
        {"a node without inputs", Plays({Config(kA)}, {Node({})})},
        {"a single input", Plays({Config(kA)}, {Node({In(0, 0)})})},
        {"no rising pair", Plays({Config(kA)}, {Node({In(0, 1), In(0, 0)})})},
        {"inputs that name nothing", Plays({Config(kA)}, {Node({In(200, 0), Sub(200, 1)})})},
        {"inputs of a missing clip", Plays({missing}, {Node({In(0, 0), In(0, 1)})})},
        {"a null root node", [&] {
             Animation a = Plays({Config(kA)});
             a.blendNodes = {nullNode};
             return a;
         }()},
        {"a node made only of itself", Plays({Config(kA)}, {Node({Sub(0, 0), Sub(0, 1)})})},
    };
    for (const Failing& f : failing)
    {
        SCOPED_TRACE(f.what);
        const eAnimation* animation = ReadAnimation(f.animation);
        // The step of 60 ticks would move the phase if the evaluation went ahead, so an unchanged
        // 0.25 shows that it stopped before writing it.
        Case c{f.what, nullptr, {0.5f}, 0.25f, 60};
        const Outcome o = Evaluate(animation, c);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.phase, 0.25f);
        // The count went in as 8 and must come back as 0, so a caller that loops over it sees no
        // stale events.
        EXPECT_EQ(o.numEvents, 0);
        // A failed call reports valid as true, so valid means something only when the return value
        // is true.
        EXPECT_TRUE(o.valid);
        EXPECT_TRUE(Untouched(o.keys[1]));
    }

    // An input past the configs yields nothing; its partner plays alone.
    const eAnimation* partial = ReadAnimation(Plays({Config(kA)}, {Node({In(0, 0), In(200, 1)})}));
    // The value 1 sits exactly on the input that names nothing, and the result is still the other
    // input at x = 1.
    Case c{"", nullptr, {1.0f}};
    const Outcome o = Evaluate(partial, c);
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.valid);
    EXPECT_EQ(o.keys[1].position.x, 1.0f);
}

// Node ranges the scratch keys cannot hold, or that run backwards, are
// refused and nothing is written.
TEST_F(AnimationBlending, RefusesNodeRangesOutsideTheScratchKeys)
{
    const eAnimation* animation = ReadAnimation(Plays({Config(kA)}));
    const struct
    {
        // The end is exclusive: 0 to 125 is the widest range accepted, and one node more is
        // refused. An empty range such as 2 to 2 is accepted, but an end before its start or a
        // negative start is not.
        int first, end;
        bool ok;
    } ranges[] = {{0, 125, true}, {0, 126, false}, {3, 2, false}, {-1, 2, false}, {2, 2, true}};
    for (const auto& r : ranges)
    {
        SCOPED_TRACE(testing::Message() << r.first << " .. " << r.end);
        // A few keys more than any range asks for, so a write past 125 would land in the array and
        // show up in the pattern.
        std::vector<eAnimationClipKey> keys(130);
        std::memset(keys.data(), 0x7F, keys.size() * sizeof(eAnimationClipKey));
        float phase = 0.5f;
        int events = 4;
        bool done = false, valid = false;
        // The animation has no blend nodes, so one blend value is enough.
        const float values[1] = {0};
        const eAnimationEvent* found[4];
        EXPECT_EQ(animation->GetKeys(&phase, 10, r.first, r.end, values, keys.data(), &events, found, 0, &done,
                                     &valid),
                  r.ok);
        if (!r.ok)
        {
            // With 10 ticks to add, the phase would have moved if the range had been checked too
            // late.
            EXPECT_EQ(phase, 0.5f);
            for (const eAnimationClipKey& k : keys)
                EXPECT_TRUE(Untouched(k));
        }
    }
}

// The deepest tree the records allow: a chain of 32 nodes, each blending a
// clip with the next node, blends 125 nodes at every level (a scratch array
// of keys per level on the stack). A chain one node longer loses its last
// node to the limit and still evaluates; a node that names itself uses up
// the records and evaluates as far as they reach.
TEST_F(AnimationBlending, TheDeepestTreeTheRecordsAllow)
{
    // Node i stands at 0.125 x i in this clip and at 0.25 x i in the next, so any blend of the two
    // lies between those bounds.
    LoadClip(ConstantClip(0.125f, 125, 31, 600), 100);
    LoadClip(ConstantClip(0.25f, 125, 31, 600), 101);
    const auto chain = [](int length) {
        std::vector<BlendNode> nodes;
        // Writes all nodes but the last, each pointing to the one after it. The last blends the
        // two clips, so the intact chain ends without a missing node.
        for (int i = 0; i + 1 < length; ++i)
            nodes.push_back(Node({In(0, 0), Sub(static_cast<uint8_t>(i + 1), 1)}));
        nodes.push_back(Node({In(0, 0), In(1, 1)}));
        return Plays({Config(100), Config(101)}, nodes);
    };
    Animation selfish = Plays({Config(100)}, {Node({In(0, 0), Sub(0, 1)})});
    const struct
    {
        const char* what;
        Animation animation;
    } trees[] = {{"32 nodes", chain(32)}, {"33 nodes", chain(33)}, {"a node of itself", selfish}};
    for (const auto& t : trees)
    {
        SCOPED_TRACE(t.what);
        const eAnimation* animation = ReadAnimation(t.animation);
        // One value for every node of the longest chain, with room to spare; 0.5 makes each level
        // use both of its inputs.
        std::vector<float> values(40, 0.5f);
        std::vector<eAnimationClipKey> keys(125);
        float phase = 0.25f;
        int events = 0;
        bool done = false, valid = false;
        ASSERT_TRUE(animation->GetKeys(&phase, 0, 0, 125, values.data(), keys.data(), &events, nullptr, 0, &done,
                                       &valid));
        EXPECT_TRUE(valid);
        for (int node : {1, 60, 124})
        {
            EXPECT_EQ(keys[node].positionWeight, 1.0f);
            // The lower bound is inclusive because each level halves the distance to the first
            // clip. After 32 levels the share of the second clip is too small for a float to hold.
            EXPECT_GE(keys[node].position.x, 0.125f * static_cast<float>(node));
            EXPECT_LT(keys[node].position.x, 0.25f * static_cast<float>(node));
        }
    }
}

// Damaged animation blocks: cut off at any byte of their contents (their
// end moved in with them) or holding counts past their bytes. Each is
// refused or read in part; either way the animation evaluates, finds its
// events and its IK intervals without leaving its data.
TEST_F(AnimationBlending, DamagedAnimationsAreRefusedOrEvaluatedSafely)
{
    // The intervals below name this enumeration by the same GUID, (0xE0, 1), and its entry 1 by
    // 0x00010001. The IK template gets the same entry, so the interval search has something to
    // match.
    cEnumeration* ids = MakeEnumeration(cGUID(0xE0, 1), 2, true);
    auto* modelTemplate = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&game.pool, nullptr));
    auto* model = static_cast<eDynamicModel*>(eDynamicModel::New(&game.pool, nullptr));
    model->SetTemplatePointer(modelTemplate);
    auto* ik = static_cast<eDynamicModelIkTemplate*>(eDynamicModelIkTemplate::New(&game.pool, modelTemplate));
    ik->SetIkId(ids->Get(1));
    modelTemplate->GetIkTemplates().InsertAt(0, ik);

    ClipConfig faded = Config(kB);
    faded.startOffset = 40;
    faded.blendInTime = 30;
    faded.blendOutTime = 30;
    ClipConfig null;
    null.null = true;
    // Mixes a fading config, a null config, nested nodes and a node that reaches the first two
    // configs again, so a cut can fall in many kinds of data.
    Animation rich = Plays({Config(kA), faded, null, Config(kC)},
                           {Node({In(0, 0), Sub(1, 0.5f), Sub(2, 1)}, 1), Node({In(1, 0), In(3, 1)}),
                            Node({In(3, 0), In(0, 1)})});
    // Nodes of versions 1 and 2 beside the default one take the cuts through the older layouts as
    // well.
    rich.blendNodes[1].version = 1;
    rich.blendNodes[2].version = 2;
    rich.timedEvents = {TestEvent(10, 1), TestEvent(300, 2), TestEvent(590, 3)};
    rich.startEvents = {TestEvent(0, 4)};
    rich.doneEvents = {TestEvent(0, 5)};
    AnimationFiles::IkInterval interval;
    interval.ikId = {AnimationFiles::kEnumerationTypeId, 0xE0, 1};
    interval.ikEntry = 0x00010001;
    // This interval starts after it ends, 0.75 to 0.25, while the version 3 copy gives ticks 60 to
    // 500.
    interval.startPhase = 0.75f;
    interval.endPhase = 0.25f;
    AnimationFiles::IkInterval old = interval;
    old.version = 3;
    old.startTime = 60;
    old.endTime = 500;
    rich.ikIntervals = {interval, old};

    // Makes the calls that walk through an animation's data. Their results are not checked,
    // because a damaged animation may keep any part of its contents; the point is that the calls
    // return.
    const auto exercise = [&](const eAnimation* animation) {
        for (float phase : {0.0f, 0.4f, 0.99f})
            for (int dt : {0, 25, 700})
            {
                Case c{"", nullptr, {0.3f, 0.6f, 0.5f}, phase, dt, 60};
                Evaluate(animation, c);
                // An odd dt makes the end 124 and an even one 125, so the widest range and one
                // just below it are both used.
                Evaluate(animation, c, 0, 125 - dt % 2);
            }
        const eAnimationEvent* events[4];
        int count = 4;
        // Runs from 0.9 to 0.1, so the search starts behind the place where it ends.
        animation->GetTimedEvents(&count, events, 0.9f, 0.1f, false);
        const eAnimationIkInterval* intervals[4];
        animation->GetIkIntervals(4, intervals, 0.1f, model);
    };
    // The undamaged animation goes first, so a failure here is not caused by a cut.
    exercise(ReadAnimation(rich));

    ObjectFileWriter whole(false);
    const size_t start = whole.Size();
    AnimationFiles::AnimationBlock(whole, rich);
    const std::vector<uint8_t>& bytes = whole.Bytes();
    // From first to last are the block's contents without its opening and closing, which the loop
    // writes afresh around each shortened copy.
    const size_t first = start + 12;
    const size_t last = bytes.size() - 4;
    // Starts with no contents at all and ends one byte short of the whole.
    for (size_t cut = first; cut < last; ++cut)
    {
        SCOPED_TRACE(cut - first);
        auto* animation = static_cast<eAnimation*>(eAnimation::New(&game.pool, nullptr));
        m_animations.push_back(animation);
        auto file = OpenBlock([&](ObjectFileWriter& w) {
            // The new block closes right after the kept bytes, so the reader meets a block that is
            // consistent in itself but too short for what it should hold.
            w.BeginBlock(8);
            w.Bytes(bytes.data() + first, cut - first);
            w.EndBlock();
        });
        // The result is ignored on purpose: a cut may be refused or read in part, and both are
        // accepted.
        animation->Read(*file, &game.pool);
        exercise(animation);
    }

    // Counts that the block cannot hold.
    const auto raw = [&](const std::function<void(ObjectFileWriter&)>& body) {
        auto* animation = static_cast<eAnimation*>(eAnimation::New(&game.pool, nullptr));
        m_animations.push_back(animation);
        auto file = OpenBlock([&](ObjectFileWriter& w) {
            w.BeginBlock(8);
            w.ObjectPart("raw");
            body(w);
            w.EndBlock();
        });
        animation->Read(*file, &game.pool);
        // Whatever the reader made of the contents, the file must stand right after the block, or
        // the objects that follow would be misread.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        exercise(animation);
        return animation;
    };
    // The count claims over two billion configs with no bytes behind it, and the animation must
    // end up with none.
    EXPECT_EQ(raw([](ObjectFileWriter& w) { w.U32(0x7FFFFFFF); })->GetClipConfigs().GetSize(), 0);
    // Builds a body with one good config and one node of the given version. What follows the node
    // is well formed, so the damage stays inside the node's own block.
    const auto nodeWith = [](const std::function<void(ObjectFileWriter&)>& inputs, uint32_t version) {
        return [inputs, version](ObjectFileWriter& w) {
            w.U32(1);
            AnimationFiles::ClipConfigObject(w, Config(kA));
            w.U32(1).TypeId(AnimationFiles::kBlendNodeTypeId);
            w.BeginBlock(version);
            w.U8(0);
            inputs(w);
            w.EndBlock();
            w.U8(0).S16(0);
            for (int i = 0; i < 5; ++i)
                w.U32(0);
            w.StoredHandle(-1, 0, 0, 0, 0, "", false).U32(0);
            w.U32(0);
        };
    };
    // The version 4 node claims 0x10000000 inputs with six bytes after the count, and the version
    // 1 node claims 200 with two bytes.
    for (const auto& inputs : {nodeWith([](ObjectFileWriter& w) { w.U32(0x10000000).U8(0).U8(0).F32(0); }, 4),
                               nodeWith([](ObjectFileWriter& w) { w.U8(200).U8(0).U8(2); }, 1)})
    {
        eAnimation* animation = raw(inputs);
        // The slot stays in the array as null instead of being removed, so the list keeps the size
        // the file gave it and any code walking it must expect null.
        ASSERT_EQ(animation->GetBlendNodes().GetSize(), 1);
        EXPECT_EQ(animation->GetBlendNodes()[0], nullptr) << "a node whose block is refused is not kept";
    }
    // The model goes first because it was given a pointer to the template.
    delete model;
    delete modelTemplate;
}

// Blending two key arrays channel by channel: a side without weight gives
// way, partial weights fill in for each other.
TEST_F(AnimationBlending, BlendKeysChannelByChannel)
{
    // Both sides use one weight for all three channels, and x shows the fraction t really used,
    // since the positions are 1 and 3 and x = 1 + 2t.
    struct Case
    {
        float a, b, fraction;
        float x, weight;
    };
    // In each row the resulting weight is the larger of the two. The fraction is moved to suit the
    // weights: with 0.5 against 1, a fraction of 0 already gives t = 0.5 and x = 2.
    const Case cases[] = {
        {1.0f, 1.0f, 0.25f, 1.5f, 1.0f},  // full weights: the fraction
        {1.0f, 0.0f, 0.75f, 1.0f, 1.0f},  // the other side carries nothing
        {0.0f, 0.5f, 0.25f, 3.0f, 0.5f},  // this side carries nothing: the other's value and weight
        {0.5f, 1.0f, 0.0f, 2.0f, 1.0f},   // half weight gives way: t = 0.5
        {1.0f, 0.5f, 1.0f, 2.0f, 1.0f},   // t = 0 + 1 x (0.5 - 0) = 0.5
        {0.25f, 0.25f, 0.5f, 2.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b << " at " << c.fraction);
        eAnimationClipKey keys[2], other[2];
        // Key 0 lies outside the range blended below and must keep this pattern.
        std::memset(keys, 0x7F, sizeof keys);
        std::memset(other, 0x7F, sizeof other);
        keys[1].position = mVec3(1, 0, 0);
        keys[1].rotation = mQuat::Identity();
        keys[1].scale = mVec3(1, 1, 1);
        keys[1].positionWeight = keys[1].rotationWeight = keys[1].scaleWeight = c.a;
        other[1].position = mVec3(3, 0, 0);
        // Rotation and scale are the same on both sides, so for these channels only the weight is
        // tested.
        other[1].rotation = mQuat::Identity();
        other[1].scale = mVec3(1, 1, 1);
        other[1].positionWeight = other[1].rotationWeight = other[1].scaleWeight = c.b;
        // The result is written into the first array, over the keys it was made from.
        eAnimation::BlendKeys(1, 2, keys, other, c.fraction);
        EXPECT_FLOAT_EQ(keys[1].position.x, c.x);
        EXPECT_EQ(keys[1].positionWeight, c.weight);
        EXPECT_EQ(keys[1].rotationWeight, c.weight);
        EXPECT_TRUE(Untouched(keys[0]));
    }
}
} // namespace
