// The sound actions against the mixer and the console audio stand-in: 2-D
// plays named by their handles, by-effect operations, start times, remote
// speakers, the group and bus operations with their guards, and the stored
// forms of both actions. The test effects are read from blocks written with
// the audio writers.
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/platform/wii/eAudioPlatform.h"
#include "engine/platform/wii/eAudioPlatformChannel.h"
#include "engine/platform/wii/eSoundDataPlatform.h"
#include "game/action/gcDoAudioBusOp.h"
#include "game/action/gcDoPlay2dSound.h"
#include "sdk/ai/AIHost.h"
#include "sdk/ax/AX.h"
#include "sdk/os/OSTime.h"
#include "tests/engine/audio/AudioAssetFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestReferences.h"
#include "tools/objectfile/ActionFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using W = ObjectFileWriter;
constexpr uint32_t kGuidHigh = 0x5A0D; // the fixture's objects
// The effect type id that EffectRef stores in front of an effect's guid. The bus blocks use the
// two ids below in the same way for DSP and group references.
constexpr uint32_t kEffectTypeId = 0x308;
constexpr uint32_t kReverbTypeId = 0x30E;
constexpr uint32_t kGroupTypeId = 0xA41FB74F;

// Starts the console audio and then the mixer on top of it for each test, with the OS time held by
// hand from 0. The helpers build effects from stored blocks, run one play action per call and hand
// its answer back as a float, so a test works with handles just as a script does. Operands a test
// leaves out stay without an expression, which is how the empty cases are made.
class SoundActionsTest : public AudioAssetFixture
{
protected:
    void SetUp() override
    {
        AudioAssetFixture::SetUp();
        OSSetManualTime(true);
        OSSetTime(0);
        AIHostReset();
        // The platform layer comes up before the mixer that runs on it, and TearDown takes the two
        // down in the opposite order. The asserts end SetUp at once if either fails, so no test
        // body runs on a half-started mixer.
        ASSERT_TRUE(eAudioPlatform::Initialize());
        ASSERT_TRUE(eAudio::Initialize(0));
        eSound::s_n2DHandleSeed = 0; // serials do not depend on earlier tests
    }
    void TearDown() override
    {
        eAudio::Uninitialize();
        eAudioPlatform::Uninitialize();
        AIHostReset();
        OSSetManualTime(false);
        AudioAssetFixture::TearDown();
    }

    // Advances the mixer n updates. The plays, stops and sample ends of these tests take effect
    // over updates, so a check that a sound has ended needs enough frames before it.
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            eAudio::Update(20, 0, nullptr, nullptr);
    }

    cMemPool* Pool() { return &m_factory->Pool(); }
    gcExpression* Constant(float value) { return RefBuild::Constant(Pool(), value); }

    // An effect of one sample track. A sample without channels has no
    // voice: it plays silently for its length and then ends.
    eSoundEffect* Effect(uint32_t guidLow, int32_t sampleTicks, int32_t channels = 0, uint32_t group = 0,
                         std::vector<float> defaults = {0.0f}, bool loop = false)
    {
        // The sample's guid is the effect's plus 0x100, so effect 1 plays sample 0x101. Effects,
        // groups and DSPs in these tests stay below 0x100 and so never meet a sample's guid.
        const uint32_t sampleGuid = guidLow + 0x100;
        eSoundDataMap* sample = Sample(sampleGuid, sampleTicks, channels);
        // Only a sample with channels gets encoded data, read into it from a block. A sample
        // without channels keeps just the length that Sample gave it.
        if (channels > 0)
        {
            AudioFiles::SoundData stored;
            stored.length = sampleTicks;
            stored.channels = channels;
            stored.loop = loop ? 1 : 0;
            stored.samples = {Encoded()};
            EXPECT_TRUE(ReadBlock(sample, [&](W& w) { AudioFiles::SoundDataBlock(w, stored); }));
        }
        eSoundEffect* effect = Make<eSoundEffect>(guidLow);
        AudioFiles::Effect stored;
        AudioFiles::DataTrack track;
        // The track names its sample by guid, so the guid here must be the very one the sample was
        // made under above.
        track.sample = cGUID(kGuidHigh, sampleGuid);
        stored.tracks = {{track, {}}};
        // One default per effect parameter: {0.0f, 0.0f} makes an effect with parameters 0 and 1.
        stored.defaults = defaults;
        if (group)
            stored.group = cGUID(kGuidHigh, group);
        EXPECT_TRUE(ReadBlock(effect, [&](W& w) { AudioFiles::EffectBlock(w, stored); }));
        // The one stored track must have arrived, or the later plays of this effect would test
        // nothing.
        EXPECT_EQ(effect->m_tracks.GetSize(), 1);
        return effect;
    }

    // A play action on effect (null: a reference that names nothing).
    static void Aim(gcDoPlay2dSound& action, const eSoundEffect* effect)
    {
        action.GetSoundEffect().GetHelper().m_explicit = cHandle(effect);
    }

    // Leaves the operation at its initial value, 0, which is play. The answer is the handle of the
    // new play, or 0.0 if there is none.
    float Play(const eSoundEffect* effect, std::optional<float> seconds = {}, std::optional<float> controller = {})
    {
        gcDoPlay2dSound action;
        Aim(action, effect);
        if (seconds)
            action.GetTime().SetValue(Constant(*seconds));
        if (controller)
            action.GetController().SetValue(Constant(*controller));
        return action.Evaluate();
    }

    // By-effect stays off and no effect is aimed, so the handle alone picks the play.
    float ByHandle(int32_t op, float handle)
    {
        gcDoPlay2dSound action;
        action.SetOp(op);
        action.GetHandle().SetValue(Constant(handle));
        return action.Evaluate();
    }

    // The handle operand stays empty, so the effect alone picks the plays.
    float ByEffect(int32_t op, const eSoundEffect* effect)
    {
        gcDoPlay2dSound action;
        action.SetOp(op);
        action.SetByEffect(true);
        Aim(action, effect);
        return action.Evaluate();
    }

    // Null once the slot has gone to a newer play. A stopped play still resolves until then. The
    // handle must lie within 0 to 65535, because converting a larger or negative float to uint16_t
    // is undefined.
    static eSound* SoundOf(float handle) { return eSound2DHandle(static_cast<uint16_t>(handle)).Get(); }

    // Reads the action that write puts into a file into action; the type id
    // before its block and the marker after it are checked.
    bool ReadAction(cBase& action, uint32_t typeId, const std::function<void(W&)>& write)
    {
        W w;
        write(w);
        // A marker written straight after the block shows whether the reader took too few or too
        // many bytes.
        w.U32(kMarker);
        std::unique_ptr<cFile> file = Open(w);
        EXPECT_EQ(ReadMarker(*file), typeId);
        const bool ok = action.Read(*file, Pool());
        // This runs after a refused read as well, so a block of an unknown version or with a bad
        // count must also leave the file exactly at its end.
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader stops at the end of the block";
        return ok;
    }

    // An action made in the factory's pool, as a read makes it.
    template <class T>
    std::unique_ptr<T> NewAction()
    {
        // The action lives in the factory's pool. Callers keep the pointer in a local, which is
        // gone before TearDown starts.
        return std::unique_ptr<T>(static_cast<T*>(T::New(Pool(), nullptr)));
    }

    static RefWriter::Body EffectRef(const cGUID& guid)
    {
        // The guid is captured by value because the returned body runs later, when the block is
        // written and the caller's argument may no longer exist.
        return [guid](W& w) {
            RefWriter::Common c;
            c.version = 2;
            c.object = {kEffectTypeId, guid};
            RefWriter::CommonBlock(w, c);
        };
    }
    static RefWriter::Body ConstantEntry(float value)
    {
        return [value](W& w) { RefWriter::Constant(w, value); };
    }
};

