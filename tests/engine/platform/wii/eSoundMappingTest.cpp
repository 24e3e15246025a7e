// Control blocks of playing leaves: sound graphs, 5.1 panning with distance
// attenuation, doppler, and a positional sound moving between the speakers
// of the capture.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/audio/eAudioDSPBus.h"
#include "engine/audio/eAudioRoomInstance.h"
#include "engine/audio/eListener.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/world/eRoomData.h"
#include "tests/engine/platform/wii/EmitterFixture.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TempDisc.h"

#include <array>
#include <cmath>
#include <filesystem>

namespace
{
class SoundMappingTest : public EmitterFixture
{
protected:
    void TearDown() override
    {
        EmitterFixture::TearDown();
        for (cObject* object : m_objects)
            delete object;
    }

    // A registered curve through the given keys.
    eDataGraphObject* Curve(std::initializer_list<std::pair<float, float>> keys)
    {
        auto* curve = Register(new (&m_pool) eDataGraphObject(nullptr));
        curve->m_graph.m_xValues.SetSize(static_cast<int>(keys.size()));
        curve->m_graph.m_values.SetSize(static_cast<int>(keys.size()));
        int i = 0;
        for (const auto& [x, y] : keys)
        {
            curve->m_graph.m_xValues[i] = x;
            curve->m_graph.m_values[i++] = y;
        }
        return curve;
    }

    // Binds a graph from input to output through curve to every track of
    // effect, at binding index (null bindings fill the gap).
    eSoundGraph* Bind(eSoundEffect* effect, int input, int output, eDataGraphObject* curve, uint32_t flags = 0,
                      int index = -1)
    {
        auto* graph = Register(new (&m_pool) eSoundGraph(nullptr));
        graph->m_flags = flags;
        graph->m_eInput = static_cast<eSoundGraph::eInput>(input);
        graph->m_eOutput = static_cast<eSoundGraph::eOutput>(output);
        graph->m_curve = curve;
        auto* config = new (&m_pool) eSoundGraphConfig(nullptr);
        config->m_graph = graph;
        const int at = index < 0 ? effect->m_graphConfigs.GetSize() : index;
        if (effect->m_graphConfigs.GetSize() <= at)
            effect->m_graphConfigs.SetSize(at + 1);
        effect->m_graphConfigs.Set(at, config);
        return graph;
    }

    template <class T>
    T* Register(T* object)
    {
        object->SetGUID(cGUID(0x6D, 0x100 + static_cast<uint32_t>(m_objects.size())));
        object->AddFlags(cObject::kFlagLoaded);
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }

    // The first leaf of an emitter playing effect with the listener near.
    eSoundTrackDataInstance* PlayLeaf(eSound* sound, eSoundEffect* effect)
    {
        sound->PlaySoundEffect(effect, 0, -1, -1);
        Frame(sound, 10, m_near);
        const std::vector<eSoundTrackInstance*> leaves = Children(sound->m_root);
        return leaves.empty() ? nullptr : static_cast<eSoundTrackDataInstance*>(leaves[0]);
    }

    // The block a leaf computes from the neutral block for the near listener.
    eSoundControls Controls(eSoundTrackDataInstance* leaf, float reverbSend = 0.0f)
    {
        eSoundControls c;
        c.m_fReverbSend = reverbSend;
        leaf->ComputeControls(1, &m_near, c);
        return c;
    }

    // Gives room data whose DSP list holds a reverb, then the filter whose
    // values ExpectFilter looks for.
    void GiveFilteredRoomData(LevelFixture& level, eRoom* room)
    {
        auto* data = new (&level.map.pool) eRoomData(room);
        room->m_roomData.Set(data);
        auto* reverb = Register(new (&m_pool) eSoundDSPReverb(nullptr));
        auto* filter = Register(new (&m_pool) eSoundDSPFilter(nullptr));
        filter->m_fParam1 = 0.25f;
        filter->m_nParam2 = 3;
        filter->m_fParam3 = 800.0f;
        filter->m_fParam4 = 0.5f;
        data->m_dsps.SetSize(2);
        data->m_dsps[0] = reverb;
        data->m_dsps[1] = filter;
    }

