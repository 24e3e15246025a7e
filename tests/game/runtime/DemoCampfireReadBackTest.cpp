// The demo disc's music, crackle, smoke and campfire read back through the
// runtime's own readers, and the music's stream heard through the streamer
// from an offset.
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "core/cGroup.h"
#include "core/cManager.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomData.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/script/gcEvent.h"
#include "game/script/gcStateMachine.h"
#include "sdk/ai/AI.h"
#include "sdk/ax/AX.h"
#include "tests/engine/platform/wii/AudioFixture.h"
#include "tests/support/DemoReadBackFixture.h"
#include "tools/adpcm/AudioFiles.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace DemoCampfireReadBackTestNs
{
class DemoCampfireReadBack : public DemoReadBackFixture
{
protected:
    // The one sample track of an effect, or null.
    static const eSoundTrackData* OnlyTrack(const eSoundEffect* effect)
    {
        if (!effect || effect->m_tracks.GetSize() != 1 || !effect->m_tracks[0] ||
            !effect->m_tracks[0]->IsA(eSoundTrackData::Type()))
            return nullptr;
        return static_cast<const eSoundTrackData*>(effect->m_tracks[0]);
    }
};

// Room 1 names the reverb and the ambience, which load with it: a looping
// 2-D effect over the streamed stereo music, its channels panned apart.
// Every other room names the same two objects, so that a listener crossing
// into it keeps its room instance and the music plays on.
TEST_F(DemoCampfireReadBack, EveryRoomsAmbienceIsTheLoopingStreamedMusicBesideOneReverb)
{
    const eRoom* room = Load<eRoom>(kDemoRooms[0]);
    ASSERT_NE(room, nullptr);
    const eRoomData* data = room->m_roomData.Get();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->m_dsps.GetSize(), 1);
    const eSoundDSP* reverb = data->m_dsps[0].Get();
    ASSERT_NE(reverb, nullptr) << "the reverb loads with the room";
    EXPECT_TRUE(reverb->IsA(eSoundDSPReverb::Type()));
    const eSoundEffect* music = data->m_ambient.Get();
    ASSERT_NE(music, nullptr) << "the ambience loads with the room";
    EXPECT_EQ(music->GetGUID(), kDemoMusicEffect);
    EXPECT_EQ(music->m_flags, eSoundEffect::kFlagLoop | eSoundEffect::kFlag2D);
    ASSERT_EQ(music->m_channelHeadings.GetSize(), 2);
    EXPECT_EQ(music->m_channelHeadings[0], 45.0f);
    EXPECT_EQ(music->m_channelHeadings[1], -45.0f);
    const eSoundTrackData* track = OnlyTrack(music);
    ASSERT_NE(track, nullptr);
    const eSoundData* sample = track->m_sample.Get();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->m_nChannels, 2);
    EXPECT_TRUE(sample->m_bLoop);
    EXPECT_TRUE(sample->m_bStreamed);
    EXPECT_EQ(sample->m_length, cTimeValue(3600));
    for (int i = 1; i < 4; ++i)
    {
        const eRoom* other = Load<eRoom>(kDemoRooms[i]);
        ASSERT_NE(other, nullptr);
        const eRoomData* same = other->m_roomData.Get();
        ASSERT_NE(same, nullptr) << "room " << i + 1;
        ASSERT_EQ(same->m_dsps.GetSize(), 1) << "room " << i + 1;
        EXPECT_EQ(same->m_dsps[0].Get(), reverb) << "room " << i + 1;
        EXPECT_EQ(same->m_ambient.Get(), music) << "room " << i + 1;
    }
}

// The stream file beside the sample: both channels of the whole music, a
// channel's samples a multiple of two frames, so that a loop repeats them
// exactly; each chord's notes on their side.
TEST_F(DemoCampfireReadBack, TheMusicsStreamHoldsBothChannelsOfBothChords)
{
    std::vector<AdpcmChannel> channels;
    std::string error;
    ASSERT_TRUE(ParseStream(DemoMusicStream(), &channels, &error)) << error;
    ASSERT_EQ(channels.size(), 2u);
    const PcmSound decoded = DecodeStream(channels);
    ASSERT_EQ(decoded.channels, 2u);
    const std::vector<int16_t> written = DemoMusicPcm();
    ASSERT_EQ(decoded.samples.size(), written.size());
    EXPECT_EQ(written.size() / 2 % 28, 0u);
    EXPECT_GE(written.size() / 2, size_t(kDemoNumChords * kDemoChordSeconds * kDemoSoundRate));
    int worst = 0;
    for (size_t i = 0; i < written.size(); ++i)
        worst = std::max(worst, std::abs(int{decoded.samples[i]} - int{written[i]}));
    EXPECT_LT(worst, 1200) << "the coding keeps the waveform";
}

