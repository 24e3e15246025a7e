#include "tools/demodisc/DemoWalker.h"

#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/material/eSkin.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcStateMachine.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ControllerFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/ShapeFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cmath>
#include <cstdio>

namespace
{
using Body = ScriptWriter::Body;
using W = ObjectFileWriter;

// The walk's frames: 30 a second (20 ticks of 1/600 s each).
constexpr int32_t kWalkFramePeriod = 20;
constexpr int kWalkFrames = static_cast<int>(kDemoWalkSeconds * 30.0f) + 1;
// The figure: a body of half-size kBodyHalf (64ths) across and deep, twice
// as tall, standing on the root, on node 1; a nose on its front shows where
// it faces.
constexpr int kBodyHalf = 16;

// An entity reference to the entity whose machine runs (parameter 0).
void Self(W& w)
{
    ReferenceFiles::Entity e;
    e.primary = 1;
    ReferenceFiles::EntityBlock(w, e);
}

Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

Body ControllerVariable(int variable)
{
    return [variable](W& w) { ValueWriter::EntityControllerVariableNode(w, Self, variable); };
}

Body Stick(int button)
{
    return [button](W& w) {
        ValueWriter::ControllerState v;
        v.source = 1; // the controller of the walker's player
        v.state = 1;  // the button's value
        v.button = button;
        v.entity = Self;
        ValueWriter::ControllerStateNode(w, v);
    };
}

// The walk animation, named explicitly and loaded from its own file.
void WalkAnimationReference(W& w)
{
    w.BeginBlock(2);
    ReferenceFiles::Base(w);
    w.BeginBlock(3).S32(7);
    w.StoredHandle(0, eAnimation::Type()->GetTypeId(), kDemoWalkAnimation.m_high, kDemoWalkAnimation.m_low, 0, "",
                   true);
    w.EndBlock();
    w.EndBlock();
}

// Sets the handler to run the actions in turn.
void RunActions(StateMachineFiles::Handler& h, std::vector<Body> actions)
{
    h.kind = 1;
    h.count = static_cast<uint32_t>(actions.size());
    h.actions = [actions](W& w) {
        for (const Body& action : actions)
            action(w);
    };
}

template <class Write>
std::vector<uint8_t> FileOf(const cType* type, const cGUID& guid, Write write)
{
    return ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), write);
}
} // namespace

ModelFiles::DynamicMesh DemoWalkerMesh(uint16_t topAndBottom, uint16_t upright)
{
    ModelFiles::DynamicMesh m;
    m.mesh.objectName = "Walker";
    m.mesh.name = "Walker";
    m.mesh.radius = 1.0f;
    m.mesh.positionScale = kDemoPositionScale;
    // Drawn in the vertices' own colours, with the demo's material (through
    // the model template's skin).
    m.mesh.bakeMode = 1;
    m.mesh.meshId = 0x3A1C;
    m.consoleVersion = 1;
    // The root (node 0), which the walk moves, and the body on it.
    m.skeleton = ModelFiles::ChainSkeleton(2, 1);
    m.skeleton->sphere = {0, 0, 0.5f, 1.0f};
    // The collider stands on the root: its foot is the root's origin.
    m.skeleton->colliders = {{ShapeFiles::kBoxShapeTypeId, [](W& w) {
                                  const ShapeFiles::Vec half = {kDemoWalkerColliderHalf[0], kDemoWalkerColliderHalf[1],
                                                                kDemoWalkerColliderHalf[2]};
                                  ShapeFiles::ShapeBase box = ShapeFiles::SolidBox(kDemoWalkerCollider, kDemoWalkerMass,
                                                                                   half);
                                  box.position = {0.0f, 0.0f, half[2]};
                                  ShapeFiles::BoxBlock(w, box, half);
                              }}};
    ModelFiles::RigidList body;
    body.node = 1;
    std::vector<SceneFiles::StaticTriangle> triangles =
        DemoBoxTriangles({-kBodyHalf, -kBodyHalf, 0}, {kBodyHalf, kBodyHalf, 4 * kBodyHalf}, topAndBottom, upright);
    const std::vector<SceneFiles::StaticTriangle> nose =
        DemoBoxTriangles({-kBodyHalf / 4, kBodyHalf, 3 * kBodyHalf},
                         {kBodyHalf / 4, 2 * kBodyHalf, 3 * kBodyHalf + kBodyHalf / 2}, 0x001F, 0x0010);
    triangles.insert(triangles.end(), nose.begin(), nose.end());
    body.lods = {triangles};
    ModelFiles::VisualState state;
    state.objectGroups = {{body}};
    m.visual = ModelFiles::BuildDynamicMeshVisual({state});
    return m;
}