    std::vector<cObject*> m_objects;
};

// The block's filter fields: those of the room's filter when it was taken,
// else the resting values.
void ExpectFilter(const eSoundControls& c, bool taken)
{
    EXPECT_EQ(c.m_fFilterParam1, taken ? 0.25f : 0.0f);
    EXPECT_EQ(c.m_nFilterParam2, taken ? 3 : 0);
    EXPECT_EQ(c.m_fFilterParam3, taken ? 800.0f : 5000.0f);
    EXPECT_EQ(c.m_fFilterParam4, taken ? 0.5f : 1.0f);
}

using Row = std::array<float, 6>;

void ExpectRow(const Row& row, const Row& expected, const char* what)
{
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(row[k], expected[k], 1e-4f) << what << ", output " << k;
}

TEST_F(SoundMappingTest, PanningPlacesOutputsByHeadingDistanceAndCurve)
{
    eSound* sound = Emitter();
    eSoundTrackDataInstance leaf(sound, &sound->m_root, 0, nullptr);
    const auto pan = [&](float distance, float heading, eSoundTrackData::eRoutingMode routing = eSoundTrackData::kRoutePanned,
                         float centre = 0.0f, float lfe = 0.0f, int curve = eSoundEnum::kLinear, float fill = 0.0f) {
        Row row;
        row.fill(fill);
        leaf.CalcPanning(distance, heading, 5.0f, 50.0f, routing, centre, lfe,
                         static_cast<eSoundEnum::eAttenuationCurve>(curve), row.data());
        return row;
    };
    const float h = std::sqrt(0.5f);
    ExpectRow(pan(5.0f, 0.0f), {0, 0, 1, 0, 0, 0}, "dead ahead at the minimum distance");
    const float all = 1.0f / std::sqrt(5.0f);
    ExpectRow(pan(0.0f, 0.0f), {all, all, all, 0, all, all}, "on the listener the sound fills every speaker");
    ExpectRow(pan(5.0f, 90.0f), {h, 0, 0, 0, h, 0}, "left: front left and surround left, 0.5 each before norm");
    ExpectRow(pan(5.0f, -90.0f), {0, h, 0, 0, 0, h}, "right");
    ExpectRow(pan(5.0f, -180.0f), pan(5.0f, 180.0f), "behind folds the same way from either side");
    ExpectRow(pan(27.5f, 30.0f, eSoundTrackData::kRouteLowFrequencyOnly, 0.0f, 0.8f), {0, 0, 0, 0.4f, 0, 0},
              "routing 1: the low-frequency output only, at its level times the attenuation");
    ExpectRow(pan(50.0f, 0.0f, eSoundTrackData::kRoutePanned, 0.0f, 0.0f, eSoundEnum::kLinear, -1.0f),
              {0, 0, 0, 0, 0, 0}, "at the maximum distance the linear curve writes 0");
    ExpectRow(pan(50.5f, 0.0f, eSoundTrackData::kRoutePanned, 0.0f, 0.0f, eSoundEnum::kLinear, -1.0f),
              {-1, -1, -1, -1, -1, -1}, "beyond it the row is untouched");

    const struct
    {
        int curve;
        float a;
    } curves[] = {{eSoundEnum::kLogarithmic, std::pow(10.0f, -4.8f)},
                  {eSoundEnum::kLinear, 0.5f},
                  {eSoundEnum::kQuadratic, 0.75f},
                  {eSoundEnum::kQuartic, 0.9375f},
                  {eSoundEnum::kExponential, std::exp(-5.0f)},
                  {7, 1.0f}};
    for (const auto& c : curves)
        EXPECT_NEAR(pan(27.5f, 0.0f, eSoundTrackData::kRoutePanned, 0.0f, 0.0f, c.curve)[2], c.a, 1e-6f)
            << "curve " << c.curve << " half way";

    // A positive centre pulls toward the centre speaker.
    const float n = 1.0f / std::sqrt(0.25f * 0.25f * 2 + 0.5f * 0.5f);
    ExpectRow(pan(5.0f, 90.0f, eSoundTrackData::kRoutePanned, 0.5f), {0.25f * n, 0, 0.5f * n, 0, 0.25f * n, 0},
              "centre +0.5 at the left");
    // A negative centre widens the front ahead: at 20 degrees the front
    // left is 0.4444 * 0.5 + 0.7222 * 0.5, the front right 0.2778 * 0.5, the
    // centre 0.5556 * 0.5.
    const Row wide = pan(5.0f, 20.0f, eSoundTrackData::kRoutePanned, -0.5f);
    EXPECT_NEAR(wide[0] / wide[2], 2.1f, 1e-4f);
    EXPECT_NEAR(wide[1] / wide[2], 0.5f, 1e-4f);
    EXPECT_NEAR(wide[0] * wide[0] + wide[1] * wide[1] + wide[2] * wide[2], 1.0f, 1e-5f);
    EXPECT_EQ(wide[4] + wide[5], 0.0f);
    const Row side = pan(5.0f, 60.0f, eSoundTrackData::kRoutePanned, -0.5f);
    const Row plain = pan(5.0f, 60.0f);
    EXPECT_NEAR(side[0] / side[4], plain[0] / plain[4], 1e-5f) << "outside 45 degrees the front pair is not blended";

    // Two listeners: every output keeps the louder value.
    Row both{};
    leaf.CalcPanning(5.0f, 90.0f, 5.0f, 50.0f, eSoundTrackData::kRoutePanned, 0, 0, eSoundEnum::kLinear, both.data());
    leaf.CalcPanning(5.0f, -90.0f, 5.0f, 50.0f, eSoundTrackData::kRoutePanned, 0, 0, eSoundEnum::kLinear,
                     both.data());
    ExpectRow(both, {h, h, 0, 0, h, h}, "one listener on each side");
}

TEST_F(SoundMappingTest, LeavesMapEachSampleChannelAroundTheListeners)
{
    eSoundEffect* effect = Effect({DataTrack(Sample({AudioFixture::Tone(440, 3200), AudioFixture::Tone(660, 3200)}, true))});
    effect->m_fMinDistance = 5.0f;
    effect->m_fMaxDistance = 50.0f;
    eSound* sound = Emitter();
    sound->m_frame.position = mVec3(-10.0f, 0.0f, 0.0f); // left of the listener at the origin
    eSoundTrackDataInstance* leaf = PlayLeaf(sound, effect);
    ASSERT_NE(leaf, nullptr);
    eSoundControls c = Controls(leaf);
    const float scale = 0.707f;
    const float h = std::sqrt(0.5f) * (1.0f - 5.0f / 45.0f);
    for (int row = 0; row < 2; ++row)
        ExpectRow(Row{c.m_matrix[row][0], c.m_matrix[row][1], c.m_matrix[row][2], c.m_matrix[row][3],
                      c.m_matrix[row][4], c.m_matrix[row][5]},
                  {h * scale, 0, 0, 0, h * scale, 0}, "both channels on the left, scaled for two");
    for (int row = 2; row < 6; ++row)
        EXPECT_EQ(c.m_matrix[row][row], 1.0f) << "rows beyond the sample's channels keep the block's";

    // A 2-D effect plays at the channel distances (here 0: every speaker),
    // whatever the place.
    effect->m_flags |= eSoundEffect::kFlag2D;
    c = Controls(leaf);
    EXPECT_NEAR(c.m_matrix[0][2], scale / std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(c.m_matrix[0][0], scale / std::sqrt(5.0f), 1e-5f);

    // A second, louder listener: its side wins per output.
    effect->m_flags &= ~eSoundEffect::kFlag2D;
    mOCS listeners[2] = {m_near, m_near};
    listeners[1].position = mVec3(-20.0f, 0.0f, 0.0f); // the emitter is 10 to its right
    eSoundControls two;
    leaf->ComputeControls(2, listeners, two);
    EXPECT_NEAR(two.m_matrix[0][0], h * scale, 1e-4f);
    EXPECT_NEAR(two.m_matrix[0][1], h * scale, 1e-4f);
}

TEST_F(SoundMappingTest, DopplerFollowsTheRelativeSpeedUnlessAPitchRatioCurveSetsIt)
{
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    eSound* sound = Emitter();
    sound->m_frame.position = mVec3(0.0f, 10.0f, 0.0f);
    eSoundTrackDataInstance* leaf = PlayLeaf(sound, effect);
    ASSERT_NE(leaf, nullptr);
    const mVec3 still(0.0f, 0.0f, 0.0f);

    sound->m_velocity = mVec3(0.0f, 34.3f, 0.0f); // receding
    sound->CalcDopplerSpeed(1, &m_near, &still);
    EXPECT_NEAR(sound->m_fDopplerSpeed, 34.3f, 1e-4f);
    EXPECT_NEAR(sound->m_fDopplerFactor, 1.1f, 1e-6f);
    EXPECT_NEAR(Controls(leaf).m_fPitchRatio, 343.0f / 377.3f, 1e-6f);

    sound->m_fDopplerFactor = 1.0f;
    sound->m_velocity = mVec3(0.0f, -320.0f, 0.0f); // approaching faster than 308.7
    sound->CalcDopplerSpeed(1, &m_near, &still);
    EXPECT_NEAR(sound->m_fDopplerFactor, 0.1f, 1e-6f);
    EXPECT_EQ(Controls(leaf).m_fPitchRatio, 10.0f);

    // The nearer listener (by the audible range) weighs more.
    sound->m_fDopplerFactor = 1.0f;
    sound->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
    mOCS two[2] = {m_near, m_far};
    const mVec3 moving[2] = {mVec3(0.0f, -10.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f)};
    sound->CalcDopplerSpeed(2, two, moving);
    // Weights 50 - 10 = 40 and 0.1; speeds 10 and 0.
    EXPECT_NEAR(sound->m_fDopplerSpeed, 40.0f * 10.0f / 40.1f, 1e-3f);

    eDataGraphObject* ratio = Curve({{0.0f, 2.0f}});
    Bind(effect, eSoundGraph::kInputTime, eSoundGraph::kOutputPitchRatio, ratio);
    sound->m_fDopplerSpeed = 34.3f;
    eSoundControls c = Controls(leaf);
    EXPECT_EQ(c.m_fPitchRatio, 2.0f) << "the curve overrides doppler";
    EXPECT_EQ(c.m_bPitchRatioSet, 1);
    ratio->m_graph.m_values[0] = -1.0f;
    EXPECT_NEAR(Controls(leaf).m_fPitchRatio, 343.0f / 377.3f, 1e-6f) << "a negative ratio lets doppler apply";

    // The mixer's pass computes doppler for 3-D effects only.
    sound->m_velocity = mVec3(0.0f, 34.3f, 0.0f);
    sound->m_fDopplerSpeed = 0.0f;
    eSound::Cull(1, &m_near, &still);
    EXPECT_NEAR(sound->m_fDopplerSpeed, 34.3f, 1e-3f);
    effect->m_flags |= eSoundEffect::kFlag2D;
    sound->m_fDopplerSpeed = 0.0f;
    eSound::Cull(1, &m_near, &still);
    EXPECT_EQ(sound->m_fDopplerSpeed, 0.0f);
}

TEST_F(SoundMappingTest, GraphsApplyTheirOutputsWithTheirClampsAndInputs)
{
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    effect->m_parameterDefaults.SetSize(2);
    eSound* sound = Emitter();
    eSoundTrackDataInstance* leaf = PlayLeaf(sound, effect);
    ASSERT_NE(leaf, nullptr);

    eSoundGraph* boost = Bind(effect, eSoundGraph::kInputTime, eSoundGraph::kOutputVolume, Curve({{0.0f, 3.0f}}));
    EXPECT_EQ(Controls(leaf).m_fVolume, 1.0f) << "a volume curve above 1 is clamped";
    boost->m_flags = eSoundGraph::kFlagAllowBoost;
    EXPECT_EQ(Controls(leaf).m_fVolume, 3.0f) << "unless the graph may boost";
    boost->m_eOutput = eSoundGraph::kOutputReverb;
    EXPECT_EQ(Controls(leaf, 0.5f).m_fReverbSend, 1.0f) << "the reverb send scales and stays in 0..1";

    // A semitone curve lowers the channel pitch but never slows play time.
    boost->m_eOutput = eSoundGraph::kOutputPitch;
    boost->m_curve = Curve({{0.0f, -12.0f}});
    EXPECT_EQ(Controls(leaf).m_fPitch, -12.0f);
    EXPECT_EQ(leaf->ComputePitch(1.0f), 1.0f);
    boost->m_curve = Curve({{0.0f, 12.0f}});
    EXPECT_NEAR(leaf->ComputePitch(1.0f), 2.0f, 1e-6f);
    boost->m_curve = Curve({{0.0f, 200.0f}});
    EXPECT_EQ(Controls(leaf).m_fPitch, 24.0f);
    EXPECT_EQ(leaf->ComputePitch(1.0f), 4.0f);

    // Pan and parameter outputs; parameter inputs read target or current.
    boost->m_eOutput = eSoundGraph::kOutputPan;
    boost->m_curve = Curve({{0.0f, 30.0f}});
    EXPECT_EQ(Controls(leaf).m_fPanOffset, 30.0f);
    boost->m_eOutput = static_cast<eSoundGraph::eOutput>(eSoundGraph::kOutputParameter0 + 1);
    boost->m_curve = Curve({{0.0f, 0.7f}});
    Controls(leaf);
    EXPECT_EQ(sound->m_fParamTargets[1], 0.7f) << "moves parameter 1 at its glide rate";
    EXPECT_NEAR(sound->m_fParamRates[1], 0.7f / 0.5f, 1e-6f);
    boost->m_eInput = static_cast<eSoundGraph::eInput>(eSoundGraph::kInputParameter0 + 1);
    boost->m_eOutput = eSoundGraph::kOutputPan;
    boost->m_curve = Curve({{0.0f, 0.0f}, {1.0f, 100.0f}});
    EXPECT_NEAR(Controls(leaf).m_fPanOffset, 70.0f, 1e-4f) << "the target";
    boost->m_flags = eSoundGraph::kFlagCurrentParameter;
    EXPECT_NEAR(Controls(leaf).m_fPanOffset, 100.0f * sound->m_fParamValues[1], 1e-4f) << "the current value";

    // A release-only curve applies only while releasing.
    boost->m_flags = eSoundGraph::kFlagReleaseOnly;
    boost->m_eInput = eSoundGraph::kInputTime;
    boost->m_eOutput = eSoundGraph::kOutputVolume;
    boost->m_curve = Curve({{0.0f, 0.0f}});
    EXPECT_EQ(Controls(leaf).m_fVolume, 1.0f);
    EXPECT_FALSE(leaf->m_bReleaseSilent);
    leaf->m_nState = eSoundTrackInstance::kReleasing;
    EXPECT_EQ(Controls(leaf).m_fVolume, 0.0f);
    EXPECT_TRUE(leaf->m_bReleaseSilent) << "silent while releasing: the release ends";
    leaf->m_nState = eSoundTrackInstance::kPlaying;

    // The random input of binding 13 reads 0: the parent holds twelve values.
    boost->m_flags = 0;
    boost->m_eOutput = eSoundGraph::kOutputPan;
    effect->m_graphConfigs.Set(0, nullptr);
    Bind(effect, eSoundGraph::kInputRandom, eSoundGraph::kOutputPan, Curve({{0.0f, 10.0f}, {1.0f, 20.0f}}), 0, 13);
    EXPECT_EQ(Controls(leaf).m_fPanOffset, 10.0f);
    effect->m_graphConfigs.Set(13, nullptr);
    Bind(effect, eSoundGraph::kInputRandom, eSoundGraph::kOutputPan, Curve({{0.0f, 10.0f}, {1.0f, 20.0f}}), 0, 2);
    EXPECT_NEAR(Controls(leaf).m_fPanOffset, 10.0f + 10.0f * sound->m_root.m_randomValues[2], 1e-4f);
}

TEST_F(SoundMappingTest, OcclusionSpreadsEmittersOverFiveBinsAndTakesTheRoomsFilter)
{
    LevelFixture level;
    eRoom* filtered = level.MakeRoom({0, 0, 0}, {10, 10, 10});
    eRoom* bare = level.MakeRoom({20, 0, 0}, {30, 10, 10});
    level.MakeRoomSet({filtered, bare})->AddToWorld(&level.world);
    GiveFilteredRoomData(level, filtered);

    eSound* sound = Emitter();
    sound->m_frame.position = mVec3(5, 5, 5);
    eSoundControls c;
    eSound::s_nOcclusionBitmask = 0;
    eAudio::s_pWorld = &level.world;
    sound->OcclusionTest(0, m_near, c);
    EXPECT_EQ(sound->m_nOcclusionBin, -1) << "no mask: no test";
    eSound::s_nOcclusionBitmask = 1;
    eAudio::s_pWorld = nullptr;
    sound->OcclusionTest(0, m_near, c);
    EXPECT_EQ(sound->m_nOcclusionBin, -1) << "no world: no test";
    eAudio::s_pWorld = &level.world;

    // Ten emitters meet the five bins: two each, the least used first.
    for (int& usage : eSound::s_nOcclusionBinUsage)
        usage = 0;
    int perBin[eSound::kNumOcclusionBins] = {};
    for (int i = 0; i < 10; ++i)
    {
        eSound* e = Emitter();
        e->m_frame.position = mVec3(5, 5, 5);
        e->OcclusionTest(0, m_near, c);
        ASSERT_GE(e->m_nOcclusionBin, 0);
        ++perBin[e->m_nOcclusionBin];
        EXPECT_EQ(e->m_room.Get(), filtered) << "the test finds the emitter's room";
    }
    for (int n : perBin)
        EXPECT_EQ(n, 2);

    // Nothing lies between: not occluded, the filter keeps its resting values.
    sound->m_nFlags |= eSound::kOccluded;
    sound->OcclusionTest(0, m_near, c);
    EXPECT_FALSE(sound->m_nFlags & eSound::kOccluded);
    ExpectFilter(c, false);

    // Occluded by an earlier test (not its bin's turn now): the first filter
    // of its room's DSP list gives the four values.
    sound->m_nFlags |= eSound::kOccluded;
    sound->m_nOcclusionBin = static_cast<int16_t>((eSound::s_nOcclusionTestBin + 1) % eSound::kNumOcclusionBins);
    sound->OcclusionTest(0, m_near, c);
    ExpectFilter(c, true);
    // A room without room data gives none.
    eSoundControls plain;
    sound->m_room = bare;
    sound->OcclusionTest(0, m_near, plain);
    ExpectFilter(plain, false);

    // Its bin's turn: tested again and counted for the bin.
    const int before = eSound::s_nOcclusionTestsThisFrame;
    sound->m_nOcclusionBin = static_cast<int16_t>(eSound::s_nOcclusionTestBin);
    sound->OcclusionTest(0, m_near, plain);
    EXPECT_EQ(eSound::s_nOcclusionTestsThisFrame, before + 1);
    EXPECT_EQ(sound->m_room.Get(), filtered);
    eAudio::s_pWorld = nullptr;
    eSound::s_nOcclusionBitmask = 0;
}

TEST_F(SoundMappingTest, AnEmitterBehindAWallIsOccludedAndTakesItsRoomsFilter)
{
    // The walls' physics runs before the level's rooms are made.
    LevelWalls walls;
    ASSERT_TRUE(walls.Ok());
    LevelFixture level;
    eRoom* room = level.MakeRoom({-20, -20, -10}, {20, 40, 10});
    level.MakeRoomSet({room})->AddToWorld(&level.world);
    GiveFilteredRoomData(level, room);
    eAudio::s_pWorld = &level.world;
    eSound::s_nOcclusionBitmask = 1; // surface 0 only

    // The listener stands at the origin, the emitter 20 ahead of it.
    const mVec3 emitterAt(0.0f, 20.0f, 0.0f);
    struct Case
    {
        const char* name;
        bool wall;
        LevelFiles::Vec min, max;
        int surface;
        bool occluded;
    } cases[] = {
        {"nothing between", false, {}, {}, 0, false},
        {"a wall across the line", true, {-5, 9, -5}, {5, 10, 5}, 0, true},
        {"a wall of a surface the mask leaves out", true, {-5, 9, -5}, {5, 10, 5}, 1, false},
        {"a wall beside the line", true, {2, 9, -5}, {8, 10, 5}, 0, false},
        {"a wall behind the emitter", true, {-5, 25, -5}, {5, 26, 5}, 0, false},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.name);
        CollisionQueryTest::DynamicEntry* wall = t.wall ? &walls.MakeWall(t.min, t.max, t.surface) : nullptr;
        ASSERT_TRUE(walls.Ok());
        eSound* sound = Emitter();
        sound->m_frame.position = emitterAt;
        eSoundControls c;
        sound->OcclusionTest(0, m_near, c);
        EXPECT_EQ((sound->m_nFlags & eSound::kOccluded) != 0, t.occluded);
        EXPECT_EQ(sound->m_room.Get(), room);
        ExpectFilter(c, t.occluded);
        if (wall)
            walls.RemoveWall(*wall);
    }

    // Through the mixer's pass: a playing emitter behind a wall is found
    // occluded at once; with the wall gone it stays so until its bin's turn
    // comes round, within five frames.
    CollisionQueryTest::DynamicEntry& wall = walls.MakeWall({-5, 9, -5}, {5, 10, 5});
    eSound* sound = Emitter();
    sound->m_frame.position = emitterAt;
    sound->PlaySoundEffect(Effect({DataTrack(Tone(600, true))}), 0, -1, -1);
    Frame(sound, 10, m_near);
    ASSERT_TRUE(sound->m_root.IsAudible());
    EXPECT_TRUE(sound->m_nFlags & eSound::kOccluded);
    walls.RemoveWall(wall);
    const int bins = eSound::kNumOcclusionBins;
    const int wait = (sound->m_nOcclusionBin - eSound::s_nOcclusionTestBin + bins - 1) % bins + 1;
    for (int frame = 1; frame < wait; ++frame)
    {
        Frame(sound, 10, m_near);
        EXPECT_TRUE(sound->m_nFlags & eSound::kOccluded) << "frame " << frame << " is not its bin's";
    }
    Frame(sound, 10, m_near);
    EXPECT_FALSE(sound->m_nFlags & eSound::kOccluded) << "tested again in its bin's frame";

    sound->Stop(true);
    eAudio::s_pWorld = nullptr;
    eSound::s_nOcclusionBitmask = 0;
}

// Left and right halves of a stereo capture's samples in [from, to).
std::pair<double, double> SideEnergy(const std::vector<uint8_t>& wav, size_t from, size_t to)
{
    double left = 0.0, right = 0.0;
    for (size_t i = from; i + 1 < to; i += 2)
    {
        const size_t at = 44 + i * 2;
        const auto sample = [&](size_t b) { return double(int16_t(uint16_t(wav[b] | (wav[b + 1] << 8)))); };
        left += sample(at) * sample(at);
        right += sample(at + 2) * sample(at + 2);
    }
    return {left, right};
}

TEST_F(SoundMappingTest, AnEmitterMovingFromLeftToRightMovesBetweenTheSpeakers)
{
    const std::string folder = MakeTempFolder("mapping");
    const std::string path = folder + "/moving.wav";
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    eSound* sound = Emitter();
    sound->m_frame.position = mVec3(-10.0f, 2.0f, 0.0f);
    sound->PlaySoundEffect(effect, 0, -1, -1);
    ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
    const int frames = 40;
    for (int i = 0; i < frames; ++i)
    {
        sound->m_frame.position.x = -10.0f + 20.0f * float(i) / float(frames - 1);
        eAudio::Update(10, 1, &m_near, nullptr);
        Advance(1.0 / 60);
    }
    AIHostSetCaptureFile(nullptr);
    const std::vector<uint8_t> wav = ReadHostFile(path);
    ASSERT_GT(wav.size(), 44u + 4 * 1000);
    const size_t samples = (wav.size() - 44) / 2;
    const auto [firstLeft, firstRight] = SideEnergy(wav, 0, samples / 4 * 2);
    const auto [lastLeft, lastRight] = SideEnergy(wav, samples * 3 / 4 / 2 * 2, samples);
    EXPECT_GT(firstLeft, 2.0 * firstRight) << "on the left first";
    EXPECT_GT(lastRight, 2.0 * lastLeft) << "on the right last";
}

// A looping 440 Hz tone (amplitude 16000) at the effect's minimum distance
// (5: fully directional, not attenuated) from a listener, at headings around
// it, heard in the capture. Each side's level, in dB against the tone, is
// the 5.1 row of the sound's heading folded to stereo (L = FL + SL + C / 2,
// R = FR + SR + C / 2), the voice at the level of L + R (at most unity) and
// divided between the sides as L : R, so on each side
// min(1, L + R) * L / sqrt(L^2 + R^2) and the same with R:
//   0 deg: FL 0, C 1, FR 0: L = R = 0.5, each side -3.01 dB;
//   37 deg left (3 left, 4 ahead): FL 0.8193, C 0.1807, normalised by
//     1.1919: L 1.0842, R 0.1077: -0.04 dB and -20.10 dB;
//   20 deg left: FL 0.4444, C 0.5556, by 1.4056: L 1.0151, R 0.3904:
//     -0.60 dB and -8.90 dB;
//   90 deg left: FL 0.5, SL 0.5, by 1.4142: L 1.4142, R 0: 0 dB and silent;
//   160 deg (behind, to the left): SL 0.7222, SR 0.2778, by 1.2923:
//     L 0.9333, R 0.3590: -0.60 dB and -8.90 dB;
//   180 deg: SL = SR = 0.5, by 1.4142: -3.01 dB each.
// Headings are the listener's own (its right and forward rows), and height
// above or below it changes none of them. Within 1 dB.
TEST_F(SoundMappingTest, APlacedSoundIsHeardOnEachSideAsItsHeadingAroundTheListenerGives)
{
    constexpr double kSilent = -200.0;
    mOCS turned = mOCS::Identity(); // at (10, -4, 1), facing +x
    turned.position = mVec3(10.0f, -4.0f, 1.0f);
    turned.basis = mBasis(mVec3(0.0f, -1.0f, 0.0f), mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 1.0f));
    // A point `right` to the listener's right, `ahead` in front and `up` above.
    const auto around = [](const mOCS& listener, float right, float ahead, float up) {
        mVec3 p = listener.position;
        p.AddScaled(listener.basis.right, right);
        p.AddScaled(listener.basis.forward, ahead);
        p.AddScaled(listener.basis.up, up);
        return p;
    };
    const float s20 = 5.0f * std::sin(20.0f * float(M_PI) / 180.0f);
    const float c20 = 5.0f * std::cos(20.0f * float(M_PI) / 180.0f);
    struct Case
    {
        const char* name;
        const mOCS& listener;
        float right, ahead, up;
        double left, rightDb; // each side's level, dB
    };
    const Case cases[] = {
        {"ahead", m_near, 0.0f, 5.0f, 0.0f, -3.01, -3.01},
        {"37 deg left", m_near, -3.0f, 4.0f, 0.0f, -0.04, -20.10},
        {"37 deg right", m_near, 3.0f, 4.0f, 0.0f, -20.10, -0.04},
        {"20 deg left", m_near, -s20, c20, 0.0f, -0.60, -8.90},
        {"20 deg right", m_near, s20, c20, 0.0f, -8.90, -0.60},
        {"90 deg left", m_near, -5.0f, 0.0f, 0.0f, 0.0, kSilent},
        {"90 deg right", m_near, 5.0f, 0.0f, 0.0f, kSilent, 0.0},
        {"160 deg left", m_near, -s20, -c20, 0.0f, -0.60, -8.90},
        {"behind", m_near, 0.0f, -5.0f, 0.0f, -3.01, -3.01},
        {"turned listener, 37 deg left", turned, -3.0f, 4.0f, 0.0f, -0.04, -20.10},
        {"turned listener, 37 deg right", turned, 3.0f, 4.0f, 0.0f, -20.10, -0.04},
        {"37 deg left and above", turned, -2.4f, 3.2f, 3.0f, -0.04, -20.10},
        {"37 deg right and below", m_near, 2.4f, 3.2f, -3.0f, -20.10, -0.04},
    };
    const std::string folder = MakeTempFolder("placed");
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    ASSERT_EQ(effect->m_fMinDistance, 5.0f);
    eSound* sound = Emitter();
    const double tone = 16000.0 / std::sqrt(2.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sound->m_frame.position = around(c.listener, c.right, c.ahead, c.up);
        sound->PlaySoundEffect(effect, 0, -1, -1);
        for (int i = 0; i < 2; ++i)
        {
            eAudio::Update(10, 1, &c.listener, nullptr);
            Advance(1.0 / 60);
        }
        const std::string path = folder + "/" + std::to_string(&c - cases) + ".wav";
        ASSERT_TRUE(AIHostSetCaptureFile(path.c_str()));
        for (int i = 0; i < 12; ++i)
        {
            eAudio::Update(10, 1, &c.listener, nullptr);
            Advance(1.0 / 60);
        }
        AIHostSetCaptureFile(nullptr);
        sound->Stop(true);
        eAudio::Update(10, 1, &c.listener, nullptr);
        Advance(1.0 / 60);
        const std::vector<uint8_t> wav = ReadHostFile(path);
        ASSERT_GT(wav.size(), 44u + 4 * 6000);
        const size_t samples = (wav.size() - 44) / 2;
        const auto [left, right] = SideEnergy(wav, 0, samples);
        const auto level = [&](double energy) {
            const double rms = std::sqrt(energy / double(samples / 2));
            return rms <= tone * 1e-3 ? kSilent : 20.0 * std::log10(rms / tone);
        };
        EXPECT_NEAR(level(left), c.left, 1.0) << "left";
        EXPECT_NEAR(level(right), c.rightDb, 1.0) << "right";
    }
    std::filesystem::remove_all(folder);
}
} // namespace