TEST_F(SoundActionsTest, PlayAnswersHandlesThatNameOnePlayUntilItsSlotIsReused)
{
    eSoundEffect* effect = Effect(1, 6000);
    const float first = Play(effect);
    const float second = Play(effect);
    // A handle is 256 times the play's serial plus its slot. With the seed at 0 the first play has
    // serial 1 in slot 0, which is 256, and the second has serial 2 in slot 1, which is 513.
    EXPECT_EQ(first, 256.0f * 1 + 0);
    EXPECT_EQ(second, 256.0f * 2 + 1);
    ASSERT_NE(SoundOf(first), nullptr);

    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kStop, first), 0.0f) << "a stop answers nothing";
    Frames(30);
    // The stopped play no longer sounds, but its handle still finds the slot, so SoundOf may be
    // dereferenced here.
    EXPECT_FALSE(SoundOf(first)->IsPlaying());
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, first), 0.0f);
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, second), 1.0f);

    // The first slot is free again and takes the next play.
    const float third = Play(effect);
    EXPECT_EQ(third, 256.0f * 3 + 0);
    eSound* reused = SoundOf(third);
    ASSERT_NE(reused, nullptr);
    // Slot 0 now carries serial 3, so handle 256, with serial 1, no longer matches it and resolves
    // to nothing.
    EXPECT_EQ(SoundOf(first), nullptr);
    for (int32_t op : {gcDoPlay2dSound::kStop, gcDoPlay2dSound::kPause, gcDoPlay2dSound::kIsPlaying})
        EXPECT_EQ(ByHandle(op, first), 0.0f) << "op " << op;
    Frames(30);
    EXPECT_TRUE(reused->IsPlaying()) << "the old handle stopped nothing";
    EXPECT_EQ(reused->m_nPauseCount, 0) << "nor paused it";

    // A handle is truncated and only its low 16 bits count.
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, third + 0.75f), 1.0f);
    // 768 + 65536 is 66304, whose low 16 bits are 768 again. A float holds both numbers exactly.
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, third + 65536.0f), 1.0f);
}

TEST_F(SoundActionsTest, EveryBusySlotGivesNoHandle)
{
    eSoundEffect* effect = Effect(1, 6000);
    // No frame runs between the plays, so none of them can end and free its slot before the last
    // one is tried.
    for (int i = 0; i < eSound::s_nSounds2D; ++i)
        ASSERT_NE(Play(effect), 0.0f) << i;
    // 0.0 can mean "no handle" here because serials start at 1: even slot 0 answers 256 for its
    // first play.
    EXPECT_EQ(Play(effect), 0.0f);
}

