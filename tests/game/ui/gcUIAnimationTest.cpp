// UI animation files and keys: what a file gives after its reset (nodes
// without tracks gone, lengths one update step past the last key), making,
// finding and removing keys, the key-type table, and damaged files (refused
// cleanly, keeping no keys).
#include "core/cSaturate.h"
#include "engine/config/eConfigBase.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationTrack.h"
#include "tests/game/ui/UITemplateFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestUI.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gcUIAnimationTestNs
{
using Track = gcUIAnimationTrack;

// Every point gets curve type 1. The count is taken from xs before it is moved away, and values
// may be shorter than xs, which the damaged-track test uses.
UIFiles::Track FloatTrack(uint32_t keyType, std::vector<float> xs, std::vector<float> values)
{
    UIFiles::Track t;
    t.keyType = keyType;
    t.curveTypes.assign(xs.size(), 1);
    t.xs = std::move(xs);
    t.values = std::move(values);
    return t;
}

// Serves handle and string tracks alike; the type id tells them apart. All keys share one stored
// reference. The other arrays are sized from times before it is moved, so a damaged case can
// change one count and leave the rest.
UIFiles::Track HandleTrack(uint32_t typeId, uint32_t keyType, std::vector<int32_t> times)
{
    UIFiles::Track t;
    t.typeId = typeId;
    t.keyType = keyType;
    t.refs.assign(times.size(), UIFiles::Ref{0xAB, cGUID()});
    t.subHandles.assign(times.size(), 0);
    t.times = std::move(times);
    return t;
}

class UIAnimationTest : public UITemplateFixture
{
protected:
    void SetUp() override
    {
        UITemplateFixture::SetUp();
        // The step is a shared static: saved here, restored in TearDown, and set to 20 so that
        // lengths come out as last key + 20.
        m_updateTime = eConfigBase::GetUpdateTime();
        eConfigBase::s_updateTime = 20;
    }
    void TearDown() override
    {
        eConfigBase::s_updateTime = m_updateTime;
        UITemplateFixture::TearDown();
    }

    // Writes the block to a file and reads it back into object. No Reset is called here, so the
    // tests see the animation as Read leaves it, with empty nodes gone and lengths set; a track
    // read alone is reset by its test.
    bool ReadAnimation(gcUIAnimation* object, const UIFiles::Animation& a, uint32_t* marker = nullptr)
    {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::AnimationBlock(w, a); });
        const bool ok = object->Read(*file, Pool());
        // Read even after a refusal: finding the marker right behind the block shows that the
        // reader stopped at the block's end, so what follows in a file stays readable.
        const uint32_t after = ReadMarker(*file);
        if (marker)
            *marker = after;
        return ok;
    }
    // A track of the given class read alone from its stored form.
    template <class T>
    T* ReadTrack(const UIFiles::Track& t, bool* ok, uint32_t* marker)
    {
        // The track is returned even when its block is refused, since tests then check that it
        // kept no keys. The caller names the class and deletes the object.
        T* track = New<T>();
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::TrackBlock(w, t); });
        *ok = track->Read(*file, Pool());
        *marker = ReadMarker(*file);
        return track;
    }

    cTimeValue m_updateTime;
};

