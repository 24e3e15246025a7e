// Sound effects: the fields of each version with the conversions of older
// ones, Reset, length estimates and streaming status, copies.
#include "engine/audio/eSoundGroup.h"
#include "tests/engine/audio/AudioAssetFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace
{
using AudioFiles::DataTrack;
using AudioFiles::EffectTrack;
using AudioFiles::Track;

// Writes effect blocks of chosen versions with nested tracks, reads them into eSoundEffect objects
// and checks fields, conversions and ownership; later tests prepare effects with Reset or walk
// their tracks for length and streaming status. Tracks and other assets are named by GUID in the
// stored struct, so the samples, groups, graphs and nested effects are made before the read that
// has to find them. ReadEffect runs the write and the read, and Data and Nested build the two
// kinds of stored track.
class SoundEffectTest : public AudioAssetFixture
{
protected:
    bool ReadEffect(eSoundEffect* effect, const AudioFiles::Effect& stored)
    {
        return ReadBlock(effect, [&](ObjectFileWriter& w) { AudioFiles::EffectBlock(w, stored); });
    }
    static Track Data(const cGUID& sample, int32_t startDelay = 0)
    {
        DataTrack t;
        t.sample = sample;
        t.startDelay = startDelay;
        // No type id is given here. The test for unknown types fills in that member to store an id
        // that doesn't match the track.
        return {t, std::nullopt};
    }
    static Track Nested(const cGUID& effect)
    {
        EffectTrack t;
        t.effect = effect;
        return {t, std::nullopt};
    }
};

// Version 2 stores nothing past the parameter defaults. The later fields must still hold usable
// values: distances 5 and 50, linear attenuation, relative 1, and empty lists for glide times,
// graph bindings and channels.
TEST_F(SoundEffectTest, AVersionTwoEffectEndsAfterItsParameterDefaults)
{
    eSoundDataMap* sample = Sample(1, 600);
    eSoundEffect* e = Make<eSoundEffect>(10);
    AudioFiles::Effect stored;
    stored.version = 2;
    stored.tracks = {Data(sample->GetGUID(), 30)};
    stored.playMode = 0;
    stored.defaults = {0.5f, 2.0f};
    ASSERT_TRUE(ReadEffect(e, stored));
    ASSERT_EQ(e->m_tracks.GetSize(), 1);
    ASSERT_TRUE(e->m_tracks[0]->IsA(eSoundTrackData::Type()));
    EXPECT_EQ(static_cast<eSoundTrackData*>(e->m_tracks[0])->m_sample.Get(), sample);
    EXPECT_EQ(e->m_tracks[0]->GetOwner(), e);
    EXPECT_EQ(e->m_ePlayMode, eSoundEffect::kSequential);
    ASSERT_EQ(e->m_parameterDefaults.GetSize(), 2);
    EXPECT_FLOAT_EQ(e->m_parameterDefaults[1], 2.0f);
    EXPECT_EQ(e->m_parameterGlideTimes.GetSize(), 0);
    EXPECT_EQ(e->m_graphConfigs.GetSize(), 0);
    EXPECT_FLOAT_EQ(e->m_fMinDistance, 5.0f);
    EXPECT_FLOAT_EQ(e->m_fMaxDistance, 50.0f);
    EXPECT_EQ(e->m_eAttenuation, eSoundEnum::kLinear);
    EXPECT_EQ(e->m_group.Get(), nullptr);
    EXPECT_EQ(e->m_channelHeadings.GetSize(), 0);
    EXPECT_EQ(e->m_channelDistances.GetSize(), 0);
    EXPECT_EQ(e->m_nRelative, 1);
    EXPECT_EQ(static_cast<int>(e->m_eDopplerLevel), 1);
}

// The struct's own version is left as it is, and the values differ from those an effect gets when
// a field isn't stored, such as distances 2 and 20 in place of 5 and 50. A skipped field therefore
// shows.
TEST_F(SoundEffectTest, ReadsTheNewestVersionWhole)
{
    eSoundDataMap* sample = Sample(1, 600);
    eSoundGroup* group = Group(2);
    eSoundGraph* graph = Make<eSoundGraph>(3);
    eSoundEffect* nested = Make<eSoundEffect>(4);
    eSoundEffect* e = Make<eSoundEffect>(10);
    AudioFiles::Effect stored;
    stored.flags = 0x8 | 0x1;
    stored.tracks = {Data(sample->GetGUID()), Nested(nested->GetGUID())};
    stored.playMode = 2;
    stored.doppler = 3;
    stored.defaults = {1.0f};
    stored.glideTimes = {150.0f};
    AudioFiles::GraphBinding binding;
    binding.trackMask = 2;
    binding.graph = graph->GetGUID();
    stored.bindings = {binding};
    stored.minDistance = 2.0f;
    stored.maxDistance = 20.0f;
    stored.centre = 0.5f;
    stored.attenuation = 3;
    stored.group = group->GetGUID();
    stored.headings = {30.0f, -30.0f};
    stored.distances = {1.5f, 4.0f};
    stored.relative = 0;
    ASSERT_TRUE(ReadEffect(e, stored));
    EXPECT_EQ(e->m_flags, 0x9u) << "no conversion after version 11";
    ASSERT_EQ(e->m_tracks.GetSize(), 2);
    ASSERT_TRUE(e->m_tracks[1]->IsA(eSoundTrackEffect::Type()));
    EXPECT_EQ(static_cast<eSoundTrackEffect*>(e->m_tracks[1])->m_effect.Get(), nested);
    EXPECT_EQ(e->m_ePlayMode, eSoundEffect::kAll);
    EXPECT_EQ(static_cast<int>(e->m_eDopplerLevel), 3);
    ASSERT_EQ(e->m_parameterGlideTimes.GetSize(), 1);
    EXPECT_EQ(static_cast<int>(e->m_parameterGlideTimes[0]), 150);
    ASSERT_EQ(e->m_graphConfigs.GetSize(), 1);
    EXPECT_EQ(e->m_graphConfigs[0]->m_graph.Get(), graph);
    EXPECT_EQ(e->m_graphConfigs[0]->m_trackMask, 2u);
    EXPECT_FLOAT_EQ(e->m_fMinDistance, 2.0f);
    EXPECT_FLOAT_EQ(e->m_fMaxDistance, 20.0f);
    EXPECT_FLOAT_EQ(e->m_fCentre, 0.5f);
    EXPECT_EQ(e->m_eAttenuation, eSoundEnum::kQuartic);
    EXPECT_EQ(e->m_group.Get(), group);
    ASSERT_EQ(e->m_channelDistances.GetSize(), 2);
    EXPECT_FLOAT_EQ(e->m_channelDistances[1], 4.0f);
    EXPECT_EQ(e->m_nRelative, 0);

    // A copy holds copies of the tracks and bindings, owned by itself.
    eSoundEffect* copy = Make<eSoundEffect>(11);
    copy->AssignCopy(e);
    ASSERT_EQ(copy->m_tracks.GetSize(), 2);
    // The track objects are new and name the copy as owner, while the sample, graph and group they
    // refer to are the same as the source's.
    EXPECT_NE(copy->m_tracks[0], e->m_tracks[0]);
    EXPECT_EQ(copy->m_tracks[0]->GetOwner(), copy);
    EXPECT_EQ(static_cast<eSoundTrackData*>(copy->m_tracks[0])->m_sample.Get(), sample);
    ASSERT_EQ(copy->m_graphConfigs.GetSize(), 1);
    EXPECT_EQ(copy->m_graphConfigs[0]->m_graph.Get(), graph);
    EXPECT_EQ(copy->m_group.Get(), group);
    EXPECT_EQ(copy->m_channelHeadings.GetSize(), 2);
}

TEST_F(SoundEffectTest, OlderFieldsAreConverted)
{
    // Glide times in seconds (version 6), saturating.
    {
        eSoundEffect* e = Make<eSoundEffect>(1);
        AudioFiles::Effect stored;
        stored.version = 6;
        // Seconds become lengths at 600 to the second: 0.5 gives 300 and 0.0019 gives 1.14, kept
        // as 1. 1e10 would give 6e12, more than an int holds, so it stops at INT_MAX.
        stored.glideTimes = {0.5f, 1e10f, 0.0019f};
        ASSERT_TRUE(ReadEffect(e, stored));
        ASSERT_EQ(e->m_parameterGlideTimes.GetSize(), 3);
        EXPECT_EQ(static_cast<int>(e->m_parameterGlideTimes[0]), 300);
        EXPECT_EQ(static_cast<int>(e->m_parameterGlideTimes[1]), INT_MAX);
        EXPECT_EQ(static_cast<int>(e->m_parameterGlideTimes[2]), 1);
    }
    // Channel positions (version 8): headings, distances, and relative
    // from the old rule.
    struct PositionRow
    {
        std::array<float, 3> position;
        float heading;
        float distance;
    };
    // A heading is the angle from the positive y axis, in degrees and positive towards negative x.
    // So x = 10 lies at -90, and (-1, -1) at 135 with the distance sqrt(2).
    const PositionRow positions[] = {
        {{0.0f, 10.0f, 0.0f}, 0.0f, 10.0f},
        {{10.0f, 0.0f, 0.0f}, -90.0f, 10.0f},
        {{-1.0f, -1.0f, 0.0f}, 135.0f, std::sqrt(2.0f)},
        {{0.0f, -1.0f, 0.0f}, 180.0f, 1.0f}, // -180 turns into 180
    };
    {
        eSoundEffect* e = Make<eSoundEffect>(2);
        AudioFiles::Effect stored;
        stored.version = 8;
        for (const PositionRow& p : positions)
            stored.positions.push_back(p.position);
        ASSERT_TRUE(ReadEffect(e, stored));
        ASSERT_EQ(e->m_channelHeadings.GetSize(), 4);
        ASSERT_EQ(e->m_channelDistances.GetSize(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(e->m_channelHeadings[i], positions[i].heading, 1e-4f) << i;
            EXPECT_NEAR(e->m_channelDistances[i], positions[i].distance, 1e-5f) << i;
        }
        EXPECT_EQ(e->m_nRelative, 0) << "10 lies beyond the minimum distance 5";
    }
    // Version 9: distances all within the minimum distance become fractions.
    {
        eSoundEffect* e = Make<eSoundEffect>(3);
        AudioFiles::Effect stored;
        stored.version = 9;
        stored.headings = {0.0f, 0.0f};
        // Divided by the minimum distance 5 they become 0.5 and 1. The 5.0 sits right on the limit
        // and still counts as within it; the stored relative of 0 is replaced by 1.
        stored.distances = {2.5f, 5.0f};
        stored.relative = 0;
        ASSERT_TRUE(ReadEffect(e, stored));
        EXPECT_EQ(e->m_nRelative, 1);
        EXPECT_FLOAT_EQ(e->m_channelDistances[0], 0.5f);
        EXPECT_FLOAT_EQ(e->m_channelDistances[1], 1.0f);
    }
    // Flags up to version 11: bypass reverb moves from 0x8 to 0x4, unused
    // bits go.
    struct FlagRow
    {
        uint32_t version;
        uint32_t stored;
        uint32_t flags;
    };
    // The old 0x4 has no successor and is cleared, while 0x8 takes its place. 0x10000023 loses
    // 0x20 and keeps 0x10000003. With each bit set, 0x10000007 remains, its 0x4 coming from the
    // old 0x8. Version 12 is past the conversion, so 0x8 stays.
    const FlagRow flagRows[] = {
        {11, 0x8, 0x4},
        {11, 0x4, 0x0},
        {11, 0x10000023, 0x10000003},
        {3, 0xFFFFFFFF, 0x10000007},
        {12, 0x8, 0x8},
    };
    uint32_t guid = 20;
    for (const FlagRow& r : flagRows)
    {
        eSoundEffect* e = Make<eSoundEffect>(guid++);
        AudioFiles::Effect stored;
        stored.version = r.version;
        stored.flags = r.stored;
        ASSERT_TRUE(ReadEffect(e, stored));
        EXPECT_EQ(e->m_flags, r.flags) << r.version << " " << r.stored;
    }
    // Versions 5 to 10 hold a group word that is dropped.
    eSoundEffect* e = Make<eSoundEffect>(40);
    AudioFiles::Effect stored;
    stored.version = 10;
    stored.group = Group(41)->GetGUID();
    ASSERT_TRUE(ReadEffect(e, stored));
    // The group exists, so a null handle means the stored word was dropped and not that the group
    // couldn't be found.
    EXPECT_EQ(e->m_group.Get(), nullptr);
}

// Ten is the most either list may hold. The first pass puts eleven values in the defaults, the
// second in the glide times; each read must fail, and the same block with one value fewer must
// load into the same effect.
TEST_F(SoundEffectTest, MoreParametersThanAnEmitterHoldsAreRejected)
{
    for (int list = 0; list < 2; ++list)
    {
        eSoundEffect* e = Make<eSoundEffect>(static_cast<uint32_t>(list + 1));
        // One default of 0.25 marks the old state: a read that filled the list before checking the
        // count would lose it.
        e->m_parameterDefaults.SetSize(1, 0.25f);
        AudioFiles::Effect stored;
        std::vector<float> eleven(11, 1.0f);
        (list == 0 ? stored.defaults : stored.glideTimes) = eleven;
        EXPECT_FALSE(ReadEffect(e, stored)) << list;
        ASSERT_EQ(e->m_parameterDefaults.GetSize(), 1);
        EXPECT_FLOAT_EQ(e->m_parameterDefaults[0], 0.25f);
        eleven.pop_back();
        (list == 0 ? stored.defaults : stored.glideTimes) = eleven;
        EXPECT_TRUE(ReadEffect(e, stored)) << list;
    }
}

// A track that can't be read doesn't fail the effect. It leaves a null slot, so the tracks after
// it keep their index, and code that walks m_tracks has to expect nulls. The reader must also step
// over the whole stored track, or the third track and the defaults behind it would be read from
// the wrong place.
TEST_F(SoundEffectTest, ATrackOfAnUnknownTypeOrVersionLeavesAnEmptySlot)
{
    eSoundDataMap* sample = Sample(1, 600);
    eSoundEffect* e = Make<eSoundEffect>(10);
    AudioFiles::Effect stored;
    Track unknown = Data(sample->GetGUID());
    unknown.typeId = 0x7777;
    Track newer = Data(sample->GetGUID());
    std::get<DataTrack>(newer.track).version = 11;
    stored.tracks = {unknown, newer, Data(sample->GetGUID())};
    stored.defaults = {0.5f};
    ASSERT_TRUE(ReadEffect(e, stored));
    ASSERT_EQ(e->m_tracks.GetSize(), 3);
    EXPECT_EQ(e->m_tracks[0], nullptr);
    EXPECT_EQ(e->m_tracks[1], nullptr);
    ASSERT_NE(e->m_tracks[2], nullptr);
    ASSERT_EQ(e->m_parameterDefaults.GetSize(), 1);
}

TEST_F(SoundEffectTest, ResetPreparesTheEffectToPlay)
{
    eSoundDataMap* stereo = Sample(1, 600, 2);
    eSoundGraph* random = Make<eSoundGraph>(2);
    random->m_eInput = eSoundGraph::kInputRandom;
    eSoundGraph* time = Make<eSoundGraph>(3);
    time->m_eInput = eSoundGraph::kInputTime;
    struct Row
    {
        eSoundGraph* graph;
        uint32_t flags;
        int32_t relative;
        uint32_t expectedFlags;
        int32_t expectedRelative;
        float expectedDistance;
    };
    // A graph with random input adds 0x10000000 to the flags; one with time input doesn't. While
    // relative is 1 a channel distance is held to at most 1, so 3.0 becomes 1.0. The third row
    // isn't relative and keeps 3.0. In the last row flag 0x2 turns relative on first, and the
    // limit then applies.
    const Row rows[] = {
        {random, 0x1, 1, 0x10000001, 1, 1.0f},
        {time, 0x1, 1, 0x1, 1, 1.0f},
        {time, 0x0, 0, 0x0, 0, 3.0f},
        {time, 0x2, 0, 0x2, 1, 1.0f}, // 2-D: relative forced
    };
    for (const Row& r : rows)
    {
        eSoundEffect effect;
        auto* track = new (&m_factory->Pool()) eSoundTrackData(&effect);
        track->m_sample = stereo;
        track->m_flags = eSoundTrackData::kFlagHeadings;
        effect.m_tracks.SetSize(2); // a null slot is passed over
        effect.m_tracks.Set(1, track);
        auto* binding = new (&m_factory->Pool()) eSoundGraphConfig(&effect);
        binding->m_graph = r.graph;
        effect.m_graphConfigs.SetSize(1);
        effect.m_graphConfigs.Set(0, binding);
        effect.m_flags = r.flags;
        effect.m_nRelative = r.relative;
        // A leftover pick that Reset has to clear, so the effect starts anew.
        effect.m_nLastRandomPick = 5;
        effect.m_channelDistances.SetSize(2, 3.0f);
        // Below the limit of 1, so it must come through Reset unchanged in each row.
        effect.m_channelDistances[0] = 0.5f;
        effect.Reset(&m_factory->Pool(), false);
        EXPECT_EQ(effect.m_flags, r.expectedFlags) << r.flags;
        EXPECT_EQ(effect.m_nRelative, r.expectedRelative) << r.flags;
        EXPECT_EQ(effect.m_nLastRandomPick, 0);
        EXPECT_FLOAT_EQ(effect.m_channelDistances[0], 0.5f);
        EXPECT_FLOAT_EQ(effect.m_channelDistances[1], r.expectedDistance) << r.flags;
        // The track had no headings of its own. Its reset made one for each of the sample's two
        // channels, the first at 45 degrees.
        ASSERT_EQ(track->m_channelHeadings.GetSize(), 2) << "tracks are reset";
        EXPECT_FLOAT_EQ(track->m_channelHeadings[0], 45.0f);
    }
}

TEST_F(SoundEffectTest, EstimatesAndStreamingStatusFollowThePlayMode)
{
    eSoundDataMap* short_ = Sample(1, 100);
    eSoundDataMap* long_ = Sample(2, 200, 1, true);
    eSoundEffect* e = Make<eSoundEffect>(10);
    AudioFiles::Effect stored;
    stored.tracks = {Data(short_->GetGUID(), 1000), Data(long_->GetGUID())};
    for (int32_t mode : {0, 1, 2})
    {
        stored.playMode = mode;
        ASSERT_TRUE(ReadEffect(e, stored));
        // Played in sequence the lengths add up, 100 + 200 = 300; in modes 1 and 2 the longer one
        // counts, 200. The start delay of 1000 on the short track is left out of both.
        EXPECT_EQ(static_cast<int>(e->GetLengthEstimate()), mode == 0 ? 300 : 200) << mode;
        // One of the two tracks uses a streamed sample, which gives 0.5 in each play mode.
        EXPECT_FLOAT_EQ(e->QueryStreamedStatus(), 0.5f);
    }
    eSoundEffect* none = Make<eSoundEffect>(11);
    // With no tracks there is nothing to add up or average, and both answers must be 0 instead of
    // a division by zero.
    EXPECT_EQ(static_cast<int>(none->GetLengthEstimate()), 0);
    EXPECT_FLOAT_EQ(none->QueryStreamedStatus(), 0.0f);
}

TEST_F(SoundEffectTest, EffectsNestingEachOtherEndTheWalk)
{
    eSoundDataMap* sample = Sample(1, 100, 1, true);
    eSoundEffect* a = Make<eSoundEffect>(10);
    eSoundEffect* b = Make<eSoundEffect>(11);
    eSoundEffect* c = Make<eSoundEffect>(12);
    AudioFiles::Effect stored;
    stored.playMode = 0;
    // a and b each hold c and the sample, and c holds a and b, so following the tracks leads back
    // to the start. The three effects are made before the first read because they name each other.
    stored.tracks = {Nested(c->GetGUID()), Data(sample->GetGUID())};
    ASSERT_TRUE(ReadEffect(a, stored));
    ASSERT_TRUE(ReadEffect(b, stored));
    stored.tracks = {Nested(a->GetGUID()), Nested(b->GetGUID())};
    ASSERT_TRUE(ReadEffect(c, stored));
    // Each walk ends eight effects down: a finite sum, a status within 0..1.
    const int length = a->GetLengthEstimate();
    // The sample's 100 counts once at the top and the number of effects holding it doubles with
    // each round through c: 100 + 200 + 400 and so on. The wide bounds require that the walk ends
    // without fixing the exact sum.
    EXPECT_GT(length, 100);
    EXPECT_LT(length, 100 * 1000);
    const float status = c->QueryStreamedStatus();
    EXPECT_GT(status, 0.0f);
    EXPECT_LE(status, 1.0f);
    // A nested effect that names itself.
    stored.tracks = {Nested(a->GetGUID())};
    ASSERT_TRUE(ReadEffect(a, stored));
    // With itself as its one track, no sample is met before the walk ends, so the sum is 0.
    EXPECT_EQ(static_cast<int>(a->GetLengthEstimate()), 0);
}
} // namespace