// The crackle is positioned, loops in its sample's voice (the sample loops,
// so the bursts keep their spacing across its join), and is heard
// from 2 to 20 units; the smoke emits 30 particles a second that live 2 s,
// through its three curves, drawn as soft puffs: a textured material blended
// over the scene without writing depth, its texture opaque in the middle
// and clear at the rim.
TEST_F(DemoCampfireReadBack, TheCrackleAndTheSmokeRead)
{
    const eSoundEffect* crackle = Load<eSoundEffect>(kDemoCrackleEffect);
    ASSERT_NE(crackle, nullptr);
    EXPECT_EQ(crackle->m_flags, eSoundEffect::kFlagLoop) << "positioned";
    EXPECT_EQ(crackle->m_fMinDistance, kDemoCrackleMinDistance);
    EXPECT_EQ(crackle->m_fMaxDistance, kDemoCrackleMaxDistance);
    const eSoundTrackData* track = OnlyTrack(crackle);
    ASSERT_NE(track, nullptr);
    const eSoundData* sample = track->m_sample.Get();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->m_nChannels, 1);
    EXPECT_FALSE(sample->m_bStreamed);
    EXPECT_TRUE(sample->m_bLoop);

    const eParticleSystemTemplate* smoke = Load<eParticleSystemTemplate>(kDemoSmokeTemplate);
    ASSERT_NE(smoke, nullptr);
    const eParticleSystemTemplate::eSettings& s = smoke->m_settings;
    EXPECT_EQ(s.m_fRate, kDemoSmokeRate);
    EXPECT_EQ(s.m_life, cTimeValue(1200));
    const eMaterial* material = s.m_material.Get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetGUID(), kDemoSmokeMaterial);
    const std::vector<uint8_t> puff = DemoSmokeImage();
    const auto alphaAt = [&puff](uint32_t x, uint32_t y) { return puff[(size_t(y) * kDemoSmokeTexels + x) * 4 + 3]; };
    constexpr uint32_t mid = kDemoSmokeTexels / 2;
    EXPECT_GT(alphaAt(mid, mid), 200);
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(0, mid), alphaAt(mid, 0));
    EXPECT_LT(alphaAt(2, mid), alphaAt(mid / 2, mid)) << "softer toward the rim";
    for (const cHandleT<eDataGraphObject>* curve : {&s.m_speedGraph, &s.m_sizeGraph, &s.m_alphaGraph})
        ASSERT_NE(curve->Get(), nullptr) << "each curve loads from its own file";
    EXPECT_LT(s.m_speedGraph.Get()->m_graph.Evaluate(0.0f), s.m_speedGraph.Get()->m_graph.Evaluate(1.0f)) << "rising";
    EXPECT_LT(s.m_sizeGraph.Get()->m_graph.Evaluate(0.0f), s.m_sizeGraph.Get()->m_graph.Evaluate(1.0f)) << "growing";
    EXPECT_GT(s.m_alphaGraph.Get()->m_graph.Evaluate(0.0f), s.m_alphaGraph.Get()->m_graph.Evaluate(1.0f)) << "fading";
    EXPECT_EQ(s.m_alphaGraph.Get()->m_graph.Evaluate(1.0f), 0.0f);
}

