// Sample and nested-effect tracks: the fields of each version, the
// conversions of older ones and the fitting of the channel lists to the
// sample.
#include "tests/engine/audio/AudioAssetFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class SoundTrackTest : public AudioAssetFixture
{
protected:
    bool ReadData(eSoundTrackData& track, const AudioFiles::DataTrack& stored)
    {
        return ReadBlock(&track, [&](ObjectFileWriter& w) { AudioFiles::DataTrackBlock(w, stored); });
    }
};

TEST_F(SoundTrackTest, OlderLevelsBecomeTheCentreAndMarkIt)
{
    eSoundDataMap* mono = Sample(1, 600, 1);
    struct Row
    {
        uint32_t version;
        float stored;
        float centre;
        bool flagged;
    };
    // Levels of versions 5 and 8 are centred on 1. The rows fit level - 1 below it, 0.25 giving
    // -0.75, and (level - 1) / 4 above it, 1.5 giving 0.125. A result of 0 is not marked, and
    // version 10 is never marked here.
    const Row rows[] = {
        {5, 1.5f, 0.125f, true},
        {5, 1.0f, 0.0f, false},
        {8, 0.25f, -0.75f, true},
        {9, 0.3f, 0.3f, true}, // stored as the centre, still marked
        {9, 0.0f, 0.0f, false},
        {10, 0.3f, 0.3f, false},
    };
    for (const Row& r : rows)
    {
        eSoundTrackData track;
        AudioFiles::DataTrack stored;
        stored.version = r.version;
        stored.sample = mono->GetGUID();
        stored.centre = r.stored;
        stored.flags = 0x4;
        stored.trackDelay = 50;
        stored.startDelay = 120;
        stored.volume = 0.5f;
        const std::string what = (testing::Message() << "v" << r.version << " " << r.stored).GetString();
        ASSERT_TRUE(ReadData(track, stored)) << what;
        EXPECT_FLOAT_EQ(track.m_fCentre, r.centre) << what;
        // 0x40 is the mark for a converted centre. It is added to the stored 0x4, which must
        // survive.
        EXPECT_EQ(track.m_flags, r.flagged ? 0x44u : 0x4u) << what;
        EXPECT_EQ(static_cast<int>(track.m_startDelay), 120) << what << ": the later start delay replaces the first";
        EXPECT_FLOAT_EQ(track.m_fVolume, 0.5f) << what;
        EXPECT_EQ(track.m_sample.Get(), mono) << what;
    }
}

