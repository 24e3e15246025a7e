// Emitters play effects as trees of track instances: plays, stops, pauses,
// parameters, group limits, the 2-D slots, track selection, virtual play,
// release, events and the save record.
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "tests/engine/platform/wii/EmitterFixture.h"

#include <bit>
#include <climits>
#include <cmath>
#include <set>

namespace
{
// Plays small effects built in code on emitters and checks the tree of track instances, the rings,
// the audio channels and the saved bytes after chosen steps of time. A play builds the tree under
// the emitter's root at once. Update then moves its time on, and Frame does so for a listener that
// is near or far, which decides whether a leaf holds a channel. Times are in ticks, 600 to the
// second, and the first update after a play advances 0, so many tests run one frame before they
// measure. Groups and pools that a test makes itself are released only after the emitters using
// them have stopped.
class EmitterTest : public EmitterFixture
{
};

// One call of RecordEvent with its arguments as they came, so a test can check the order and
// number of events as well as their contents.
struct Event
{
    int type;
    const eSoundTrackData* track;
    void* user;
    int value;
};
// File-wide because the callback is a plain function; its user pointer is itself under test. The
// list outlives a test, so a test that counts events clears it first.
std::vector<Event> g_events;
void RecordEvent(eSound::eEventType type, const eSoundTrackData* track, void* user, int value)
{
    g_events.push_back({type, track, user, value});
}
// Pairs of event type and slot, kept apart from g_events so a test can tell an owner's
// notification from a play's own callback.
std::vector<std::pair<int, int>> g_notes;
void RecordNote(eSound::eEventType type, void*, int slot)
{
    g_notes.emplace_back(type, slot);
}

// Runs the same two plays under both limit modes with a limit of 1. In mode 0 the old emitter goes
// on and the fresh one is refused; in mode 1 the old one is stopped and the fresh one takes its
// place. Either way the group counts one playing sound.
TEST_F(EmitterTest, GroupAtItsLimitRefusesOrStopsTheLongestPlaying)
{
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        auto* group = new (&m_pool) eSoundGroup(nullptr);
        // The mode goes into the GUID, so the groups of the two rounds are registered under
        // different ids.
        group->SetGUID(cGUID(0x6A, static_cast<uint32_t>(mode)));
        group->m_nPlayingSoundLimit = 1;
        group->m_eLimitMode = static_cast<eSoundGroup::eLimitMode>(mode);
        cManager::Add(group);
        eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
        effect->m_group = group;

        eSound* old = Emitter();
        eSound* fresh = Emitter();
        old->PlaySoundEffect(effect, 0, -1, -1);
        // The first frame advances 0, so it takes the second to give the old emitter 20 ticks of
        // play time and make it clearly the longest playing.
        Frame(old, 20, m_near);
        Frame(old, 20, m_near);
        fresh->PlaySoundEffect(effect, 0, -1, -1);
        EXPECT_EQ(old->IsPlaying(), mode == 0);
        EXPECT_EQ(fresh->IsPlaying(), mode == 1);
        EXPECT_EQ(eAudio::GetGroupPlayingSounds(group), 1);
        // Which emitter still plays depends on the mode, so both are stopped before the group they
        // may be counted in is deleted.
        old->Stop(true);
        fresh->Stop(true);
        delete group;
    }
}

// A 2-D handle holds the slot in its low 8 bits and a serial above them. The serial is what tells
// a later play in the same slot from the one the handle was given for.
TEST_F(EmitterTest, TwoDSlotHandlesNameOnlyTheirOwnPlay)
{
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    // Puts the seed just before the wrap: the first play takes serial 255 and the next takes 1, so
    // 0 is passed over.
    eSound::s_n2DHandleSeed = 254;
    const eSound2DHandle first = eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1);
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(first.GetValue() >> 8, 255);
    first.Get()->Stop(true);
    const eSound2DHandle second = eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.GetValue() & 0xFF, first.GetValue() & 0xFF) << "the same slot";
    EXPECT_EQ(second.GetValue() >> 8, 1) << "after serial 255 comes 1";
    // The slot is in use again here, but its serial is now 1 and the first handle carries 255, so
    // the old handle finds nothing.
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_NE(second.Get(), nullptr);

    // Checked while slots are still free, so the empty handle comes from the null effect and not
    // from a full table.
    EXPECT_TRUE(eSound::Play2D(nullptr, 0, nullptr, nullptr, 0, -1, -1).IsEmpty());
    // Counts from 1 because the second play still holds a slot; the loop fills the rest and the
    // play after it must fail.
    for (int i = 1; i < eSound::s_nSounds2D; ++i)
        EXPECT_FALSE(eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1).IsEmpty());
    EXPECT_TRUE(eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1).IsEmpty()) << "no free slot";
    EXPECT_TRUE(eSound::IsPlaying2D(effect));
    eSound::Stop2D(effect);
    for (int i = 0; i < 2; ++i)
        eAudio::Update(20, 0, nullptr, nullptr);
    EXPECT_FALSE(eSound::IsPlaying2D(effect)) << "released without curves, then stopped";
}