TEST_F(SoundActionsTest, IsPlayingFollowsThePlayByHandleAndAnyPlayByEffect)
{
    eSoundEffect* shortOne = Effect(1, 60); // 0.1 s
    eSoundEffect* longOne = Effect(2, 6000);
    eSoundEffect* idle = Effect(3, 6000);
    const float a = Play(shortOne);
    const float b = Play(shortOne);
    const float c = Play(longOne);
    // One product checks the three handles at once: it is 0 as soon as one of them is.
    ASSERT_NE(a * b * c, 0.0f);
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, a), 1.0f);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kIsPlaying, shortOne), 1.0f);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kIsPlaying, idle), 0.0f);

    // Stopping one of the two plays of the effect by handle leaves the
    // effect playing.
    ByHandle(gcDoPlay2dSound::kStop, a);
    // Two frames let the mixer work on the stop of a while b, started at the same time, is still
    // inside its 0.1 s.
    Frames(2);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kIsPlaying, shortOne), 1.0f);

    Frames(20); // past the short sample's length
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, b), 0.0f) << "ended";
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kIsPlaying, shortOne), 0.0f);
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, c), 1.0f);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kIsPlaying, longOne), 1.0f);

    // By effect, stop reaches every play of the effect.
    Play(longOne);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kStop, longOne), 0.0f);
    Frames(30);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kIsPlaying, longOne), 0.0f);
}

TEST_F(SoundActionsTest, PauseResumeAndParametersByHandleAndByEffect)
{
    // Two defaults give the effect a parameter 1 for the rows below to set, with parameter 0
    // beside it to show that it stays untouched.
    eSoundEffect* effect = Effect(1, 6000, 0, 0, {0.0f, 0.0f});
    const float a = Play(effect);
    const float b = Play(effect);
    eSound* sa = SoundOf(a);
    eSound* sb = SoundOf(b);

    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kPause, a), 0.0f);
    EXPECT_EQ(sa->m_nPauseCount, 1);
    EXPECT_EQ(sb->m_nPauseCount, 0);
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kPause, effect), 0.0f);
    EXPECT_EQ(sa->m_nPauseCount, 2);
    EXPECT_EQ(sb->m_nPauseCount, 1);
    // Pauses are counted per play. The first play stands at 2 and the second at 1; the resume by
    // effect makes them 1 and 0, the first resume by handle makes the first play 0, and the next
    // finds nothing left to take away.
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kResume, effect), 0.0f);
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kResume, a), 0.0f);
    EXPECT_EQ(ByHandle(gcDoPlay2dSound::kResume, a), 0.0f);
    EXPECT_EQ(sa->m_nPauseCount, 0) << "resumes never go below 0";
    EXPECT_EQ(sb->m_nPauseCount, 0);

    // The blend time in seconds; an empty or negative one hands 0 seconds,
    // which the mixer takes as its half-second default.
    struct Row
    {
        const char* name;
        std::optional<float> seconds;
        float rate; // per second toward 1.0 from 0.0
    };
    // The rate is the distance divided by the blend time: from 0.0 to 1.0 in 2 s is 0.5 a second,
    // and in the default half second 2.0 a second.
    const Row rows[] = {
        {"two seconds", 2.0f, 0.5f},
        {"empty time", std::nullopt, 2.0f},
        {"negative time", -3.0f, 2.0f},
    };
    for (const Row& r : rows)
    {
        for (bool byEffect : {false, true})
        {
            gcDoPlay2dSound action;
            action.SetOp(gcDoPlay2dSound::kSetParam);
            action.SetByEffect(byEffect);
            Aim(action, effect);
            // The handle is set in both modes. By effect it must be ignored, which shows in the
            // second play getting the rate too.
            action.GetHandle().SetValue(Constant(a));
            action.GetParamIndex().SetValue(Constant(1.9f)); // truncated: 1
            action.GetParamValue().SetValue(Constant(1.0f));
            if (r.seconds)
                action.GetTime().SetValue(Constant(*r.seconds));
            // Both rates are cleared so that a rate left by the previous round cannot satisfy the
            // checks. No frame runs in this test, so the parameter is still at 0.0 when each round
            // starts.
            sa->m_fParamRates[1] = sb->m_fParamRates[1] = 0.0f;
            EXPECT_EQ(action.Evaluate(), 0.0f) << r.name;
            EXPECT_FLOAT_EQ(sa->m_fParamRates[1], r.rate) << r.name << " by effect " << byEffect;
            EXPECT_FLOAT_EQ(sb->m_fParamRates[1], byEffect ? r.rate : 0.0f) << r.name << " by effect " << byEffect;
            EXPECT_EQ(sa->m_fParamRates[0], 0.0f);
        }
    }
}

// The value is evaluated before the index.
TEST_F(SoundActionsTest, SetParamEvaluatesTheValueFirst)
{
    // A constant that notes its tag each time it is evaluated, which makes the order of evaluation
    // visible. Its log pointer must be set before the first Evaluate, since it starts as null.
    class cOrder : public cTestConstantValue
    {
    public:
        using cTestConstantValue::cTestConstantValue;
        float Evaluate() const override
        {
            log->push_back(tag);
            return value;
        }
        std::vector<char>* log = nullptr;
        char tag = 0;
    };
    std::vector<char> log;
    eSoundEffect* effect = Effect(1, 6000);
    gcDoPlay2dSound action;
    action.SetOp(gcDoPlay2dSound::kSetParam);
    action.GetHandle().SetValue(Constant(Play(effect)));
    auto* index = new (Pool()) cOrder(nullptr);
    index->log = &log;
    index->tag = 'i';
    auto* value = new (Pool()) cOrder(nullptr);
    value->log = &log;
    value->tag = 'v';
    action.GetParamIndex().SetValue(index);
    action.GetParamValue().SetValue(value);
    action.Evaluate();
    // An index read first would give "iv".
    EXPECT_EQ(std::string(log.begin(), log.end()), "vi");
}