namespace
{
class ListenerRoomTest : public SoundMappingTest
{
protected:
    void SetUp() override
    {
        SoundMappingTest::SetUp();
        m_a = m_level.MakeRoom({0, 0, 0}, {10, 10, 10});
        m_b = m_level.MakeRoom({10, 0, 0}, {20, 10, 10});
        m_c = m_level.MakeRoom({20, 0, 0}, {30, 10, 10});
        m_level.MakeRoomSet({m_a, m_b, m_c})->AddToWorld(&m_level.world);
        m_ambience = Effect({DataTrack(Tone(600, true))}, eSoundEffect::kAll, eSoundEffect::kFlag2D);
        auto* reverb = Register(new (&m_pool) eSoundDSPReverb(nullptr));
        auto* filter = Register(new (&m_pool) eSoundDSPFilter(nullptr));
        Data(m_a, {reverb});
        Data(m_b, {reverb});
        Data(m_c, {filter});
        eAudio::s_pWorld = &m_level.world;
    }

    void TearDown() override
    {
        eAudio::s_pWorld = nullptr;
        eSound::s_nMuteAll3D = 0;
        SoundMappingTest::TearDown();
    }

    void Data(eRoom* room, std::initializer_list<eSoundDSP*> dsps)
    {
        auto* data = new (&m_level.map.pool) eRoomData(room);
        room->m_roomData.Set(data);
        data->m_ambient = m_ambience;
        data->m_dsps.SetSize(static_cast<int>(dsps.size()));
        int i = 0;
        for (eSoundDSP* dsp : dsps)
            data->m_dsps[i++] = dsp;
    }

