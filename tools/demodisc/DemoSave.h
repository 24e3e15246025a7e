#pragma once
// The demo disc's saves: the game keeps one save-game variable, "Runs" of
// the enumeration "DemoSave", and each run of the map counts itself in it
// through a checkpoint in save slot 0.
//   the game's settings: one profile slot, two save-game slots, one capture
//   buffer, the save-game float set over "DemoSave" (Runs from 0), the
//   profile float set over "DemoClock" (Step from 0) and the save title, a
//   string of the disc's own table;
//   the map's timer "Checkpoint" (one second, repeating, started with the
//   map) counts its passes in "Step", a profile variable of the enumeration
//   "DemoClock"; at the passes of kDemoSaveSteps it asks, for profile slot
//   0, in this order:
//     load save slot 0 into capture buffer 0 (nothing when there is no save),
//     restore capture buffer 0 (nothing when the load brought none),
//     Runs = Runs + 1,
//     capture into buffer 0,
//     save slot 0 from buffer 0, overwriting.
// A save slot 0 that the load finds but cannot use (damaged, cut short,
// unreadable) is kept: the script goes on, counts from 0 and asks to save,
// and the save service refuses to write over it and says so.
// A checkpoint holds the map's timers and variables and the save-game
// variables, not the profile's own: the count lives in the profile so that
// the restore, which puts back the state of the capture, does not move it.
// A pass of the timer takes about 31 frames at 30 a second (it completes on
// the frame its time goes past a second): in a first run the restore would
// come in the map's 124th frame, the capture in its 310th and the save in
// its 340th, which completes a second later, near frame 370. The restore and
// the capture of the first runs fall while the second region set is loaded,
// clear of the script's swaps (every 96 frames), so their restores load no
// other regions; but a restore puts back the script's passes as captured, so
// the swaps move from run to run, and a later run can capture with the first
// set loaded: the restore of the run after it loads that set first.
#include "core/cGUID.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/TimerFiles.h"

#include <cstdint>
#include <vector>

struct DemoFile;

// The enumeration of the save-game variables ("DemoSave", one entry "Runs"
// with its sub-handle), the string table holding the save title, the
// checkpoint timer, and the enumeration of the profile variable that counts
// its passes ("DemoClock", one entry "Step").
constexpr cGUID kDemoSaveEnumeration(80, 1);
constexpr uint32_t kDemoRunsEntry = 0x10000u;
constexpr cGUID kDemoSaveStrings(80, 2);
constexpr const char16_t* kDemoSaveTitle = u"Demo Save";
constexpr cGUID kDemoCheckpointTimer(80, 3);
constexpr cGUID kDemoClockEnumeration(80, 4);
constexpr uint32_t kDemoStepEntry = 0x10000u;
constexpr float kDemoCheckpointSeconds = 1.0f;

// The settings' counts.
constexpr int32_t kDemoProfileSlots = 1;
constexpr int32_t kDemoSaveGameSlots = 2;
constexpr int32_t kDemoCaptureBuffers = 1;
// The save slot and the capture buffer the script uses.
constexpr int kDemoSaveSlot = 0;
constexpr int kDemoCaptureBuffer = 0;

// What the script does, in order, and at which value of Step (the passes of
// the timer, from 1).
enum class DemoSaveStep
{
    kLoad,
    kRestore,
    kCount,
    kCapture,
    kSave,
};
struct DemoSaveStepAt
{
    DemoSaveStep step;
    int pass;
};
constexpr DemoSaveStepAt kDemoSaveSteps[] = {
    {DemoSaveStep::kLoad, 2},    {DemoSaveStep::kRestore, 4}, {DemoSaveStep::kCount, 5},
    {DemoSaveStep::kCapture, 10}, {DemoSaveStep::kSave, 11},
};

// The game's settings block.
GameFiles::Settings DemoSaveSettings();
// Adds the timer to the map's timers (after those already there).
void AddDemoSave(MapFiles::Map& map);
TimerFiles::Timer DemoCheckpointTimer();
// The files of the two enumerations and of the string table (in every
// language's folder).
std::vector<DemoFile> DemoSaveFiles();