TEST_F(SoundActionsTest, StartTimesAreTicksFromZeroAndWrapInTheMixer)
{
    // The play begins that many ticks into the effect; a time below 0
    // begins it at the start.
    eSoundEffect* silent = Effect(1, 6000);
    // At 600 ticks a second, 1.5 s is tick 900, and 0.0051 s is 3.06 ticks, truncated to 3. An
    // empty time and a negative one both give 0.
    const std::pair<std::optional<float>, int> times[] = {{std::nullopt, 0}, {-2.0f, 0}, {1.5f, 900}, {0.0051f, 3}};
    for (const auto& [seconds, ticks] : times)
    {
        const float handle = Play(silent, seconds);
        ASSERT_NE(SoundOf(handle), nullptr);
        EXPECT_EQ(static_cast<int>(SoundOf(handle)->m_root.m_elapsed), ticks) << seconds.value_or(-99.0f);
        ByHandle(gcDoPlay2dSound::kStop, handle);
    }
    // The silent plays are cleared away so that only the tone is left for the search over the
    // channels below.
    eAudio::StopAllSounds(false);

    // A start past a looped sample's length wraps around it: the voice
    // begins where the same start within the length begins it.
    eSoundEffect* tone = Effect(2, 600, 1, 0, {0.0f}, true); // one second
    // Answers how far into its sample data the tone's voice stands one frame after a play from the
    // given start. The address is taken relative to the sample's start address, so results of
    // different plays can be compared. The result stays 0 if no channel holds a voice, and the
    // sounds are stopped so that the next call again finds a single one.
    const auto voiceStart = [&](float seconds) -> uint32_t {
        const float handle = Play(tone, seconds);
        EXPECT_NE(handle, 0.0f);
        Frames(1);
        uint32_t at = 0;
        for (int i = 0; i < eAudio::s_nChannels; ++i)
            if (eAudio::s_channels[i].m_pVoice)
                at = AXGetVoiceCurrentAddr(eAudio::s_channels[i].m_pVoice->m_voices[0]) -
                     eAudio::s_channels[i].m_sampleData.Get()->m_pPlatform->m_startAddr[0];
        eAudio::StopAllSounds(false);
        return at;
    };
    // 0.005 s is tick 3. The later starts, 1.005 s and 3.005 s, are ticks 603 and 1803, which are
    // also 3 ticks past a whole number of passes through the 600-tick sample.
    const uint32_t inside = voiceStart(0.005f);
    // Without this check the two equalities below would also hold for a mixer that ignored the
    // start time.
    EXPECT_NE(inside, voiceStart(0.0f)) << "the start moves the voice";
    EXPECT_EQ(voiceStart(1.005f), inside);
    EXPECT_EQ(voiceStart(3.005f), inside);

    // A sample of no length takes any start without dividing by it.
    eSoundEffect* empty = Effect(3, 0, 1);
    // The sample has a channel but length 0, so wrapping the start by the length would be a
    // division by zero. The frames after the play take the mixer through its handling of it.
    EXPECT_NE(Play(empty, 5.0f), 0.0f);
    Frames(3);
}

TEST_F(SoundActionsTest, OnlyTheFourRemotesSpeakersTakeAPlay)
{
    eSoundEffect* effect = Effect(1, 6000);
    struct Row
    {
        const char* name;
        std::optional<float> controller;
        int speaker; // -1: main output only
    };
    // The operand is truncated, so 0.4 is remote 0. Anything outside 0 to 3 still plays, but on no
    // remote; 1e30 lies far beyond what an int can hold, so it tests the range check as well as
    // the conversion.
    const Row rows[] = {
        {"empty", std::nullopt, -1}, {"remote 2", 2.0f, 2},  {"remote 0", 0.4f, 0}, {"remote 3", 3.0f, 3},
        {"-1", -1.0f, -1},           {"7", 7.0f, -1},        {"4", 4.0f, -1},      {"huge", 1e30f, -1},
    };
    for (const Row& r : rows)
    {
        const float handle = Play(effect, std::nullopt, r.controller);
        eSound* sound = SoundOf(handle);
        ASSERT_NE(sound, nullptr) << r.name;
        // Every remote is looked at, not just the expected one: with speaker -1 none may hold the
        // sound, and otherwise exactly one does.
        for (int i = 0; i < eSound::kNumControllers; ++i)
            EXPECT_EQ(eSound::s_pControllerSound[i] == sound, i == r.speaker) << r.name << " remote " << i;
        // The next row may be given the same slot. A remote still holding this sound would then
        // seem to belong to that row.
        sound->Stop(true);
    }
}

