#include "tools/demodisc/DemoCampfire.h"

#include "core/cTimeValue.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eTextureMap.h"
#include "engine/material/eSkin.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "tools/adpcm/AudioFiles.h"
#include "tools/adpcm/DspAdpcm.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ReferenceFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <variant>

namespace
{
using W = ObjectFileWriter;

// ADPCM frames hold 14 samples and a stream pads each channel to 16 bytes
// (two frames): a channel of a multiple of 28 samples ends without padding,
// so a looping stream repeats exactly what was written.
constexpr size_t kStreamSampleGrain = 28;

// A rise and fall of 5 ms at either end of a stretch, so that nothing
// clicks where it starts or stops.
double EdgeFade(size_t i, size_t count)
{
    const double fade = kDemoSoundRate / 200.0;
    return std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
}

int16_t ToSample(double value)
{
    return static_cast<int16_t>(std::lround(std::clamp(value, -32767.0, 32767.0)));
}

// The music's channel: each chord's two notes of that side in turn.
std::vector<int16_t> MusicChannel(int side)
{
    const size_t chord = static_cast<size_t>(std::lround(kDemoChordSeconds * kDemoSoundRate));
    std::vector<int16_t> pcm;
    for (int c = 0; c < kDemoNumChords; ++c)
        for (size_t i = 0; i < chord; ++i)
        {
            double v = 0.0;
            for (float hz : kDemoChordHz[c][side])
                v += 3000.0 * std::sin(2.0 * M_PI * double(hz) * double(i) / kDemoSoundRate);
            pcm.push_back(ToSample(v * EdgeFade(i, chord)));
        }
    pcm.resize((pcm.size() + kStreamSampleGrain - 1) / kStreamSampleGrain * kStreamSampleGrain, 0);
    return pcm;
}

int32_t Ticks(float seconds)
{
    return static_cast<int32_t>(std::lround(seconds * cTimeValue::TICKS_PER_SECOND));
}

template <class Write>
std::vector<uint8_t> FileOf(const cType* type, const cGUID& guid, Write write)
{
    return ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), write);
}

EffectFiles::Reference CurveReference(const cGUID& curve)
{
    return {eDataGraphObject::Type()->GetTypeId(), curve.m_high, curve.m_low, true};
}
} // namespace

std::vector<int16_t> DemoMusicPcm()
{
    const std::vector<int16_t> left = MusicChannel(0);
    const std::vector<int16_t> right = MusicChannel(1);
    std::vector<int16_t> pcm;
    for (size_t i = 0; i < left.size(); ++i)
    {
        pcm.push_back(left[i]);
        pcm.push_back(right[i]);
    }
    return pcm;
}

std::vector<int16_t> DemoCracklePcm()
{
    const size_t count = static_cast<size_t>(std::lround(kDemoCrackleSeconds * kDemoSoundRate));
    const size_t period = count / static_cast<size_t>(kDemoCrackleBurstsPerSecond);
    // Each burst: 60 ms of the tone, dying away.
    const size_t burst = kDemoSoundRate * 60 / 1000;
    std::vector<int16_t> pcm(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t at = (i + period / 2) % period;
        if (at >= burst)
            continue;
        const double decay = std::exp(-double(at) / (burst / 3.0));
        const double tone = std::sin(2.0 * M_PI * double(kDemoCrackleHz) * double(at) / kDemoSoundRate);
        pcm[i] = ToSample(12000.0 * decay * tone * EdgeFade(at, burst));
    }
    return pcm;
}

std::vector<uint8_t> DemoMusicStream()
{
    const std::vector<int16_t> pcm = DemoMusicPcm();
    std::vector<int16_t> sides[2];
    for (size_t i = 0; i < pcm.size(); ++i)
        sides[i % 2].push_back(pcm[i]);
    return BuildStream({AdpcmEncode(sides[0].data(), sides[0].size()), AdpcmEncode(sides[1].data(), sides[1].size())});
}

AudioFiles::SoundData DemoMusicSampleData()
{
    AudioFiles::SoundData d;
    d.name = "Music";
    d.length = Ticks(kDemoNumChords * kDemoChordSeconds);
    d.channels = 2;
    d.loop = 1;
    d.streamed = 1;
    d.platformStreamed = true;
    return d;
}

