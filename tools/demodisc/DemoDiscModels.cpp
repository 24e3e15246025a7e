// The demo's moving content: a skinned figure swinging through a looping
// clip, and boxes that fall onto the floor of the first room and come to
// rest. Everything is stored content: the state machines activate the
// entities, start the figure's animation and select the boxes' rigid-body
// controller.
#include "tools/demodisc/DemoDisc.h"

#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eSkin.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcStateMachine.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ControllerFiles.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/ShapeFiles.h"
#include "tools/objectfile/SurfaceFiles.h"

#include <cmath>

namespace
{
using ModelFiles::Vec;

constexpr float kPi = 3.14159265f;
// Skeletal mesh positions are stored in 64ths, as the static meshes'.
constexpr float kUnitsPerMetre = 64.0f;

// Rounds to the nearest 64th, so a size may shift a little: 0.15 m is 9.6 units, stored as 10, and
// reads back as 0.15625 m. An int16_t holds just under 512 m either way, and nothing here checks
// that range.
int16_t Units(float metres)
{
    return static_cast<int16_t>(std::lround(metres * kUnitsPerMetre));
}

// Takes 8-bit channels and drops their low bits to get 5, 6 and 5. Rgb565(0x30, 0x60, 0xE0) keeps
// 6, 24 and 28, giving 0x331C. A channel above 255 would spill into the field beside it.
constexpr uint16_t Rgb565(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The six faces of the box from lo to hi, each as its four corners
// (counter-clockwise seen from outside) and its outward normal.
struct Face
{
    Vec corners[4];
    Vec normal;
};
// lo must be below hi on each axis, since swapping them on one axis turns the winding inward while
// the normals stay as listed.
std::vector<Face> BoxFaces(const Vec& lo, const Vec& hi)
{
    // A 1 picks the coordinate from hi and a 0 from lo. The faces run +z, -z, +x, -x, +y, -y, and
    // kNormals must keep that same order because both are indexed by f.
    static constexpr int kFaces[6][4][3] = {
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    };
    static constexpr float kNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    std::vector<Face> out;
    for (int f = 0; f < 6; ++f)
    {
        Face face;
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                face.corners[c][k] = kFaces[f][c][k] ? hi[k] : lo[k];
        face.normal = {kNormals[f][0], kNormals[f][1], kNormals[f][2]};
        out.push_back(face);
    }
    return out;
}

// The figure: a root on the floor, hips just above it, then a spine and a
// head, each node's rest frame a step up from its parent's (z, metres).
constexpr float kFigureRestZ[kDemoFigureNodes] = {0.0f, 0.1f, 0.8f, 0.7f};
// Each bone's segment (of the node it is on): half width across x and y,
// height above the node, colour.
struct Segment
{
    float halfX, halfY, height;
    uint16_t colour;
};
// Entry b belongs to node b + 1, as the root carries no segment. The first two heights equal the
// rest step to the next node, so the boxes meet end to end: 0.1 to 0.9 m, 0.9 to 1.6 m, then the
// head up to 1.95 m.
constexpr Segment kFigureSegments[kDemoFigureNodes - 1] = {
    {0.25f, 0.15f, 0.8f, Rgb565(0x30, 0x60, 0xE0)},
    {0.18f, 0.12f, 0.7f, Rgb565(0x30, 0xC0, 0x50)},
    {0.15f, 0.15f, 0.35f, Rgb565(0xF0, 0xC0, 0x30)},
};
// The swing: the spine and the head lean from side to side (about the
// forward axis) through one cycle in two seconds, the head a little later.
constexpr float kSpineSwingDegrees = 25.0f;
// This lean adds to the spine's, because the head node hangs from the spine node. With the lag
// between them the two together peak at about 48 degrees, not 55.
constexpr float kHeadSwingDegrees = 30.0f;
constexpr float kHeadLag = 1.0f; // radians of the cycle
constexpr int32_t kSwingFramePeriod = 20;
// The extra frame is the closing key at the very end of the clip: 100 ticks at a period of 20
// would need 6 keys, at 0, 20 and so on to 100. The duration should be a multiple of the period,
// or the division drops the remainder and the last key comes before the end.
constexpr int kSwingFrames = kDemoSwingTicks / kSwingFramePeriod + 1;

// Sums the parent-relative steps up to and including the node, which gives its height in the
// model: 0, 0.1, 0.9 and 1.6 m for nodes 0 to 3. The plain sum holds only while the rest frames
// have no rotation.
float NodeHeight(int node)
{
    float z = 0.0f;
    for (int i = 0; i <= node; ++i)
        z += kFigureRestZ[i];
    return z;
}

// Sets the position alone; the other members of the frame keep their defaults.
ModelFiles::Frame At(float z)
{
    ModelFiles::Frame f;
    f.position = {0.0f, 0.0f, z};
    return f;
}

ReferenceFiles::Body Self()
{
    // The entity of the running event (the one whose machine runs).
    return [](ObjectFileWriter& w) { ReferenceFiles::EntityBlock(w, ReferenceFiles::Entity()); };
}

// Activates the entity of the event (operation 0), or wakes its simulated
// bodies (operation 4).
void ActivateSelf(ObjectFileWriter& w, int32_t operation = 0)
{
    // Both uses share this one action node and differ only in the operation number, so each call
    // adds one to the action count its machine must declare.
    ActionWriter::EntityActivate a;
    a.entity = Self();
    a.operation = operation;
    a.scope = 0;
    ActionWriter::EntityActivateNode(w, a);
}

// A machine of one state whose entry runs the actions.
StateMachineFiles::Machine OneStateMachine(const std::string& name, uint32_t count, ScriptWriter::Body actions)
{
    StateMachineFiles::Machine m;
    m.name = name;
    StateMachineFiles::State start;
    start.name = "Start";
    start.sub = StateMachineFiles::StateSub(0);
    StateMachineFiles::Handler enter;
    enter.message = StateMachineFiles::kEnterMessage;
    enter.kind = 1;
    // The count is stored separately from the body and is not derived from it. It has to equal the
    // number of action nodes that the body writes, so adding an action to a machine means raising
    // the number passed in too.
    enter.count = count;
    enter.actions = std::move(actions);
    start.handlers = {enter};
    m.states = {start};
    return m;
}

AnimationFiles::Reference LoadedRef(const cType* type, const cGUID& guid)
{
    return {type->GetTypeId(), guid.m_high, guid.m_low, true};
}

EntityFiles::Ref LoadedEntityRef(const cType* type, const cGUID& guid)
{
    return {type->GetTypeId(), guid, true};
}

// Wraps a block writer into a complete object file. The GUID and type id given here go into the
// file itself, so they must be the ones other objects use to refer to it.
template <class Write>
std::vector<uint8_t> FileOf(const cType* type, const cGUID& guid, Write write)
{
    return ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), write);
}
} // namespace

