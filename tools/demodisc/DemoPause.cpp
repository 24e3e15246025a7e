#include "tools/demodisc/DemoPause.h"

#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialTemplate.h"
#include "game/runtime/gcTimer.h"
#include "game/script/gcGroups.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUITemplate.h"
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

// The messages the dialog handles: confirm, shown, hidden, focus gained.
constexpr uint32_t kConfirm = 20;
constexpr uint32_t kShown = 22;
constexpr uint32_t kHidden = 23;
constexpr uint32_t kFocusGained = 24;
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
// The opacity track of a UI animation, and a straight line between keys.
constexpr uint32_t kOpacityKey = 14;
constexpr uint8_t kLinear = 1;

ScriptWriter::Event Actions(uint32_t count, Body actions)
{
    ScriptWriter::Event e;
    e.version = 2;
    e.count = count;
    e.actions = std::move(actions);
    return e;
}

Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

void NoCamera(W& w)
{
    ReferenceFiles::CameraBlock(w, 0, {});
}

// A handler of the system message that runs the action.
void Handler(W& w, uint32_t message, const Body& action)
{
    const ScriptWriter::Event event = Actions(1, action);
    ActionWriter::MessageHandler(
        w,
        [message](W& m) {
            m.StoredHandle(0, UIFiles::kEnumerationTypeId, StateMachineFiles::kSystemMessages.m_high,
                           StateMachineFiles::kSystemMessages.m_low, 0, "", false);
            m.U32(StateMachineFiles::SystemMessage(message));
        },
        0, nullptr, &event);
}

Body FadeBars(bool covered, float height)
{
    return [covered, height](W& w) { DemoPauseBarsFade(w, covered, height); };
}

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

UIFiles::Node Widget(const char* name, uint32_t subHandle, float barHeight)
{
    UIFiles::Node n;
    n.name = name;
    n.subHandle = subHandle;
    n.flags = 0x7; // enabled, shown, focusable
    n.size[0] = 200.0f;
    n.size[1] = 40.0f;
    const bool resume = subHandle == kDemoResumeWidget;
    n.handlers.written = resume ? 2 : 1;
    n.handlers.elements = [barHeight, resume](W& w) {
        Handler(w, kFocusGained, FadeBars(true, barHeight));
        if (resume)
            Handler(w, kConfirm, DemoPauseHideAction);
    };
    return n;
}
} // namespace

void DemoPausePressedValue(W& w)
{
    ValueWriter::ControllerState v;
    v.source = kEveryController;
    v.state = kPressed;
    v.button = kPauseButton;
    v.entity = [](W& e) { ReferenceFiles::EntityBlock(e, {}); };
    ValueWriter::ControllerStateNode(w, v);
}

void DemoPauseWatchAction(W& w)
{
    ActionWriter::Evaluation(w, DemoPausePressedValue, {1, ShowPauseDialog}, {});
}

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
    f.duration = Number(kDemoPauseFadeSeconds);
    f.barHeight = Number(height);
    f.completion.version = 2;
    ActionWriter::UIFadeNode(w, f);
}

void DemoPauseHideAction(W& w)
{
    ActionWriter::UIHideDialog h;
    h.mode = 0; // the dialog the reference finds: the one showing the widget
    h.camera = NoCamera;
    h.dialog = [](W& o) { ReferenceFiles::UIInstanceBlock(o, {}); };
    ActionWriter::UIHideDialogNode(w, h);
}

TimerFiles::Timer DemoPauseTimer()
{
    TimerFiles::Timer t;
    t.name = "PauseWatch";
    t.flags = TimerFiles::kRepeat | TimerFiles::kStartWithRegion;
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
    d.body.widgetCount = 3;
    d.body.handlers.written = 2;
    d.body.handlers.elements = [](W& w) {
        Handler(w, kShown, FadeBars(true, kDemoPauseBarHeights[0]));
        Handler(w, kHidden, FadeBars(false, kDemoPauseBarHeights[0]));
    };
    UIFiles::Node resume = Widget("Resume", kDemoResumeWidget, kDemoPauseBarHeights[0]);
    UIFiles::Node options = Widget("Options", kDemoOptionsWidget, kDemoPauseBarHeights[1]);
    resume.neighbors[3] = kDemoOptionsWidget; // down
    options.neighbors[2] = kDemoResumeWidget; // up
    options.position[2] = -60.0f;
    d.body.root.size[0] = 640.0f;
    d.body.root.size[1] = 480.0f;
    d.body.root.children = {resume, options};
    d.flags = 0x2; // modal
    d.initialFocus = kDemoResumeWidget;
    d.closeAnimation = {UIFiles::kAnimationTypeId, kDemoPauseCloseAnimation, true};
    return d;
}

UIFiles::Animation DemoPauseCloseAnimation()
{
    UIFiles::Track opacity;
    opacity.keyType = kOpacityKey;
    opacity.xs = {0.0f, static_cast<float>(kDemoPauseCloseMs * 600 / 1000)};
    opacity.values = {1.0f, 0.0f};
    opacity.curveTypes = {kLinear, kLinear};
    UIFiles::AnimationNode root;
    root.widget = UIFiles::kRootSubHandle;
    root.tracks = {opacity};
    UIFiles::Animation a;
    a.name = "PauseClose";
    a.nodes = {root};
    return a;
}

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
    w.EndBlock();
    w.EndBlock();
}

RegionFiles::StoredGroup DemoPauseTimerGroup()
{
    RegionFiles::StoredGroup timers;
    timers.typeId = gcTimerGroup::Type()->GetTypeId();
    timers.objects.push_back({gcTimer::Type()->GetTypeId(), kDemoPauseTimer,
                              [](W& w) { TimerFiles::TimerBlock(w, DemoPauseTimer()); }});
    return timers;
}

std::vector<DemoFile> DemoPauseFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(gcUITemplate::Type(), kDemoPauseDialog),
                     UIFiles::DialogFile(kDemoPauseDialog, DemoPauseDialog())});
    files.push_back({DiscPath(gcUIAnimation::Type(), kDemoPauseCloseAnimation),
                     ObjectFile(kDemoPauseCloseAnimation.m_high, kDemoPauseCloseAnimation.m_low,
                                UIFiles::kAnimationTypeId,
                                [](W& w) { UIFiles::AnimationBlock(w, DemoPauseCloseAnimation()); })});
    files.push_back({DiscPath(eMaterial::Type(), kDemoShadeMaterial),
                     ObjectFile(kDemoShadeMaterial.m_high, kDemoShadeMaterial.m_low, eMaterial::Type()->GetTypeId(),
                                DemoShadeMaterialBlock)});
    return files;
}

std::string PauseInputScript()
{
    const unsigned plus = kDemoPauseMapStartMs + kDemoPauseFirstMs;
    const unsigned down = plus + kDemoPauseStepMs;
    const unsigned up = down + kDemoPauseStepMs;
    const unsigned a = up + kDemoPauseStepMs;
    const unsigned r = kDemoPauseReleaseMs;
    char text[640];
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