AudioFiles::Effect DemoMusicEffect()
{
    AudioFiles::Effect e;
    e.name = "Music";
    e.flags = eSoundEffect::kFlagLoop | eSoundEffect::kFlag2D;
    AudioFiles::DataTrack track;
    track.sample = kDemoMusicSample;
    track.loadSample = true;
    track.startDelay = kDemoMusicDelayTicks;
    e.tracks = {{track, {}}};
    e.playMode = 0;
    e.defaults = {0.0f};
    // The left channel on the left, the right on the right: each at the
    // minimum distance, where the panning is full.
    e.headings = {45.0f, -45.0f};
    e.distances = {1.0f, 1.0f};
    return e;
}

AudioFiles::Reverb DemoRoomReverb()
{
    AudioFiles::Reverb r;
    r.name = "Room reverb";
    return r;
}

AudioFiles::SoundData DemoCrackleSampleData()
{
    const std::vector<int16_t> pcm = DemoCracklePcm();
    AudioFiles::SoundData d;
    d.name = "Crackle";
    d.length = Ticks(kDemoCrackleSeconds);
    d.channels = 1;
    // The sample loops in its voice, so that the bursts keep their spacing
    // across the loop's join (an effect that plays its track again starts it
    // on the frame after it ended).
    d.loop = 1;
    d.samples = {AdpcmEncode(pcm.data(), pcm.size())};
    return d;
}

AudioFiles::Effect DemoCrackleEffect()
{
    AudioFiles::Effect e;
    e.name = "Crackle";
    // Positioned; the sample plays again each time it ends.
    e.flags = eSoundEffect::kFlagLoop;
    AudioFiles::DataTrack track;
    track.sample = kDemoCrackleSample;
    track.loadSample = true;
    e.tracks = {{track, {}}};
    e.playMode = 0;
    e.defaults = {0.0f};
    e.minDistance = kDemoCrackleMinDistance;
    e.maxDistance = kDemoCrackleMaxDistance;
    return e;
}

GraphFiles::DataGraph DemoSmokeCurve(const cGUID& curve)
{
    GraphFiles::DataGraph g;
    g.keys = {0.0f, 1.0f};
    if (curve == kDemoSmokeSpeedCurve)
    {
        g.name = "Smoke speed";
        g.values = {0.3f, 0.9f};
    }
    else if (curve == kDemoSmokeSizeCurve)
    {
        g.name = "Smoke size";
        g.values = {0.25f, 1.1f};
    }
    else
    {
        g.name = "Smoke alpha";
        g.values = {0.9f, 0.0f};
    }
    return g;
}

std::vector<uint8_t> DemoSmokeImage()
{
    // Light grey throughout (the particles' colour tints it); opaque in
    // the middle, fading smoothly to nothing at the rim.
    constexpr uint32_t n = kDemoSmokeTexels;
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x)
        {
            const double dx = (double(x) + 0.5) / n * 2.0 - 1.0;
            const double dy = (double(y) + 0.5) / n * 2.0 - 1.0;
            const double edge = std::max(0.0, 1.0 - (dx * dx + dy * dy));
            uint8_t* texel = &rgba[(size_t(y) * n + x) * 4];
            texel[0] = texel[1] = texel[2] = 0xF0;
            texel[3] = static_cast<uint8_t>(std::lround(255.0 * edge * edge));
        }
    return rgba;
}

void DemoSmokeTextureBlock(ObjectFileWriter& w)
{
    StoredTextureMap map;
    map.texture.name = "Smoke";
    map.texture.wrap = 0;
    map.texture.filter = 1;
    map.texture.width = static_cast<uint16_t>(kDemoSmokeTexels);
    map.texture.height = static_cast<uint16_t>(kDemoSmokeTexels);
    map.kind = eTextureMap::kStorageRGBA8;
    map.mipMapped = false;
    map.image.width = kDemoSmokeTexels;
    map.image.height = kDemoSmokeTexels;
    map.image.mipCount = 1;
    map.image.data.clear();
    DemoAppendTiledRGBA8(DemoSmokeImage(), kDemoSmokeTexels, kDemoSmokeTexels, map.image.data);
    map.image.byteSize = static_cast<int32_t>(map.image.data.size());
    WriteTextureMapBlock(w, map);
}