TEST_F(EmitterTest, UpdatesParametersPausesAndStops)
{
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true), 6000)});
    effect->m_parameterDefaults.SetSize(2);
    effect->m_parameterDefaults[0] = 0.0f;
    effect->m_parameterDefaults[1] = 1.0f;
    eSound* sound = Emitter();
    // The instances exist as soon as the play returns, before any update, which is why the leaf
    // can be fetched on the next line.
    sound->PlaySoundEffect(effect, 0, -1, -1);
    eSoundTrackInstance* leaf = Children(sound->m_root).at(0);

    sound->Update(0);
    EXPECT_EQ(static_cast<int>(leaf->m_elapsed), 0);
    EXPECT_TRUE(sound->m_nFlags & eSound::kJustStarted) << "an update of 0 does nothing";
    sound->Update(20);
    EXPECT_EQ(static_cast<int>(leaf->m_elapsed), 0) << "the first update advances 0";
    sound->Update(20);
    EXPECT_EQ(static_cast<int>(leaf->m_elapsed), 20);

    // 0 seconds and no glide time of its own: half a second.
    sound->SetParam(0, 1.0f, 0.0f);
    // The glide from 0 to 1 lasts 300 ticks, so 150 steps of one tick reach 0.5; the tolerance
    // covers the rounding of so many small sums. The 200 steps that follow run 50 ticks past the
    // end, so a value that overshot would show.
    for (int i = 0; i < 150; ++i)
        sound->Update(1);
    EXPECT_NEAR(sound->GetParam(0), 0.5f, 1e-3f);
    for (int i = 0; i < 200; ++i)
        sound->Update(1);
    EXPECT_EQ(sound->GetParam(0), 1.0f) << "snaps to the target";
    // The effect has two defaults, so the valid indexes are 0 and 1, and 2 is the first one past
    // them.
    sound->SetParam(2, 5.0f, 0.0f);
    EXPECT_EQ(sound->GetParam(2), 0.0f) << "an index equal to the count is ignored";
    // A glide of one second is 600 ticks, so 300 ticks take the value from 1 halfway to 0.
    sound->SetParam(1, 0.0f, 1.0f);
    sound->Update(300);
    EXPECT_NEAR(sound->GetParam(1), 0.5f, 1e-5f) << "falling toward a lower target";

    // Pauses are counted: two pauses and one resume leave 1, and the emitter stays out of the
    // active ring until the count is 0. The extra resume further down must not take the count
    // below 0, or the next pause would have no effect.
    sound->Pause();
    sound->Pause();
    sound->Resume();
    EXPECT_EQ(sound->m_nPauseCount, 1);
    EXPECT_FALSE(sound->IsInActiveRing());
    sound->Resume();
    sound->Resume();
    EXPECT_EQ(sound->m_nPauseCount, 0);
    EXPECT_TRUE(sound->IsInActiveRing());

    sound->Pause();
    sound->Stop(false);
    EXPECT_FALSE(sound->IsPlaying()) << "a paused emitter has nothing to fade";
    EXPECT_FALSE(sound->IsInPlayedRing());

    // The record saved here is that of a stopped emitter. Loading it succeeds and leaves the
    // target idle, and the handle value set beforehand must be cleared so that the emitter no
    // longer answers to a 2-D play.
    eSound* idle = Emitter();
    idle->m_n2DHandle = 0x0102;
    EXPECT_TRUE(Load(*idle, Save(*sound)));
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_FALSE(idle->IsInPlayedRing());
    EXPECT_EQ(idle->m_n2DHandle, 0);
}

TEST_F(EmitterTest, PlayModesSelectTracks)
{
    eSoundData* sample = Tone(60, false);
    struct Row
    {
        eSoundEffect::ePlayMode mode;
        bool loop;
        // Bit n allows track n, so 0b101 leaves out track 1 of the three.
        uint32_t mask;
        std::vector<std::vector<int>> plays; // the tracks playing after each round
    };
    // With mask 0b101 the sequential play goes from 0 to 2 and then ends, or starts again at 0
    // when looping. Playing them all starts the allowed tracks together, and a loop starts the
    // same set again.
    const Row rows[] = {
        {eSoundEffect::kSequential, false, 0b101, {{0}, {2}, {}}},
        {eSoundEffect::kSequential, true, 0b101, {{0}, {2}, {0}, {2}}},
        {eSoundEffect::kAll, false, 0b111, {{0, 1, 2}, {}}},
        {eSoundEffect::kAll, true, 0b011, {{0, 1}, {0, 1}, {0, 1}}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.mode << " loop " << r.loop);
        eSoundEffect* effect = Effect({DataTrack(sample), DataTrack(sample), DataTrack(sample)}, r.mode,
                                      r.loop ? eSoundEffect::kFlagLoop : 0);
        eSound* sound = Emitter();
        sound->PlaySoundEffect(effect, 0, static_cast<int>(r.mask), -1);
        for (const std::vector<int>& expected : r.plays)
        {
            // Checked before time moves on, so the first list is what the play itself started, and
            // each later list is what followed when the tracks before it ran out.
            EXPECT_EQ(Playing(sound->m_root), expected);
            // A silent track of 60 ticks ends once its play time passes that.
            for (int i = 0; i < 4; ++i)
                sound->Update(30);
        }
    }

    // Random with three tracks never picks the same twice in a row.
    for (int n : {3, 2})
    {
        std::vector<eSoundTrack*> tracks;
        for (int i = 0; i < n; ++i)
            tracks.push_back(DataTrack(sample));
        eSoundEffect* effect = Effect(tracks, eSoundEffect::kRandom, eSoundEffect::kFlagLoop);
        // A root with no emitter, parent or track is enough here, because the selection is called
        // directly and nothing is played.
        eSoundTrackEffectInstance root(nullptr, nullptr, -1, nullptr);
        // No track has index -1, so the first pick can't be counted as a repeat.
        int previous = -1, repeats = 0;
        std::set<int> seen;
        for (int i = 0; i < 1000; ++i)
        {
            const uint32_t mask = root.SelectTracksToPlay(effect, previous);
            // Clearing the lowest set bit leaves 0 when one bit is set: 0b100 & 0b011 is 0, while
            // 0b110 & 0b101 leaves 0b100. An empty mask would pass as well, but it would then give
            // a pick of 32, which is no track.
            ASSERT_EQ(mask & (mask - 1), 0u);
            const int pick = std::countr_zero(mask);
            repeats += pick == previous;
            seen.insert(pick);
            previous = pick;
        }
        // Over 1000 fair picks it is practically impossible for a track never to come up, or for
        // two tracks never to repeat, so these checks don't depend on the seed.
        EXPECT_EQ(static_cast<int>(seen.size()), n);
        if (n == 3)
            EXPECT_EQ(repeats, 0);
        else
            EXPECT_GT(repeats, 0) << "with two tracks a pick may repeat";
    }
}

