// Animations: the stored block by version, the cached longest config and
// loop bit, the timed events between two phases and the IK intervals active
// at a phase.
#include "engine/anim/eAnimation.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "tests/engine/anim/AnimationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace AnimationTest;
using AnimationFiles::Animation;
using AnimationFiles::ClipConfig;

using Animations = AnimationFixture;

// A config of the clip (kClipHigh, low).
ClipConfig Config(uint32_t low, int32_t offset = 0, float timeScale = 1.0f)
{
    // The offset adds to the config's span and the time scale multiplies the clip's length: for a
    // clip of 100 ticks, an offset of 50 gives 150, and so does a scale of 1.5.
    ClipConfig c;
    c.clip = AnimationFiles::ClipReference(kClipHigh, low);
    c.startOffset = offset;
    c.timeScale = timeScale;
    return c;
}

// The tags of the test events of an array, -1 for null ones.
std::vector<int> Tags(const cBaseArrayT<eAnimationEvent>& events)
{
    // The cast is unchecked, so the array may hold only TestAnimationEvent objects or null.
    std::vector<int> tags;
    for (int i = 0; i < events.GetSize(); ++i)
        tags.push_back(events[i] ? static_cast<const TestAnimationEvent*>(events[i])->tag : -1);
    return tags;
}

std::vector<int> Tags(const eAnimationEvent* const* events, int count)
{
    // Unlike the overload above, this one does not test for null: count must cover only entries
    // that were really written.
    std::vector<int> tags;
    for (int i = 0; i < count; ++i)
        tags.push_back(static_cast<const TestAnimationEvent*>(events[i])->tag);
    return tags;
}

