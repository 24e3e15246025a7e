#pragma once
// The demo disc's pause dialog. Region 0 holds the timer "PauseWatch"
// (repeating, started with the region, one second long) whose per-update
// event (and, for the update in which it starts again, its completion
// event) opens the dialog "Pause" in the full-screen interface when plus is
// pressed on any controller. The dialog is modal, so the map pauses while it
// is open. Its root "Main" holds a framed panel (the list dialog's,
// DemoDialog.h) in the middle of the screen with the title "Pause" and two
// text boxes, "Resume" (focused when it opens) and "Options", linked up and
// down, in the demo's font, and two letterbox bars, black borders of the
// material "Shade" standing off the screen above and below it. The bars
// show what happens: the dialog's open animation slides them in until
// kDemoPauseBarHeights[0] rows of each show, "Options" gaining the focus
// slides them on to kDemoPauseBarHeights[1] rows and losing it slides them
// back, each over kDemoPauseSlideMs; confirming "Resume" hides the dialog,
// whose close animation slides the bars out and fades its panel out over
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
constexpr cGUID kDemoPauseOpenAnimation(62, 2);
constexpr cGUID kDemoPauseGrowAnimation(62, 3);
constexpr cGUID kDemoPauseShrinkAnimation(62, 4);
constexpr cGUID kDemoShadeMaterial(63, 1);
// The bars' grid sprite (every cell the shade piece) and the piece.
constexpr cGUID kDemoShadeGrid(64, 1);
constexpr cGUID kDemoShadePiece(64, 2);
// The region whose timer watches for the pause button.
constexpr int kDemoPauseRegion = 0;
// The widgets' sub-handles (their index in the template's table).
constexpr uint32_t kDemoResumeWidget = 0x10001;
constexpr uint32_t kDemoOptionsWidget = 0x10002;
constexpr uint32_t kDemoPauseTitleWidget = 0x10003;
constexpr uint32_t kDemoTopBarWidget = 0x10004;
constexpr uint32_t kDemoBottomBarWidget = 0x10005;
constexpr uint32_t kDemoPausePanelWidget = 0x10006;
constexpr int32_t kDemoPauseWidgets = 7;
// The rows each bar covers while "Resume", then "Options", has the focus;
// each bar is as high as the larger. The height on the interface (its
// centre the origin, z up, a unit a pixel of the 640 x 480 screen) of the
// top bar's centre for rows shown (the bottom bar mirrors it), and of the
// title's and the choices' centres.
// A bar's border draws its grid's pieces, kDemoShadePieceSize square, round
// its size.
constexpr float kDemoPauseBarHeights[2] = {48.0f, 120.0f};
constexpr float kDemoShadePieceSize = 6.0f;
constexpr float DemoPauseBarZ(float rows)
{
    return 240.0f + kDemoPauseBarHeights[1] / 2 + kDemoShadePieceSize - rows;
}
constexpr float kDemoPauseTitleZ = 44.0f;
constexpr float kDemoPauseChoiceZ[2] = {4.0f, -36.0f};
constexpr float kDemoPausePanelSize[2] = {144.0f, 128.0f};
// How long a slide of the bars takes, and the close animation's length.
constexpr int kDemoPauseSlideMs = 300;
constexpr int kDemoPauseCloseMs = 300;

TimerFiles::Timer DemoPauseTimer();
UIFiles::Dialog DemoPauseDialog();
UIFiles::Animation DemoPauseCloseAnimation();
UIFiles::Animation DemoPauseOpenAnimation();
// The slide of the bars from rows shown to rows shown.
UIFiles::Animation DemoPauseBarsAnimation(const char* name, float fromRows, float toRows);
// The blocks of the bars' material: untextured, black, blended over what
// is drawn.
void DemoShadeMaterialBlock(ObjectFileWriter& w);
// The script pieces, each as a polymorphic entry: the timer's per-update
// action (when plus was pressed, open the dialog) and its condition; a fade
// of the full-screen letterbox toward covered or clear to the height; the
// confirm's hiding of the widget's own dialog; the play of a UI animation
// on the widget's own dialog.
void DemoPauseWatchAction(ObjectFileWriter& w);
void DemoPausePressedValue(ObjectFileWriter& w);
void DemoPauseBarsFade(ObjectFileWriter& w, bool covered, float height);
void DemoPauseHideAction(ObjectFileWriter& w);
void DemoPausePlayAction(ObjectFileWriter& w, const cGUID& animation);
// The timer group region 0 holds.
RegionFiles::StoredGroup DemoPauseTimerGroup();
// The dialog's, the animations', the material's and the bars' sprites'
// files.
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