TEST_F(SoundTrackTest, OlderPositionsFillBothListsAndRelativeFollowsTheOldRule)
{
    eSoundDataMap* mono = Sample(1, 600, 1);
    eSoundDataMap* stereo = Sample(2, 600, 2);
    {
        eSoundTrackData track;
        AudioFiles::DataTrack stored;
        stored.version = 6;
        // One position needs a sample with one channel, because reading also fits the lists to the
        // channel count.
        stored.sample = mono->GetGUID();
        // 0x10 keeps the track's own headings and 0x20 its own distances. With either bit clear
        // the matching list would be emptied after the conversion.
        stored.flags = 0x30;
        stored.positions = {{-1.0f, 1.0f, 0.0f}};
        ASSERT_TRUE(ReadData(track, stored));
        ASSERT_EQ(track.m_channelHeadings.GetSize(), 1);
        ASSERT_EQ(track.m_channelDistances.GetSize(), 1);
        // The position x = -1, y = 1 lies 45 degrees to the side with negative x, which has
        // positive headings, at a distance of sqrt(1 + 1).
        EXPECT_NEAR(track.m_channelHeadings[0], 45.0f, 1e-4f);
        // Flag 0x02 clear and a distance listed: absolute.
        EXPECT_EQ(track.m_nRelative, 0);
        EXPECT_NEAR(track.m_channelDistances[0], std::sqrt(2.0f), 1e-5f);
    }
    struct Row
    {
        uint32_t flags;
        std::vector<float> distances;
        int32_t relative;
        std::vector<float> expected;
        float minDistance = 5.0f;
    };
    // Distances become fractions only if flag 0x02 is set and none exceeds the minimum distance.
    // With a minimum of 5, 2.5 and 5 turn into 0.5 and 1, but a single 6 keeps the whole list
    // absolute.
    const Row rows[] = {
        {0x22, {2.5f, 5.0f}, 1, {0.5f, 1.0f}},
        {0x22, {2.5f, 6.0f}, 0, {2.5f, 6.0f}},
        {0x20, {2.5f, 5.0f}, 0, {2.5f, 5.0f}}, // not its own minimum distance
        // A minimum distance of 0 or less leaves nothing to divide by: the
        // fractions are 0, never infinite or not a number.
        {0x22, {0.0f, -1.0f}, 1, {0.0f, 0.0f}, 0.0f},
        {0x22, {-2.0f, -3.0f}, 1, {0.0f, 0.0f}, -1.0f},
    };
    for (const Row& r : rows)
    {
        eSoundTrackData track;
        AudioFiles::DataTrack stored;
        stored.version = 7;
        stored.sample = stereo->GetGUID();
        stored.flags = r.flags;
        stored.minDistance = r.minDistance;
        stored.distances = r.distances;
        // A value that is neither 0 nor 1 would show up in the result if it were read from a
        // version 7 block.
        stored.relative = 7; // not stored before version 8
        ASSERT_TRUE(ReadData(track, stored)) << r.flags;
        EXPECT_EQ(track.m_nRelative, r.relative) << r.flags;
        ASSERT_EQ(track.m_channelDistances.GetSize(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_FLOAT_EQ(track.m_channelDistances[i], r.expected[i]) << r.flags;
    }
    // An empty list counts as relative whatever the flags.
    eSoundTrackData empty;
    AudioFiles::DataTrack stored;
    stored.version = 7;
    stored.relative = 0;
    ASSERT_TRUE(ReadData(empty, stored));
    EXPECT_EQ(empty.m_nRelative, 1);
    // The same track is read again while m_nRelative is 1, so the 0 afterwards must come from the
    // block: from version 8 on the stored value is used instead of the old rule.
    stored.version = 8;
    ASSERT_TRUE(ReadData(empty, stored));
    EXPECT_EQ(empty.m_nRelative, 0);
}

TEST_F(SoundTrackTest, ResetFitsTheChannelListsToTheSample)
{
    eSoundDataMap* mono = Sample(1, 600, 1);
    eSoundDataMap* stereo = Sample(2, 600, 2);
    eSoundDataMap* six = Sample(3, 600, 6);
    struct Row
    {
        eSoundDataMap* sample;
        uint32_t flags;
        std::vector<float> headings; // before
        std::vector<float> expected;
        int distances;
    };
    // An empty list is filled with 45 and -45 for stereo and 0 for mono. Growing from one to six
    // channels keeps the first heading and adds zeros. Flag 0x10 governs the headings and 0x20 the
    // distances, so 0x10 alone leaves no distances.
    const Row rows[] = {
        {stereo, 0x10, {}, {45.0f, -45.0f}, 0},
        {mono, 0x10, {}, {0.0f}, 0},
        {stereo, 0x10, {10.0f, 20.0f}, {10.0f, 20.0f}, 0}, // size unchanged: kept
        {six, 0x30, {10.0f}, {10.0f, 0, 0, 0, 0, 0}, 6},
        {stereo, 0x00, {10.0f, 20.0f}, {}, 0},             // the effect's lists apply
        {nullptr, 0x30, {10.0f}, {}, 0},                   // no sample
    };
    for (const Row& r : rows)
    {
        eSoundTrackData track;
        if (r.sample)
            track.m_sample = r.sample;
        track.m_flags = r.flags;
        for (float h : r.headings)
        {
            // Both lists grow together, with the second argument filling the new entry. Rows that
            // expect 0 distances therefore show that existing ones are dropped.
            track.m_channelHeadings.SetSize(track.m_channelHeadings.GetSize() + 1, h);
            track.m_channelDistances.SetSize(track.m_channelDistances.GetSize() + 1, 3.0f);
        }
        track.Reset(&m_factory->Pool(), true);
        ASSERT_EQ(track.m_channelHeadings.GetSize(), static_cast<int>(r.expected.size())) << r.flags;
        for (size_t i = 0; i < r.expected.size(); ++i)
            EXPECT_FLOAT_EQ(track.m_channelHeadings[static_cast<int>(i)], r.expected[i]) << r.flags;
        EXPECT_EQ(track.m_channelDistances.GetSize(), r.distances) << r.flags;
    }
}

TEST_F(SoundTrackTest, BlocksOfOtherVersionsAreRejectedWhole)
{
    eSoundDataMap* mono = Sample(1, 600, 1);
    struct Row
    {
        uint32_t version;
        uint32_t trackVersion;
    };
    // The data block and the track part inside it have separate versions. Each row has one of them
    // valid and the other out of range, and either is enough to reject the whole block.
    const Row rows[] = {{11, 2}, {1, 2}, {10, 3}, {10, 0}};
    for (const Row& r : rows)
    {
        eSoundTrackData track;
        // Values set beforehand, so that a partly applied block would be noticed.
        track.m_fMinDistance = 9.0f;
        track.m_fVolume = 0.75f;
        AudioFiles::DataTrack stored;
        stored.version = r.version;
        stored.trackVersion = r.trackVersion;
        stored.sample = mono->GetGUID();
        EXPECT_FALSE(ReadData(track, stored)) << r.version << "/" << r.trackVersion;
        EXPECT_FLOAT_EQ(track.m_fMinDistance, 9.0f);
        EXPECT_FLOAT_EQ(track.m_fVolume, 0.75f);
        EXPECT_EQ(track.m_sample.Get(), nullptr);
    }
    const Row effectRows[] = {{1, 1}, {1, 2}, {2, 2}, {1, 3}};
    eSoundEffect* nested = Make<eSoundEffect>(9);
    for (const Row& r : effectRows)
    {
        eSoundTrackEffect track;
        AudioFiles::EffectTrack stored;
        stored.version = r.version;
        stored.trackVersion = r.trackVersion;
        stored.startDelay = 30;
        stored.volume = 0.5f;
        stored.effect = nested->GetGUID();
        const bool ok = r.version == 1 && r.trackVersion <= 2;
        EXPECT_EQ(ReadBlock(&track, [&](ObjectFileWriter& w) { AudioFiles::EffectTrackBlock(w, stored); }), ok)
            << r.version << "/" << r.trackVersion;
        EXPECT_EQ(track.m_effect.Get(), ok ? nested : nullptr);
        EXPECT_EQ(static_cast<int>(track.m_startDelay), ok ? 30 : 0);
        // The volume is taken from track version 2 only. Version 1 is accepted but leaves the
        // volume at 1, although the test data holds 0.5.
        EXPECT_FLOAT_EQ(track.m_fVolume, ok && r.trackVersion == 2 ? 0.5f : 1.0f);
    }
}

TEST_F(SoundTrackTest, NamesEstimatesAndStreamingComeFromWhatTheTrackPlays)
{
    eSoundDataMap* streamed = Sample(1, 450, 1, true);
    streamed->SetName("rain");
    eSoundTrackData track;
    // GetName takes no size, so the buffer has to offer the full name capacity.
    char name[cHandle::kNameCapacity];
    track.GetName(name);
    EXPECT_STREQ(name, "<none>");
    EXPECT_EQ(static_cast<int>(track.GetLengthEstimate()), 0);
    EXPECT_FLOAT_EQ(track.GetStreamedStatus(), 0.0f);
    track.m_sample = streamed;
    track.GetName(name);
    EXPECT_STREQ(name, "rain");
    EXPECT_EQ(static_cast<int>(track.GetLengthEstimate()), 450);
    EXPECT_FLOAT_EQ(track.GetStreamedStatus(), 1.0f);

    eSoundTrackData copy;
    // Two headings on a one-channel sample would not survive a fit to the sample. The copy still
    // has both, so copying takes the lists as they are.
    track.m_channelHeadings.SetSize(2, 30.0f);
    track.m_nRelative = 0;
    copy.AssignCopy(&track);
    EXPECT_EQ(copy.m_sample.Get(), streamed);
    EXPECT_EQ(copy.m_channelHeadings.GetSize(), 2);
    EXPECT_EQ(copy.m_nRelative, 0);
}
} // namespace