TEST_F(SoundActionsTest, WithoutItsEffectOrSoundAnOperationDoesNothing)
{
    eSoundEffect* effect = Effect(1, 6000);
    const float handle = Play(effect);
    // Play, streamed status and by-effect operations need the effect.
    for (int32_t op : {0, 5})
    {
        // The handle names a live play, so an answer of 0.0 shows that these two operations do not
        // fall back on it when the effect is missing.
        gcDoPlay2dSound action;
        action.SetOp(op);
        action.GetHandle().SetValue(Constant(handle));
        EXPECT_EQ(action.Evaluate(), 0.0f) << op;
    }
    for (int32_t op = 1; op <= 6; ++op)
        EXPECT_EQ(ByEffect(op, nullptr), 0.0f) << op;
    EXPECT_EQ(SoundOf(handle)->m_nPauseCount, 0);
    // 513 is serial 2 in slot 1: the refused plays used up neither a serial nor a slot.
    EXPECT_EQ(Play(effect), 256.0f * 2 + 1) << "only the first play took a slot";

    // By handle, a handle that names nothing does nothing.
    for (float h : {0.0f, -1.0f, 256.0f * 7 + 1, 255.0f})
        EXPECT_EQ(ByHandle(gcDoPlay2dSound::kIsPlaying, h), 0.0f) << h;

    // Unknown operations answer 0.0; the streamed status is the effect's.
    EXPECT_EQ(ByHandle(9, handle), 0.0f);
    EXPECT_EQ(ByEffect(9, effect), 0.0f);
    // The expected value is asked from the effect itself, so the test holds whatever the status
    // is. The action below asks again without the by-effect flag and must get the same answer.
    EXPECT_EQ(ByEffect(gcDoPlay2dSound::kStreamedStatus, effect), effect->QueryStreamedStatus());
    gcDoPlay2dSound status;
    status.SetOp(gcDoPlay2dSound::kStreamedStatus);
    Aim(status, effect);
    EXPECT_EQ(status.Evaluate(), effect->QueryStreamedStatus());
    EXPECT_EQ(SoundOf(handle)->m_nPauseCount, 0);
}

// ---- sound groups and DSP buses ----

class AudioBusOpTest : public SoundActionsTest
{
protected:
    eSoundDSP* Dsp(uint32_t guidLow) { return Make<eSoundDSPReverb>(guidLow); }

    // What a refused bus operation might have changed: the DSP count and level of each bus, and
    // the group's volume, reverb and pauses. The defaulted comparison covers each field, floats
    // exactly, so a new field only has to be filled in Snapshot to be checked.
    struct State
    {
        int counts[eAudio::kNumDSPBusses];
        float levels[eAudio::kNumDSPBusses];
        float volume, reverb;
        int32_t pauses, pending;
        bool operator==(const State&) const = default;
    };
    State Snapshot(eSoundGroup* group)
    {
        State s{};
        for (int i = 0; i < eAudio::kNumDSPBusses; ++i)
        {
            s.counts[i] = eAudio::s_dspBusses[i].m_nDSPCount;
            // The faders' targets are recorded rather than their current levels, because a target
            // moves at once while a level may need frames to follow.
            s.levels[i] = eAudio::s_dspBusses[i].m_levelFader.m_fTarget;
        }
        // The mixer must know the group, as its instance is read straight away.
        const eSoundGroupInstance* g = eAudio::GetGroup(group);
        s.volume = g->m_volumeFader.m_fTarget;
        s.reverb = g->m_fReverbLevel;
        s.pauses = g->m_nPauseCount;
        s.pending = g->m_nPendingPauseCount;
        return s;
    }

    static void Fill(gcDoAudioBusOp& action, const std::vector<eSoundDSP*>& dsps)
    {
        action.GetDSPs().SetSize(static_cast<int>(dsps.size()));
        for (size_t i = 0; i < dsps.size(); ++i)
            action.GetDSPs()[static_cast<int>(i)] = cHandleT<eSoundDSP>(dsps[i]);
    }
};