    static mOCS At(float x)
    {
        mOCS frame = mOCS::Identity();
        frame.position = mVec3(x, 5.0f, 5.0f);
        return frame;
    }

    LevelFixture m_level;
    eRoom* m_a = nullptr;
    eRoom* m_b = nullptr;
    eRoom* m_c = nullptr;
    eSoundEffect* m_ambience = nullptr;
};

TEST_F(ListenerRoomTest, ListenersFollowRoomsSwitchingOrCrossfadingAndShareInstances)
{
    eListener& listener = eAudio::s_listeners[0];
    const mOCS inA = At(5), inB = At(15), inC = At(25);
    listener.Update(10, &inA);
    ASSERT_EQ(listener.m_nState, eListener::kInRoom);
    eAudioRoomInstance* first = listener.m_pCurrent;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRoom().Get(), m_a);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(first->m_nDSPBus, eAudio::kFirstRoomBus);
    EXPECT_TRUE(eAudio::s_dspBusses[first->m_nDSPBus].m_bClaimed);
    EXPECT_EQ(eAudio::s_dspBusses[first->m_nDSPBus].m_nDSPCount, 1);
    const eSound2DHandle ambience = first->m_ambience;
    ASSERT_NE(ambience.Get(), nullptr);
    EXPECT_TRUE(ambience.Get()->IsPlaying());
    first->AddListener(&listener);
    EXPECT_EQ(first->GetRefCount(), 1) << "a listener already in changes nothing";