TEST_F(UIAnimationTest, AFileLoadsWithoutEmptyNodesAndWithItsLengths)
{
    UIFiles::Animation a;
    a.flags = 1;
    a.stepTime = 10;
    UIFiles::AnimationNode empty;
    empty.widget = 3;
    UIFiles::AnimationNode fading;
    fading.widget = UIFiles::kRootSubHandle;
    fading.tracks = {FloatTrack(Track::kOpacity, {0, 60, 120}, {0, 0.5f, 1}),
                     HandleTrack(UIFiles::kTrackHandleTypeId, Track::kSprite, {0, 300})};
    UIFiles::AnimationNode texts;
    texts.widget = 0x10002;
    texts.tracks = {HandleTrack(UIFiles::kTrackStringTypeId, Track::kText, {100, 200})};
    // The empty nodes stand at indices 0 and 2. Removing the first moves the second to index 1, so
    // a removal by the old index 2 would take texts instead.
    a.nodes = {empty, fading, empty, texts};

    gcUIAnimation* animation = New<gcUIAnimation>();
    uint32_t marker = 0;
    ASSERT_TRUE(ReadAnimation(animation, a, &marker));
    EXPECT_EQ(marker, kMarker);
    EXPECT_TRUE(animation->IsLooping());
    EXPECT_EQ(int{animation->GetStepTime()}, 10);
    ASSERT_EQ(animation->GetNodes().GetSize(), 2) << "both empty nodes removed, the second after a shift";
    const gcUIAnimationNode* node = animation->GetNodes()[0];
    EXPECT_EQ(node->GetWidget(), UIFiles::kRootSubHandle);
    ASSERT_EQ(node->GetTracks().GetSize(), 2);
    // 120 + 20 = 140 for the curve and 300 + 20 = 320 for the sprite keys. A node is as long as
    // its longest track, so it gets 320.
    EXPECT_EQ(int{node->GetTracks()[0]->GetLength()}, 140) << "float: last point plus one step";
    EXPECT_EQ(int{node->GetTracks()[1]->GetLength()}, 320) << "keys at 0 and 300 at 30 updates a second";
    EXPECT_EQ(int{node->GetLength()}, 320);
    EXPECT_EQ(int{animation->GetNodes()[1]->GetLength()}, 220);
    EXPECT_TRUE(node->GetTracks()[0]->IsA(gcUIAnimationTrackFloat::Type()));
    EXPECT_TRUE(animation->GetNodes()[1]->GetTracks()[0]->IsA(gcUIAnimationTrackStringHandle::Type()));

    // Copies keep everything; names are the same for every track.
    gcUIAnimation* copy = New<gcUIAnimation>();
    copy->AssignCopy(animation);
    ASSERT_EQ(copy->GetNodes().GetSize(), 2);
    EXPECT_EQ(copy->GetNodes()[0]->GetTracks()[0]->GetNumKeys(), 3);
    EXPECT_EQ(int{copy->GetNodes()[0]->GetLength()}, 320);
    char name[cHandle::kNameCapacity];
    for (int i = 0; i < 2; ++i)
    {
        copy->GetNodes()[0]->GetTracks()[i]->GetName(name);
        EXPECT_STREQ(name, "??? Track");
    }
    int visited = 0;
    animation->VisitReferences(0, nullptr, [](cBase*, cBase*, void* n) { ++*static_cast<int*>(n); }, &visited, 0);
    EXPECT_GE(visited, 1);
    delete copy;
    delete animation;

    // The same animation is kept as a corpus input for fuzzing, so changing the nodes above
    // changes what that stored file must hold.
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_animations" / "animation_looping",
                     SelectorSeed(1, [&](ObjectFileWriter& w) { UIFiles::AnimationBlock(w, a); }));
}

