#pragma once
// The demo disc's pause dialog. Region 0 holds the timer "PauseWatch"
// (repeating, started with the region, one second long) whose per-update
// event (and, for the update in which it starts again, its completion
// event) opens the dialog "Pause" in the full-screen interface when plus is
// pressed on any controller. The dialog is modal, so the map pauses while it
// is open. Its root "Main" holds two group widgets, "Resume" (focused when
// it opens) and "Options", linked up and down. The letterbox bars show
// what happens: they slide in (material "Shade", kDemoPauseBarHeights[0]
// high) when the dialog is shown, take the height of the focused widget
// when the focus moves and slide out when it is hidden; confirming
// "Resume" hides the dialog, which fades its root out over
// kDemoPauseCloseMs before it goes. Also the controller script of a run
// that opens, navigates and closes it (PauseInputScript).
#include "core/cGUID.h"
#include "tools/objectfile/TimerFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <string>
#include <vector>

struct DemoFile;
namespace RegionFiles
{
struct StoredGroup;
}

constexpr cGUID kDemoPauseTimer(60, 1);
constexpr cGUID kDemoPauseDialog(61, 1);
constexpr cGUID kDemoPauseCloseAnimation(62, 1);
constexpr cGUID kDemoShadeMaterial(63, 1);
// The region whose timer watches for the pause button.
constexpr int kDemoPauseRegion = 0;
// The widgets' sub-handles (index 1 and 2 of the template's table).
constexpr uint32_t kDemoResumeWidget = 0x10001;
constexpr uint32_t kDemoOptionsWidget = 0x10002;
// The bars' height while "Resume", then "Options", has the focus, and how
// long a bar fade takes.
constexpr float kDemoPauseBarHeights[2] = {48.0f, 120.0f};
constexpr float kDemoPauseFadeSeconds = 0.25f;
// The close animation's length.
constexpr int kDemoPauseCloseMs = 300;

TimerFiles::Timer DemoPauseTimer();
UIFiles::Dialog DemoPauseDialog();
UIFiles::Animation DemoPauseCloseAnimation();
// The blocks of the bars' material: untextured, black, blended over what
// is drawn.
void DemoShadeMaterialBlock(ObjectFileWriter& w);
// The script pieces, each as a polymorphic entry: the timer's per-update
// action (when plus was pressed, open the dialog) and its condition; a fade
// of the bars toward covered or clear to the height; the confirm's hiding
// of the widget's own dialog.
void DemoPauseWatchAction(ObjectFileWriter& w);
void DemoPausePressedValue(ObjectFileWriter& w);
void DemoPauseBarsFade(ObjectFileWriter& w, bool covered, float height);
void DemoPauseHideAction(ObjectFileWriter& w);
// The timer group region 0 holds.
RegionFiles::StoredGroup DemoPauseTimerGroup();
// The dialog's, the animation's and the material's files.
std::vector<DemoFile> DemoPauseFiles();

// The controller script of the pause: a remote connects, A dismisses the
// health-and-safety screen (the map's first frame then comes at
// kDemoPauseMapStartMs under --retrace manual), and plus, down,
// up and A are pressed kDemoPauseStepMs apart, the first
// kDemoPauseFirstMs after the map's first frame, each released a tenth of
// a second later. Its first line is "# frames N", N the map frames that
// end the run a second after the close.
constexpr unsigned kDemoPauseMapStartMs = 3570;
constexpr unsigned kDemoPauseFirstMs = 1000;
constexpr unsigned kDemoPauseStepMs = 1000;
constexpr unsigned kDemoPauseReleaseMs = 100;
constexpr unsigned DemoPauseFrames()
{
    return (kDemoPauseFirstMs + 3 * kDemoPauseStepMs + kDemoPauseCloseMs + 1000) * 30 / 1000;
}
std::string PauseInputScript();
// Written beside the disc folder, as this file name.
constexpr const char* kDemoPauseInputName = "pause-input.txt";