// Follows one looping leaf out of range and back. It gives up its channel but keeps its timing, so
// that on return it can join the sample where it would have been.
TEST_F(EmitterTest, ALeafOutOfRangePlaysOnSilently)
{
    eSoundData* sample = Tone(600, true);
    eSoundEffect* effect = Effect({DataTrack(sample)});
    eSound* sound = Emitter();
    sound->PlaySoundEffect(effect, 0, -1, -1);
    Frame(sound, 20, m_near);
    auto* leaf = static_cast<eSoundTrackDataInstance*>(Children(sound->m_root).at(0));
    ASSERT_GE(leaf->m_nChannel, 0);

    Frame(sound, 60, m_far);
    EXPECT_EQ(leaf->m_nChannel, -1);
    // With the far frame above this makes 15 frames of 60 ticks, 900 in all or 1.5 seconds; the
    // near frame of 20 was the first and advanced 0.
    for (int i = 0; i < 14; ++i)
        Frame(sound, 60, m_far);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_NEAR(leaf->m_fPlayTime, 1.5f, 1e-3f) << "the timing goes on";

    // A frame of 0 ticks lets the leaf take a channel again without moving its play time, so the
    // start position worked out below is exact.
    Frame(sound, 0, m_near);
    ASSERT_GE(leaf->m_nChannel, 0);
    // 1.5 seconds are 900 samples at 600 a second, and 900 % 600 gives 300.
    const int start = static_cast<int>(leaf->m_fPlayTime * 600.0f) % 600;
    // Plays the same sample directly from that position as a reference. Both voices read the same
    // sample data, so equal current addresses mean equal positions.
    const eAudioChannel& direct = Play(sample, start, Centre());
    EXPECT_EQ(AXGetVoiceCurrentAddr(Voice(eAudio::s_channels[leaf->m_nChannel])), AXGetVoiceCurrentAddr(Voice(direct)))
        << "begins where its timing has reached, wrapped by the sample's length";

    // Out of range, a non-looping leaf ends once its play time passes its
    // length; a looping one does not.
    eSoundEffect* once = Effect({DataTrack(Tone(600, false))});
    eSound* other = Emitter();
    other->PlaySoundEffect(once, 0, -1, -1);
    // 40 frames of 60 ticks run far past the 600 ticks of the one-shot sample. The looping emitter
    // gets 0 ticks, but its play time is already beyond its own sample's length.
    for (int i = 0; i < 40; ++i)
    {
        Frame(other, 60, m_far);
        Frame(sound, 0, m_far);
    }
    EXPECT_FALSE(other->IsPlaying());
    EXPECT_TRUE(sound->IsPlaying());
}

// Two effects that name each other would nest without end. The test walks down from the root and
// counts the levels that were started.
TEST_F(EmitterTest, EffectsNestingEachOtherStopEightLevelsDown)
{
    eSoundEffect* a = Effect({});
    // The first effect is made empty because the second needs it for its track; its own tracks are
    // filled in once both exist.
    eSoundEffect* b = Effect({EffectTrack(a)});
    a->m_tracks.SetSize(2);
    a->m_tracks.Set(0, EffectTrack(b));
    a->m_tracks.Set(1, EffectTrack(a)); // names itself: starts nothing
    eSound* sound = Emitter();
    sound->PlaySoundEffect(a, 0, -1, -1);
    int depth = 0;
    const eSoundTrackEffectInstance* level = &sound->m_root;
    while (level->m_pFirstChild)
    {
        // One child at each level shows that the track naming its own effect started nothing;
        // otherwise every level holding the first effect would have two.
        EXPECT_EQ(Children(*level).size(), 1u);
        level = static_cast<const eSoundTrackEffectInstance*>(level->m_pFirstChild);
        ++depth;
    }
    EXPECT_EQ(depth, 8);
    EXPECT_TRUE(sound->IsPlaying()) << "the levels above still play";
}

