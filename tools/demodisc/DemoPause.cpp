/*
 * Builds the stored objects of the demo's pause dialog and the input script that exercises it.
 * Control starts at a timer whose events test the plus button and show the dialog; the dialog's
 * widgets then carry handlers that hide it or play the animations that move the letterbox bars.
 * Objects refer to one another by GUID, so a reference and the file it names must use the same
 * constant. The timer is not among the files of DemoPauseFiles: DemoPauseTimerGroup hands it over
 * for a region to hold. Scripts are written by callables taking an ObjectFileWriter, and their
 * order of writes is the stored layout.
 */
#include "tools/demodisc/DemoPause.h"

#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/runtime/gcTimer.h"
#include "game/script/gcGroups.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUITemplate.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/RegionFiles.h"
#include "tools/objectfile/StateMachineFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cstdio>
#include <utility>

namespace
{
using Body = ScriptWriter::Body;
using W = ObjectFileWriter;

// The messages the dialog's widgets handle: confirm, focus gained and lost.
constexpr uint32_t kConfirm = 20;
constexpr uint32_t kFocusGained = 24;
constexpr uint32_t kFocusLost = 25;
// Every controller (a source naming none of them in particular), its pause
// button (plus) and the state "went down in this input update".
constexpr int32_t kEveryController = 3;
constexpr int32_t kPauseButton = 33;
constexpr int32_t kPressed = 0;
// The full-screen interface as the layer a dialog opens in.
constexpr int32_t kFullscreenLayer = 2;
// The letterbox bars, and the fade flags: the full-screen interface,
// toward covered.
constexpr int32_t kBarsFader = 1;
constexpr uint32_t kFadeFullscreen = 0x1;
constexpr uint32_t kFadeCover = 0x2;
// How long a letterbox fade takes.
constexpr float kFadeSeconds = 0.25f;
// The height and opacity tracks of a UI animation, a straight line between
// keys, and its ticks a second.
constexpr uint32_t kPositionZKey = 2;
constexpr uint32_t kOpacityKey = 14;
constexpr uint8_t kLinear = 1;
constexpr int kTicksPerSecond = 600;
// Widget flags: shown and enabled, and focusable.
constexpr uint32_t kShownEnabled = 0x3;
constexpr uint32_t kFocusable = 0x4;


// Pairs a body with the number of actions it writes. The count is kept apart from the body, so a
// body that writes two entries needs a count of 2, or the two disagree.
ScriptWriter::Event Actions(uint32_t count, Body actions)
{
    ScriptWriter::Event e;
    e.version = 2;
    e.count = count;
    e.actions = std::move(actions);
    return e;
}

// Durations, heights, priorities and blend times are value nodes, not bare floats, so a constant
// has to be wrapped. It is captured by copy and the body can run after this returns.
Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

// Fills the camera slot of the show, hide and fade actions with an empty reference.
void NoCamera(W& w)
{
    ReferenceFiles::CameraBlock(w, 0, {});
}

// A handler of the system message that runs the action.
void Handler(W& w, uint32_t message, const Body& action)
{
    // The count is fixed at 1, so the action passed in must write a single entry.
    const ScriptWriter::Event event = Actions(1, action);
    ActionWriter::MessageHandler(
        w,
        [message](W& m) {
            // The message is stored in two parts, first the enumeration of system messages, then
            // the entry within it.
            m.StoredHandle(0, UIFiles::kEnumerationTypeId, StateMachineFiles::kSystemMessages.m_high,
                           StateMachineFiles::kSystemMessages.m_low, 0, "", false);
            m.U32(StateMachineFiles::SystemMessage(message));
        },
        0, nullptr, &event);
}

// The action run once the press is found. It names the dialog by the GUID under which
// DemoPauseFiles writes it; the camera and the parent are empty references.
void ShowPauseDialog(W& w)
{
    ActionWriter::UIShowDialog s;
    s.selector = kFullscreenLayer;
    s.camera = NoCamera;
    s.dialogTemplate = [](W& o) {
        ReferenceFiles::Common c;
        c.object = {UIFiles::kDialogTypeId, kDemoPauseDialog, true};
        ReferenceFiles::CommonBlock(o, c);
    };
    s.parent = [](W& o) { ReferenceFiles::UIInstanceBlock(o, {}); };
    ActionWriter::UIShowDialogNode(w, s);
}

// DemoText picks the string by entry: the title uses kDemoPauseTitleEntry and the choices the next
// two, so the three strings must stay consecutive. Only the height is placed here; the other
// coordinates keep the node's defaults.
UIFiles::Node Text(const char* name, uint32_t subHandle, uint32_t flags, float z, int entry)
{
    UIFiles::Node n;
    n.typeId = UIFiles::kTextBoxTypeId;
    n.name = name;
    n.subHandle = subHandle;
    n.flags = flags;
    n.position[2] = z;
    n.textBox = DemoText(entry);
    return n;
}

// A bar, standing where no row of it shows.
UIFiles::Node Bar(const char* name, uint32_t subHandle, float sign)
{
    UIFiles::Node n;
    n.typeId = UIFiles::kBorderTypeId;
    n.name = name;
    n.subHandle = subHandle;
    n.flags = kShownEnabled;
    // With no rows shown DemoPauseBarZ gives 240 + 60 + 6 = 306. The bar reaches 60 below its
    // centre and the border's pieces 6 more, so the lower edge lies at 240, exactly the top of the
    // screen. A sign of -1 puts the bottom bar at -306.
    n.position[2] = sign * DemoPauseBarZ(0.0f);
    n.size[0] = 640.0f;
    // The larger height, 120, even while 48 rows show. With 120 rows shown the centre is at 186
    // and the upper edge at 246, still beyond the screen's 240, so no gap opens behind the bar.
    n.size[1] = kDemoPauseBarHeights[1];
    UIFiles::Border border;
    border.sprite = {eSpriteGrid::Type()->GetTypeId(), kDemoShadeGrid, true};
    n.border = border;
    return n;
}

Body Play(const cGUID& animation)
{
    // The GUID is copied into the body, which therefore does not depend on how long the caller's
    // argument lives.
    return [animation](W& w) { DemoPausePlayAction(w, animation); };
}

// The ticks of a length in milliseconds.
float Ticks(int ms)
{
    // Multiplying first matters in integer arithmetic: 300 ms gives 180000 / 1000 = 180 ticks,
    // while 300 / 1000 would already be 0. A length between two ticks is cut down, so 4 ms gives
    // 2.
    return static_cast<float>(ms * kTicksPerSecond / 1000);
}

// The bars' nodes of an animation that slides them from rows to rows shown
// over the slide's length.
void AddBarSlides(UIFiles::Animation& a, float fromRows, float toRows, int ms)
{
    // The bottom bar mirrors the top one through its sign. Going from 0 to 48 rows moves the top
    // bar from 306 to 258 and the bottom bar from -306 to -258.
    for (const auto& [widget, sign] : {std::pair{kDemoTopBarWidget, 1.0f}, std::pair{kDemoBottomBarWidget, -1.0f}})
    {
        UIFiles::Track z;
        z.keyType = kPositionZKey;
        // One key at the start and one at the end. The times, values and curve types run in
        // parallel, so a further key needs an entry in all three.
        z.xs = {0.0f, Ticks(ms)};
        z.values = {sign * DemoPauseBarZ(fromRows), sign * DemoPauseBarZ(toRows)};
        z.curveTypes = {kLinear, kLinear};
        UIFiles::AnimationNode node;
        node.widget = widget;
        node.tracks = {z};
        // Appending keeps the nodes already there, such as the panel's fade in the close
        // animation.
        a.nodes.push_back(node);
    }
}

// Accepts any callable without arguments that returns an animation, so named functions and lambdas
// both fit. The callable runs when the object's body is written, and path and contents take the
// same GUID.
template <class Block>
DemoFile AnimationFile(const cGUID& guid, Block block)
{
    return {DiscPath(gcUIAnimation::Type(), guid),
            ObjectFile(guid.m_high, guid.m_low, UIFiles::kAnimationTypeId,
                       [block](W& w) { UIFiles::AnimationBlock(w, block()); })};
}
} // namespace