void DemoSmokeMaterialBlock(ObjectFileWriter& w)
{
    // Blended over what is there, on both sides, behind what is nearer
    // but never hiding what lies behind it.
    constexpr StoredRenderState kSmokeState{eMaterialRenderState::kBlendAlpha,
                                            eMaterialRenderState::kCullNone,
                                            eMaterialRenderState::kDepthLessEqual,
                                            (1u << eMaterialRenderState::kGroupDepth) |
                                                (1u << eMaterialRenderState::kGroupBlend) |
                                                (1u << eMaterialRenderState::kGroupCull),
                                            1,
                                            eMaterialRenderState::kFlagNoDepthWrite,
                                            64};
    // The puff times the particles' colours, a white ambient colour.
    DemoConsoleMaterial(w, "Smoke", kDemoMaterialTemplate, &kSmokeState,
                    {eTextureMap::Type()->GetTypeId(), kDemoSmokeTexture.m_high, kDemoSmokeTexture.m_low, true},
                    0xFFFFFFFFu, 0xFFFFFFFFu);
}

EffectFiles::ParticleSystemTemplate DemoSmokeTemplate(float rate)
{
    EffectFiles::ParticleSystemTemplate t;
    t.base.name = "Smoke";
    t.maxParticles = 64;
    t.material = {eMaterial::Type()->GetTypeId(), kDemoSmokeMaterial.m_high, kDemoSmokeMaterial.m_low, true};
    t.life = Ticks(kDemoSmokeLifeSeconds);
    t.rate = rate;
    // Out from the fire a little, then up: a light pull upward (gravity
    // reversed and weakened) while the speed grows over the life.
    t.pitchSpread = 30.0f;
    t.gravityFactor = -0.12f;
    t.speed = 0.3f;
    t.speedGraph = CurveReference(kDemoSmokeSpeedCurve);
    t.color = 0xFFA8A8A8u;
    t.alphaGraph = CurveReference(kDemoSmokeAlphaCurve);
    t.size = 0.25f;
    t.sizeGraph = CurveReference(kDemoSmokeSizeCurve);
    return t;
}

ModelFiles::DynamicModelTemplate DemoCampfireModelTemplate()
{
    ModelFiles::DynamicModelTemplate t;
    t.base.name = "Campfire";
    t.mesh = {eDynamicMesh::Type()->GetTypeId(), kDemoCrateMesh.m_high, kDemoCrateMesh.m_low, true};
    t.skins = {{eSkin::Type()->GetTypeId(), kDemoSkin.m_high, kDemoSkin.m_low, true}};
    return t;
}

EntityFiles::Template DemoCampfireTemplate()
{
    EntityFiles::Template t;
    t.name = "Campfire";
    t.geomTemplate = {eDynamicModelTemplate::Type()->GetTypeId(), kDemoCampfireModelTemplate, true};
    EntityFiles::KindConfig smoke;
    smoke.typeId = EntityFiles::kParticleConfigTypeId;
    smoke.version = 3;
    smoke.base.geomTemplate = {eParticleSystemTemplate::Type()->GetTypeId(), kDemoSmokeTemplate, true};
    smoke.base.attachTicks = 0;
    t.subGeomConfigs.written = 1;
    t.subGeomConfigs.elements = [smoke](W& w) { EntityFiles::KindConfigObject(w, smoke); };
    EntityFiles::SoundConfig crackle;
    crackle.soundEffect = {eSoundEffect::Type()->GetTypeId(), kDemoCrackleEffect, true};
    crackle.startTicks = 0;
    t.soundConfigs.written = 1;
    t.soundConfigs.elements = [crackle](W& w) { EntityFiles::SoundConfigObject(w, crackle); };
    return t;
}

EntityFiles::Entity DemoCampfireEntity()
{
    EntityFiles::Entity e;
    e.name = "Campfire";
    e.entityTemplate = {gcEntityTemplate::Type()->GetTypeId(), kDemoCampfireTemplate};
    e.loadTemplate = true;
    const float pose[12] = {kDemoCampfirePosition[0], kDemoCampfirePosition[1], kDemoCampfirePosition[2], 1, 0, 0, 0, 1,
                            0, 0, 0, 1};
    std::copy(std::begin(pose), std::end(pose), std::begin(e.pose));
    return e;
}

LevelFiles::RoomData DemoAmbientRoomData()
{
    LevelFiles::RoomData d;
    d.dsps = {kDemoRoomReverb};
    d.dspTypeId = eSoundDSPReverb::Type()->GetTypeId();
    d.ambient = kDemoMusicEffect;
    d.loads = true;
    return d;
}