TEST_F(AudioBusOpTest, EachGuardRefusesWithNothingChanged)
{
    eSoundGroup* group = Group(0x60);
    // The optional lets the DSP be destroyed in the middle of the test: it is registered, a handle
    // is taken, and reset() then leaves that handle with nothing to resolve to.
    std::optional<eSoundDSPReverb> gone(std::in_place);
    gone->SetGUID(cGUID(kGuidHigh, 0x99));
    ASSERT_TRUE(cManager::Add(&*gone));
    const cHandleT<eSoundDSP> stale(&*gone);
    gone.reset();
    ASSERT_EQ(stale.Get(), nullptr);

    // One more than the eight that fill a bus.
    std::vector<eSoundDSP*> nine;
    for (uint32_t i = 0; i < 9; ++i)
        nine.push_back(Dsp(0x70 + i));
    eSoundDSP* a = nine[0];
    eSoundDSP* b = nine[1];
    // The temporary vector lives until the end of this statement, so its data is valid for the
    // whole call. The bus is made busy before the snapshot is taken, which makes its one DSP part
    // of the expected state.
    eAudio::s_dspBusses[3].AttachDSPs(1, std::vector<cHandleT<eSoundDSP>>{a}.data()); // a busy bus
    ASSERT_EQ(eAudio::s_dspBusses[3].m_nDSPCount, 1);

    struct Row
    {
        const char* name;
        int32_t op;
        uint32_t bus;
        std::vector<eSoundDSP*> dsps;
        bool staleDsp;
        float level;
        bool groupSet;
        float fade;
    };
    // The operands a row does not test hold accepted values such as bus 1, level 0.5 and fade 0,
    // so the refusal comes from what the name says. Bus 9 is the last one, hence 10. Bus 2^31
    // would be negative as a signed number and slip under a plain upper limit.
    const Row rows[] = {
        {"bus 10, level", 2, 10, {}, false, 0.5f, true, 0},
        {"bus 10, attach", 0, 10, {a}, false, 0.5f, true, 0},
        {"bus 2^31, level", 2, 0x80000000u, {}, false, 0.5f, true, 0},
        {"bus 10, op outside 2-7", 9, 10, {}, false, 0.5f, true, 0},
        {"stale DSP, attach", 0, 1, {a}, true, 0.5f, true, 0},
        {"stale DSP, op 1", 1, 1, {a}, true, 0.5f, true, 0},
        {"bus level 1.0001", 2, 1, {}, false, 1.0001f, true, 0},
        {"bus level -0.1", 2, 1, {}, false, -0.1f, true, 0},
        {"volume 1.0001", 3, 1, {}, false, 1.0001f, true, 0},
        {"reverb -0.1", 6, 1, {}, false, -0.1f, true, 0},
        {"no group, volume", 3, 1, {}, false, 0.5f, false, 0},
        {"no group, pause", 4, 1, {}, false, 0.5f, false, 0},
        {"no group, resume", 5, 1, {}, false, 0.5f, false, 0},
        {"no group, reverb", 6, 1, {}, false, 0.5f, false, 0},
        {"no group, count", 7, 1, {}, false, 0.5f, false, 0},
        {"negative fade, volume", 3, 1, {}, false, 0.5f, true, -1.0f},
        {"negative fade, pause", 4, 1, {}, false, 0.5f, true, -0.01f},
        {"two DSPs onto a busy bus", 0, 3, {a, b}, false, 0.5f, true, 0},
        {"nine DSPs", 0, 1, nine, false, 0.5f, true, 0},
    };
    // Taken once and compared after each row, so the first row to fail is the one that changed
    // something.
    const State before = Snapshot(group);
    for (const Row& r : rows)
    {
        gcDoAudioBusOp action;
        action.SetOp(r.op);
        action.SetBus(r.bus);
        Fill(action, r.dsps);
        if (r.staleDsp)
        {
            // The stale handle goes behind the live DSP, so a guard that looks only at the first
            // entry would miss it.
            action.GetDSPs().SetSize(action.GetDSPs().GetSize() + 1);
            action.GetDSPs()[action.GetDSPs().GetSize() - 1] = stale;
        }
        action.GetLevel().SetValue(Constant(r.level));
        action.GetFadeTime().SetValue(Constant(r.fade));
        if (r.groupSet)
            action.GetSoundGroup().GetHelper().m_explicit = cHandle(group);
        EXPECT_EQ(action.Evaluate(), 0.0f) << r.name;
        EXPECT_TRUE(Snapshot(group) == before) << r.name;
    }
}

TEST_F(AudioBusOpTest, AcceptedOperationsReachTheBusesAndGroups)
{
    eSoundGroup* group = Group(0x60);
    group->m_nPlayingSoundLimit = 8; // counted group
    eSoundDSP* a = Dsp(0x70);
    eSoundDSP* b = Dsp(0x71);
    // Sets every operand and the group whatever the operation, so a call passes 0 or an empty list
    // for what its operation does not use.
    const auto run = [&](int32_t op, uint32_t bus, std::vector<eSoundDSP*> dsps, float level, float fade) {
        gcDoAudioBusOp action;
        action.SetOp(op);
        action.SetBus(bus);
        Fill(action, dsps);
        action.GetLevel().SetValue(Constant(level));
        action.GetFadeTime().SetValue(Constant(fade));
        action.GetSoundGroup().GetHelper().m_explicit = cHandle(group);
        return action.Evaluate();
    };

    // A chain onto an empty bus; an empty list takes it off again.
    EXPECT_EQ(run(0, 1, {a, b}, 0, 0), 0.0f);
    ASSERT_EQ(eAudio::s_dspBusses[1].m_nDSPCount, 2);
    // The chain keeps the order of the list: b was given second and sits at index 1.
    EXPECT_EQ(eAudio::s_dspBusses[1].m_dsps[1].Get(), b);
    EXPECT_EQ(run(0, 1, {}, 0, 0), 0.0f);
    EXPECT_EQ(eAudio::s_dspBusses[1].m_nDSPCount, 0);
    // Eight fill a bus.
    std::vector<eSoundDSP*> eight;
    for (uint32_t i = 0; i < 8; ++i)
        eight.push_back(Dsp(0x80 + i));
    run(0, 9, eight, 0, 0);
    EXPECT_EQ(eAudio::s_dspBusses[9].m_nDSPCount, 8);

    // The closed range: 0 and 1 are levels.
    for (float level : {0.0f, 1.0f})
    {
        // The bus level is only checked to have moved. The second pass starts from the target the
        // first one left, so level 1.0 must differ from level 0.0.
        const float before = eAudio::s_dspBusses[2].m_levelFader.m_fTarget;
        EXPECT_EQ(run(2, 2, {}, level, 0), 0.0f);
        EXPECT_NE(eAudio::s_dspBusses[2].m_levelFader.m_fTarget, before) << level;
        EXPECT_EQ(run(6, 0, {}, level, 0), 0.0f);
        EXPECT_EQ(eAudio::GetGroup(group)->m_fReverbLevel, level);
        EXPECT_EQ(run(3, 0, {}, level, 0), 0.0f);
        // The volume becomes a fader target on a scale where full is 0.0 and silence is -96.0,
        // while the reverb level above is kept as given.
        EXPECT_EQ(eAudio::GetGroup(group)->m_volumeFader.m_fTarget, level == 0.0f ? -96.0f : 0.0f) << level;
    }

    // Pause at once, resume; the count of playing sounds is the group's.
    EXPECT_EQ(run(4, 0, {}, 0, 0), 0.0f);
    // With a fade of 0 the pause counts immediately, with no frame in between.
    EXPECT_EQ(eAudio::GetGroup(group)->m_nPauseCount, 1);
    EXPECT_EQ(run(5, 0, {}, 0, 0), 0.0f);
    EXPECT_EQ(eAudio::GetGroup(group)->m_nPauseCount, 0);
    EXPECT_EQ(run(7, 0, {}, 0, 0), 0.0f);
    // The effect's block names group 0x60, so its two plays raise the group's count from 0 to 2.
    eSoundEffect* effect = Effect(1, 6000, 0, 0x60);
    Play(effect);
    Play(effect);
    EXPECT_EQ(run(7, 0, {}, 0, 0), 2.0f);
    // Operation 1 needs a bus and live DSPs but does nothing.
    EXPECT_EQ(run(1, 1, {a}, 0, 0), 0.0f);
    // Bus 1 was emptied above, so a count of 0 shows that operation 1 did not attach its DSP.
    EXPECT_EQ(eAudio::s_dspBusses[1].m_nDSPCount, 0);
}