// A controller index outside 0-3 (and not -1) names no speaker: the play
// ignores it and leaves every controller's sound as it was; -1 takes the
// emitter off the speakers.
TEST_F(EmitterTest, AControllerOutsideTheFourIsIgnored)
{
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    eSound* sound = Emitter();
    eSound* other = Emitter();
    // The last argument is the controller and the one before it the track mask, where -1 allows
    // every track.
    sound->PlaySoundEffect(effect, 0, -1, 2);
    other->PlaySoundEffect(effect, 0, -1, 0);
    EXPECT_EQ(eSound::s_pControllerSound[2], sound);
    // The values lie just past the upper end, just below the special -1, and far out on both
    // sides, where a missing check would index outside the table.
    for (int controller : {4, -2, 1000, INT_MIN})
    {
        sound->PlaySoundEffect(effect, 0, -1, controller);
        EXPECT_TRUE(sound->IsPlaying()) << controller;
        EXPECT_EQ(eSound::s_pControllerSound[0], other) << controller;
        EXPECT_EQ(eSound::s_pControllerSound[1], nullptr) << controller;
        EXPECT_EQ(eSound::s_pControllerSound[2], sound) << controller;
        EXPECT_EQ(eSound::s_pControllerSound[3], nullptr) << controller;
    }
    sound->PlaySoundEffect(effect, 0, -1, -1);
    EXPECT_EQ(eSound::s_pControllerSound[2], nullptr);
    EXPECT_EQ(eSound::s_pControllerSound[0], other);
    other->Stop(true);
}

// A mute and a group pause both take the emitter out of the active ring and free its channel at
// once, yet it still counts as playing and keeps its tree.
TEST_F(EmitterTest, MutedOrGroupPausedEmittersGiveTheirChannelsBack)
{
    auto* group = new (&m_pool) eSoundGroup(nullptr);
    group->SetGUID(cGUID(0x6A, 9));
    cManager::Add(group);
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    effect->m_group = group;
    eSound* sound = Emitter();
    sound->PlaySoundEffect(effect, 0, -1, -1);
    Frame(sound, 20, m_near);
    auto* leaf = static_cast<eSoundTrackDataInstance*>(Children(sound->m_root).at(0));
    ASSERT_GE(leaf->m_nChannel, 0);

    // The first argument holds the flags to set and the second those to clear.
    sound->SetSoundFlagsOnOff(eSound::kMuted, 0);
    EXPECT_FALSE(sound->IsInActiveRing());
    EXPECT_EQ(leaf->m_nChannel, -1);
    sound->SetSoundFlagsOnOff(0, eSound::kMuted);
    EXPECT_TRUE(sound->IsInActiveRing());
    // Clearing the mute brings back the place in the ring, but the leaf gets a channel only when a
    // frame with a listener in range runs.
    Frame(sound, 20, m_near);
    ASSERT_GE(leaf->m_nChannel, 0);

    eAudio::PauseGroup(group, 0, false);
    EXPECT_FALSE(sound->IsInActiveRing());
    EXPECT_EQ(leaf->m_nChannel, -1);
    EXPECT_TRUE(sound->IsPlaying());
    eAudio::ResumeGroup(group, 0, false);
    EXPECT_TRUE(sound->IsInActiveRing());
    sound->Stop(true);
    delete group;
}

TEST_F(EmitterTest, ReleaseWithoutCurvesEndsOnTheNextUpdate)
{
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    eSound* sound = Emitter();
    sound->PlaySoundEffect(effect, 0, -1, -1);
    Frame(sound, 20, m_near);
    // Without curves the release has no length, but it still takes an update to end it. Until then
    // the emitter has to stay in the played ring.
    sound->Stop(false);
    EXPECT_EQ(sound->m_root.m_nState, eSoundTrackInstance::kReleasing);
    EXPECT_TRUE(sound->IsInPlayedRing());
    Frame(sound, 20, m_near);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsInPlayedRing());
    // Nothing else plays in this test, so the whole table can be checked for a voice left behind.
    for (int i = 0; i < eAudio::s_nChannels; ++i)
        EXPECT_EQ(eAudio::s_channels[i].m_pVoice, nullptr);

    // A play on a releasing effect instance stops it at once first.
    sound->PlaySoundEffect(effect, 0, -1, -1);
    Frame(sound, 20, m_near);
    sound->Stop(false);
    // Makes sure there is a child to remove, so that the empty tree after the direct play on the
    // root means something.
    ASSERT_EQ(Children(sound->m_root).size(), 1u);
    sound->m_root.Play(100);
    EXPECT_EQ(sound->m_root.m_nState, eSoundTrackInstance::kStarting);
    EXPECT_TRUE(Children(sound->m_root).empty());
    EXPECT_EQ(static_cast<int>(sound->m_root.m_startOffset), 100);
}