    // Muted or no time passed: no room change.
    listener.Update(0, &inB);
    eSound::s_nMuteAll3D = 1;
    listener.Update(10, &inB);
    eSound::s_nMuteAll3D = 0;
    EXPECT_EQ(first->GetRoom().Get(), m_a);
    EXPECT_EQ(listener.m_nState, eListener::kInRoom);

    // A room that sounds the same: the same instance, bus and ambience.
    listener.Update(10, &inB);
    EXPECT_EQ(listener.m_nState, eListener::kInRoom);
    EXPECT_EQ(listener.m_pCurrent, first);
    EXPECT_EQ(first->GetRoom().Get(), m_b);
    EXPECT_EQ(first->m_nDSPBus, eAudio::kFirstRoomBus);
    EXPECT_EQ(first->m_ambience, ambience);

    // A room that sounds different: a slew-limited crossfade of about 640
    // ticks, then the old instance is released and its ambience releases.
    listener.Update(10, &inC);
    ASSERT_EQ(listener.m_nState, eListener::kCrossfading);
    eAudioRoomInstance* second = listener.m_pNext;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->m_nDSPBus, eAudio::kFirstRoomBus + 1);
    EXPECT_EQ(first->GetRefCount(), 1) << "the old room keeps the listener while the fade lasts";
    int ticks = 0;
    while (listener.m_nState == eListener::kCrossfading && ticks < 2000)
    {
        listener.Update(10, &inC);
        ticks += 10;
    }
    EXPECT_GE(ticks, 600);
    EXPECT_LE(ticks, 700);
    EXPECT_EQ(listener.m_nState, eListener::kInRoom);
    EXPECT_EQ(listener.m_pCurrent, second);
    EXPECT_EQ(listener.m_pNext, nullptr);
    EXPECT_EQ(first->m_nDSPBus, -1);
    EXPECT_EQ(first->GetRoom().Get(), nullptr);
    EXPECT_FALSE(eAudio::s_dspBusses[eAudio::kFirstRoomBus].m_bClaimed);
    EXPECT_EQ(first->m_ambience, eSound2DHandle());
    ASSERT_NE(ambience.Get(), nullptr);
    EXPECT_EQ(ambience.Get()->m_root.m_nState, eSoundTrackInstance::kReleasing) << "stopped without force";

    // Two listeners in one room share its instance.
    eAudio::s_listeners[1].Update(10, &inC);
    EXPECT_EQ(eAudio::s_listeners[1].m_pCurrent, second);
    EXPECT_EQ(second->GetRefCount(), 2);

    // The world goes away: the listeners leave their rooms.
    eAudio::s_pWorld = nullptr;
    listener.Update(10, &inC);
    EXPECT_EQ(listener.m_nState, eListener::kNoRoom);
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_NE(second->m_nDSPBus, -1) << "the other listener keeps bus and ambience";
}