// The position is that of the figure's root node, which has height 0 in the model, so the floor
// height is used as it stands.
std::array<float, 3> DemoFigurePosition()
{
    // Beyond the ramp, between the two boxes of the room, on its floor.
    return {0.0f, kDemoRoomMin[1] + 7.5f, kDemoRoomMin[2]};
}

// crate counts from 0 and must be below kDemoNumCrates; it indexes both tables unchecked.
std::array<float, 3> DemoCratePosition(int crate)
{
    // In a row across the far end of the room, clear of the placed boxes,
    // 2 to 3 m above the floor.
    static constexpr float kX[kDemoNumCrates] = {-3.2f, -1.4f, 1.4f, 3.2f};
    // Heights are those of the box centres, as the crate mesh is built around its origin. The
    // lower face starts kDemoCrateHalf below the value.
    static constexpr float kHeight[kDemoNumCrates] = {2.0f, 2.6f, 2.3f, 3.0f};
    return {kX[crate], kDemoRoomMin[1] + 8.8f, kDemoRoomMin[2] + kHeight[crate]};
}

ModelFiles::DynamicMesh DemoFigureMesh()
{
    ModelFiles::Skeleton s;
    for (int i = 0; i < kDemoFigureNodes; ++i)
    {
        ModelFiles::Node node;
        // Makes a single chain, each node the child of the one before. The root gets -1, meaning
        // no parent, and index order therefore puts parents before children.
        node.parent = i - 1;
        node.rest = At(kFigureRestZ[i]);
        node.name = kDemoFigureNodeNames[i];
        s.nodes.push_back(node);
        s.nodeOrder.push_back(i);
    }
    // A bone on each node after the root: its inverse bind frame undoes the
    // node's rest height.
    s.firstSkinNode = 1;
    // Bone b sits on node b + 1, giving offsets of -0.1, -0.9 and -1.6 m. Negating the height is a
    // full inverse only because the rest frames are pure translations; a rotated rest frame would
    // need a real inversion.
    for (int i = 1; i < kDemoFigureNodes; ++i)
        s.bones.push_back({At(-NodeHeight(i))});
    // The highest point at rest is 1.6 + 0.35 = 1.95 m, so the sphere is centred at 0.975 m with a
    // radius of 1.475 m. The extra half metre keeps the figure inside it while it leans.
    const float top = NodeHeight(kDemoFigureNodes - 1) + kFigureSegments[kDemoFigureNodes - 2].height;
    s.sphere = {0.0f, 0.0f, top / 2, top / 2 + 0.5f};

    // One skin group: each bone's segment a box of its own colour, every
    // vertex on that bone alone.
    ModelFiles::SkinGroup group;
    std::vector<std::array<uint16_t, 3>> triangles;
    for (int b = 0; b < kDemoFigureNodes - 1; ++b)
    {
        const Segment& seg = kFigureSegments[b];
        // Vertices are given in model space at the rest pose, not relative to their node; the
        // inverse bind frame takes them back to the node. The spine's box thus runs from 0.9 to
        // 1.6 m, stored as 58 to 102 units.
        const float z0 = NodeHeight(b + 1);
        for (const Face& face : BoxFaces({-seg.halfX, -seg.halfY, z0}, {seg.halfX, seg.halfY, z0 + seg.height}))
        {
            // Taken before the face's corners are appended, so the two triangles can index them.
            // Corners are not shared between faces, because each face needs its own normal: 24
            // vertices a box. Indices are 16 bits wide, which limits the size of the group.
            const auto first = static_cast<uint16_t>(group.vertices.size());
            for (const Vec& c : face.corners)
            {
                ModelFiles::SkinVertex v;
                v.x = Units(c[0]);
                v.y = Units(c[1]);
                v.z = Units(c[2]);
                // A unit component becomes 64, which fits a signed byte; 128 would not.
                v.nx = static_cast<int8_t>(face.normal[0] * 64);
                v.ny = static_cast<int8_t>(face.normal[1] * 64);
                v.nz = static_cast<int8_t>(face.normal[2] * 64);
                v.color = seg.colour;
                // The index is that of the bone, not the node, so it is one less than the node's.
                // The single weight of 255 makes the vertex follow this bone rigidly.
                v.weights = {{static_cast<uint8_t>(b), 255}};
                group.vertices.push_back(v);
            }
            // Splits the quad along the diagonal from its first corner. Both triangles keep the
            // corner order, and so the outward winding.
            triangles.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
            triangles.push_back({first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
        }
    }
    group.lists = {{triangles}};
    ModelFiles::VisualState state;
    state.objectGroups = {{}};
    state.skinGroups = {group};

    ModelFiles::DynamicMesh m;
    m.mesh.objectName = "Figure";
    m.mesh.name = "Figure";
    // The inverse of the factor in Units, so 64 stored units draw as one metre. The two must
    // change together.
    m.mesh.positionScale = 1.0f / kUnitsPerMetre;
    // The skinned vertices come out in the same 64ths the draw reads.
    m.mesh.skinnedOutputScale = kUnitsPerMetre;
    // Drawn in the vertices' own colours.
    m.mesh.bakeMode = 1;
    m.mesh.radius = s.sphere[3];
    m.mesh.meshId = 0xF161;
    m.consoleVersion = 1;
    m.skeleton = s;
    m.visual = ModelFiles::BuildDynamicMeshVisual({state});
    return m;
}

ModelFiles::DynamicMesh DemoCrateMesh()
{
    ModelFiles::Skeleton s;
    ModelFiles::Node root;
    root.parent = -1;
    root.name = "root";
    s.nodes = {root};
    s.nodeOrder = {0};
    // One half size feeds the collider, the bounding sphere and the drawn box, which keeps what is
    // seen and what collides the same apart from rounding to 64ths. The collider's writer captures
    // it by value because it runs after this function has returned.
    const float h = kDemoCrateHalf;
    // The name "box" is how the controller configs in DemoCrateTemplate refer to this collider, so
    // a rename has to be made in both places.
    s.colliders = {{ShapeFiles::kBoxShapeTypeId, [h](ObjectFileWriter& w) {
                        ShapeFiles::BoxBlock(w, ShapeFiles::SolidBox("box", kDemoCrateMass, {h, h, h}), {h, h, h});
                    }}};
    // A cube's corner lies at sqrt(3), about 1.73, half sizes from its centre, so 1.8 encloses the
    // box with a little to spare.
    s.sphere = {0.0f, 0.0f, 0.0f, h * 1.8f};

    // A rigid list on the root: the box in wood colours, lighter on top.
    ModelFiles::RigidList list;
    list.node = 0;
    std::vector<SceneFiles::StaticTriangle> triangles;
    for (const Face& face : BoxFaces({-h, -h, -h}, {h, h, h}))
    {
        SceneFiles::StaticVertex v[4];
        for (int c = 0; c < 4; ++c)
        {
            v[c].x = Units(face.corners[c][0]);
            v[c].y = Units(face.corners[c][1]);
            v[c].z = Units(face.corners[c][2]);
            // Only the +z face has a normal with positive z. The colour belongs to that face of
            // the model, so it turns with the box when it tumbles.
            v[c].color = face.normal[2] > 0 ? Rgb565(0xF0, 0xB0, 0x60) : Rgb565(0xC0, 0x70, 0x30);
        }
        triangles.push_back({v[0], v[1], v[2]});
        triangles.push_back({v[0], v[2], v[3]});
    }
    list.lods = {triangles};
    ModelFiles::VisualState state;
    state.objectGroups = {{list}};

    ModelFiles::DynamicMesh m;
    m.mesh.objectName = "Falling Box";
    m.mesh.name = "Falling Box";
    m.mesh.positionScale = 1.0f / kUnitsPerMetre;
    m.mesh.bakeMode = 1;
    m.mesh.radius = s.sphere[3];
    m.mesh.meshId = 0xC8A7;
    m.consoleVersion = 1;
    m.skeleton = s;
    m.visual = ModelFiles::BuildDynamicMeshVisual({state});
    return m;
}

ModelFiles::DynamicModelTemplate DemoFigureTemplate()
{
    ModelFiles::DynamicModelTemplate t;
    t.base.name = "Figure";
    t.mesh = LoadedRef(eDynamicMesh::Type(), kDemoFigureMesh);
    t.skins = {LoadedRef(eSkin::Type(), kDemoSkin)};
    // The keyframed main controller follows the animated pose.
    t.mainControllerTemplate = {ControllerFiles::kKeyframedTemplateTypeId, [](ObjectFileWriter& w) {
                                    // The template base is left at its defaults: the figure's mesh
                                    // declares no colliders, so there is none to configure here.
                                    ControllerFiles::KeyframedTemplateBlock(w, ControllerFiles::TemplateBase());
                                }};
    return t;
}

// Offers two physics controllers over the same collider, keyframed first and simulated second. The
// state machine of the crate makes the selection at run time.
ModelFiles::DynamicModelTemplate DemoCrateTemplate()
{
    ModelFiles::DynamicModelTemplate t;
    t.base.name = "Falling Box";
    t.mesh = LoadedRef(eDynamicMesh::Type(), kDemoCrateMesh);
    t.skins = {LoadedRef(eSkin::Type(), kDemoSkin)};
    ControllerFiles::TemplateBase keyframed;
    keyframed.configs = {ControllerFiles::KeyframedConfigElement("box")};
    ControllerFiles::TemplateBase simulated;
    ControllerFiles::SimulatedConfig config;
    // Must match the collider name given in DemoCrateMesh.
    config.collider = "box";
    config.flags = 0x1; // contacts make events
    simulated.configs = {ControllerFiles::SimulatedConfigElement(config)};
    // The writers run later, when the template block is written, so they hold copies of the two
    // configs rather than references to these locals.
    t.physicsControllerTemplates = {
        {ControllerFiles::kKeyframedTemplateTypeId,
         [keyframed](ObjectFileWriter& w) { ControllerFiles::KeyframedTemplateBlock(w, keyframed); }},
        {ControllerFiles::kSimulatedTemplateTypeId,
         [simulated](ObjectFileWriter& w) { ControllerFiles::SimulatedTemplateBlock(w, simulated, 1.0f); }},
    };
    return t;
}

// Builds one track for each of nodes 0 to 3. Root and hips stay still, while spine and head get
// rotation keys but keep a fixed position.
AnimationFiles::Clip DemoSwingClip()
{
    using namespace AnimationFiles;
    Clip clip;
    clip.name = "Swing";
    clip.framePeriod = kSwingFramePeriod;
    clip.duration = kDemoSwingTicks;
    clip.numFrames = static_cast<int16_t>(kSwingFrames);
    clip.loops = true;
    // Gives one rotation key per frame, following a sine of the given peak angle. The lag is in
    // radians of the cycle: the head's 1.0 is about a sixth of the cycle, and it starts the clip
    // at 30 * sin(-1), about -25 degrees.
    const auto lean = [](float degrees, float lag) {
        std::vector<Quat> keys;
        for (int f = 0; f < kSwingFrames; ++f)
        {
            // Dividing by the number of intervals, not of frames, puts the last key at a full 2
            // pi. It then repeats the first pose and the loop closes without a jump.
            const float cycle = 2 * kPi * static_cast<float>(f) / static_cast<float>(kSwingFrames - 1);
            // A quaternion takes half the rotation angle, hence the final division by 2. At the
            // spine's peak of 25 degrees the half angle is 12.5 degrees, giving a y of about 0.216
            // and a w of about 0.976.
            const float half = degrees * kPi / 180.0f * std::sin(cycle - lag) / 2;
            keys.push_back({0.0f, std::sin(half), 0.0f, std::cos(half)});
        }
        return keys;
    };
    // A constant position needs only one key. It repeats the node's rest step from its parent, so
    // the animated figure keeps the proportions its mesh was bound with.
    const auto rest = [](int node) { return std::vector<Vec3>{{0.0f, 0.0f, kFigureRestZ[node]}}; };
    // These flags must agree with the keys passed to AddTrack: a constant channel comes with a
    // single key, a turning one with kSwingFrames of them.
    constexpr uint8_t kStill = kRotationConstant | kPositionConstant | kNoScale;
    constexpr uint8_t kTurning = kPositionConstant | kNoScale;
    // Tracks are added in node order, with the argument of rest as the node index. A node added to
    // the skeleton gets no track by itself; it needs a call here.
    AddTrack(clip, kStill, {{}}, rest(0), {});
    AddTrack(clip, kStill, {{}}, rest(1), {});
    AddTrack(clip, kTurning, lean(kSpineSwingDegrees, 0.0f), rest(2), {});
    AddTrack(clip, kTurning, lean(kHeadSwingDegrees, kHeadLag), rest(3), {});
    return clip;
}

AnimationFiles::Animation DemoSwingAnimation()
{
    AnimationFiles::Animation a;
    a.name = "Swing";
    AnimationFiles::ClipConfig config;
    config.clip = LoadedRef(eAnimationClip::Type(), kDemoSwingClip);
    a.clipConfigs = {config};
    a.transitionTable = LoadedRef(eAnimationTransitionTable::Type(), kDemoTransitionTable);
    // The same number as the subHandle of the "Idle" category in DemoTransitionTable.
    a.transitionCategory = 1;
    return a;
}

AnimationFiles::TransitionTable DemoTransitionTable()
{
    AnimationFiles::TransitionTable t;
    t.name = "Figure";
    AnimationFiles::TransitionCategory idle;
    idle.name = "Idle";
    // DemoSwingAnimation names its category by this number, so the two must be changed together.
    idle.subHandle = 1;
    t.categories = {idle};
    return t;
}

StateMachineFiles::Machine DemoFigureMachine()
{
    // The 2 counts the activation and the play action written below.
    return OneStateMachine("Figure", 2, [](ObjectFileWriter& w) {
        ActivateSelf(w);
        ActionWriter::EntityPlayAnimation play;
        play.entity = Self();
        // Runs while the play node is being written and puts the animation's reference inside it,
        // by type and GUID.
        play.animation = [](ObjectFileWriter& out) {
            ReferenceFiles::Common swing;
            swing.version = 2;
            swing.object = {eAnimation::Type()->GetTypeId(), kDemoSwingAnimation, true};
            ReferenceFiles::CommonBlock(out, swing);
        };
        ActionWriter::EntityPlayAnimationNode(w, play);
    });
}

StateMachineFiles::Machine DemoCrateMachine()
{
    // Simulated bodies start asleep: the box is woken once its controller
    // is selected, and falls.
    return OneStateMachine("Falling Box", 3, [](ObjectFileWriter& w) {
        ActivateSelf(w);
        ActionWriter::EntitySetPrimaryController select;
        select.entity = Self();
        select.controller = [](ObjectFileWriter& out) {
            ReferenceFiles::Entry rigid;
            rigid.source = 1; // explicit
            // Picks the controller by the id that DemoCrateEntityTemplate gives its rigid-body
            // controller; with differing ids the selection would not name that controller.
            rigid.sub = kDemoRigidBodyControllerId;
            ReferenceFiles::EntryBlock(out, rigid);
        };
        ActionWriter::EntitySetPrimaryControllerNode(w, select);
        ActivateSelf(w, 4);
    });
}

EntityFiles::Template DemoFigureEntityTemplate()
{
    EntityFiles::Template t;
    t.name = "Demo figure";
    t.geomTemplate = LoadedEntityRef(eDynamicModelTemplate::Type(), kDemoFigureTemplate);
    t.stateMachine = LoadedEntityRef(gcStateMachine::Type(), kDemoFigureMachine);
    return t;
}

EntityFiles::Template DemoCrateEntityTemplate()
{
    EntityFiles::Template t;
    t.name = "Demo falling box";
    t.geomTemplate = LoadedEntityRef(eDynamicModelTemplate::Type(), kDemoCrateTemplate);
    t.stateMachine = LoadedEntityRef(gcStateMachine::Type(), kDemoCrateMachine);
    // States that one element follows, and must match the number of template objects the writer
    // below puts out.
    t.controllerTemplates.written = 1;
    t.controllerTemplates.elements = [](ObjectFileWriter& w) {
        EntityFiles::RigidBodyControllerTemplate rigid;
        rigid.base.controllerId.subHandle = kDemoRigidBodyControllerId;
        EntityFiles::RigidBodyControllerTemplateObject(w, rigid);
    };
    return t;
}

namespace
{
// Places an instance of a template in the world, with no rotation.
EntityFiles::Entity PlacedEntity(const std::string& name, const cGUID& entityTemplate, const std::array<float, 3>& at)
{
    EntityFiles::Entity e;
    e.name = name;
    e.entityTemplate = {gcEntityTemplate::Type()->GetTypeId(), entityTemplate};
    e.loadTemplate = true;
    // The position comes first, followed by the three rows of an identity rotation. The copy below
    // writes all 12 floats, so the entity's pose must hold at least that many.
    const float pose[12] = {at[0], at[1], at[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(pose), std::end(pose), std::begin(e.pose));
    return e;
}
} // namespace

EntityFiles::Entity DemoFigureEntity()
{
    return PlacedEntity("Demo figure", kDemoFigureEntityTemplate, DemoFigurePosition());
}

EntityFiles::Entity DemoCrateEntity(int crate)
{
    // Crates are indexed from 0 but named from 1: crate 0 becomes "Demo falling box 1".
    return PlacedEntity("Demo falling box " + std::to_string(crate + 1), kDemoCrateEntityTemplate,
                        DemoCratePosition(crate));
}

SurfaceFiles::Table DemoSurfaceTable()
{
    SurfaceFiles::Table t;
    SurfaceFiles::Pair pair;
    pair.bounce = kDemoBounce;
    pair.friction = kDemoFriction;
    // Only the default pair is filled in, so no combination of surfaces gets values of its own
    // here.
    t.defaultPair = pair;
    return t;
}

// Has the signature of a block writer, so AddDemoModelFiles can pass it on directly. The figure
// and the crates share this one skin.
void DemoSkinBlock(ObjectFileWriter& w)
{
    WriteSkinBlock(w, "Demo skin", {LoadedRef(eMaterialSet::Type(), kDemoMaterialSet)},
                   {LoadedRef(eCollisionMaskSet::Type(), kDemoCollisionMaskSet)});
}

// Appends to the list and leaves earlier entries alone. The objects refer to each other by GUID
// rather than by position in the list, so a new object needs its own entry here as well as a
// reference.
void AddDemoModelFiles(std::vector<DemoFile>& files)
{
    // Derives the disc path and the file's own identity from the same type and GUID, so the two
    // cannot disagree. The writer runs at once, and the finished bytes are what gets stored.
    const auto add = [&files](const cType* type, const cGUID& guid, auto write) {
        files.push_back({DiscPath(type, guid), FileOf(type, guid, write)});
    };
    add(eDynamicMesh::Type(), kDemoFigureMesh,
        [](ObjectFileWriter& w) { ModelFiles::DynamicMeshBlock(w, DemoFigureMesh()); });
    add(eDynamicMesh::Type(), kDemoCrateMesh,
        [](ObjectFileWriter& w) { ModelFiles::DynamicMeshBlock(w, DemoCrateMesh()); });
    add(eDynamicModelTemplate::Type(), kDemoFigureTemplate,
        [](ObjectFileWriter& w) { ModelFiles::DynamicModelTemplateBlock(w, DemoFigureTemplate()); });
    add(eDynamicModelTemplate::Type(), kDemoCrateTemplate,
        [](ObjectFileWriter& w) { ModelFiles::DynamicModelTemplateBlock(w, DemoCrateTemplate()); });
    add(eSkin::Type(), kDemoSkin, DemoSkinBlock);
    add(eSurfacePropertyTable::Type(), kDemoSurfaceTable,
        [](ObjectFileWriter& w) { SurfaceFiles::TableBlock(w, DemoSurfaceTable(), "Surfaces"); });
    // The mask holds the collision bits, the set below refers to the mask, and the skin refers to
    // the set. The crates and the figure reach their collision bits through that chain.
    add(eCollisionMask::Type(), kDemoCollisionMask, [](ObjectFileWriter& w) {
        ShapeFiles::Mask mask;
        mask.name = "Solid";
        mask.bits = kDemoCollisionBits;
        ShapeFiles::MaskBlock(w, mask);
    });
    add(eCollisionMaskSet::Type(), kDemoCollisionMaskSet, [](ObjectFileWriter& w) {
        ShapeFiles::MaskSetBlock(w, {{kDemoCollisionMask, ShapeFiles::kCollisionMaskTypeId, true}});
    });
    // From here on the file functions take the GUID and build the whole file themselves, so FileOf
    // is not used. Each entry names its GUID both for the path and for the contents, and the two
    // must be kept the same by hand.
    files.push_back({DiscPath(eAnimationClip::Type(), kDemoSwingClip),
                     AnimationFiles::ClipFile(kDemoSwingClip.m_high, kDemoSwingClip.m_low, DemoSwingClip())});
    files.push_back(
        {DiscPath(eAnimation::Type(), kDemoSwingAnimation),
         AnimationFiles::AnimationFile(kDemoSwingAnimation.m_high, kDemoSwingAnimation.m_low, DemoSwingAnimation())});
    files.push_back({DiscPath(eAnimationTransitionTable::Type(), kDemoTransitionTable),
                     AnimationFiles::TransitionTableFile(kDemoTransitionTable.m_high, kDemoTransitionTable.m_low,
                                                         DemoTransitionTable())});
    files.push_back({DiscPath(gcStateMachine::Type(), kDemoFigureMachine),
                     StateMachineFiles::MachineFile(kDemoFigureMachine, DemoFigureMachine())});
    files.push_back({DiscPath(gcStateMachine::Type(), kDemoCrateMachine),
                     StateMachineFiles::MachineFile(kDemoCrateMachine, DemoCrateMachine())});
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoFigureEntityTemplate),
                     EntityFiles::TemplateFile(kDemoFigureEntityTemplate, DemoFigureEntityTemplate())});
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoCrateEntityTemplate),
                     EntityFiles::TemplateFile(kDemoCrateEntityTemplate, DemoCrateEntityTemplate())});
}