ModelFiles::DynamicModelTemplate DemoWalkerModelTemplate()
{
    ModelFiles::DynamicModelTemplate t;
    t.base.name = "Walker";
    t.mesh = {eDynamicMesh::Type()->GetTypeId(), kDemoWalkerMesh.m_high, kDemoWalkerMesh.m_low, true};
    // The demo's one skin: its material set and collision masks.
    t.skins = {{eSkin::Type()->GetTypeId(), kDemoSkin.m_high, kDemoSkin.m_low, true}};
    // The keyframed controller follows the animated pose; the character
    // one walks the body: a swept sphere finds the ground below its feet,
    // which it keeps to over small drops, and it collides with everything
    // solid and with the walls.
    ControllerFiles::TemplateBase keyframed;
    keyframed.configs = {ControllerFiles::KeyframedConfigElement(kDemoWalkerCollider)};
    ControllerFiles::TemplateBase character;
    character.collisionMask = DemoWalkerCollisionBits();
    ControllerFiles::BipedConfig config;
    config.simulated.collider = kDemoWalkerCollider;
    config.simulated.collisionMask = DemoWalkerCollisionBits();
    config.bipedFlags = 0x04 | 0x08; // sphere cast, clamped to the ground
    // The probe's volume reaches below the feet by the probe and clamp
    // depths; its middle stays above the floor (inside the room), where
    // the walker's room finds the floor for it.
    config.castRadius = 0.24f;
    config.probeDepth = kDemoWalkerProbeDepth;
    config.clampDepth = 0.05f;
    character.configs = {ControllerFiles::BipedConfigElement(config)};
    t.physicsControllerTemplates = {
        {ControllerFiles::kKeyframedTemplateTypeId,
         [keyframed](W& w) { ControllerFiles::KeyframedTemplateBlock(w, keyframed); }},
        {ControllerFiles::kBipedTemplateTypeId,
         [character](W& w) { ControllerFiles::BipedTemplateBlock(w, character, 1.0f, 0); }},
    };
    return t;
}

uint32_t DemoWalkerCollisionBits()
{
    return kDemoCollisionBits | kDemoWallCollisionBits;
}

AnimationFiles::Clip DemoWalkClip()
{
    // The root steps forward along +y each frame; the body stands still on it.
    AnimationFiles::Clip clip = AnimationFiles::PlaybackClip(2, 0.0f, true, kDemoWalkSpeed * kWalkFramePeriod / 600.0f,
                                                             kWalkFrames, kWalkFramePeriod);
    clip.name = "walk";
    return clip;
}

AnimationFiles::Animation DemoWalkAnimation()
{
    AnimationFiles::Animation a;
    a.name = "walk";
    AnimationFiles::ClipConfig config;
    config.clip = {eAnimationClip::Type()->GetTypeId(), kDemoWalkClip.m_high, kDemoWalkClip.m_low, true};
    a.clipConfigs = {config};
    return a;
}

EntityFiles::Template DemoWalkerTemplate()
{
    EntityFiles::Template t;
    t.name = "Walker";
    t.geomTemplate = {eDynamicModelTemplate::Type()->GetTypeId(), kDemoWalkerModelTemplate, true};
    EntityFiles::BipedControllerTemplate character;
    character.base.controllerId.subHandle = kDemoWalkerControllerId;
    t.controllerTemplates.written = 1;
    t.controllerTemplates.elements = [character](W& w) { EntityFiles::BipedControllerTemplateObject(w, character); };
    t.defaultPrimaryController.subHandle = kDemoWalkerControllerId;
    t.stateMachine = {gcStateMachine::Type()->GetTypeId(), kDemoWalkerMachine, true};
    return t;
}

void DemoUseSimpleController(EntityFiles::Template& t)
{
    EntityFiles::SimpleControllerTemplate simple;
    simple.base.controllerId.subHandle = kDemoWalkerControllerId;
    t.controllerTemplates.written = 1;
    t.controllerTemplates.elements = [simple](W& w) { EntityFiles::SimpleControllerTemplateObject(w, simple); };
}