// Keys made, found and removed on every class.
TEST_F(UIAnimationTest, KeysAreMadeInOrderAndTakeTheirNeighboursValues)
{
    // Keys are made out of time order to cover the sources of a new value: the default of 1 for
    // the first opacity key, the key before for 300, and the key after for 50, which goes to the
    // front and shifts the others up.
    gcUIAnimationTrackFloat* opacity = New<gcUIAnimationTrackFloat>();
    opacity->SetKeyType(Track::kOpacity);
    bool created = false;
    EXPECT_EQ(opacity->FindOrCreateKey(100, &created), 0);
    EXPECT_TRUE(created);
    EXPECT_FLOAT_EQ(opacity->GetGraph()->m_values[0], 1.0f) << "opacity starts at 1";
    opacity->GetGraph()->m_values[0] = 0.25f;
    EXPECT_EQ(opacity->FindOrCreateKey(300, &created), 1);
    EXPECT_TRUE(created);
    EXPECT_FLOAT_EQ(opacity->GetGraph()->m_values[1], 0.25f) << "a later key copies the one before";
    opacity->GetGraph()->m_values[1] = 0.75f;
    EXPECT_EQ(opacity->FindOrCreateKey(50, &created), 0);
    EXPECT_FLOAT_EQ(opacity->GetGraph()->m_values[0], 0.25f) << "a first key takes the one after";
    // 300 was made as key 1 and is now key 2, as the key at 50 went in front. An index doesn't
    // outlast a key made or removed before it.
    EXPECT_EQ(opacity->FindOrCreateKey(300, &created), 2);
    EXPECT_FALSE(created) << "an existing time is found";
    EXPECT_EQ(opacity->GetNumKeys(), 3);
    EXPECT_EQ(opacity->FindKey(100), 1);
    // FindKey wants the exact tick; there is no nearest match.
    EXPECT_EQ(opacity->FindKey(101), -1);
    // Removes the key at 100. Index 7 is past the end and has to change nothing, so 50 and 300
    // stay, with their values still lined up with their times.
    opacity->RemoveKey(1);
    opacity->RemoveKey(7);
    ASSERT_EQ(opacity->GetNumKeys(), 2);
    EXPECT_EQ(opacity->GetGraph()->m_values.GetSize(), 2);
    EXPECT_FLOAT_EQ(opacity->GetGraph()->m_values[1], 0.75f);
    opacity->Reset(Pool(), true);
    EXPECT_EQ(int{opacity->GetLength()}, 320);

    gcUIAnimationTrackFloat* scale = New<gcUIAnimationTrackFloat>();
    scale->SetKeyType(Track::kScaleY);
    scale->FindOrCreateKey(0, &created);
    EXPECT_FLOAT_EQ(scale->GetGraph()->m_values[0], 1.0f);

    gcUIAnimationTrackHandle* sprites = New<gcUIAnimationTrackHandle>();
    sprites->SetKeyType(Track::kSprite);
    cEnumeration* object = Make<cEnumeration>("Object");
    EXPECT_EQ(sprites->FindOrCreateKey(200, &created), 0);
    sprites->GetValue(0) = cHandle(object);
    EXPECT_EQ(sprites->FindOrCreateKey(300, &created), 1);
    EXPECT_EQ(sprites->GetValues()[1], cHandle(object)) << "a later key copies the one before";
    // Unlike a float key, a handle key made at the front doesn't take the value after it: 100
    // starts empty though 200 holds object.
    EXPECT_EQ(sprites->FindOrCreateKey(100, &created), 0);
    EXPECT_TRUE(sprites->GetValues()[0].IsEmpty()) << "a new first key has no handle";
    EXPECT_EQ(sprites->FindOrCreateKey(200, &created), 1);
    EXPECT_FALSE(created);
    EXPECT_EQ(sprites->FindKey(300), 2);
    sprites->RemoveKey(0);
    EXPECT_EQ(sprites->GetNumKeys(), 2);
    EXPECT_EQ(int{sprites->GetTimes()[0]}, 200);
    // Handle tracks keep their times in an array of their own, so there is no graph to give.
    EXPECT_EQ(sprites->GetGraph(), nullptr);
    delete opacity;
    delete scale;
    delete sprites;
}