TEST_F(EmitterTest, AReleaseCurveOverTimeSetsHowLongTheReleaseLasts)
{
    auto* curve = new (&m_pool) eDataGraphObject(nullptr);
    curve->SetGUID(cGUID(0x6C, 1));
    cManager::Add(curve);
    curve->m_graph.m_xValues.SetSize(2);
    curve->m_graph.m_xValues[0] = 0.0f;
    curve->m_graph.m_xValues[1] = 0.5f; // 300 ticks
    curve->m_graph.m_values.SetSize(2);
    curve->m_graph.m_values[0] = 1.0f;
    curve->m_graph.m_values[1] = 1.0f;
    auto* graph = new (&m_pool) eSoundGraph(nullptr);
    graph->SetGUID(cGUID(0x6C, 2));
    cManager::Add(graph);
    graph->m_flags = eSoundGraph::kFlagReleaseOnly;
    graph->m_eInput = eSoundGraph::kInputTime;
    graph->m_eOutput = eSoundGraph::kOutputVolume;
    graph->m_curve = curve;

    eSoundEffect* effect = Effect({DataTrack(Tone(600, true)), DataTrack(Tone(600, true))});
    auto* config = new (&m_pool) eSoundGraphConfig(nullptr);
    config->m_graph = graph;
    config->m_trackMask = 0x1; // the first track only
    effect->m_graphConfigs.SetSize(1);
    effect->m_graphConfigs.Set(0, config);

    eSound* sound = Emitter();
    sound->PlaySoundEffect(effect, 0, -1, -1);
    Frame(sound, 20, m_near);
    // The pointers are kept across the frames below, and the second leaf is read after it has
    // stopped. This relies on a stopped leaf staying in the tree while its sibling is still
    // releasing.
    const std::vector<eSoundTrackInstance*> leaves = Children(sound->m_root);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(static_cast<int>(static_cast<eSoundTrackDataInstance*>(leaves[0])->GetReleaseTime()), 300);
    EXPECT_EQ(static_cast<int>(static_cast<eSoundTrackDataInstance*>(leaves[1])->GetReleaseTime()), 0);
    sound->Stop(false);
    // 200 of the 300 ticks leave the first leaf releasing; the 100 that follow reach the end
    // exactly, and with its last leaf the whole emitter ends.
    Frame(sound, 200, m_near);
    EXPECT_EQ(leaves[0]->m_nState, eSoundTrackInstance::kReleasing);
    EXPECT_EQ(leaves[1]->m_nState, eSoundTrackInstance::kStopped) << "no curve: ends at once";
    Frame(sound, 100, m_near);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsInPlayedRing());
    delete graph;
    delete curve;
}

TEST_F(EmitterTest, EventsReportEachPlayOnce)
{
    // The recorders are shared by the tests in this file, so entries from an earlier test would
    // spoil the counts.
    g_events.clear();
    g_notes.clear();
    eSound::s_pEntityNotify = RecordNote;
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true)), DataTrack(Tone(600, true))});
    int user = 0;
    // The callback, the user pointer and the 7 are handed back with each event of this play. The
    // notify hook set above is static and serves emitters that have an owner.
    const eSound2DHandle play = eSound::Play2D(effect, 0, RecordEvent, &user, 7, -1, -1);
    // Runs on after the start so that an event sent again by a later update would be caught.
    for (int i = 0; i < 5; ++i)
        eAudio::Update(20, 0, nullptr, nullptr);
    ASSERT_EQ(g_events.size(), 1u) << "one started event for two sounding tracks";
    EXPECT_EQ(g_events[0].type, eSound::kEventStarted);
    EXPECT_EQ(g_events[0].track, effect->m_tracks[0]);
    EXPECT_EQ(g_events[0].user, &user);
    EXPECT_EQ(g_events[0].value, 7);
    EXPECT_TRUE(g_notes.empty()) << "a slot has no owner to notify";

    // The stopped event arrives during the call itself, with no update in between. It concerns the
    // play as a whole, so it names no track.
    play.Get()->Stop(true);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].type, eSound::kEventStopped);
    EXPECT_EQ(g_events[1].track, nullptr);

    // An owner's emitter notifies its owner with its slot.
    eSound* sound = Emitter();
    int owner = 0;
    sound->m_pNotifyTarget = &owner;
    sound->SetSlot(3);
    sound->PlaySoundEffect(effect, 0, -1, -1);
    for (int i = 0; i < 3; ++i)
        Frame(sound, 20, m_near);
    sound->Stop(true);
    // Comparing the whole list checks the order and the number together: one note for the start
    // and one for the stop, both with slot 3.
    EXPECT_EQ(g_notes, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));

    // The effect deleted under a play: no stopped event.
    g_events.clear();
    eSoundEffect* doomed = Effect({DataTrack(Tone(600, true))});
    const eSound2DHandle last = eSound::Play2D(doomed, 0, RecordEvent, &user, 1, -1, -1);
    for (int i = 0; i < 3; ++i)
        eAudio::Update(20, 0, nullptr, nullptr);
    ASSERT_EQ(g_events.size(), 1u);
    // The effect leaves the fixture's list before it is deleted here, so the list holds no
    // dangling pointer.
    std::erase(m_effects, doomed);
    delete doomed;
    eAudio::Update(20, 0, nullptr, nullptr);
    EXPECT_EQ(g_events.size(), 1u);
    // The handle still leads to its slot after the play has ended, as no later play has taken the
    // slot over.
    EXPECT_FALSE(last.Get()->IsPlaying());
}