// ---- stored forms ----

TEST_F(SoundActionsTest, PlayBlocksOfEveryVersion)
{
    eSoundEffect* effect = Effect(1, 6000);
    const cGUID guid = effect->GetGUID();
    // Each operand holds a different number, from 1.0 to 5.0, so two operands read in the wrong
    // order would show.
    ActionWriter::Play2dSound full;
    full.op = 4;
    full.effect = EffectRef(guid);
    full.time = ConstantEntry(1.0f);
    full.handle = ConstantEntry(2.0f);
    full.paramIndex = ConstantEntry(3.0f);
    full.paramValue = ConstantEntry(4.0f);
    // A stored flag of 2 must read as true: the test is for nonzero, not for 1.
    full.byEffect = 2;
    full.controller = ConstantEntry(5.0f);
    // Two extra words at the end of an old block. The reader must pass over them to reach the
    // marker that ReadAction checks.
    full.rest = [](W& w) { w.U32(0xDEADBEEF).U32(0xDEADBEEF); };
    // Versions 8 to 12 are readable; 7 and 13 are the nearest ones on either side and must be
    // refused.
    for (uint32_t version = 7; version <= 13; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::Play2dSound stored = full;
        stored.version = version;
        if (version >= 10)
            stored.rest = nullptr; // only the old blocks end early
        const auto held = NewAction<gcDoPlay2dSound>();
        gcDoPlay2dSound& action = *held;
        const bool ok = ReadAction(action, 0xF9, [&](W& w) { ActionWriter::Play2dSoundNode(w, stored); });
        EXPECT_EQ(ok, version >= 8 && version <= 12) << version;
        if (!ok)
        {
            // The block stores operation 4, so 0 shows that a refused read left the new action's
            // operation as it was.
            EXPECT_EQ(action.GetOp(), 0) << version;
            continue;
        }
        EXPECT_EQ(action.GetOp(), 4) << version;
        EXPECT_EQ(action.GetSoundEffect().Get(true), effect) << version;
        // -1.0 stands for an operand without an expression, a value that none of the stored
        // operands has.
        const auto value = [](gcDesiredValue& v) { return v.GetValue() ? v.Evaluate() : -1.0f; };
        // Operands a version does not store stay empty. Version 10, for example, has the handle,
        // both parameter operands and the by-effect flag, but no time (from 11) and no controller
        // (from 12).
        EXPECT_EQ(value(action.GetTime()), version >= 11 ? 1.0f : -1.0f) << version;
        EXPECT_EQ(value(action.GetHandle()), version >= 10 ? 2.0f : -1.0f) << version;
        EXPECT_EQ(value(action.GetParamIndex()), version >= 10 ? 3.0f : -1.0f) << version;
        EXPECT_EQ(value(action.GetParamValue()), version >= 10 ? 4.0f : -1.0f) << version;
        EXPECT_EQ(action.IsByEffect(), version >= 10) << version;
        EXPECT_EQ(value(action.GetController()), version >= 12 ? 5.0f : -1.0f) << version;
    }
}