// A float track's keys are whole ticks: a last key beyond the tick range or
// infinite saturates (the longest track, or the shortest: the keys before a
// last key that far down lie as far down, as times may not go back); a
// length that is not a number (an infinite span played once more no times)
// gives a track of no length (0); the track still finds, makes and plays
// its keys.
TEST_F(UIAnimationTest, FloatKeysBeyondTheTickRangeSaturate)
{
    // The saturated maximum has no room for the step, so the length stays at kMax instead of
    // overflowing to a negative one. At the lower end the step does fit: -2147483648 + 20 =
    // -2147483628.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kNone = std::numeric_limits<int>::min() + 20; // the smallest tick plus a step
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<float> xs;
        int length;
        std::vector<std::array<int32_t, 3>> loopRegions;
    };
    const Case cases[] = {
        {"2^31", {0, 100, 2147483648.0f}, kMax, {}},
        {"3e9", {0, 100, 3.0e9f}, kMax, {}},
        {"+inf", {0, 100, kInf}, kMax, {}},
        {"-3e9", {-kInf, -3.0e9f}, kNone, {}},
        {"-inf", {-kInf}, kNone, {}},
        {"NaN: no length, never a negative one", {-kInf, kInf}, 0, {{0, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        uint32_t marker = 0;
        UIFiles::Track stored = FloatTrack(Track::kOpacity, c.xs, std::vector<float>(c.xs.size(), 0.5f));
        stored.loopRegions = c.loopRegions;
        gcUIAnimationTrackFloat* track = ReadTrack<gcUIAnimationTrackFloat>(stored, &ok, &marker);
        ASSERT_TRUE(ok);
        EXPECT_EQ(marker, kMarker);
        track->Reset(Pool(), true);
        EXPECT_EQ(int{track->GetLength()}, c.length);
        // Looks the keys up by the same saturating conversion. No index is compared, because -inf
        // and -3e9 fall on the same tick and either key may be found.
        for (float x : c.xs)
            EXPECT_GE(track->FindKey(cFloatToInt(x)), 0) << x;
        cTestUIWidgetInstance widget;
        // Played as a loop at ordinary times and at the largest tick, also on tracks of length 0
        // or less; the calls only have to return.
        for (int time : {0, 50, 100, kMax})
            track->Apply(time, 0, true, 1.0f, &widget);
        bool created = false;
        // No case has a key at 200, so one must be created, for instance between 100 and a
        // saturated last key, and FindKey must then give the same index.
        const int made = track->FindOrCreateKey(200, &created);
        EXPECT_TRUE(created);
        EXPECT_GE(made, 0);
        EXPECT_LT(made, track->GetNumKeys());
        EXPECT_EQ(track->FindKey(200), made);
        delete track;
    }

    UIFiles::Animation a;
    UIFiles::AnimationNode node;
    node.widget = UIFiles::kRootSubHandle;
    node.tracks = {FloatTrack(Track::kOpacity, {0, std::numeric_limits<float>::infinity()}, {0, 1})};
    a.nodes = {node};
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_animations" / "infinite_last_key",
                     SelectorSeed(1, [&](ObjectFileWriter& w) { UIFiles::AnimationBlock(w, a); }));
}

// Float tracks read key times that never go back, equal ones included, as
// handle and string tracks do (times going back are refused with the
// damaged tracks below); every stored key is found, and so is a key made
// among them.
TEST_F(UIAnimationTest, FloatTracksReadOrderedTimesAndFindTheKeysMadeOnThem)
{
    struct Case
    {
        const char* name;
        Track::gcKeyType keyType;
        std::vector<float> xs;
    };
    // In the second case the two tiny times both fall on tick 0 and 1.6e29 saturates, so keys in
    // order as floats can still share a tick. In the third, 603.5 doesn't count as tick 603, so
    // the key made at 603 below is new.
    const Case cases[] = {
        {"offset z, two keys on one tick", Track::kOffsetZ, {0, 100, 100, 200}},
        {"height, tiny and huge times", Track::kHeight, {3.4e-43f, 3.9e-34f, 1.6e29f}},
        {"height, below zero and within ticks", Track::kHeight, {-50, 0.25f, 0.75f, 603.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        uint32_t marker = 0;
        gcUIAnimationTrackFloat* track = ReadTrack<gcUIAnimationTrackFloat>(
            FloatTrack(c.keyType, c.xs, std::vector<float>(c.xs.size(), 1.0f)), &ok, &marker);
        EXPECT_TRUE(ok);
        EXPECT_EQ(marker, kMarker);
        ASSERT_EQ(track->GetNumKeys(), static_cast<int>(c.xs.size()));
        for (float x : c.xs)
            EXPECT_GE(track->FindKey(cFloatToInt(x)), 0) << x;
        bool created = false;
        EXPECT_GE(track->FindOrCreateKey(603, &created), 0);
        EXPECT_TRUE(created);
        EXPECT_GE(track->FindKey(603), 0);
        delete track;
    }
}

// A key value that is no finite number, or two keys so far apart that the
// way between them overflows, never moves a widget to infinity: the
// attribute keeps the last value the track could give it, and the keys
// before the damaged one still play.
TEST_F(UIAnimationTest, FloatTracksNeverWriteAnInfiniteValue)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Track::gcKeyType keyType;
        std::vector<float> values;
        float (*read)(const gcUIWidgetInstance&);
        // The value at time 50, halfway between the keys at 0 and 100: (1 + 2) / 2 = 1.5, (1 -
        // 3.0e38) / 2 = -1.5e38 and (4 + 2) / 2 = 3.
        float halfwayToSecondKey;
    };
    // 3.0e38 - (-3.0e38) = 6.0e38 is beyond the largest float, about 3.4e38, so the second row
    // overflows with finite keys alone.
    const Case cases[] = {
        {"position x, an infinite key", Track::kPositionX, {1.0f, 2.0f, -kInf},
         [](const gcUIWidgetInstance& w) { return w.GetPosition().x; }, 1.5f},
        {"scale y, keys whose difference overflows", Track::kScaleY, {1.0f, -3.0e38f, 3.0e38f},
         [](const gcUIWidgetInstance& w) { return w.GetScale().y; }, -1.5e38f},
        {"width, an infinite last key", Track::kWidth, {4.0f, 2.0f, kInf},
         [](const gcUIWidgetInstance& w) { return w.GetLocalSize().x; }, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        uint32_t marker = 0;
        gcUIAnimationTrackFloat* track =
            ReadTrack<gcUIAnimationTrackFloat>(FloatTrack(c.keyType, {0, 100, 200}, c.values), &ok, &marker);
        ASSERT_TRUE(ok);
        track->Reset(Pool(), true);
        // One widget is used for all times, so it still holds the last good value when the track
        // reaches a key it can't use. The times below fall on the second key, between it and the
        // third, on the third and past the end.
        cTestUIWidgetInstance widget;
        track->Apply(50, 0, false, 1.0f, &widget);
        EXPECT_FLOAT_EQ(c.read(widget), c.halfwayToSecondKey);
        for (int time : {100, 150, 200, 300})
        {
            track->Apply(time, 0, false, 1.0f, &widget);
            EXPECT_TRUE(std::isfinite(c.read(widget))) << time;
        }
        delete track;
    }
}

TEST_F(UIAnimationTest, KeyTypesReadAndWriteTheirAttributes)
{
    // The key type decides the track class: floats for numbers and for visibility, string handles
    // for text, plain handles for sounds. Type 30 has no class, and the lookup gives null.
    EXPECT_EQ(Track::GetTrackType(Track::kOpacity), gcUIAnimationTrackFloat::Type());
    EXPECT_EQ(Track::GetTrackType(Track::kVisible), gcUIAnimationTrackFloat::Type());
    EXPECT_EQ(Track::GetTrackType(Track::kText), gcUIAnimationTrackStringHandle::Type());
    EXPECT_EQ(Track::GetTrackType(Track::kSound), gcUIAnimationTrackHandle::Type());
    EXPECT_EQ(Track::GetTrackType(static_cast<Track::gcKeyType>(30)), nullptr);

    cTestUIWidgetInstance widget;
    struct Row
    {
        Track::gcKeyType type;
        float value;
        float (*read)(const gcUIWidgetInstance&);
    };
    const Row rows[] = {
        {Track::kPositionY, 3.0f, [](const gcUIWidgetInstance& w) { return w.GetPosition().y; }},
        {Track::kRotationR, 0.5f, [](const gcUIWidgetInstance& w) { return w.GetRotation().z; }},
        {Track::kScaleX, 2.0f, [](const gcUIWidgetInstance& w) { return w.GetScale().x; }},
        {Track::kOffsetZ, -1.0f, [](const gcUIWidgetInstance& w) { return w.GetOffset().z; }},
        {Track::kWidth, 40.0f, [](const gcUIWidgetInstance& w) { return w.GetLocalSize().x; }},
        {Track::kHeight, 30.0f, [](const gcUIWidgetInstance& w) { return w.GetLocalSize().y; }},
        {Track::kOpacity, 0.5f, [](const gcUIWidgetInstance& w) { return w.GetOpacity(); }},
        {Track::kDrawOffsetX, 7.0f, [](const gcUIWidgetInstance& w) { return w.GetDrawOffset().x; }},
        {Track::kDrawRotationP, 0.25f, [](const gcUIWidgetInstance& w) { return w.GetDrawRotation().y; }},
        {Track::kDrawScaleZ, 3.0f, [](const gcUIWidgetInstance& w) { return w.GetDrawScale().z; }},
    };
    for (const Row& row : rows)
    {
        // SetFloat tells whether the attribute changed, so the second call with the same value
        // must give false.
        EXPECT_TRUE(Track::SetFloat(row.type, &widget, row.value)) << row.type;
        EXPECT_FLOAT_EQ(row.read(widget), row.value) << row.type;
        EXPECT_FLOAT_EQ(Track::GetFloat(row.type, &widget), row.value) << row.type;
        EXPECT_FALSE(Track::SetFloat(row.type, &widget, row.value)) << row.type << ": unchanged";
    }
    // For these types there is no float attribute to reach: reading gives 0, and writing reports
    // no change.
    for (int type : {16, 17, 18, 29, 30, 99})
    {
        const auto keyType = static_cast<Track::gcKeyType>(type);
        EXPECT_EQ(Track::GetFloat(keyType, &widget), 0.0f) << type;
        EXPECT_FALSE(Track::SetFloat(keyType, &widget, 1.0f)) << type;
    }
    EXPECT_EQ(Track::GetFloat(Track::kDrawOrder, &widget), -1.0f) << "no parent widget";
    widget.Show(false, false);
    EXPECT_EQ(Track::GetFloat(Track::kVisible, &widget), 0.0f);
    // Visibility is on or off: writing 0.5 shows the hidden widget, and it reads back as 1.
    EXPECT_TRUE(Track::SetFloat(Track::kVisible, &widget, 0.5f));
    EXPECT_EQ(Track::GetFloat(Track::kVisible, &widget), 1.0f);
}

// Damaged tracks and animations, each refused without reading past its
// block, keeping no keys.
TEST_F(UIAnimationTest, DamagedTracksAreRefusedWithNoKeys)
{
    struct Case
    {
        const char* name;
        UIFiles::Track track;
    };
    // The cases break a track in one respect each, so a refusal can be put down to that. The first
    // entry must stay first, as the animation further down uses cases[0] again.
    std::vector<Case> cases;
    auto handle = [](std::vector<int32_t> times) {
        return HandleTrack(UIFiles::kTrackHandleTypeId, Track::kSprite, std::move(times));
    };
    auto strings = [](std::vector<int32_t> times) {
        return HandleTrack(UIFiles::kTrackStringTypeId, Track::kText, std::move(times));
    };
    {
        UIFiles::Track t = handle({0, 100, 200});
        t.refs.pop_back();
        cases.push_back({"fewer handles than times", t});
    }
    {
        UIFiles::Track t = strings({0, 100});
        t.refs.push_back({});
        cases.push_back({"more entries than times", t});
    }
    cases.push_back({"handle times going back", handle({0, 200, 100})});
    cases.push_back({"string times going back", strings({300, 100})});
    // Float tracks keep their times in their graph; the same rule holds.
    cases.push_back({"offset z times going back", FloatTrack(Track::kOffsetZ, {0, 200, 100}, {0, 1, 2})});
    // These are the tiny and huge times of the ordered test above with the last two swapped, so
    // 1.6e29 is followed by 3.9e-34.
    cases.push_back({"height times going back", FloatTrack(Track::kHeight, {3.4e-43f, 1.6e29f, 3.9e-34f}, {5, 6, 7})});
    // A comparison with NaN is false either way, so a check that looks only for a smaller time
    // would let it through. The lone NaN below has no neighbour to be compared with at all.
    cases.push_back({"a time that is no number after a key",
                     FloatTrack(Track::kOpacity, {0, 100, std::numeric_limits<float>::quiet_NaN()}, {1, 0.5f, 0})});
    cases.push_back({"a lone time that is no number",
                     FloatTrack(Track::kOpacity, {std::numeric_limits<float>::quiet_NaN()}, {1})});
    {
        UIFiles::Track t = handle({0});
        // 0x40000000 times of four bytes are 2^32 bytes, which is 0 in 32-bit arithmetic, while
        // the block holds a single time. The entry count of 0xFFFFFFFF further down is -1 when
        // taken as signed.
        t.timeCount = 0x40000000;
        cases.push_back({"huge time count", t});
    }
    {
        UIFiles::Track t = strings({0});
        t.refCount = 0xFFFFFFFF;
        cases.push_back({"huge entry count", t});
    }
    {
        UIFiles::Track t = handle({0, 100});
        // Changes the version of the key-type block, not the track's own; the refusal has to
        // travel out to the whole track.
        t.keyTypeVersion = 2;
        cases.push_back({"refused key-type block", t});
    }
    {
        UIFiles::Track t = handle({0, 100});
        t.version = 2;
        cases.push_back({"refused track block", t});
    }
    for (const Case& c : cases)
    {
        bool ok = true;
        uint32_t marker = 0;
        gcUIAnimationTrack* track = nullptr;
        if (c.track.typeId == UIFiles::kTrackHandleTypeId)
            track = ReadTrack<gcUIAnimationTrackHandle>(c.track, &ok, &marker);
        else if (c.track.typeId == UIFiles::kTrackStringTypeId)
            track = ReadTrack<gcUIAnimationTrackStringHandle>(c.track, &ok, &marker);
        else
            track = ReadTrack<gcUIAnimationTrackFloat>(c.track, &ok, &marker);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(marker, kMarker) << c.name << ": the block is passed over whole";
        EXPECT_EQ(track->GetNumKeys(), 0) << c.name;
        EXPECT_EQ(track->FindKey(0), -1) << c.name;
        delete track;
    }

    // A float track stands whatever its graph holds.
    UIFiles::Track broken = FloatTrack(Track::kOpacity, {0, 10}, {1});
    bool ok = false;
    uint32_t marker = 0;
    gcUIAnimationTrackFloat* floats = ReadTrack<gcUIAnimationTrackFloat>(broken, &ok, &marker);
    EXPECT_TRUE(ok);
    EXPECT_EQ(marker, kMarker);
    delete floats;

    // Inside an animation a refused track leaves its slot empty; a cut file
    // is refused.
    UIFiles::Animation a;
    UIFiles::AnimationNode node;
    node.widget = 1;
    // The refused track comes first: its slot must stay, holding null, so the second track keeps
    // index 1, and the node's length has to be worked out past the null as 40 + 20 = 60.
    node.tracks = {cases[0].track, FloatTrack(Track::kPositionX, {0, 40}, {0, 10})};
    a.nodes = {node};
    gcUIAnimation* animation = New<gcUIAnimation>();
    ASSERT_TRUE(ReadAnimation(animation, a, &marker));
    ASSERT_EQ(animation->GetNodes().GetSize(), 1);
    EXPECT_EQ(animation->GetNodes()[0]->GetTracks()[0], nullptr);
    EXPECT_EQ(int{animation->GetNodes()[0]->GetLength()}, 60);
    delete animation;

    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_animations" / "animation_refused_track",
                     SelectorSeed(0x2C, [&](ObjectFileWriter& w) { UIFiles::AnimationBlock(w, a); }));
    ObjectFileWriter w;
    UIFiles::AnimationBlock(w, a);
    const std::vector<uint8_t> whole = w.Finish();
    const size_t headerSize = ObjectFileWriter().Finish().size() - 4;
    // Tries each length from the bare header on. The last four bytes of a finished file aren't
    // counted as animation, so size + 4 < whole.size() keeps the longest cut one byte short of it:
    // a file of 200 bytes is cut at 195 at most.
    for (size_t size = headerSize; size + 4 < whole.size(); ++size)
    {
        SCOPED_TRACE("cut at " + std::to_string(size));
        auto file = Open(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        gcUIAnimation* cut = New<gcUIAnimation>();
        EXPECT_FALSE(cut->Read(*file, Pool()));
        // A refused animation may hold whatever was read before the cut, and both Reset and the
        // delete must cope with that.
        cut->Reset(Pool(), false);
        delete cut;
    }
}
} // namespace gcUIAnimationTestNs
