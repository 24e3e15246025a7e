#pragma once
// The demo disc's list dialog, opened on viewport 0's interface when the map
// starts. Its root holds a bordered panel (a 3 x 3 grid sprite: frame pieces
// around a dark middle) around a title text box ("Demo") above a list box
// of four rows, each a text box naming one item ("Alpha" to "Delta"). The
// list box shows a generic list source without slots, holds the dialog's
// focus when it opens and moves its selection with up and down; its
// selected row is drawn in the style's focused colour (yellow), the other
// rows and the title in its normal colour (white). When the list box is
// shown it sets its source's count to four, so that a list box shown again
// (after a checkpoint restore, say) fills itself again. Also the controller
// script of a run that presses down once on the map (DialogInputScript).
#include "core/cGUID.h"
#include "tools/objectfile/FontFiles.h"
#include "tools/objectfile/StringFiles.h"
#include "tools/objectfile/UIFiles.h"

#include <cstdint>
#include <string>
#include <vector>

class ObjectFileWriter;
class cType;
struct DemoFile;

// The font (one page: its material and texture), the style, the frame's
// grid sprite and its two pieces (frame and middle) with their materials,
// the string table and the dialog template.
constexpr cGUID kDemoFont(100, 1);
constexpr cGUID kDemoFontStyle(101, 1);
constexpr cGUID kDemoFontMaterial(102, 1);
constexpr cGUID kDemoFontTexture(103, 1);
constexpr cGUID kDemoFrameMaterial(102, 2);
constexpr cGUID kDemoPanelMaterial(102, 3);
constexpr cGUID kDemoFrameSprite(104, 1);
constexpr cGUID kDemoPanelSprite(104, 2);
constexpr cGUID kDemoFrameGrid(105, 1);
constexpr cGUID kDemoStringTable(106, 1);
constexpr cGUID kDemoListDialog(107, 1);

// The style's colours: normal (white), disabled, pointer over, focused
// (yellow), shadow.
constexpr uint32_t kDemoTextColor = 0xFFFFFFFFu;
constexpr uint32_t kDemoFocusedTextColor = 0xFFFFFF00u;
constexpr uint32_t kDemoFontColors[5] = {kDemoTextColor, 0xFF808080u, 0xFF80FFFFu, kDemoFocusedTextColor,
                                         0xFF000000u};
// The frame's and the middle's colours.
constexpr uint32_t kDemoFrameColor = 0xFF7088C0u;
constexpr uint32_t kDemoPanelColor = 0xFF182848u;

// The string table: the title, then the four items; then the pause
// dialog's title and its two choices (DemoPause.h).
constexpr int kDemoListItems = 4;
constexpr int kDemoPauseTitleEntry = 1 + kDemoListItems;
constexpr int kDemoNumStrings = kDemoPauseTitleEntry + 3;
constexpr const char16_t* kDemoStrings[kDemoNumStrings] = {u"Demo",  u"Alpha",  u"Beta",   u"Gamma",
                                                           u"Delta", u"Pause", u"Resume", u"Options"};

// The widgets' sub-handles (their index in the template's table).
constexpr uint32_t kDemoPanelWidget = 0x10001;
constexpr uint32_t kDemoTitleWidget = 0x10002;
constexpr uint32_t kDemoListWidget = 0x10003;
constexpr uint32_t kDemoRowWidgets[kDemoListItems] = {0x10004, 0x10005, 0x10006, 0x10007};
constexpr int32_t kDemoListDialogWidgets = 8;

// Where the widgets stand on the interface (its centre the origin, x to the
// right, z up, one unit a pixel of the 640 x 480 screen): the panel in the
// top right-hand corner, kDemoPanelMargin from the screen's edges and just
// large enough for its texts, so that the walker, the camera's view of the
// room and the smoke stay in sight; the title's and each row's centre
// height (the title's on the panel, the rows' on the list), and the size
// of their boxes.
constexpr float kDemoPanelSize[2] = {112.0f, 140.0f};
constexpr float kDemoPanelMargin = 24.0f;
constexpr float kDemoPanelX = 320.0f - kDemoPanelMargin - kDemoPanelSize[0] / 2;
constexpr float kDemoPanelZ = 240.0f - kDemoPanelMargin - kDemoPanelSize[1] / 2;
constexpr float kDemoTitleZ = 48.0f;
constexpr float kDemoListZ = -18.0f;
constexpr float kDemoRowZ[kDemoListItems] = {36.0f, 12.0f, -12.0f, -36.0f};
constexpr float kDemoTextBoxSize[2] = {96.0f, 22.0f};

// The glyphs: drawn 5 x 9 dots, two texels a dot, kDemoGlyphAdvance apart.
constexpr int kDemoGlyphDot = 2;
constexpr int kDemoGlyphAdvance = 12;
constexpr uint32_t kDemoFontTexels[2] = {256, 32};

FontFiles::Font DemoFont();
FontFiles::FontStyle DemoFontStyle();
// The font page's image: RGBA, row by row, white glyphs on transparent.
std::vector<uint8_t> DemoFontImage();
FontFiles::SpriteGrid DemoFrameGrid();
// A text block in the demo's style, centred in a box of kDemoTextBoxSize,
// showing entry of the string table.
UIFiles::TextBox DemoText(int entry);
UIFiles::Dialog DemoListDialog();
// The map-started event's action that opens the dialog on viewport 0's
// interface, and the list box's shown handler's action that sets its count.
void DemoOpenListDialogAction(ObjectFileWriter& w);
void DemoListCountAction(ObjectFileWriter& w);
// Appends the dialog's opening to the map's started actions.
template <class Actions>
void AddDemoDialogStartedActions(Actions& actions)
{
    actions.push_back(DemoOpenListDialogAction);
}
// The disc path of a localized object in the language's folder
// ("StringTables/<language>/<GUID>.stb").
std::string DemoLocalizedPath(const cType* type, const cGUID& guid, int language);
// Every file of the dialog.
std::vector<DemoFile> DemoDialogFiles();

// The controller script of the dialog: a remote connects, A dismisses the
// health-and-safety screen (the map's first frame then comes at
// kDemoPauseMapStartMs under --retrace manual, DemoPause.h) and down is
// pressed kDemoDialogDownMs after it, released a tenth of a second later.
// Its first line is "# frames N", N the map frames that end the run a
// second after the press.
constexpr unsigned kDemoDialogDownMs = 1000;
constexpr unsigned DemoDialogFrames()
{
    return (kDemoDialogDownMs + 1000) * 30 / 1000;
}
std::string DialogInputScript();
// Written beside the disc folder, as this file name.
constexpr const char* kDemoDialogInputName = "dialog-input.txt";
