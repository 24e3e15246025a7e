// The mixer's save state: a round trip of every record, and streams that do
// not hold together leave the tables as they were.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/world/eRoom.h"
#include "tests/engine/audio/MixerFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Puts known values in the mixer's static tables, turns them into bytes with eAudio::Write,
// changes or clears the tables and reads the bytes back with eAudio::Read. Comparing two saved
// byte vectors shows a difference in a stored field without naming it, and the field checks cover
// what such a comparison can't see. The tests work on the live tables, so a load is judged after
// the tables were cleared or altered; otherwise old values would pass for loaded ones. The objects
// made by Fill have to outlive the loads, because the tables are compared with their addresses.
class AudioStateTest : public MixerFixture
{
protected:
    // The base fixture goes up first and comes down last, so the mixer runs within its lifetime.
    // If Initialize fails, GoogleTest skips the test body but still calls TearDown, so
    // Uninitialize runs then too.
    void SetUp() override
    {
        MixerFixture::SetUp();
        ASSERT_TRUE(eAudio::Initialize(0));
    }
    void TearDown() override
    {
        eAudio::Uninitialize();
        MixerFixture::TearDown();
    }

    // Returns exactly the bytes written: the buffer starts at 8192 bytes and is cut to
    // NumBytesWritten, so two results can be compared with ==. A state that outgrows the buffer
    // fails the overflow check, and the size here has to be raised.
    static std::vector<uint8_t> Save(bool checkBytes)
    {
        std::vector<uint8_t> buffer(8192);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.checkBytes = checkBytes;
        eAudio::Write(out);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a vector.
        EXPECT_FALSE(out.HasBufferOverflowed());
        buffer.resize(static_cast<size_t>(out.NumBytesWritten()));
        return buffer;
    }
    // Leaves out the last cut bytes by giving the stream a shorter length; the vector itself stays
    // whole. The cut must not exceed the size, since the unsigned subtraction would wrap.
    // checkBytes has to be the value the bytes were saved with.
    static bool Load(const std::vector<uint8_t>& bytes, bool checkBytes, size_t cut = 0)
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size() - cut));
        in.checkBytes = checkBytes;
        return eAudio::Read(in);
    }

    // A mixer with something in every table.
    void Fill()
    {
        m_group = Group(1, 0.5f);
        m_parent = Group(2);
        m_group->m_parents.SetSize(1);
        m_group->m_parents[0] = m_parent;
        m_reverb = Make<eSoundDSPReverb>(3);
        m_filter = Make<eSoundDSPFilter>(4);
        m_room = Make<eRoom>(5);

        eSoundGroupInstance* g = eAudio::GetGroup(m_group);
        // Without a fade the pause counts at once, in m_nPauseCount. The second one fades over 40
        // and waits in m_nPendingPauseCount while the fader runs. No Update may come between them
        // and the save, or the fade could end and the two counts would no longer both be 1.
        eAudio::PauseGroup(m_group, 0, false);
        eAudio::PauseGroup(m_group, 40, false);
        eAudio::SetGroupReverbLevel(m_group, 0.75f);
        g->m_nPlayingSoundLimit = 2;
        g->m_nLimitMode = 1;

        eAudioDSPBus& bus = eAudio::s_dspBusses[3];
        bus.m_bClaimed = true;
        // Two different filters in a fixed order, so a chain read back reversed or short is
        // noticed.
        const cHandleT<eSoundDSP> chain[] = {m_reverb, m_filter};
        bus.AttachDSPs(2, chain);
        bus.SetDSPLevel(0.5f);

        eListener& listener = eAudio::s_listeners[1];
        // Current and next room are addresses inside s_audioRooms, so a load has to turn stored
        // values back into pointers to the same entries, here 2 and 5.
        listener.m_pCurrent = &eAudio::s_audioRooms[2];
        listener.m_pNext = &eAudio::s_audioRooms[5];
        listener.m_crossfade.Set(0.0f, 0, true);
        listener.m_nState = eListener::kCrossfading;

        eAudioRoomInstance& room = eAudio::s_audioRooms[2];
        // The room sits on bus 3, the one claimed and given a chain above.
        room.m_nDSPBus = 3;
        room.m_room = m_room;
        room.m_nRefCount = 1;
        room.m_ambience = eSound2DHandle(0x0307);
        // Listener 1 goes into slot 2 on purpose: with unequal numbers, mixing up the slot and the
        // listener's index can't pass.
        room.m_pListeners[2] = &listener;
    }

    // Null until Fill runs. The tests compare loaded handles with these pointers, so Fill runs
    // once per test and the objects are kept across ResetTables.
    eSoundGroup* m_group = nullptr;
    eSoundGroup* m_parent = nullptr;
    eSoundDSP* m_reverb = nullptr;
    eSoundDSP* m_filter = nullptr;
    eRoom* m_room = nullptr;
};