TEST_F(SoundActionsTest, BusBlocksOfEveryVersion)
{
    eSoundGroup* group = Group(0x60);
    eSoundDSP* a = Make<eSoundDSPReverb>(0x70);
    eSoundDSP* b = Make<eSoundDSPReverb>(0x71);
    const auto groupRef = [](W& w) {
        RefWriter::Common c;
        c.version = 2;
        c.object = {kGroupTypeId, cGUID(kGuidHigh, 0x60)};
        RefWriter::CommonBlock(w, c);
    };
    for (uint32_t version = 1; version <= 7; ++version)
    {
        SCOPED_TRACE(version);
        ActionWriter::AudioBusOp stored;
        stored.version = version;
        stored.op = 2;
        stored.dsps = {{kReverbTypeId, a->GetGUID()}, {kReverbTypeId, b->GetGUID()}};
        stored.bus = 4;
        // 9.0 occurs nowhere else in the block, so if this value landed in the level, the fade
        // time or the reserved operand, a check below would fail.
        stored.oldValue = ConstantEntry(9.0f);
        stored.group = groupRef;
        stored.level = ConstantEntry(0.25f);
        stored.reserved = ConstantEntry(7.0f);
        stored.fadeTime = ConstantEntry(0.5f);
        const auto held = NewAction<gcDoAudioBusOp>();
        gcDoAudioBusOp& action = *held;
        const bool ok = ReadAction(action, 0x30C, [&](W& w) { ActionWriter::AudioBusOpNode(w, stored); });
        ASSERT_EQ(ok, version >= 2 && version <= 6);
        if (!ok)
            continue;
        EXPECT_EQ(action.GetOp(), 2);
        ASSERT_EQ(action.GetDSPs().GetSize(), version == 2 ? 1 : 2) << "version 2 stores one handle";
        EXPECT_EQ(action.GetDSPs()[0].Get(), a);
        // Versions 2 and 3 store no bus and leave it at 0.
        EXPECT_EQ(action.GetBus(), version >= 4 ? 4u : 0u);
        EXPECT_EQ(action.GetSoundGroup().Get(true), version >= 5 ? group : nullptr);
        EXPECT_EQ(action.GetLevel().Evaluate(), 0.25f);
        EXPECT_EQ(action.GetFadeTime().Evaluate(), 0.5f);
        // The cast relies on stored constants being read as the test's constant class, whose
        // evaluation counter is used below. A missing operand stays null through it.
        auto* reserved = static_cast<cTestConstantValue*>(action.GetReservedValue().GetValue());
        ASSERT_EQ(reserved != nullptr, version >= 3 && version <= 5);

        // Without a stored group, the group operations do nothing while the
        // bus operations work; no operation evaluates the reserved operand.
        action.SetBus(5);
        for (int32_t op = 3; op <= 7; ++op)
        {
            action.SetOp(op);
            // Before version 5 there is no group, so operations 3 to 7 are refused with 0.0. From
            // version 5 on they act on the group and their answers depend on the operation, so
            // they are only run.
            if (version < 5)
                EXPECT_EQ(action.Evaluate(), 0.0f) << op;
            else
                action.Evaluate();
        }
        action.SetOp(2);
        action.Evaluate();
        // The stored level of 0.25 must lift bus 5 off the -96.0 of silence.
        EXPECT_NE(eAudio::s_dspBusses[5].m_levelFader.m_fTarget, -96.0f);
        action.SetOp(0);
        action.Evaluate();
        EXPECT_EQ(eAudio::s_dspBusses[5].m_nDSPCount, action.GetDSPs().GetSize());
        // An empty list takes the chain off again. That also leaves the bus free for the next
        // version, since a bus that already has DSPs refuses a new chain.
        action.GetDSPs().RemoveAll();
        action.Evaluate();
        EXPECT_EQ(eAudio::s_dspBusses[5].m_nDSPCount, 0);
        if (reserved)
        {
            // Checked after the operations above have run, and before the copy's operand is
            // evaluated below.
            EXPECT_EQ(reserved->evaluations, 0);
            const auto copy = NewAction<gcDoAudioBusOp>();
            copy->AssignCopy(&action);
            ASSERT_NE(copy->GetReservedValue().GetValue(), nullptr);
            // The copy must own an expression of its own: a different object with the same value,
            // 7.0.
            EXPECT_NE(copy->GetReservedValue().GetValue(), reserved);
            EXPECT_EQ(copy->GetReservedValue().Evaluate(), 7.0f);
        }
        ResetTables();
    }
}

TEST_F(SoundActionsTest, ADSPCountBeyondTheBlockIsRefusedBeforeTheArrayIsSized)
{
    // The counts probe different limits: 0x10000 is merely more than the block holds, 0x40000000
    // times an entry size divisible by 4 wraps to 0 in 32 bits, and 0xFFFFFFFF is -1 as a signed
    // number.
    for (uint32_t count : {0x10000u, 0x40000000u, 0xFFFFFFFFu})
    {
        ActionWriter::AudioBusOp stored;
        // The block really holds one DSP; only the stored count claims more.
        stored.dsps = {{kReverbTypeId, cGUID(kGuidHigh, 0x70)}};
        stored.dspCount = count;
        const auto held = NewAction<gcDoAudioBusOp>();
        gcDoAudioBusOp& action = *held;
        EXPECT_FALSE(ReadAction(action, 0x30C, [&](W& w) { ActionWriter::AudioBusOpNode(w, stored); })) << count;
        // A size of 0 shows that the count was turned down before the array grew, not after some
        // entries had been read.
        EXPECT_EQ(action.GetDSPs().GetSize(), 0) << count;
    }
}
} // namespace