void DemoPausePressedValue(W& w)
{
    ValueWriter::ControllerState v;
    v.source = kEveryController;
    // Tests for the button going down, not for its being held, so keeping plus down over several
    // updates counts as one press.
    v.state = kPressed;
    v.button = kPauseButton;
    v.entity = [](W& e) { ReferenceFiles::EntityBlock(e, {}); };
    ValueWriter::ControllerStateNode(w, v);
}

// The list for a true condition holds one action and the other list is empty, so an update without
// a press does nothing.
void DemoPauseWatchAction(W& w)
{
    ActionWriter::Evaluation(w, DemoPausePressedValue, {1, ShowPauseDialog}, {});
}

// Covering gives the flags 0x3 and clearing 0x1: the full-screen bit is set both ways and only the
// cover bit differs. The material is the one the dialog's bars are drawn with.
void DemoPauseBarsFade(W& w, bool covered, float height)
{
    ActionWriter::UIFade f;
    f.fader = kBarsFader;
    f.flags = kFadeFullscreen | (covered ? kFadeCover : 0);
    f.camera = NoCamera;
    f.material = [](W& m) {
        m.StoredHandle(0, eMaterial::Type()->GetTypeId(), kDemoShadeMaterial.m_high, kDemoShadeMaterial.m_low, 0, "",
                       true);
    };
    f.duration = Number(kFadeSeconds);
    f.barHeight = Number(height);
    f.completion.version = 2;
    ActionWriter::UIFadeNode(w, f);
}