// One plain save of the filled mixer is the starting point for both passes. Each pass loads it,
// saves again with or without check bytes, clears the tables and loads that second stream, so both
// formats are tested from the same state without calling Fill twice.
TEST_F(AudioStateTest, EveryRecordRoundTrips)
{
    Fill();
    const std::vector<uint8_t> filled = Save(false);
    for (bool checkBytes : {false, true})
    {
        ResetTables();
        ASSERT_TRUE(Load(filled, false));
        const std::vector<uint8_t> saved = Save(checkBytes);
        eSoundGroupInstance* g = eAudio::GetGroup(m_group);
        // The index is kept because the tables are cleared next; the checks after the load then
        // also prove that the group came back in the same entry.
        const ptrdiff_t groupIndex = g - eAudio::s_groups;
        eAudio::SetGroupVolume(m_group, 0.25f, 0);

        ResetTables();
        // Sampled after the reset, so hook calls made while clearing don't count as calls made by
        // the load.
        const uint32_t calls = eAudio::GetDSPHookCalls();
        ASSERT_TRUE(Load(saved, checkBytes)) << checkBytes;
        EXPECT_GT(eAudio::GetDSPHookCalls(), calls) << "the bus chains are attached again";
        // Catches a field that is written but not restored. A field that both Write and Read leave
        // out would still pass, hence the single checks that follow.
        EXPECT_EQ(Save(checkBytes), saved);

        const eSoundGroupInstance& r = eAudio::s_groups[groupIndex];
        EXPECT_EQ(r.m_copies[0].Get(), m_group);
        EXPECT_EQ(r.m_nPauseCount, 1);
        EXPECT_EQ(r.m_nPendingPauseCount, 1);
        EXPECT_TRUE(r.m_pauseFader.m_bFading);
        EXPECT_FLOAT_EQ(r.m_fReverbLevel, 0.75f);
        EXPECT_EQ(r.m_nPlayingSoundLimit, 2);
        EXPECT_EQ(r.m_nLimitMode, 1);
        EXPECT_EQ(r.m_volumeFader.m_fCurrent, 0.0f) << "volume faders are not saved";

        const eAudioDSPBus& bus = eAudio::s_dspBusses[3];
        EXPECT_TRUE(bus.m_bClaimed);
        ASSERT_EQ(bus.m_nDSPCount, 2);
        EXPECT_EQ(bus.m_dsps[0].Get(), m_reverb);
        EXPECT_EQ(bus.m_dsps[1].Get(), m_filter);
        EXPECT_FLOAT_EQ(bus.m_levelFader.m_fCurrent, -0.15f);

        const eListener& listener = eAudio::s_listeners[1];
        EXPECT_EQ(listener.m_pCurrent, &eAudio::s_audioRooms[2]);
        EXPECT_EQ(listener.m_pNext, &eAudio::s_audioRooms[5]);
        EXPECT_EQ(listener.m_nState, eListener::kCrossfading);
        EXPECT_FLOAT_EQ(listener.m_crossfade.m_fCurrent, -0.15f);
        // Listener 0 was left alone, so a null room pointer must come back as null and not as the
        // address of entry 0.
        EXPECT_EQ(eAudio::s_listeners[0].m_pCurrent, nullptr);

        const eAudioRoomInstance& room = eAudio::s_audioRooms[2];
        EXPECT_EQ(room.m_nDSPBus, 3);
        EXPECT_EQ(room.m_room.Get(), m_room);
        EXPECT_EQ(room.m_nRefCount, 1);
        EXPECT_EQ(room.m_ambience.GetValue(), 0x0307);
        EXPECT_EQ(room.m_pListeners[2], &listener);
        EXPECT_EQ(room.m_pListeners[0], nullptr);
    }
}