// The campfire: placed in region 0 at its place, its template's sound
// channel 0 the crackle from the start and its one sub-geometry the smoke,
// hung from the start; the map's started event names it.
TEST_F(DemoCampfireReadBack, TheCampfireIsPlacedAndReadThoughTheMapNamesItFirst)
{
    const gcEntityTemplate* loaded = Load<gcEntityTemplate>(kDemoCampfireTemplate);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSoundConfigs().GetSize(), 1);
    EXPECT_EQ(loaded->GetSubGeomConfigs().GetSize(), 1);
    EXPECT_NE(loaded->GetGeomTemplate().Get(), nullptr);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kDemoMap, cGUID());
    ASSERT_FALSE(loader.HasFailed());
    gcMap* map = loader.TakeMap();
    ASSERT_NE(map, nullptr);
    const gcRegion* region = map->GetRegionInSlot(kDemoCampfireRegion);
    ASSERT_NE(region, nullptr);
    const cGroup* group = region->GetOwnGroup(gcEntity::Type());
    ASSERT_NE(group, nullptr);
    const auto* campfire = static_cast<const gcEntity*>(group->FindObject(kDemoCampfire));
    ASSERT_NE(campfire, nullptr);
    const mVec3 at = campfire->GetPosition();
    EXPECT_EQ(at.x, kDemoCampfirePosition[0]);
    EXPECT_EQ(at.y, kDemoCampfirePosition[1]);
    EXPECT_EQ(at.z, kDemoCampfirePosition[2]);
    const gcEntityTemplate* t = campfire->GetTemplate().Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetGUID(), kDemoCampfireTemplate);
    ASSERT_EQ(t->GetSoundConfigs().GetSize(), 1);
    const gcEntitySoundConfig* sound = t->GetSoundConfigs()[0];
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetSoundEffect().Get(), nullptr);
    EXPECT_EQ(sound->GetSoundEffect().Get()->GetGUID(), kDemoCrackleEffect);
    EXPECT_EQ(sound->GetStartTime(), cTimeValue(0));
    ASSERT_EQ(t->GetSubGeomConfigs().GetSize(), 1);
    const gcEntityGeomConfig* geom = t->GetSubGeomConfigs()[0];
    ASSERT_NE(geom, nullptr);
    EXPECT_TRUE(geom->IsA(gcParticleSystemConfig::Type()));
    ASSERT_NE(geom->GetGeomTemplate().Get(), nullptr);
    EXPECT_EQ(geom->GetGeomTemplate().Get()->GetGUID(), kDemoSmokeTemplate);
    EXPECT_EQ(geom->GetAttachTime(), cTimeValue(0));

    // The map's started event names it before the region loads: the region
    // still reads it (above), it is the campfire every lookup finds, and the
    // map keeps no empty stand-in of it.
    EXPECT_EQ(cManager::Find(gcEntity::Type(), kDemoCampfire), campfire);
    const cGroup* mapEntities = map->GetOwnGroup(gcEntity::Type());
    EXPECT_TRUE(!mapEntities || !mapEntities->FindObject(kDemoCampfire));
    delete map;
}

// The music streamed from an offset: the data position of a stereo stream
// counts both interleaved channels, so started 4 s in (the second chord's
// second second) the left speaker hears the second chord at once; started
// 2 s in it hears the first.
class DemoMusicStreamed : public AudioFixture
{
protected:
    // The left speaker's amplitude of each chord's first left note over the
    // first quarter second of the music started at the offset.
    std::array<double, 2> ChordsHeardFrom(int offsetTicks)
    {
        const std::vector<uint8_t> file = DemoMusicStream();
        eSoundData* music = Streamed(static_cast<uint32_t>(60 + offsetTicks), 2, true, &file);
        eSoundControls stereo;
        stereo.m_matrix[0][eSoundControls::kFrontLeft] = 1.0f;
        stereo.m_matrix[1][eSoundControls::kFrontRight] = 1.0f;
        eAudioChannel& channel = Play(music, cTimeValue(offsetTicks), stereo);
        Service();
        std::vector<double> left;
        for (int frame = 0; frame < 50; ++frame)
        {
            OSAdvanceTime(kAIFrameTicks);
            Service();
            const auto* pcm = static_cast<const int16_t*>(AIGetDMAStartAddr());
            for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
                left.push_back(pcm[2 * i]);
        }
        Stop(channel);
        std::array<double, 2> heard{};
        for (int chord = 0; chord < 2; ++chord)
        {
            const double w = 2.0 * M_PI * double(kDemoChordHz[chord][0][0]) / kDemoSoundRate;
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < left.size(); ++i)
            {
                re += left[i] * std::cos(w * double(i));
                im += left[i] * std::sin(w * double(i));
            }
            heard[size_t(chord)] = 2.0 * std::hypot(re, im) / double(left.size());
        }
        return heard;
    }
};

TEST_F(DemoMusicStreamed, FourSecondsInHearsTheSecondChordAndTwoSecondsInTheFirst)
{
    const std::array<double, 2> late = ChordsHeardFrom(2400);
    EXPECT_GT(late[1], 500.0);
    EXPECT_GT(late[1], 4.0 * late[0]) << "the second chord: " << late[1] << ", the first: " << late[0];
    const std::array<double, 2> early = ChordsHeardFrom(1200);
    EXPECT_GT(early[0], 500.0);
    EXPECT_GT(early[0], 4.0 * early[1]) << "the first chord: " << early[0] << ", the second: " << early[1];
}
} // namespace DemoCampfireReadBackTestNs