TEST_F(ListenerRoomTest, AnInstanceWithoutAFreeBusAttachesAndReleasesNothing)
{
    for (int bus = eAudio::kFirstRoomBus; bus < eAudio::kNumDSPBusses; ++bus)
        eAudio::s_dspBusses[bus].m_bClaimed = true;
    eListener& listener = eAudio::s_listeners[0];
    const mOCS inC = At(25);
    listener.Update(10, &inC);
    ASSERT_NE(listener.m_pCurrent, nullptr);
    eAudioRoomInstance* instance = listener.m_pCurrent;
    EXPECT_EQ(instance->m_nDSPBus, -1);

    // A voice of that listener's room is routed to no bus.
    eSoundEffect* effect = Effect({DataTrack(Tone(600, true))});
    eSound* sound = Emitter();
    eSoundTrackDataInstance* leaf = PlayLeaf(sound, effect);
    ASSERT_NE(leaf, nullptr);
    const eSoundControls c = Controls(leaf, 0.5f);
    EXPECT_EQ(c.m_nRoomBus, -1);
    EXPECT_EQ(c.m_nNextRoomBus, -1);

    instance->RemoveListener(&listener);
    for (int bus = eAudio::kFirstRoomBus; bus < eAudio::kNumDSPBusses; ++bus)
        EXPECT_TRUE(eAudio::s_dspBusses[bus].m_bClaimed) << "bus " << bus << " was not this instance's";
    EXPECT_EQ(instance->GetRoom().Get(), nullptr);
}

