#pragma once
// The demo disc's sound and smoke: the rooms' ambience and a campfire.
//   Every room's audio data names the same room reverb (its one DSP) and the
//   same ambience (so that a listener crossing from one room into another
//   keeps its room instance, and the music plays on where a camera goes),
//   a looping 2-D effect over a streamed stereo sample (the music): two
//   chords of kDemoChordSeconds each, the left channel's notes apart from the
//   right's, played from a stream file ("Sounds/<GUID>.str") beside the
//   sample's object file.
//   The campfire is an entity placed in the first room, ahead and to the
//   left of viewport 0's camera where it rests while it follows the walker,
//   its model a box sunk halfway into the floor (sub-geometries hang from
//   an entity's model).
//   Its template plays the crackle on its sound channel 0 from its start
//   (a looping positional effect over a looping mono sample of short 1 kHz
//   bursts, kDemoCrackleBurstsPerSecond a second, evenly across the
//   sample's join) and hangs the smoke at its origin
//   from its start: a particle system rising from the fire, its particles
//   growing and fading over their lives. The map's started event activates
//   the campfire.
#include "core/cGUID.h"
#include "tools/demodisc/DemoGUID.h"
#include "tools/objectfile/AudioFiles.h"
#include "tools/objectfile/EffectFiles.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/GraphFiles.h"
#include "tools/objectfile/LevelFiles.h"
#include "tools/objectfile/ModelFiles.h"

#include <array>
#include <cstdint>
#include <vector>

struct DemoFile;

// The music: its sample (with the stream file of the same GUID), the
// ambience effect and the room reverb.
constexpr cGUID kDemoMusicSample(80, 1);
constexpr cGUID kDemoMusicEffect(81, 1);
constexpr cGUID kDemoRoomReverb(82, 1);
// The crackle's sample and effect.
constexpr cGUID kDemoCrackleSample(80, 2);
constexpr cGUID kDemoCrackleEffect(81, 2);
// The smoke's particle template and its three curves (speed, size and
// alpha over a particle's life).
constexpr cGUID kDemoSmokeTemplate(83, 1);
// What each smoke particle draws: a soft round puff (a texture whose alpha
// falls from the middle to nothing at its rim) blended over the scene,
// tested against depth without writing it, times the particle's colour and
// alpha.
constexpr cGUID kDemoSmokeMaterial(90, 1);
constexpr cGUID kDemoSmokeTexture(91, 1);
constexpr uint32_t kDemoSmokeTexels = 32;
constexpr cGUID kDemoSmokeSpeedCurve(84, 1);
constexpr cGUID kDemoSmokeSizeCurve(84, 2);
constexpr cGUID kDemoSmokeAlphaCurve(84, 3);
// The campfire's model (the falling box's mesh, without controllers: the
// fire's stones, which carry the smoke), its template and the placed
// campfire.
constexpr cGUID kDemoCampfireModelTemplate(87, 1);
constexpr cGUID kDemoCampfireTemplate = DemoKeyedGUID(85, 1);
constexpr cGUID kDemoCampfire = DemoKeyedGUID(86, 1);
constexpr int kDemoCampfireRegion = 0;
// On the first room's floor, about 3 units ahead of viewport 0's camera and
// 2 to its left where the camera rests while it follows the walker after
// the opening (at the opening's second point, (-0.38, 2.31, 0.95), looking
// along (0.38, 0.19, -0.91), down at the walker).
constexpr std::array<float, 3> kDemoCampfirePosition = {1.33f, 5.24f, -2.0f};

// The samples' rate.
constexpr int kDemoSoundRate = 32000;
// The music: two chords, each of two notes a channel (whole hertz, so that
// every chord holds whole periods and the loop joins without a jump).
constexpr int kDemoNumChords = 2;
constexpr float kDemoChordSeconds = 3.0f;
constexpr float kDemoChordHz[kDemoNumChords][2][2] = {
    {{196.0f, 247.0f}, {294.0f, 370.0f}}, // left, right
    {{175.0f, 220.0f}, {262.0f, 330.0f}},
};
// The crackle: bursts of kDemoCrackleHz, kDemoCrackleBurstsPerSecond a
// second, over a one-second sample, the first half a period in (so that the
// map's first frame is shown before the fire is heard); heard fully within
// the minimum distance and not beyond the maximum. The music enters
// kDemoMusicDelayTicks after its room's ambience starts, for the same
// reason.
constexpr float kDemoCrackleHz = 1000.0f;
constexpr int kDemoCrackleBurstsPerSecond = 4;
constexpr float kDemoCrackleSeconds = 1.0f;
constexpr float kDemoCrackleMinDistance = 2.0f;
constexpr float kDemoCrackleMaxDistance = 20.0f;
constexpr int32_t kDemoMusicDelayTicks = 60;
// The smoke: particles a second and their life.
constexpr float kDemoSmokeRate = 30.0f;
constexpr float kDemoSmokeLifeSeconds = 2.0f;

// The music's samples, left and right interleaved, and the crackle's.
std::vector<int16_t> DemoMusicPcm();
std::vector<int16_t> DemoCracklePcm();
// The stored objects as their writers take them.
AudioFiles::SoundData DemoMusicSampleData();
AudioFiles::Effect DemoMusicEffect();
AudioFiles::Reverb DemoRoomReverb();
AudioFiles::SoundData DemoCrackleSampleData();
AudioFiles::Effect DemoCrackleEffect();
// With rate, another emission rate (the smoke of another disc).
EffectFiles::ParticleSystemTemplate DemoSmokeTemplate(float rate = kDemoSmokeRate);
GraphFiles::DataGraph DemoSmokeCurve(const cGUID& curve);
// The puff's texels (RGBA, row by row, kDemoSmokeTexels a side) and the
// blocks of the texture and the material.
std::vector<uint8_t> DemoSmokeImage();
void DemoSmokeTextureBlock(ObjectFileWriter& w);
void DemoSmokeMaterialBlock(ObjectFileWriter& w);
ModelFiles::DynamicModelTemplate DemoCampfireModelTemplate();
EntityFiles::Template DemoCampfireTemplate();
EntityFiles::Entity DemoCampfireEntity();
// A room's audio data (every room's): the reverb and the ambience, which
// load from their own files.
LevelFiles::RoomData DemoAmbientRoomData();
// The action of the map's started event that activates the campfire.
void DemoCampfireActivate(ObjectFileWriter& w);
// The stream file of the music.
std::vector<uint8_t> DemoMusicStream();
// The files of the music, the crackle, the smoke and the campfire's
// template (the room and the region that place them are the disc's).
std::vector<DemoFile> DemoCampfireFiles();
// The smoke template's file with another emission rate.
DemoFile DemoSmokeTemplateFile(float rate);
// The files of the music's and the crackle's effects, their sample tracks
// at another volume (a disc on which only the script's sounds are heard).
std::vector<DemoFile> DemoAmbienceEffectFiles(float volume);