// Runs from Resume's confirm handler. The action carries no GUID of the dialog, only an empty
// instance reference, and the dialog's own close animation moves the bars out.
void DemoPauseHideAction(W& w)
{
    ActionWriter::UIHideDialog h;
    h.mode = 0; // the dialog the reference finds: the one showing the widget
    h.camera = NoCamera;
    h.dialog = [](W& o) { ReferenceFiles::UIInstanceBlock(o, {}); };
    ActionWriter::UIHideDialogNode(w, h);
}

// Options' focus handlers reach this through Play, which binds the animation because a script body
// takes the writer alone.
void DemoPausePlayAction(W& w, const cGUID& animation)
{
    ActionWriter::UIPlayAnimation p;
    p.instance = [](W& o) { ReferenceFiles::UIInstanceBlock(o, {}); }; // the widget's own dialog
    p.animation = [animation](W& a) {
        a.StoredHandle(0, UIFiles::kAnimationTypeId, animation.m_high, animation.m_low, 0, "", true);
    };
    p.priority = Number(0.0f);
    p.blendTime = Number(0.0f);
    p.blend = false; // the slide's keys move the bars from where they stand
    ActionWriter::UIPlayAnimationNode(w, p);
}

TimerFiles::Timer DemoPauseTimer()
{
    TimerFiles::Timer t;
    t.name = "PauseWatch";
    t.flags = TimerFiles::kRepeat | TimerFiles::kStartWithRegion;
    // In ticks of 600 a second, so one second. The length does not delay the dialog, because the
    // updated event tests the button between completions.
    t.duration = 600;
    // The update in which the timer passes its second runs "OnCompleted"
    // in place of "OnUpdated": it watches as well, so that no press is lost.
    t.updated = Actions(1, DemoPauseWatchAction);
    t.completed = Actions(1, DemoPauseWatchAction);
    return t;
}

UIFiles::Dialog DemoPauseDialog()
{
    UIFiles::Dialog d;
    d.body.name = "Pause";
    // Includes the root: root, panel, title, two choices and two bars make 7. A new widget needs
    // this raised and a sub-handle of its own.
    d.body.widgetCount = kDemoPauseWidgets;
    UIFiles::Node resume =
        Text("Resume", kDemoResumeWidget, kShownEnabled | kFocusable, kDemoPauseChoiceZ[0], kDemoPauseTitleEntry + 1);
    UIFiles::Node options = Text("Options", kDemoOptionsWidget, kShownEnabled | kFocusable, kDemoPauseChoiceZ[1],
                                 kDemoPauseTitleEntry + 2);
    // Each link leads one way, so Resume points to Options and Options points back. A choice
    // inserted between them has to change both.
    resume.neighbors[3] = kDemoOptionsWidget; // down
    options.neighbors[2] = kDemoResumeWidget; // up
    // Must equal the number of Handler calls in elements: one here, two for Options.
    resume.handlers.written = 1;
    resume.handlers.elements = [](W& w) { Handler(w, kConfirm, DemoPauseHideAction); };
    options.handlers.written = 2;
    options.handlers.elements = [](W& w) {
        // Grow and shrink are exact reverses, 48 to 120 rows and 120 to 48, so moving to Options
        // and back ends where the open animation left the bars.
        Handler(w, kFocusGained, Play(kDemoPauseGrowAnimation));
        Handler(w, kFocusLost, Play(kDemoPauseShrinkAnimation));
    };
    d.body.root.size[0] = 640.0f;
    d.body.root.size[1] = 480.0f;
    UIFiles::Node panel;
    panel.typeId = UIFiles::kBorderTypeId;
    panel.name = "Panel";
    panel.subHandle = kDemoPausePanelWidget;
    panel.size[0] = kDemoPausePanelSize[0];
    panel.size[1] = kDemoPausePanelSize[1];
    UIFiles::Border border;
    border.sprite = {eSpriteGrid::Type()->GetTypeId(), kDemoFrameGrid, true};
    panel.border = border;
    // Resume and Options are taken over as they stand, so their links and handlers must be set
    // before this line. The panel likewise has to be complete before it joins the root's children.
    panel.children = {Text("Title", kDemoPauseTitleWidget, kShownEnabled, kDemoPauseTitleZ, kDemoPauseTitleEntry),
                      resume, options};
    d.body.root.children = {panel, Bar("TopBar", kDemoTopBarWidget, 1.0f),
                            Bar("BottomBar", kDemoBottomBarWidget, -1.0f)};
    d.flags = 0x2; // modal
    // Starting on Resume agrees with the open animation, which stops at the 48 rows that belong to
    // Resume.
    d.initialFocus = kDemoResumeWidget;
    d.openAnimation = {UIFiles::kAnimationTypeId, kDemoPauseOpenAnimation, true};
    d.closeAnimation = {UIFiles::kAnimationTypeId, kDemoPauseCloseAnimation, true};
    return d;
}