TEST_F(ListenerRoomTest, AnInstanceWhoseRoomWentAwayIsTakenBackFromItsListeners)
{
    eListener& listener = eAudio::s_listeners[0];
    const mOCS inA = At(5);
    listener.Update(10, &inA);
    eAudioRoomInstance* instance = listener.m_pCurrent;
    ASSERT_NE(instance, nullptr);
    // Every other instance is busy; the room handle of this one no longer resolves.
    for (eAudioRoomInstance& other : eAudio::s_audioRooms)
        if (&other != instance)
            other.m_room = m_c;
    instance->m_room = cHandleT<eRoom>();
    EXPECT_EQ(eAudio::RequestRoomInstance(m_b), instance);
    EXPECT_EQ(listener.m_pCurrent, nullptr);
    EXPECT_EQ(instance->GetRefCount(), 0);
    EXPECT_EQ(instance->GetRoom().Get(), m_b);
    EXPECT_EQ(eAudio::QueryRoomInstance(m_b), instance);
    for (eAudioRoomInstance& other : eAudio::s_audioRooms)
        other.m_room = cHandleT<eRoom>();
    EXPECT_EQ(eAudio::QueryRoomInstance(m_b), nullptr);
}
// The save-state fuzz target's seed of a listener caught in a crossfade: two
// claimed room instances, each with its bus and ambience. Run with
// GAME_UPDATE_CORPUS=1 to (re)write it.
TEST_F(ListenerRoomTest, FuzzSeedOfACrossfadingListener)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    eSound::s_n2DHandleSeed = 0; // the serials do not depend on earlier tests
    eListener& listener = eAudio::s_listeners[0];
    const mOCS inA = At(5), inC = At(25);
    listener.Update(10, &inA);
    for (int i = 0; i < 4; ++i)
        listener.Update(10, &inC);
    ASSERT_EQ(listener.m_nState, eListener::kCrossfading);
    ASSERT_NE(listener.m_pNext, nullptr);
    const eAudioFader fade = listener.m_crossfade;
    EXPECT_TRUE(fade.m_bFading) << "mid-fade";

    std::vector<uint8_t> state(8192);
    cOutStream out(state.data(), static_cast<int>(state.size()));
    eAudio::Write(out);
    ASSERT_FALSE(out.HasBufferOverflowed());
    state.resize(static_cast<size_t>(out.NumBytesWritten()));
    CheckOrWriteSeed(corpus / "fuzz_audio_state" / "crossfading_listener", SelectorSeed(0, state));

    cInStream in(state.data(), static_cast<int>(state.size()));
    ASSERT_TRUE(eAudio::Read(in));
    EXPECT_EQ(listener.m_nState, eListener::kCrossfading);
    EXPECT_EQ(listener.m_crossfade.m_fCurrent, fade.m_fCurrent);
    EXPECT_NE(listener.m_pNext, nullptr);
}

} // namespace