// The broken streams come from putting a bad value in a live table, saving, and putting the right
// value back. That way each stream is well formed but for one field.
TEST_F(AudioStateTest, AStreamThatDoesNotHoldTogetherChangesNoTable)
{
    Fill();
    const std::vector<uint8_t> good = Save(false);

    // Nine handles for a bus, a room instance on bus 11, a stream cut off.
    eAudio::s_dspBusses[3].m_nDSPCount = 9;
    const std::vector<uint8_t> nineHandles = Save(false);
    // Back to the true count, so the next stream is wrong in its bus number alone.
    eAudio::s_dspBusses[3].m_nDSPCount = 2;
    eAudio::s_audioRooms[2].m_nDSPBus = 11;
    const std::vector<uint8_t> bus11 = Save(false);
    eAudio::s_audioRooms[2].m_nDSPBus = 3;

    // Something else in the tables, which the failed reads must keep.
    ResetTables();
    eAudio::s_dspBusses[7].m_bClaimed = true;
    eAudio::s_audioRooms[6].m_nDSPBus = 9;
    eAudio::s_listeners[3].m_nState = eListener::kInRoom;
    eAudio::GetGroup(Group(50))->m_nPauseCount = 4;
    // The yardstick for the failed loads: a read that stored part of its data before failing would
    // make a later save differ from these bytes.
    const std::vector<uint8_t> before = Save(false);

    EXPECT_FALSE(Load(nineHandles, false));
    EXPECT_EQ(Save(false), before);
    EXPECT_FALSE(Load(bus11, false));
    EXPECT_EQ(Save(false), before);
    for (size_t cut : {size_t(1), good.size() / 2, good.size() - 4})
    {
        // The cut of one byte asks the most: nearly the whole stream has been read when the
        // failure shows. The last cut leaves just four bytes.
        EXPECT_FALSE(Load(good, false, cut)) << cut;
        EXPECT_EQ(Save(false), before) << cut;
    }
    // The uncut bytes load, so the failures came from the cuts and not from the content. That the
    // tables now differ shows the comparisons above were able to fail.
    EXPECT_TRUE(Load(good, false));
    EXPECT_NE(Save(false), before);
}

// A stream whose 2-D slots read but whose later part does not: the slots
// it started are stopped again, so a failed read leaves nothing played.
TEST_F(AudioStateTest, AFailedReadLeavesNoSlotItReadPlaying)
{
    eSoundEffect* effect = Make<eSoundEffect>(8);
    auto* track = cPoolNew<eSoundTrackData>(cMemPool::GetPoolFromPtr(effect), nullptr);
    // The track is given a start delay and no sample, so the slot can be playing without sample
    // data.
    track->m_startDelay = 6000;
    effect->m_ePlayMode = eSoundEffect::kAll;
    effect->m_tracks.SetSize(1);
    effect->m_tracks.Set(0, track);
    ASSERT_FALSE(eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1).IsEmpty());
    Fill();
    const std::vector<uint8_t> playing = Save(false);
    // Silence first: a slot found playing after a failed read can then come from that read alone.
    eAudio::StopAllSounds(false);
    ASSERT_EQ(eSound::s_pFirstPlayedSound, nullptr);
    // Cut in the groups, in the buses, in the rooms: the slots come first.
    for (size_t cut : {playing.size() * 3 / 4, playing.size() / 2 + 8, size_t(4)})
    {
        EXPECT_FALSE(Load(playing, false, cut)) << cut;
        // The list of played sounds and the slots are checked apart, because a slot taken off the
        // list could still count as playing or keep its handle.
        EXPECT_EQ(eSound::s_pFirstPlayedSound, nullptr) << cut;
        for (int i = 0; i < eAudio::s_nChannels; ++i)
        {
            EXPECT_FALSE(eSound::s_sounds2D[i].IsPlaying()) << cut << " slot " << i;
            EXPECT_TRUE(eSound::s_sounds2D[i].Get2DHandle().IsEmpty()) << cut << " slot " << i;
        }
    }
    ASSERT_TRUE(Load(playing, false));
    EXPECT_NE(eSound::s_pFirstPlayedSound, nullptr) << "the whole stream plays the slot again";
    eAudio::StopAllSounds(false);
}