TEST_F(EmitterTest, SavedTreesReadBackAndBrokenRecordsLeaveTheEmitterIdle)
{
    // The effects are read from the blocks the audio writers store.
    eSoundData* sample = Tone(600, true);
    AudioFiles::Effect storedInner;
    storedInner.playMode = eSoundEffect::kAll;
    storedInner.tracks = {StoredData(sample), StoredData(sample)};
    eSoundEffect* inner = StoredEffect(storedInner, {sample});
    AudioFiles::Effect storedOuter;
    storedOuter.playMode = eSoundEffect::kAll;
    // One data leaf beside a nested effect with two leaves of its own, so the record has to carry
    // both kinds of instance and more than one level.
    storedOuter.tracks = {StoredData(sample, 30), StoredNested(inner)};
    storedOuter.defaults = {0.25f};
    eSoundEffect* outer = StoredEffect(storedOuter, {sample, inner});
    ASSERT_EQ(outer->m_tracks.GetSize(), 2);
    eSound* sound = Emitter();
    sound->PlaySoundEffect(outer, 0, -1, -1);
    for (int i = 0; i < 4; ++i)
        Frame(sound, 20, m_near);
    // Only 60 of the glide's 1200 ticks pass before the save, so the record is taken with a
    // parameter still on its way.
    sound->SetParam(0, 1.0f, 2.0f);
    sound->Update(60);
    const std::vector<uint8_t> record = Save(*sound);

    eSound* copy = Emitter();
    ASSERT_TRUE(Load(*copy, record));
    EXPECT_TRUE(copy->IsInPlayedRing());
    EXPECT_TRUE(copy->IsInActiveRing());
    EXPECT_EQ(copy->GetParam(0), sound->GetParam(0));
    // A tree read back recomputes its cull radii at the next cull.
    eSound::Cull(1, &m_near, nullptr);
    // Comparing the two records byte for byte covers whatever a save holds, without naming the
    // fields one by one.
    EXPECT_EQ(Save(*copy), Save(*sound)) << "the tree reads back whole";
    const std::vector<eSoundTrackInstance*> top = Children(copy->m_root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->GetTrackType(), eSoundTrackInstance::kDataInstance);
    ASSERT_EQ(top[1]->GetTrackType(), eSoundTrackInstance::kEffectInstance);
    EXPECT_EQ(Children(*static_cast<eSoundTrackEffectInstance*>(top[1])).size(), 2u);

    // Broken records: each fails and leaves the emitter idle.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> broken;
    {
        // A stored child that names track 7 of a 3-track effect.
        eSoundEffect* wide = Effect({DataTrack(sample), DataTrack(sample), DataTrack(sample), DataTrack(sample),
                                     DataTrack(sample), DataTrack(sample), DataTrack(sample), DataTrack(sample)});
        eSound* s = Emitter();
        // Mask 0x80 starts track 7 alone, so the record's one child carries index 7. Cutting the
        // effect to three tracks afterwards leaves that index out of range when the record is
        // read.
        s->PlaySoundEffect(wide, 0, 0x80, -1);
        std::vector<uint8_t> bytes = Save(*s);
        // The emitter stops before the tracks are cut, so no live instance refers to a track that
        // is removed.
        s->Stop(true);
        wide->m_tracks.SetSize(3);
        broken.emplace_back("track 7 of 3", bytes);
    }
    {
        // Eleven parameters.
        std::vector<uint8_t> bytes(64);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        out.Write(true);
        out.Write(0u, 16, true);
        out.Write(11, 32, true);
        for (int i = 0; i < 33; ++i)
            out.Write(0.0f, true);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        broken.emplace_back("11 parameters", bytes);
    }
    {
        // Nine effects below the root, built by hand past the nesting limit.
        eSoundEffect* self = Effect({});
        self->m_tracks.SetSize(1);
        self->m_tracks.Set(0, EffectTrack(self));
        eSound* s = Emitter();
        // This play starts no child, since the only track names its own effect; it just gives the
        // emitter an effect to save.
        s->PlaySoundEffect(self, 0, -1, -1);
        eSoundTrackEffectInstance* parent = &s->m_root;
        for (int depth = 0; depth < 9; ++depth)
            parent = new (&eAudio::s_instancePool) eSoundTrackEffectInstance(s, parent, 0, self->m_tracks[0]);
        // The chain built above is nine deep, one more than a play would start, and saving it sets
        // no such limit. The limit is therefore checked when the record is read.
        std::vector<uint8_t> bytes = Save(*s);
        s->Stop(true);
        broken.emplace_back("9 deep", bytes);
    }
    for (const auto& [what, bytes] : broken)
    {
        SCOPED_TRACE(what);
        eSound* target = Emitter();
        // A good record goes in first, so the failed load has a live tree and ring places to clear
        // away. On a fresh emitter the checks below would pass without any clean-up.
        ASSERT_TRUE(Load(*target, record));
        EXPECT_FALSE(Load(*target, bytes));
        EXPECT_FALSE(target->IsPlaying());
        EXPECT_FALSE(target->IsInPlayedRing());
        EXPECT_FALSE(target->IsInActiveRing());
        EXPECT_TRUE(Children(target->m_root).empty());
    }
}