// The panel's fade and the bars' slide share one length, so they end together. The bars start at
// 48 rows because the hide action hangs on Resume, which has the focus when it is confirmed.
UIFiles::Animation DemoPauseCloseAnimation()
{
    UIFiles::Track opacity;
    opacity.keyType = kOpacityKey;
    opacity.xs = {0.0f, Ticks(kDemoPauseCloseMs)};
    opacity.values = {1.0f, 0.0f};
    opacity.curveTypes = {kLinear, kLinear};
    UIFiles::Animation a;
    a.name = "PauseClose";
    UIFiles::AnimationNode panel;
    panel.widget = kDemoPausePanelWidget;
    panel.tracks = {opacity};
    a.nodes.push_back(panel);
    AddBarSlides(a, kDemoPauseBarHeights[0], 0.0f, kDemoPauseCloseMs);
    return a;
}

// Starts at 0 rows, where Bar places the bars, so the first key does not make them jump. The panel
// has no track here.
UIFiles::Animation DemoPauseOpenAnimation()
{
    return DemoPauseBarsAnimation("PauseOpen", 0.0f, kDemoPauseBarHeights[0]);
}

// Open, grow and shrink all come through here and differ only in name and rows, so
// kDemoPauseSlideMs times all three. The close animation has its own length.
UIFiles::Animation DemoPauseBarsAnimation(const char* name, float fromRows, float toRows)
{
    UIFiles::Animation a;
    a.name = name;
    AddBarSlides(a, fromRows, toRows, kDemoPauseSlideMs);
    return a;
}

// The fields go out in a fixed order, and the absent ones are still written as zero counts or
// empty handles, since leaving one out would shift what follows.
void DemoShadeMaterialBlock(W& w)
{
    // Blended over what is there, neither tested against depth nor writing
    // it, on both sides.
    constexpr StoredRenderState kShade{eMaterialRenderState::kBlendAlpha,
                                       eMaterialRenderState::kCullNone,
                                       eMaterialRenderState::kDepthOff,
                                       (1u << eMaterialRenderState::kGroupDepth) |
                                           (1u << eMaterialRenderState::kGroupBlend) |
                                           (1u << eMaterialRenderState::kGroupCull),
                                       1,
                                       eMaterialRenderState::kFlagNoDepthWrite,
                                       64};
    w.BeginBlock(eMaterial::kNewestVersion);
    WriteObjectPart(w, "Shade");
    WriteMaterialReference(w, {eMaterialTemplate::Type()->GetTypeId(), kDemoMaterialTemplate.m_high, kDemoMaterialTemplate.m_low, true});
    w.U32(0);         // no extra materials
    WriteNoHandle(w); // no layer of its own
    w.U32(0);         // no properties
    WriteRenderState(w, kShade);
    // Its console record: no texture, black, no generator.
    w.BeginBlock(1).U32(1);
    WriteNoHandle(w);
    w.U32(0xFF000000u).U32(0xFFFFFFFFu).TypeId(0xFFFFFFFFu);
    // Closes the console record; the next call closes the material's block around it.
    w.EndBlock();
    w.EndBlock();
}

RegionFiles::StoredGroup DemoPauseTimerGroup()
{
    RegionFiles::StoredGroup timers;
    timers.typeId = gcTimerGroup::Type()->GetTypeId();
    // The timer is built inside the body, so when the group is written and not when it is
    // assembled.
    timers.objects.push_back({gcTimer::Type()->GetTypeId(), kDemoPauseTimer,
                              [](W& w) { TimerFiles::TimerBlock(w, DemoPauseTimer()); }});
    return timers;
}