// Pause counts from a save can be anything: pausing, resuming and the
// pending pause of a fade taking effect hold them at the ends of their range.
TEST_F(AudioStateTest, PauseCountsFromASaveSaturate)
{
    Fill();
    eSoundGroupInstance* g = eAudio::GetGroup(m_group);
    const ptrdiff_t groupIndex = g - eAudio::s_groups;
    // The sum of the two counts is -2147984386, which is 500738 below INT32_MIN. Adding the
    // pending count when the fade ends must therefore stop at INT32_MIN instead of wrapping to a
    // positive number.
    g->m_nPauseCount = -2147480570;
    g->m_nPendingPauseCount = -503816;
    const std::vector<uint8_t> low = Save(false);
    g->m_nPauseCount = INT32_MAX;
    g->m_nPendingPauseCount = INT32_MAX;
    const std::vector<uint8_t> high = Save(false);

    ResetTables();
    ASSERT_TRUE(Load(low, false));
    // Refers to a fixed table entry, so it stays valid through the second reset and load below and
    // then shows the high counts.
    eSoundGroupInstance& r = eAudio::s_groups[groupIndex];
    for (int i = 0; i < 4; ++i)
        eAudio::Update(20, 0, nullptr, nullptr);
    // Four frames of 20 make 80, past the fade of 40 that Fill started and the stream carried. The
    // pending count has been added and is back at 0.
    EXPECT_EQ(r.m_nPauseCount, INT32_MIN);
    EXPECT_EQ(r.m_nPendingPauseCount, 0);

    ResetTables();
    ASSERT_TRUE(Load(high, false));
    eAudio::PauseGroup(m_group, 0, false);
    eAudio::PauseGroup(m_group, 40, false);
    eAudio::PauseAllSounds();
    EXPECT_EQ(r.m_nPauseCount, INT32_MAX);
    EXPECT_EQ(r.m_nPendingPauseCount, INT32_MAX);
    for (int i = 0; i < 4; ++i)
        eAudio::Update(20, 0, nullptr, nullptr);
    EXPECT_EQ(r.m_nPauseCount, INT32_MAX);
    eAudio::ResumeAllSounds();
    // Pauses held off at the top are not remembered: one resume counts down from INT32_MAX,
    // however many pauses came before it.
    EXPECT_EQ(r.m_nPauseCount, INT32_MAX - 1);
}

// The seeds of the save-state fuzz target: a selector byte (bit 0: check
// bytes), then the state of a filled mixer. Run with GAME_UPDATE_CORPUS=1 to
// (re)write them.
TEST_F(AudioStateTest, FuzzSeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    Fill();
    // The selector must agree with the flag given to Save: 0 for plain bytes, 1 for bytes with
    // checks.
    CheckOrWriteSeed(corpus / "fuzz_audio_state" / "filled", SelectorSeed(0, Save(false)));
    CheckOrWriteSeed(corpus / "fuzz_audio_state" / "filled_checked", SelectorSeed(1, Save(true)));
    ResetTables();
    CheckOrWriteSeed(corpus / "fuzz_audio_state" / "started", SelectorSeed(0, Save(false)));

    // Two slots playing nested trees: effect 6 holds a delayed sample track
    // and a track nesting effect 7, which holds two delayed sample tracks
    // (the same effects the fuzz target loads).
    eSoundEffect* inner = Make<eSoundEffect>(7);
    eSoundEffect* outer = Make<eSoundEffect>(6);
    // Takes the track from the pool its owner lives in, and gives it no sample, only the delay.
    const auto delayed = [](eSoundEffect* owner) {
        auto* track = cPoolNew<eSoundTrackData>(cMemPool::GetPoolFromPtr(owner), nullptr);
        track->m_startDelay = 6000;
        return track;
    };
    inner->m_ePlayMode = outer->m_ePlayMode = eSoundEffect::kAll;
    inner->m_tracks.SetSize(2);
    inner->m_tracks.Set(0, delayed(inner));
    inner->m_tracks.Set(1, delayed(inner));
    auto* nest = cPoolNew<eSoundTrackEffect>(&m_factory->Pool(), nullptr);
    nest->m_effect = inner;
    outer->m_tracks.SetSize(2);
    outer->m_tracks.Set(0, delayed(outer));
    outer->m_tracks.Set(1, nest);
    outer->m_parameterDefaults.SetSize(1);
    outer->m_parameterDefaults[0] = 0.5f;
    eSound::s_n2DHandleSeed = 0; // the serials do not depend on earlier tests
    ASSERT_FALSE(eSound::Play2D(outer, 0, nullptr, nullptr, 0, -1, -1).IsEmpty());
    ASSERT_FALSE(eSound::Play2D(inner, 30, nullptr, nullptr, 0, 1, 2).IsEmpty());
    // Two frames pass before the save, so the seed holds slots that are already under way.
    eAudio::Update(20, 0, nullptr, nullptr);
    eAudio::Update(20, 0, nullptr, nullptr);
    const std::vector<uint8_t> playing = Save(false);
    CheckOrWriteSeed(corpus / "fuzz_audio_state" / "emitters", SelectorSeed(0, playing));
    // Read over the running slots, with no stop or reset first, so the load also has to replace
    // what is playing.
    ASSERT_TRUE(Load(playing, false)) << "the slots read back";
    // The frame gets zero time, so the start delays stay where the stream put them and the next
    // save can match byte for byte.
    eAudio::Update(0, 0, nullptr, nullptr); // the cull radii read back stale
    EXPECT_EQ(Save(false), playing);
    eAudio::StopAllSounds(false);
}
} // namespace