// A copy takes the other emitter's settings; its ring places, group and
// track tree stay its own (an emitter made by the type's factory is idle).
TEST_F(EmitterTest, ACopyTakesTheSettingsButNotTheRingsOrTheTree)
{
    auto* group = new (&m_pool) eSoundGroup(nullptr);
    group->SetGUID(cGUID(0x6A, 20));
    group->m_nPlayingSoundLimit = 4;
    cManager::Add(group);
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true)), DataTrack(Tone(600, true))});
    effect->m_group = group;
    effect->m_parameterDefaults.SetSize(1);
    effect->m_parameterDefaults[0] = 0.5f;

    // The copy points to this owner on the stack, so it is deleted before the test ends.
    cTestLeaf owner;
    int target = 0, user = 0;
    eSound* source = Emitter();
    source->PlaySoundEffect(effect, 0, -1, -1);
    for (int i = 0; i < 3; ++i)
        Frame(source, 20, m_near);
    // A glide of one second, advanced by only 60 ticks, leaves value, rate and target all in use
    // for the comparison below.
    source->SetParam(0, 1.0f, 1.0f);
    source->Update(60);
    source->SetSubIndex(4);
    source->SetSlot(2);
    source->m_frame.position = mVec3(1, 2, 3);
    source->m_velocity = mVec3(0, 5, 0);
    source->m_fDopplerSpeed = 34.3f;
    source->m_fDopplerFactor = 1.1f;
    source->m_pUserData = &user;
    source->m_nUserValue = 9;
    source->m_pNotifyTarget = &target;
    source->m_nOcclusionBin = 3;
    source->m_n2DHandle = 0x0305;
    source->Pause();
    // Both must hold on the source; otherwise finding them absent in the copy would prove nothing.
    ASSERT_NE(source->m_nGroupIndex, -1);
    ASSERT_TRUE(source->m_nFlags & eSound::kStartReported);

    cBase* made = source->Copy(&m_pool, &owner);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetType(), eSound::Type());
    auto* copy = static_cast<eSound*>(made);
    m_emitters.push_back(copy);
    EXPECT_EQ(copy->GetOwner(), &owner);
    EXPECT_EQ(copy->m_nSubIndex, 4);
    EXPECT_EQ(copy->m_nSlot, 2);
    EXPECT_EQ(copy->m_frame.position, mVec3(1, 2, 3));
    EXPECT_EQ(copy->m_velocity, mVec3(0, 5, 0));
    for (int i = 0; i < eSound::kMaxParameters; ++i)
    {
        EXPECT_EQ(copy->m_fParamValues[i], source->m_fParamValues[i]) << i;
        EXPECT_EQ(copy->m_fParamRates[i], source->m_fParamRates[i]) << i;
        EXPECT_EQ(copy->m_fParamTargets[i], source->m_fParamTargets[i]) << i;
    }
    EXPECT_EQ(copy->m_fDopplerSpeed, 34.3f);
    EXPECT_EQ(copy->m_fDopplerFactor, 1.1f);
    EXPECT_EQ(copy->m_pUserData, &user);
    EXPECT_EQ(copy->m_nUserValue, 9);
    EXPECT_EQ(copy->m_pNotifyTarget, &target);
    EXPECT_EQ(copy->m_nPauseCount, 1);
    EXPECT_EQ(copy->m_nOcclusionBin, 3);
    EXPECT_EQ(copy->m_n2DHandle, 0x0305);
    EXPECT_FALSE(copy->m_nFlags & eSound::kStartReported) << "the flags of a play stay with its tree";

    // Not the rings, the group or the tree: the copy is idle and its root
    // is its own.
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_FALSE(copy->IsInPlayedRing());
    EXPECT_FALSE(copy->IsInActiveRing());
    EXPECT_EQ(copy->m_pGroupPrev, nullptr);
    EXPECT_EQ(copy->m_nGroupIndex, -1);
    // The root points back to its emitter, so a plain memberwise copy would leave it pointing at
    // the source.
    EXPECT_EQ(copy->m_root.m_pEmitter, copy);
    EXPECT_TRUE(Children(copy->m_root).empty());
    // The one counted is the source, which keeps its place in the group while paused; the idle
    // copy adds nothing.
    EXPECT_EQ(eAudio::GetGroupPlayingSounds(group), 1);

    // Onto a playing emitter: it plays on its own tree in its own rings, and
    // the pause count taken from the other takes it out of the active ring.
    eSound* playing = Emitter();
    playing->PlaySoundEffect(effect, 0, -1, -1);
    for (int i = 0; i < 3; ++i)
        Frame(playing, 20, m_near);
    // Kept to show that the assignment leaves the very same instances in place rather than
    // building new ones.
    const std::vector<eSoundTrackInstance*> tree = Children(playing->m_root);
    playing->AssignCopy(source);
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_TRUE(playing->IsInPlayedRing());
    EXPECT_FALSE(playing->IsInActiveRing()) << "paused like the other";
    EXPECT_TRUE(playing->m_nFlags & eSound::kStartReported);
    EXPECT_EQ(Children(playing->m_root), tree);
    // The source and this emitter, which is within the group's limit of 4.
    EXPECT_EQ(eAudio::GetGroupPlayingSounds(group), 2);
    playing->AssignCopy(playing);
    playing->AssignCopy(nullptr);
    EXPECT_EQ(playing->m_nPauseCount, 1) << "itself or nothing changes nothing";

    // Each goes its own way: no ring or tree is unlinked or freed twice.
    source->Stop(true);
    // Stopping the source unlinks it from its rings. If the assignment had copied its links, this
    // emitter would have been pulled out along with it.
    EXPECT_TRUE(playing->IsInPlayedRing());
    playing->Resume();
    EXPECT_TRUE(playing->IsInActiveRing());
    Frame(playing, 20, m_near);
    EXPECT_TRUE(playing->IsPlaying());
    // Taken off the fixture's list first, because the test deletes the copy itself.
    std::erase(m_emitters, copy);
    delete copy;
    playing->Stop(true);
    EXPECT_EQ(eAudio::GetGroupPlayingSounds(group), 0);
    delete group;
}