void DemoCampfireActivate(ObjectFileWriter& w)
{
    ActionWriter::EntityActivate a;
    // The placed campfire, named explicitly.
    a.entity = [](W& o) {
        ReferenceFiles::Entity e;
        e.primary = 9; // the explicit entity
        e.entity = {gcEntity::Type()->GetTypeId(), kDemoCampfire};
        ReferenceFiles::EntityBlock(o, e);
    };
    a.operation = 0; // activate
    a.scope = 0;     // the entity named
    ActionWriter::EntityActivateNode(w, a);
}

DemoFile DemoSmokeTemplateFile(float rate)
{
    const EffectFiles::ParticleSystemTemplate smoke = DemoSmokeTemplate(rate);
    return {DiscPath(eParticleSystemTemplate::Type(), kDemoSmokeTemplate),
            FileOf(eParticleSystemTemplate::Type(), kDemoSmokeTemplate,
                   [smoke](W& w) { EffectFiles::ParticleSystemTemplateBlock(w, smoke); })};
}

std::vector<DemoFile> DemoAmbienceEffectFiles(float volume)
{
    std::vector<DemoFile> files;
    for (const auto& [guid, effect] : {std::pair{kDemoMusicEffect, DemoMusicEffect()},
                                       std::pair{kDemoCrackleEffect, DemoCrackleEffect()}})
    {
        AudioFiles::Effect quieter = effect;
        for (AudioFiles::Track& track : quieter.tracks)
            std::get<AudioFiles::DataTrack>(track.track).volume = volume;
        files.push_back({DiscPath(eSoundEffect::Type(), guid),
                         FileOf(eSoundEffect::Type(), guid, [quieter](W& w) { AudioFiles::EffectBlock(w, quieter); })});
    }
    return files;
}

std::vector<DemoFile> DemoCampfireFiles()
{
    std::vector<DemoFile> files;
    const auto add = [&files](const cType* type, const cGUID& guid, const std::function<void(W&)>& write) {
        files.push_back({DiscPath(type, guid), FileOf(type, guid, write)});
    };
    add(eSoundDataMap::Type(), kDemoMusicSample,
        [d = DemoMusicSampleData()](W& w) { AudioFiles::SoundDataBlock(w, d); });
    char stream[32];
    std::snprintf(stream, sizeof stream, "Sounds/%08X%08X.str", kDemoMusicSample.m_high, kDemoMusicSample.m_low);
    files.push_back({stream, DemoMusicStream()});
    add(eSoundEffect::Type(), kDemoMusicEffect, [e = DemoMusicEffect()](W& w) { AudioFiles::EffectBlock(w, e); });
    add(eSoundDSPReverb::Type(), kDemoRoomReverb, [r = DemoRoomReverb()](W& w) { AudioFiles::ReverbBlock(w, r); });
    add(eSoundDataMap::Type(), kDemoCrackleSample,
        [d = DemoCrackleSampleData()](W& w) { AudioFiles::SoundDataBlock(w, d); });
    add(eSoundEffect::Type(), kDemoCrackleEffect, [e = DemoCrackleEffect()](W& w) { AudioFiles::EffectBlock(w, e); });
    for (const cGUID& curve : {kDemoSmokeSpeedCurve, kDemoSmokeSizeCurve, kDemoSmokeAlphaCurve})
        add(eDataGraphObject::Type(), curve, [g = DemoSmokeCurve(curve)](W& w) { GraphFiles::DataGraphBlock(w, g); });
    files.push_back(DemoSmokeTemplateFile(kDemoSmokeRate));
    add(eMaterial::Type(), kDemoSmokeMaterial, DemoSmokeMaterialBlock);
    add(eTextureMap::Type(), kDemoSmokeTexture, DemoSmokeTextureBlock);
    files.push_back({DiscPath(eDynamicModelTemplate::Type(), kDemoCampfireModelTemplate),
                     ModelFiles::DynamicModelTemplateFile(kDemoCampfireModelTemplate.m_high,
                                                          kDemoCampfireModelTemplate.m_low, DemoCampfireModelTemplate())});
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoCampfireTemplate),
                     EntityFiles::TemplateFile(kDemoCampfireTemplate, DemoCampfireTemplate())});
    return files;
}