TEST_F(Animations, ANewAnimationHasTheDefaults)
{
    auto* a = static_cast<eAnimation*>(eAnimation::New(&game.pool, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFlags(), 0);
    // The default is 0 even though there are no configs. Reading a block without configs gives -1
    // instead, so the two states can be told apart.
    EXPECT_EQ(a->GetLongestConfig(), 0);
    EXPECT_EQ(a->GetRootBlendNode(), 0);
    EXPECT_EQ(a->GetClipConfigs().GetSize(), 0);
    EXPECT_EQ(a->GetTimedEvents().GetSize(), 0);
    EXPECT_EQ(a->GetTransitionCategory().Get(), nullptr);
    // Made with the animation as owner but not added to its arrays, so the test deletes the config
    // and the interval itself, before their owner.
    auto* config = static_cast<eAnimationClipConfig*>(eAnimationClipConfig::New(&game.pool, a));
    EXPECT_EQ(config->GetStartOffset(), 0);
    EXPECT_EQ(config->GetTimeScale(), 1.0f);
    auto* interval = static_cast<eAnimationIkInterval*>(eAnimationIkInterval::New(&game.pool, a));
    // An interval stored as version 1 shows these same two values after reading, since that
    // version holds neither field.
    EXPECT_EQ(interval->GetRetargetTime(), -1.0f);
    EXPECT_TRUE(interval->GetUpdateDuringBlend());
    delete config;
    delete interval;
    delete a;
}

// A version-2 file holds one clip reference: one config with the defaults,
// nothing else.
TEST_F(Animations, VersionTwoPlaysOneClipWithTheDefaults)
{
    AnimationFiles::Clip stored = ConstantClip(1.0f, 2);
    // Turned off so that Loops() has to follow the clip; with a looping clip a wrong default could
    // pass unnoticed.
    stored.loops = false;
    // The clip has to exist before the animation is read, because the reference is resolved during
    // the read.
    eAnimationClip* clip = LoadClip(stored, 1);
    Animation a;
    a.version = 2;
    a.name = "old";
    // Version 2 uses this single reference; the list of configs stays empty in the stored data and
    // the reader has to make the one config itself.
    a.clip = AnimationFiles::ClipReference(kClipHigh, 1);
    eAnimation* animation = ReadAnimation(a);
    ASSERT_EQ(animation->GetClipConfigs().GetSize(), 1);
    const eAnimationClipConfig* config = animation->GetClipConfigs()[0];
    EXPECT_EQ(config->GetClip(), clip);
    EXPECT_EQ(config->GetOwner(), animation);
    EXPECT_EQ(config->GetStartOffset(), 0);
    EXPECT_EQ(config->GetBlendInTime(), 0);
    EXPECT_EQ(config->GetBlendOutTime(), 0);
    EXPECT_EQ(config->GetTimeScale(), 1.0f);
    EXPECT_EQ(animation->GetBlendNodes().GetSize(), 0);
    EXPECT_EQ(animation->GetTimedEvents().GetSize(), 0);
    EXPECT_EQ(animation->GetStartEvents().GetSize(), 0);
    EXPECT_EQ(animation->GetIkIntervals().GetSize(), 0);
    EXPECT_EQ(animation->GetLongestConfig(), 0);
    EXPECT_FALSE(animation->Loops());
    EXPECT_STREQ(animation->GetName(), "old");
}

// What each version stores: the transition category from 4, events in
// stored order from 6 (sorted by time before), IK intervals from 7, and bit
// 6 set with bit 1 before 8.
TEST_F(Animations, VersionsReadTheirFields)
{
    LoadClip(ConstantClip(1.0f, 2), 1);
    auto* table = Make<eAnimationTransitionTable>(cGUID(0x7AB, 1));
    // The false makes the enumeration one that does not number its entries in sequence, so the
    // entry's sub-handle is read back as stored and can be compared directly.
    auto* enumeration = MakeEnumeration(cGUID(0xE0, 1), 3, false);
    // Every version is built from the same content, so a difference in the result comes from the
    // version number alone.
    const auto build = [&](uint32_t version) {
        Animation a;
        a.version = version;
        a.clipConfigs = {Config(1)};
        // Bit 1 is set on purpose, as it is what makes versions before 8 gain bit 6. Bit 4 is
        // there to show that other bits pass through.
        a.flags = 0x02 | 0x10;
        a.rootBlendNode = 3;
        // Stored out of time order: times 30, 10, 20 carry tags 1, 2, 3. Sorted by time the tags
        // read 2, 3, 1, so the order shows whether a sort took place.
        a.timedEvents = {TestEvent(30, 1), TestEvent(10, 2), TestEvent(20, 3)};
        a.startEvents = {TestEvent(0, 10)};
        a.updateEvents = {TestEvent(0, 11), TestEvent(0, 12)};
        a.endEvents = {TestEvent(0, 13)};
        a.doneEvents = {TestEvent(0, 14)};
        a.transitionTable = {AnimationFiles::kTransitionTableTypeId, 0x7AB, 1};
        a.transitionCategory = 0x00030002;
        AnimationFiles::IkInterval interval;
        interval.ikId = {AnimationFiles::kEnumerationTypeId, 0xE0, 1};
        interval.ikEntry = enumeration->Get(1).GetSubHandle();
        interval.startPhase = 0.25f;
        interval.endPhase = 0.5f;
        a.ikIntervals = {interval};
        return a;
    };
    for (uint32_t version = 3; version <= 8; ++version)
    {
        SCOPED_TRACE(version);
        eAnimation* animation = ReadAnimation(build(version));
        // The stored flags are 0x12. Before version 8 bit 6 makes that 0x52, and the looping clip
        // adds bit 0: 0x53 for the older versions and 0x13 for version 8.
        EXPECT_EQ(animation->GetFlags(), version < 8 ? 0x52 + 1 : 0x12 + 1); // the clip loops: bit 0
        EXPECT_EQ(animation->GetRootBlendNode(), 3);
        EXPECT_EQ(Tags(animation->GetTimedEvents()), version < 6 ? std::vector<int>({2, 3, 1})
                                                                  : std::vector<int>({1, 2, 3}));
        EXPECT_EQ(Tags(animation->GetStartEvents()), std::vector<int>({10}));
        EXPECT_EQ(Tags(animation->GetUpdateEvents()), std::vector<int>({11, 12}));
        EXPECT_EQ(Tags(animation->GetEndEvents()), std::vector<int>({13}));
        EXPECT_EQ(Tags(animation->GetDoneEvents()), std::vector<int>({14}));
        EXPECT_EQ(animation->GetTimedEvents()[0]->GetOwner(), animation);
        EXPECT_EQ(animation->GetTransitionCategory().Get(), version >= 4 ? table : nullptr);
        // Before version 4 the sub-handle has to be 0 as well; a stored value must not leak in
        // without its table.
        EXPECT_EQ(static_cast<uint32_t>(animation->GetTransitionCategory().GetSubHandle()),
                  version >= 4 ? 0x00030002u : 0u);
        ASSERT_EQ(animation->GetIkIntervals().GetSize(), version >= 7 ? 1 : 0);
        if (version >= 7)
        {
            const eAnimationIkInterval* interval = animation->GetIkIntervals()[0];
            EXPECT_EQ(interval->GetIkId(), enumeration->Get(1));
            EXPECT_EQ(interval->GetStartPhase(), 0.25f);
            EXPECT_EQ(interval->GetEndPhase(), 0.5f);
        }
    }
    // Other versions are passed over whole.
    for (uint32_t version : {1u, 9u})
    {
        // Starts as true, so a false afterwards was set by the read. 1 and 9 lie just outside the
        // accepted range of 2 to 8.
        bool ok = true;
        eAnimation* animation = ReadAnimation(build(version), &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(animation->GetClipConfigs().GetSize(), 0);
    }
}

// Before version 6 the timed events are put in time order with a stable
// sort: events of equal time keep their file order, null ones come first.
TEST_F(Animations, EqualTimeEventsKeepTheirFileOrder)
{
    LoadClip(ConstantClip(1.0f, 2), 1);
    Animation a;
    a.version = 5;
    a.clipConfigs = {Config(1)};
    std::vector<std::pair<int, int>> stored; // time, tag
    // The times cycle through 0, 20, 40, 10, 30, so each of the five occurs eight times. With so
    // many ties, a sort that is not stable would very likely mix up the tags.
    for (int tag = 0; tag < 40; ++tag)
        stored.push_back({(tag * 7) % 5 * 10, tag});
    for (const auto& [time, tag] : stored)
        a.timedEvents.push_back(TestEvent(time, tag));
    AnimationFiles::Event none;
    none.null = true;
    // Put in the middle, after tags 0 to 16, so that it has to move to reach the front.
    a.timedEvents.insert(a.timedEvents.begin() + 17, none);
    eAnimation* animation = ReadAnimation(a);

    // The expected order is worked out separately: a stable sort by time alone, behind the -1 that
    // stands for the null event. It begins -1, 0, 5, 10, 15, the tags of time 0.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<int> expected{-1};
    for (const auto& entry : stored)
        expected.push_back(entry.second);
    EXPECT_EQ(Tags(animation->GetTimedEvents()), expected);
}

// The longest config is the first of the largest span; the loop bit comes
// from its clip alone.
TEST_F(Animations, TheLongestConfigAndTheLoopBit)
{
    // Both clips last 100 ticks and differ only in looping: clip 1 plays once, clip 2 loops. The
    // loop bit thus tells which config was taken as the longest.
    AnimationFiles::Clip once = ConstantClip(1.0f, 2, 2, 100);
    once.framePeriod = 100;
    once.loops = false;
    AnimationFiles::Clip looping = once;
    looping.loops = true;
    LoadClip(once, 1);
    LoadClip(looping, 2);
    ClipConfig null;
    null.null = true;
    struct Case
    {
        const char* what;
        std::vector<ClipConfig> configs;
        int longest;
        bool loops;
    };
    // With clips of 100 ticks, an offset of 50 or a scale of 1.5 gives a span of 150, which beats
    // 100. On equal spans the earlier config stays. A config whose clip does not resolve can still
    // be the longest when there is nothing better; the animation then does not loop. Without any
    // config the index is -1.
    const Case cases[] = {
        {"equal spans: the first", {Config(2), Config(1)}, 0, true},
        {"equal spans the other way", {Config(1), Config(2)}, 0, false},
        {"the longer one", {Config(2), Config(1, 50)}, 1, false},
        {"by time scale", {Config(1), Config(2, 0, 1.5f)}, 1, true},
        {"null configs are skipped", {null, Config(2)}, 1, true},
        {"a clip that does not resolve first", {Config(99), null}, 0, false},
        {"a clip that does not resolve later", {Config(2), Config(99)}, 0, true},
        {"no config", {}, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Animation a;
        a.clipConfigs = c.configs;
        eAnimation* animation = ReadAnimation(a);
        EXPECT_EQ(animation->GetLongestConfig(), c.longest);
        EXPECT_EQ(animation->Loops(), c.loops);
    }

    // More configs than a byte counts: the index of the longest still names
    // it.
    Animation many;
    // These 129 configs span 100 ticks each, and the one added after them spans 110 at index 129.
    // Kept in a signed byte, that index would turn into -127.
    for (int i = 0; i < 129; ++i)
        many.clipConfigs.push_back(Config(1));
    many.clipConfigs.push_back(Config(2, 10));
    eAnimation* animation = ReadAnimation(many);
    EXPECT_EQ(animation->GetLongestConfig(), 129);
    EXPECT_TRUE(animation->Loops());
    // The length is the span of the longest config: an offset of 10 plus 100 ticks of clip.
    EXPECT_EQ(animation->GetLength(), 110);
}

// The events whose time lies in [from, to) of a 600-tick animation, in
// order, wrapping over the end when to is below from.
TEST_F(Animations, TimedEventsBetweenTwoPhases)
{
    AnimationFiles::Clip clip = ConstantClip(1.0f, 2, 31, 600);
    LoadClip(clip, 1);
    Animation a;
    a.clipConfigs = {Config(1)};
    // The times sit on both sides of the bounds used below: 0.25 of 600 is 150 and 0.75 is 450.
    // The pairs 149/150 and 449/450 show that the start counts and the end does not.
    const int times[] = {0, 100, 149, 150, 300, 449, 450, 599};
    // The tag equals the time, so the expected lists below can be read as times.
    for (int time : times)
        a.timedEvents.push_back(TestEvent(time, time));
    AnimationFiles::Event none;
    none.null = true;
    // Lands between the events at 150 and 300, inside several of the ranges. It has to be skipped
    // without ending the search or using up capacity.
    a.timedEvents.insert(a.timedEvents.begin() + 4, none);
    eAnimation* animation = ReadAnimation(a);
    ASSERT_EQ(animation->GetLength(), 600);

    struct Case
    {
        float from, to;
        // When set, the range runs to the end of the animation and the upper phase is ignored.
        bool toEnd;
        int capacity;
        std::vector<int> tags;
    };
    // From 0.75 to 0.25 gives 450 and 599, then goes on from 0 to 149; a capacity of 3 cuts this
    // after the wrap. From 0.5 to the end also gives 450 and 599, although 0.6 is only tick 360.
    // Equal phases give nothing, not a whole turn.
    const Case cases[] = {
        {0.25f, 0.75f, false, 16, {150, 300, 449}},
        {0.75f, 0.25f, false, 16, {450, 599, 0, 100, 149}},
        {0.75f, 0.25f, false, 3, {450, 599, 0}},
        {0.25f, 0.75f, false, 2, {150, 300}},
        {0.5f, 0.6f, true, 16, {300, 449, 450, 599}},
        {0.0f, 0.0f, false, 16, {}},
        {0.25f, 0.75f, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (c.toEnd ? " to the end" : "")
                                        << ", capacity " << c.capacity);
        const eAnimationEvent* events[16] = {};
        // The count works both ways: it holds the capacity on entry and the number of events
        // written on return, so it has to be set again before each call.
        int count = c.capacity;
        animation->GetTimedEvents(&count, events, c.from, c.to, c.toEnd);
        EXPECT_EQ(Tags(events, count), c.tags);
        // Entries past the count have to stay untouched, which also shows that the capacity was
        // respected.
        for (int i = count; i < 16; ++i)
            EXPECT_EQ(events[i], nullptr);
    }

    // Without a longest config nothing is written.
    Animation empty;
    empty.timedEvents = {TestEvent(0, 1)};
    eAnimation* without = ReadAnimation(empty);
    const eAnimationEvent* events[2] = {};
    // The call has to bring this down to 0 even when there is nothing to search; left at 2, it
    // would make a caller read two null entries.
    int count = 2;
    without->GetTimedEvents(&count, events, 0.75f, 0.25f, true);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(events[0], nullptr);
}

// Stored times (versions before 4) become phases of the longest span,
// clamped to 0 .. 1; without a length they keep their defaults. Each
// version reads its own fields.
TEST_F(Animations, IkIntervalVersions)
{
    LoadClip(ConstantClip(1.0f, 2, 31, 600), 1);
    MakeEnumeration(cGUID(0xE0, 1), 2, false);
    struct Case
    {
        uint32_t version;
        // Without a clip the configs name GUIDs 99 and 98, which are not loaded, so there is no
        // length to divide a time by.
        bool withClip;
        int32_t start, end;
        float startPhase, endPhase, retarget;
        bool update;
    };
    // Over 600 ticks, 150 and 450 become 0.25 and 0.75; -60 is clamped to 0, and 900, which would
    // be 1.5, to 1. An end below the start is kept, as in 0.5 to 0.1. Version 4 takes the stored
    // phases and ignores the times. The retarget time is read from version 2 on and the update
    // flag from version 3.
    const Case cases[] = {
        {1, true, 150, 450, 0.25f, 0.75f, -1.0f, true},
        {2, true, -60, 900, 0.0f, 1.0f, 2.5f, true},
        {3, true, 300, 60, 0.5f, 0.1f, 2.5f, false},
        {3, false, 300, 60, 0.0f, 0.0f, 2.5f, false},
        {4, true, 0, 0, 0.375f, 0.125f, 2.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.withClip ? "" : " without clip"));
        AnimationFiles::IkInterval interval;
        interval.version = c.version;
        interval.ikId = {AnimationFiles::kEnumerationTypeId, 0xE0, 1};
        interval.startTime = c.start;
        interval.endTime = c.end;
        // Times and phases are both filled in, with values that do not agree, so a version that
        // read the wrong pair would be noticed.
        interval.startPhase = 0.375f;
        interval.endPhase = 0.125f;
        interval.retargetTime = 2.5f;
        // The opposite of the default, so a flag that was read can be told from one left alone.
        interval.updateDuringBlend = false;
        Animation a;
        // The second config spans half as much, 300 ticks. Dividing by it would turn 150 into 0.5
        // instead of 0.25, so this shows that the longest span is used.
        a.clipConfigs = {Config(c.withClip ? 1 : 99), Config(c.withClip ? 1 : 98, 0, 0.5f)};
        a.ikIntervals = {interval};
        eAnimation* animation = ReadAnimation(a);
        ASSERT_EQ(animation->GetIkIntervals().GetSize(), 1);
        const eAnimationIkInterval* read = animation->GetIkIntervals()[0];
        EXPECT_FLOAT_EQ(read->GetStartPhase(), c.startPhase);
        EXPECT_FLOAT_EQ(read->GetEndPhase(), c.endPhase);
        EXPECT_EQ(read->GetRetargetTime(), c.retarget);
        EXPECT_EQ(read->GetUpdateDuringBlend(), c.update);
    }
}

// The IK id's sub-handle takes magic 1 when its enumeration numbers its
// entries in sequence; of others it stays as stored.
TEST_F(Animations, IkIdsOfSequentialEnumerationsTakeMagicOne)
{
    // The last argument makes the first enumeration number its entries in sequence and the second
    // one not.
    MakeEnumeration(cGUID(0xE0, 1), 3, true);
    MakeEnumeration(cGUID(0xE0, 2), 3, false);
    struct Case
    {
        uint32_t low, stored, read;
    };
    // The magic sits in bits 16 to 30. 0x00050002 becomes 0x00010002, keeping index 2, and
    // 0x80070001 becomes 0x80010001, so the top bit has to survive as well.
    const Case cases[] = {
        {1, 0x00050002, 0x00010002},
        {1, 0x80070001, 0x80010001},
        {2, 0x00050002, 0x00050002},
        {3, 0x00050002, 0x00050002}, // no such enumeration: the value as stored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.stored);
        AnimationFiles::IkInterval interval;
        interval.ikId = {AnimationFiles::kEnumerationTypeId, 0xE0, c.low};
        interval.ikEntry = c.stored;
        Animation a;
        a.ikIntervals = {interval};
        eAnimation* animation = ReadAnimation(a);
        EXPECT_EQ(static_cast<uint32_t>(animation->GetIkIntervals()[0]->GetIkId().GetSubHandle()), c.read);
    }
}

// References resolve only to objects of the type they name.
TEST_F(Animations, ReferencesResolveOnlyToTheirType)
{
    eAnimationClip* clip = LoadClip(ConstantClip(1.0f, 2), 1);
    // Shares the high GUID half with the clips, so a lookup by GUID alone would find this item
    // where a clip is wanted.
    auto* item = Make<cTestItem>(cGUID(kClipHigh, 2));
    auto* config = Make<eAnimationBlendNodeConfig>(cGUID(0xBC, 1));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(config, nullptr);
    Animation a;
    ClipConfig toItem;
    // The reference names the item correctly, by its own type, but a clip config has no use for
    // anything other than a clip.
    toItem.clip = {kTestItemId, kClipHigh, 2};
    // The other way round: the reference says clip, but the object with that GUID is the item.
    ClipConfig itemAsClip = Config(2);
    a.clipConfigs = {Config(1), toItem, itemAsClip};
    AnimationFiles::BlendNode node;
    node.inputs = {{false, 0, 0.0f}, {false, 1, 1.0f}};
    node.blendParameter = {AnimationFiles::kBlendNodeConfigTypeId, 0xBC, 1};
    node.blendParameterEntry = 0x00010000;
    AnimationFiles::BlendNode wrong = node;
    // A clip that does exist, named where a blend node config belongs; it has to come out as null
    // and not as a pointer of the wrong type.
    wrong.blendParameter = AnimationFiles::ClipReference(kClipHigh, 1);
    a.blendNodes = {node, wrong};
    a.transitionTable = AnimationFiles::ClipReference(kClipHigh, 1);
    eAnimation* animation = ReadAnimation(a);
    EXPECT_EQ(animation->GetClipConfigs()[0]->GetClip(), clip);
    EXPECT_EQ(animation->GetClipConfigs()[1]->GetClip(), nullptr);
    EXPECT_EQ(animation->GetClipConfigs()[2]->GetClip(), nullptr);
    EXPECT_EQ(animation->GetBlendNodes()[0]->GetBlendParameter().Get(), config);
    EXPECT_EQ(static_cast<uint32_t>(animation->GetBlendNodes()[0]->GetBlendParameter().GetSubHandle()),
              0x00010000u);
    EXPECT_EQ(animation->GetBlendNodes()[1]->GetBlendParameter().Get(), nullptr);
    EXPECT_EQ(animation->GetTransitionCategory().Get(), nullptr);
}

// Blend nodes by version: version 1 spreads its inputs evenly (a lone input
// at 0); the others store each position.
TEST_F(Animations, BlendNodeVersions)
{
    struct Case
    {
        uint32_t version;
        int inputs;
        std::vector<float> positions;
    };
    // Version 1 places input i at i / (inputs - 1): five inputs stand 0.25 apart. A lone input
    // would divide by 0, hence its fixed place. The stored position 2.0 shows that later versions
    // do not clamp to 1.
    const Case cases[] = {
        {1, 3, {0.0f, 0.5f, 1.0f}}, {1, 1, {0.0f}}, {1, 5, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {2, 2, {0.25f, 2.0f}},      {3, 2, {0.25f, 2.0f}}, {4, 2, {0.25f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.inputs << " inputs");
        AnimationFiles::BlendNode node;
        node.version = c.version;
        node.flags = 0x81;
        // Inputs alternate between clip configs and blend nodes. Their indices start at 10, past
        // anything this animation holds, and still have to be read back unchanged.
        for (int i = 0; i < c.inputs; ++i)
            node.inputs.push_back({i % 2 == 1, static_cast<uint8_t>(10 + i), i == 0 ? 0.25f : 2.0f});
        Animation a;
        a.blendNodes = {node};
        eAnimation* animation = ReadAnimation(a);
        const eAnimationBlendNode* read = animation->GetBlendNodes()[0];
        EXPECT_EQ(read->GetFlags(), 0x81);
        EXPECT_TRUE(read->IsSynchronised());
        ASSERT_EQ(read->GetInputs().GetSize(), c.inputs);
        for (int i = 0; i < c.inputs; ++i)
        {
            EXPECT_EQ(read->GetInputs()[i].isBlendNode, i % 2 == 1);
            EXPECT_EQ(read->GetInputs()[i].index, 10 + i);
            EXPECT_EQ(read->GetInputs()[i].position, c.positions[i]);
        }
    }
}

// The IK intervals active at a phase of a one-second animation, for a model
// whose template has IK templates A (blend-in 0.5 s) and B (0.1 s).
TEST_F(Animations, IkIntervalsActiveAtAPhase)
{
    AnimationFiles::Clip once = ConstantClip(1.0f, 2, 31, 600);
    once.loops = false;
    LoadClip(ConstantClip(1.0f, 2, 31, 600), 1);
    LoadClip(once, 2);
    // Three ids but only two IK templates below, which leaves id 2 without a match in the model.
    cEnumeration* ids = MakeEnumeration(cGUID(0xE0, 1), 3, false);
    auto* modelTemplate = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&game.pool, nullptr));
    auto* model = static_cast<eDynamicModel*>(eDynamicModel::New(&game.pool, nullptr));
    model->SetTemplatePointer(modelTemplate);
    const float blendIns[] = {0.5f, 0.1f};
    for (int i = 0; i < 2; ++i)
    {
        // The template is made as the owner of its IK templates, so the test does not delete them
        // one by one.
        auto* ik = static_cast<eDynamicModelIkTemplate*>(eDynamicModelIkTemplate::New(&game.pool, modelTemplate));
        ik->SetIkId(ids->Get(i));
        // The first component is the blend-in time, which moves the start of an interval forward;
        // the second is the same for both templates.
        ik->SetBlendTimes(mVec2(blendIns[i], 0.3f));
        modelTemplate->GetIkTemplates().InsertAt(i, ik);
    }
    // Takes its phases as given. The animation lasts one second, so a phase is also a time in
    // seconds and can be set against the blend-in times directly.
    const auto interval = [&](int id, float start, float end) {
        AnimationFiles::IkInterval v;
        v.ikId = {AnimationFiles::kEnumerationTypeId, 0xE0, 1};
        v.ikEntry = ids->Get(id).GetSubHandle();
        v.startPhase = start;
        v.endPhase = end;
        return v;
    };
    Animation a;
    a.ikIntervals = {interval(0, 0.0f, 0.25f), interval(1, 0.5f, 0.75f), interval(2, 0.0f, 1.0f),
                     interval(1, 0.75f, 0.25f)};
    a.clipConfigs = {Config(1)};
    eAnimation* looping = ReadAnimation(a);
    a.clipConfigs = {Config(2)};
    eAnimation* once_ = ReadAnimation(a);
    ASSERT_TRUE(looping->Loops());
    ASSERT_FALSE(once_->Loops());

    struct Case
    {
        bool loops;
        // Blend-in widens the intervals at their start: interval 1 is active from 0.5 - 0.1 = 0.4
        // to 0.75, and interval 3 from 0.65 over the end to 0.25. At 0.7 the looping animation
        // therefore has 0, 1 and 3, at 0.45 only 1 and at 0.3 none.
        float phase;
        int capacity;
        std::vector<int> active; // indices of the intervals
    };
    // Interval 0 starts at 0 with a 0.5 s blend-in: on the looping animation
    // it is active from 0.5 s before the end; interval 2 names no IK
    // template; interval 3 wraps over the end.
    const Case cases[] = {
        {true, 0.1f, 8, {0, 3}},  {true, 0.3f, 8, {}},        {true, 0.45f, 8, {1}},
        {true, 0.5f, 8, {0, 1}},  {true, 0.7f, 8, {0, 1, 3}}, {true, 0.5f, 1, {0}},
        {false, 0.5f, 8, {1}},    {false, 0.1f, 8, {0, 3}},   {true, 0.7f, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.loops ? "looping" : "once") << " at " << c.phase << ", capacity "
                                        << c.capacity);
        const eAnimation* animation = c.loops ? looping : once_;
        const eAnimationIkInterval* found[8] = {};
        const int n = animation->GetIkIntervals(c.capacity, found, c.phase, model);
        // The pointers are turned back into indices, so a mismatch shows which interval was wrong
        // and in what order they came.
        std::vector<int> active;
        for (int i = 0; i < n; ++i)
            active.push_back(animation->GetIkIntervals().Find(found[i]));
        EXPECT_EQ(active, c.active);
    }
    // A model without a dynamic-model template has no IK controllers.
    auto* bare = static_cast<eDynamicModel*>(eDynamicModel::New(&game.pool, nullptr));
    const eAnimationIkInterval* found[8] = {};
    EXPECT_EQ(looping->GetIkIntervals(8, found, 0.1f, bare), 0);
    // A null model is accepted and gives the same answer as one without a template.
    EXPECT_EQ(looping->GetIkIntervals(8, found, 0.1f, nullptr), 0);
    delete bare;
    // The model goes before the template it points to.
    delete model;
    delete modelTemplate;
}

// Callback for VisitReferences: user must be the vector of pairs, to which each visited edge is
// added in the order of the walk.
void RecordVisit(cBase* from, cBase* to, void* user)
{
    static_cast<std::vector<std::pair<cBase*, cBase*>>*>(user)->push_back({from, to});
}

// A copy holds copies of every element; the reference walk visits the
// elements in field order, then the transition table.
TEST_F(Animations, CopyAndReferenceWalk)
{
    eAnimationClip* clip = LoadClip(ConstantClip(1.0f, 2), 1);
    auto* table = Make<eAnimationTransitionTable>(cGUID(0x7AB, 1));
    MakeEnumeration(cGUID(0xE0, 1), 0, false);
    Animation a;
    a.clipConfigs = {Config(1)};
    AnimationFiles::BlendNode node;
    node.inputs = {{false, 0, 0.0f}};
    a.blendNodes = {node};
    a.timedEvents = {TestEvent(5, 1)};
    a.doneEvents = {TestEvent(0, 2)};
    AnimationFiles::IkInterval interval;
    interval.ikId = {AnimationFiles::kEnumerationTypeId, 0xE0, 1};
    a.ikIntervals = {interval};
    a.transitionTable = {AnimationFiles::kTransitionTableTypeId, 0x7AB, 1};
    a.flags = 0x20;
    a.rootBlendNode = 0;
    eAnimation* animation = ReadAnimation(a);

    auto* copy = static_cast<eAnimation*>(eAnimation::New(&game.pool, nullptr));
    // Goes into the fixture's list beside the animations it keeps track of, which is why this test
    // has no delete for it.
    m_animations.push_back(copy);
    copy->AssignCopy(animation);
    // Compared with the source and not with 0x20, because reading may have added the loop bit.
    EXPECT_EQ(copy->GetFlags(), animation->GetFlags());
    EXPECT_EQ(copy->GetLongestConfig(), 0);
    ASSERT_EQ(copy->GetClipConfigs().GetSize(), 1);
    // Elements are duplicated and owned by the copy, while the clip and the transition table are
    // shared with the source.
    EXPECT_NE(copy->GetClipConfigs()[0], animation->GetClipConfigs()[0]);
    EXPECT_EQ(copy->GetClipConfigs()[0]->GetOwner(), copy);
    EXPECT_EQ(copy->GetClipConfigs()[0]->GetClip(), clip);
    EXPECT_EQ(copy->GetBlendNodes()[0]->GetInputs().GetSize(), 1);
    EXPECT_EQ(Tags(copy->GetTimedEvents()), std::vector<int>({1}));
    EXPECT_EQ(copy->GetTimedEvents()[0]->GetTime(), 5);
    EXPECT_EQ(Tags(copy->GetDoneEvents()), std::vector<int>({2}));
    EXPECT_EQ(copy->GetIkIntervals().GetSize(), 1);
    EXPECT_EQ(copy->GetTransitionCategory().Get(), table);

    std::vector<std::pair<cBase*, cBase*>> visits;
    animation->VisitReferences(0x40000, nullptr, RecordVisit, &visits, 0);
    std::vector<cBase*> reached;
    for (const auto& visit : visits)
        reached.push_back(visit.second);
    // The walk goes depth first: the animation itself, then each element followed at once by what
    // it refers to, so the clip comes right after its config and the enumeration after its
    // interval. The done event follows the IK interval, and the blend node, which names no
    // parameter, adds nothing further.
    const std::vector<cBase*> expected = {
        animation,
        animation->GetClipConfigs()[0],
        clip,
        animation->GetBlendNodes()[0],
        animation->GetTimedEvents()[0],
        animation->GetIkIntervals()[0],
        animation->GetIkIntervals()[0]->GetIkId().Get(),
        animation->GetDoneEvents()[0],
        table,
    };
    EXPECT_EQ(reached, expected);
}

// Events are applied to the model that plays them and record the calls.
TEST_F(Animations, TestEventsRecordTheirApplyCalls)
{
    LoadClip(ConstantClip(1.0f, 2), 1);
    Animation a;
    a.clipConfigs = {Config(1)};
    a.startEvents = {TestEvent(0, 7)};
    eAnimation* animation = ReadAnimation(a);
    // The list of calls is shared by all test events and outlives a single test, so it is emptied
    // first for the count of 1 to hold.
    TestAnimationEvent::Calls().clear();
    auto* model = static_cast<eDynamicModel*>(eDynamicModel::New(&game.pool, nullptr));
    const eAnimationEvent* event = animation->GetStartEvents()[0];
    event->Apply(model);
    ASSERT_EQ(TestAnimationEvent::Calls().size(), 1u);
    EXPECT_EQ(TestAnimationEvent::Calls()[0].event, event);
    EXPECT_EQ(TestAnimationEvent::Calls()[0].model, model);
    EXPECT_EQ(TestAnimationEvent::Calls()[0].tag, 7);
    EXPECT_EQ(event->GetDisplayColor().GetARGB(), 0xFF30A060u);
    // Emptied again before the model is deleted, so that no record keeps a pointer to it.
    TestAnimationEvent::Calls().clear();
    delete model;
}
} // namespace
