#pragma once
// The demo disc's script: a timer that beats every half second plays a
// rising three-note figure and, every sixth beat, swaps the map's region
// sets. A repeating timer starts again from zero at the update in which its
// time passes its duration, so at 30 frames a second Beat completes every
// 16th frame (0.533 s) and the sets swap every 96 frames (3.2 s).
//   the map's started event switches the timer "Beat" on (from zero);
//   Beat (0.5 s, repeating, stopped until then) on completing a pass:
//     Pass += 1; local 0 = Pass - 1;
//     while local 0 >= 3: local 0 -= 3;
//     switch local 0: case 0 plays the low tone, 1 the middle, 2 the high
//     one (each as a 2-D sound);
//     if Pass >= 6: Pass = 0; Set = 1 - Set; load region set Set of group 0
//     (by index).
// The map's "Main" group holds set 0 = {region 0, region 1} (the initial
// set) and set 1 = {region 0, region 2}; region 2 is small and empty.
// Pass and Set are the map's variables, Beat its timer: stored objects of
// the map's groups, which the script names by explicit handles.
#include "core/cGUID.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/RegionFiles.h"
#include "tools/objectfile/TimerFiles.h"

#include <cstdint>
#include <vector>

struct DemoFile;

// The second region set of group "Main" (its id; the first is
// kDemoRegionSetId) and the region only it names.
constexpr uint32_t kDemoSecondRegionSetId = 3;
constexpr cGUID kDemoRegion2(50, 1);
// The map's variables and timer.
constexpr cGUID kDemoPassVariable(51, 1);
constexpr cGUID kDemoSetVariable(51, 2);
constexpr cGUID kDemoBeatTimer(52, 1);
constexpr float kDemoBeatSeconds = 0.5f;
// Passes after which the script swaps the sets.
constexpr int kDemoPassesPerSwap = 6;
// The tones, low to high: their sound effects, each over its own sample, and
// their pitches (Hz); each tone lasts kDemoToneSeconds.
constexpr int kDemoNumTones = 3;
constexpr cGUID kDemoToneEffects[kDemoNumTones] = {cGUID(53, 1), cGUID(53, 2), cGUID(53, 3)};
constexpr cGUID kDemoToneSamples[kDemoNumTones] = {cGUID(54, 1), cGUID(54, 2), cGUID(54, 3)};
constexpr float kDemoToneHz[kDemoNumTones] = {523.25f, 659.26f, 783.99f};
constexpr float kDemoToneSeconds = 0.15f;
// The samples' rate.
constexpr int kDemoToneRate = 32000;

// Adds the script to the map: the second set of its first group, the
// variables and timer in its groups, the started event.
void AddDemoScript(MapFiles::Map& map);
// Beat's completion event, the started event's one action (Beat on, from
// zero), and two of the values the completion sets from: local 0's start
// (Pass - 1) and Set's next value (1 - Set).
ScriptWriter::Event DemoBeatCompleted();
void DemoBeatActivate(ObjectFileWriter& w);
void DemoPassesBeforeValue(ObjectFileWriter& w);
void DemoOtherSetValue(ObjectFileWriter& w);
// The timer and the two variables as their writers take them.
TimerFiles::Timer DemoBeatTimer();
TimerFiles::Variable DemoVariable(const cGUID& guid);
// Region 2: no room set, no content.
RegionFiles::Region DemoRegion2();
// The tone's samples (16-bit, kDemoToneRate a second, faded in and out).
std::vector<int16_t> DemoTonePcm(int tone);
// The files of region 2, the sound effects and their samples.
std::vector<DemoFile> DemoScriptFiles();