std::vector<DemoFile> DemoPauseFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(gcUITemplate::Type(), kDemoPauseDialog),
                     UIFiles::DialogFile(kDemoPauseDialog, DemoPauseDialog())});
    files.push_back(AnimationFile(kDemoPauseCloseAnimation, DemoPauseCloseAnimation));
    files.push_back(AnimationFile(kDemoPauseOpenAnimation, DemoPauseOpenAnimation));
    // AnimationFile calls its block without arguments, so the lambda supplies the name and the
    // rows.
    files.push_back(AnimationFile(kDemoPauseGrowAnimation, [] {
        return DemoPauseBarsAnimation("PauseGrow", kDemoPauseBarHeights[0], kDemoPauseBarHeights[1]);
    }));
    files.push_back(AnimationFile(kDemoPauseShrinkAnimation, [] {
        return DemoPauseBarsAnimation("PauseShrink", kDemoPauseBarHeights[1], kDemoPauseBarHeights[0]);
    }));
    files.push_back({DiscPath(eMaterial::Type(), kDemoShadeMaterial),
                     ObjectFile(kDemoShadeMaterial.m_high, kDemoShadeMaterial.m_low, eMaterial::Type()->GetTypeId(),
                                DemoShadeMaterialBlock)});
    files.push_back({DiscPath(eSpriteSimple::Type(), kDemoShadePiece),
                     ObjectFile(kDemoShadePiece.m_high, kDemoShadePiece.m_low, eSpriteSimple::Type()->GetTypeId(),
                                [](W& w) {
                                    FontFiles::SpriteSimple piece;
                                    piece.sprite.name = "ShadePiece";
                                    piece.sprite.size[0] = piece.sprite.size[1] = kDemoShadePieceSize;
                                    piece.material = {eMaterial::Type()->GetTypeId(), kDemoShadeMaterial, true};
                                    FontFiles::SpriteSimpleBlock(w, piece);
                                })});
    files.push_back({DiscPath(eSpriteGrid::Type(), kDemoShadeGrid),
                     ObjectFile(kDemoShadeGrid.m_high, kDemoShadeGrid.m_low, eSpriteGrid::Type()->GetTypeId(),
                                [](W& w) {
                                    FontFiles::SpriteGrid grid;
                                    grid.sprite.name = "Shade";
                                    // Three pieces of 6 each way make 18, matching the nine cells
                                    // assigned below.
                                    grid.sprite.size[0] = grid.sprite.size[1] = 3 * kDemoShadePieceSize;
                                    grid.cells.assign(9, {eSpriteSimple::Type()->GetTypeId(), kDemoShadePiece, true});
                                    FontFiles::SpriteGridBlock(w, grid);
                                })});
    return files;
}

std::string PauseInputScript()
{
    // Times are absolute milliseconds: plus at 3570 + 1000 = 4570, down at 5570, up at 6570 and A
    // at 7570. Plus must come after the map has started, because the timer watching for it starts
    // with the region.
    const unsigned plus = kDemoPauseMapStartMs + kDemoPauseFirstMs;
    const unsigned down = plus + kDemoPauseStepMs;
    const unsigned up = down + kDemoPauseStepMs;
    const unsigned a = up + kDemoPauseStepMs;
    const unsigned r = kDemoPauseReleaseMs;
    char text[640];
    // Arguments match the format by position: the frame count, (1000 + 3000 + 300 + 1000) * 30 /
    // 1000 = 159, then four press and release pairs. A further key also needs another step in
    // DemoPauseFrames, which counts three. Text beyond 639 characters would be cut off.
    std::snprintf(text, sizeof text,
                  "# frames %u\n"
                  "# The demo's pause dialog: a remote, A past the health-and-safety screen;\n"
                  "# then on the map plus opens the dialog, down moves the focus to Options,\n"
                  "# up back to Resume, A closes it.\n"
                  "0 0 connect remote\n"
                  "2500 0 press a\n"
                  "2600 0 release a\n"
                  "%u 0 press plus\n%u 0 release plus\n"
                  "%u 0 press down\n%u 0 release down\n"
                  "%u 0 press up\n%u 0 release up\n"
                  "%u 0 press a\n%u 0 release a\n",
                  DemoPauseFrames(), plus, plus + r, down, down + r, up, up + r, a, a + r);
    return text;
}