namespace
{
// The walk by the stick of the entity's player; with takePlayer0 the entity
// first takes player slot 0 and controller 0.
StateMachineFiles::Machine StickWalkMachine(const char* name, bool takePlayer0)
{
    StateMachineFiles::State walking;
    walking.name = "Walking";
    walking.sub = StateMachineFiles::StateSub(0);
    StateMachineFiles::Handler enter;
    enter.message = StateMachineFiles::kEnterMessage;
    std::vector<Body> entering = {[](W& w) {
        ActionWriter::EntityActivate a;
        a.entity = Self;
        a.operation = 0; // activate
        a.scope = 0;     // the entity named
        ActionWriter::EntityActivateNode(w, a);
    }};
    if (takePlayer0)
    {
        entering.push_back([](W& w) { ActionWriter::PlayerAssignController(w, 5, Number(0.0f), Number(0.0f)); });
        entering.push_back([](W& w) { ActionWriter::PlayerSetEntity(w, Number(0.0f), Self); });
    }
    entering.push_back([](W& w) {
        ActionWriter::EntityPlayAnimation a;
        a.entity = Self;
        a.animation = WalkAnimationReference;
        a.startPhase = Number(0.0f);
        ActionWriter::EntityPlayAnimationNode(w, a);
    });
    entering.push_back(
        [](W& w) { ActionWriter::SetValue(w, 0, ControllerVariable(kDemoScaleTarget), Number(0.0f)); });
    RunActions(enter, entering);
    StateMachineFiles::Handler update;
    update.message = StateMachineFiles::SystemMessage(2); // update
    const Body towardStick = DemoWalkerHeadingValue;
    RunActions(update, {
        [](W& w) { ActionWriter::SetValue(w, 0, ControllerVariable(kDemoScaleTarget), DemoWalkerSpeedValue); },
        [towardStick](W& w) { ActionWriter::SetValue(w, 0, ControllerVariable(kDemoMoveHeading), towardStick); },
        [towardStick](W& w) { ActionWriter::SetValue(w, 0, ControllerVariable(kDemoDesiredHeading), towardStick); },
    });
    walking.handlers = {enter, update};
    StateMachineFiles::Machine m;
    m.name = name;
    m.defaultState = 0;
    m.states = {walking};
    return m;
}
} // namespace

StateMachineFiles::Machine DemoWalkerMachine()
{
    return StickWalkMachine("Walker", true);
}

StateMachineFiles::Machine DemoStickWalkMachine(const char* name)
{
    return StickWalkMachine(name, false);
}

void DemoWalkerSpeedValue(W& w)
{
    Stick(kDemoStickMagnitude)(w);
}

void DemoWalkerHeadingValue(W& w)
{
    // Select (op 8): while the magnitude is greater (op 6) than the dead
    // zone, the stick's angle, else the present desired heading.
    ValueWriter::TrinaryOpNode(
        w, 8, [](W& o) { ValueWriter::BinaryOpNode(o, 6, Stick(kDemoStickMagnitude), Number(kDemoWalkDeadZone)); },
        Stick(kDemoStickAngle), ControllerVariable(kDemoDesiredHeading));
}

EntityFiles::Entity DemoWalkerEntity()
{
    EntityFiles::Entity e;
    e.name = "Walker";
    e.entityTemplate = {gcEntityTemplate::Type()->GetTypeId(), kDemoWalkerTemplate};
    e.loadTemplate = true;
    const float pose[12] = {kDemoWalkerPosition[0], kDemoWalkerPosition[1], kDemoWalkerPosition[2], 1, 0, 0, 0, 1, 0,
                            0, 0, 1};
    std::copy(std::begin(pose), std::end(pose), std::begin(e.pose));
    return e;
}

std::vector<DemoFile> DemoWalkerFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(eDynamicMesh::Type(), kDemoWalkerMesh),
                     FileOf(eDynamicMesh::Type(), kDemoWalkerMesh,
                            [](W& w) { ModelFiles::DynamicMeshBlock(w, DemoWalkerMesh()); })});
    files.push_back({DiscPath(eDynamicModelTemplate::Type(), kDemoWalkerModelTemplate),
                     ModelFiles::DynamicModelTemplateFile(kDemoWalkerModelTemplate.m_high,
                                                          kDemoWalkerModelTemplate.m_low, DemoWalkerModelTemplate())});
    files.push_back({DiscPath(eAnimationClip::Type(), kDemoWalkClip),
                     AnimationFiles::ClipFile(kDemoWalkClip.m_high, kDemoWalkClip.m_low, DemoWalkClip())});
    files.push_back({DiscPath(eAnimation::Type(), kDemoWalkAnimation),
                     AnimationFiles::AnimationFile(kDemoWalkAnimation.m_high, kDemoWalkAnimation.m_low,
                                                   DemoWalkAnimation())});
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoWalkerTemplate),
                     EntityFiles::TemplateFile(kDemoWalkerTemplate, DemoWalkerTemplate())});
    files.push_back({DiscPath(gcStateMachine::Type(), kDemoWalkerMachine),
                     StateMachineFiles::MachineFile(kDemoWalkerMachine, DemoWalkerMachine())});
    return files;
}

std::string WalkInputScript()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "# frames %u\n"
                  "# The demo's walker: a Nunchuk, A past the health-and-safety screen, then\n"
                  "# the stick up for two seconds and left for three, then let go.\n"
                  "0 0 connect nunchuk\n"
                  "2500 0 press a\n"
                  "2600 0 release a\n"
                  "%u 0 stick left 0 1\n"
                  "%u 0 stick left -1 0\n"
                  "%u 0 stick left 0 0\n",
                  DemoWalkFrames(), kDemoWalkStartMs, kDemoWalkStartMs + kDemoWalkForwardMs,
                  kDemoWalkStartMs + kDemoWalkForwardMs + kDemoWalkLeftStopMs);
    return text;
}