// The emitter's object block: version 1 holds no fields; any other version
// is passed over and refused, and a block cut off is refused; none of them
// changes the emitter.
TEST_F(EmitterTest, TheObjectBlockReadsVersionOneOnly)
{
    // Written straight after each block. Reading it back shows that Read left the file at the
    // block's end, even when it refused the version.
    constexpr uint32_t kMarker = 0xCAFEF00D;
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    eSound* sound = Emitter();
    sound->PlaySoundEffect(effect, 0, -1, -1);
    Frame(sound, 20, m_near);
    sound->SetSlot(2);
    // The record serves as a baseline: each Read below, accepted or refused, has to leave the
    // saved state equal to it byte for byte.
    const std::vector<uint8_t> before = Save(*sound);

    struct Row
    {
        uint32_t version;
        std::vector<uint32_t> contents;
        bool read;
    };
    // Version 2 and 0xFFFF carry words that must be skipped unread; version 0 is empty, so its
    // refusal can't come from its contents.
    const Row rows[] = {{1, {}, true}, {2, {7, 8}, false}, {0, {}, false}, {0xFFFF, {1}, false}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.version);
        ObjectFileWriter w;
        w.BeginBlock(r.version);
        for (uint32_t word : r.contents)
            w.U32(word);
        w.EndBlock();
        w.U32(kMarker);
        std::unique_ptr<cFile> file = OpenFile(w.Finish());
        EXPECT_EQ(sound->Read(*file, &m_pool), r.read);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the read stops at the end of the block";
        EXPECT_EQ(Save(*sound), before);
        EXPECT_TRUE(sound->IsInActiveRing());
        EXPECT_EQ(sound->m_nSlot, 2);
    }

    // Every cut of a version 1 block, from its head to its trailer word.
    ObjectFileWriter w;
    // Aligned before the start is noted, so padding isn't counted as part of the block.
    w.Align4();
    const size_t start = w.Size();
    w.BeginBlock(1);
    w.EndBlock();
    const size_t end = w.Size();
    const std::vector<uint8_t> bytes = w.Finish();
    // Runs from no block bytes at all to one byte short of the end; the whole block is left out
    // because it would read.
    for (size_t n = start; n < end; ++n)
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        // The opened file is a temporary that lives until the end of the full expression, so it
        // stays open for the read.
        EXPECT_FALSE(sound->Read(*OpenFile(cut), &m_pool)) << "cut at " << n;
        EXPECT_EQ(Save(*sound), before) << "cut at " << n;
    }
}

// An emitter is stopped for either of two reasons: its effect lies in the pool, or the emitter
// itself does. The third emitter has neither in the pool and must play on.
TEST_F(EmitterTest, StopAllSoundsStopsWhatLiesInThePool)
{
    cDynamicMemPool level("level", 256 * 1024, 0);
    eSoundData* sample = Tone(600, true);
    eSoundEffect* kept = Effect({DataTrack(sample)});
    eSoundEffect* levelEffect = Effect({DataTrack(sample)}, eSoundEffect::kAll, 0, &level);
    eSound* byEffect = Emitter();
    eSound* byMemory = Emitter(&level);
    eSound* other = Emitter();
    byEffect->PlaySoundEffect(levelEffect, 0, -1, -1);
    byMemory->PlaySoundEffect(kept, 0, -1, -1);
    other->PlaySoundEffect(kept, 0, -1, -1);

    eSound::StopAllSounds(&level);
    EXPECT_FALSE(byEffect->IsPlaying());
    EXPECT_FALSE(byMemory->IsPlaying());
    EXPECT_FALSE(byMemory->IsInPlayedRing());
    EXPECT_TRUE(other->IsPlaying());
    EXPECT_TRUE(other->IsInPlayedRing());

    // The emitter and the effect were allocated from the local pool, so they are deleted, and
    // dropped from the fixture's lists, before the pool goes out of scope.
    std::erase(m_emitters, byMemory);
    delete byMemory;
    std::erase(m_effects, levelEffect);
    delete levelEffect;
}

// Sum of squares of the captured samples.
double Energy(const std::vector<uint8_t>& wav)
{
    double sum = 0;
    // Samples start after the 44-byte WAV header. Data that is shorter gives 0, and an odd last
    // byte is left out.
    for (size_t at = 44; at + 2 <= wav.size(); at += 2)
    {
        // Low byte first, and the shift binds tighter than the or. The cast restores the sign:
        // bytes 0x00 and 0x80 make 0x8000, which becomes -32768.
        const auto v = static_cast<int16_t>(wav[at] | wav[at + 1] << 8);
        sum += double(v) * v;
    }
    return sum;
}

TEST_F(EmitterTest, ATwoDEffectIsHeardInTheCapture)
{
    const std::string folder = MakeTempFolder("emitter");
    const std::string path = folder + "/effect.wav";
    // Set before the play so the capture holds the sound from its start.
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))}, eSoundEffect::kAll, eSoundEffect::kFlag2D);
    ASSERT_FALSE(eSound::Play2D(effect, 0, nullptr, nullptr, 0, -1, -1).IsEmpty());
    // 10 ticks are 1/60 second, so the engine and the audio output advance in step, half a second
    // in all. No listener is passed; the effect is flagged as 2-D.
    for (int i = 0; i < 30; ++i)
    {
        eAudio::Update(10, 0, nullptr, nullptr);
        Advance(1.0 / 60);
    }
    // The capture is ended before the file is read back.
    AIHostSetCaptureFile(nullptr);
    const std::vector<uint8_t> wav = ReadHostFile(path);
    // Also keeps the sample count below from being 0 when the file holds just a header.
    ASSERT_GT(wav.size(), 44u);
    // The energy divided by the number of 16-bit samples is the mean square; 1e6 stands for an
    // average level of 1000 out of 32767.
    EXPECT_GT(Energy(wav) / double((wav.size() - 44) / 2), 1e6) << "a tone, not silence";
}
} // namespace
