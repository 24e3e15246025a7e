/*
 * Builds the data of the demo's opening: a streamed cinematic of timed camera actions, the walls
 * the camera and the walker meet, the two points the cinematic looks from, and the input script
 * that accompanies the run. Most helpers return closures that write nothing when made; they run
 * later, when a file or region is written, so they hold copies of what they need. DemoOpeningFiles
 * gathers the files that stand alone, while the points, wall instances, configuration and started
 * action are handed out separately for the region, game and map data. These pieces find one
 * another by GUID, so both ends must use the same constants.
 */
#include "tools/demodisc/DemoOpening.h"

#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eMaterialSet.h"
#include "engine/world/ePoint.h"
#include "engine/world/ePointGroup.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcStaticInstance.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/CollisionMeshFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/ShapeFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cstdio>

namespace
{
using W = ObjectFileWriter;
using Body = ScriptWriter::Body;

// Frames the run adds after the walker's walk: the cinematic ends late in
// the walk, and the following camera takes a second to blend in and a
// little more to settle behind the walker.
constexpr unsigned kSettleFrames = 45;
// The walk to the left goes on through the whole opening run.
static_assert(kDemoMapStartMs + (DemoWalkFrames() + kSettleFrames) * 1000 / kDemoMapFramesPerSecond <
                  kDemoWalkStartMs + kDemoWalkForwardMs + kDemoWalkLeftStopMs,
              "the opening's run ends before the walker stops");

// Play Cinematic's mode that queues a streamed cinematic by its GUID.
constexpr int32_t kQueueStreamed = 1;
// Camera reference kind: viewport 0's camera.
constexpr int32_t kViewport0Camera = 1;
// Entity sources: the running frame's own object (in a cinematic's events,
// the object it plays for), and the first player's entity.
constexpr uint8_t kFrameSelf = 1;
constexpr uint8_t kFirstPlayer = 5;
// Camera Follow Entity's kind that avoids obstacles.
constexpr int32_t kFollowWithAvoidance = 1;
// Camera Op's operation that sets the mask of follow with avoidance.
constexpr int32_t kAvoidanceMaskOp = 10;
// Set Value's operation that assigns.
constexpr int32_t kAssign = 0;

// The wall slab's colours: pale stone upright faces, a darker top.
constexpr uint16_t kWallFace = 0xC618;
constexpr uint16_t kWallSide = 0x8410;

// Wraps a constant as a closure that writes one number node. The value is captured by copy because
// the node is written only when the action holding it is.
Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

ActionWriter::CameraMode Viewport0(float blendSeconds)
{
    ActionWriter::CameraMode mode;
    mode.camera = [](W& w) { ReferenceFiles::CameraBlock(w, kViewport0Camera, ReferenceFiles::Entity()); };
    // A blend of zero leaves the time unset, which is how a cut is asked for; a one-second blend
    // stores a number node of 1.0 instead.
    if (blendSeconds > 0.0f)
        mode.time = Number(blendSeconds);
    return mode;
}

// The source is one of the entity source constants above, or 0 for no entity. The other fields of
// the reference keep their defaults.
Body EntityFrom(uint8_t source)
{
    return [source](W& w) {
        ReferenceFiles::Entity e;
        e.primary = source;
        ReferenceFiles::EntityBlock(w, e);
    };
}

Body NoEntity()
{
    return EntityFrom(0);
}

// The index goes straight into kDemoOpeningPoints, so it must be 0 or 1. DemoOpeningPointGroup
// stores the points under the same GUIDs, which is what ties this reference to them.
Body PointReference(int point)
{
    return [point](W& w) {
        ReferenceFiles::Common c;
        c.object = {ePoint::Type()->GetTypeId(), kDemoOpeningPoints[point], false};
        ReferenceFiles::CommonBlock(w, c);
    };
}

// Assigns a value to a camera variable of viewport 0's camera (on the state
// the camera shows, its newest).
Body SetFollowVariable(int32_t selector, float value)
{
    return [selector, value](W& w) {
        // The assignment takes two operands: the camera variable as its target, then the number.
        // For the setting {12, 2.6} it writes selector 12 on viewport 0's camera and a number node
        // of 2.6.
        ActionWriter::SetValue(
            w, kAssign,
            [selector](W& out) {
                ValueWriter::CameraVariableNode(
                    out, [](W& c) { ReferenceFiles::CameraBlock(c, kViewport0Camera, ReferenceFiles::Entity()); },
                    0, selector);
            },
            Number(value));
    };
}

// Joins actions into one event. The stored count is the length of the list, so each closure must
// write exactly one action node, or the count and the nodes that follow it disagree. An empty list
// gives a count of 0 and no nodes, as the cinematic's last event does.
ScriptWriter::Event Run(std::vector<Body> actions)
{
    ScriptWriter::Event e;
    e.count = static_cast<uint32_t>(actions.size());
    e.actions = [actions](W& w) {
        for (const Body& action : actions)
            action(w);
    };
    return e;
}

Body LookFromPoint(int point, const Body& lookAt, float blendSeconds)
{
    // Capturing by copy matters here: lookAt comes in by reference and is usually a temporary made
    // in the call, gone by the time the node is written.
    return [=](W& w) {
        ActionWriter::CameraLookFromPoint a;
        a.mode = Viewport0(blendSeconds);
        a.point = PointReference(point);
        a.lookAt = lookAt;
        ActionWriter::CameraLookFromPointNode(w, a);
    };
}

// Metres in the mesh's 64ths.
constexpr int ToUnits(float metres)
{
    // The cast truncates toward zero, so half a unit is added away from zero first to round to the
    // nearest unit on both sides. For example 0.2 m is 12.8 units, becomes 13.3 and gives 13; -0.2
    // m becomes -13.3 and gives -13. Opposite faces of a centred slab therefore stay symmetric.
    return static_cast<int>(metres * 64.0f + (metres < 0 ? -0.5f : 0.5f));
}

// The walls are all one size, so they share one mesh: the first wall's.
std::array<float, 3> WallSize()
{
    const DemoWall& wall = kDemoWalls[0];
    // With the first wall's corners this is 0.4 by 1.6 by 3 m. The second wall has the same
    // extents, and a wall added to the table must too, since its own size is not used for the
    // mesh.
    return {wall.max[0] - wall.min[0], wall.max[1] - wall.min[1], wall.max[2] - wall.min[2]};
}

std::array<float, 3> SizeOf(const DemoWall& wall)
{
    return {wall.max[0] - wall.min[0], wall.max[1] - wall.min[1], wall.max[2] - wall.min[2]};
}

// Wraps a block in an object file headed by the GUID and type id given. Callers pass the same type
// and GUID to DiscPath, so that a file's path and its contents name the same object.
template <class Write>
std::vector<uint8_t> FileOf(const cType* type, const cGUID& guid, Write write)
{
    return ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), write);
}

// The rooms of regions 0 and 1; their walls stand from the floor to the
// rooms' top.
constexpr int kRoomsPerRegion = 2;
// Together with the rooms per region this makes a row of four rooms along y, numbered 0 to 3 from
// the near end.
constexpr int kWalledRegions = 2;
constexpr float kWallFoot = kDemoRoomMin[2];
constexpr float kWallTop = kDemoRoomMax[2];
constexpr float kRoomLength = kDemoRoomMax[1] - kDemoRoomMin[1];

// Side 0 is at the lowest x and side 1 at the highest, both lying wholly inside the room's bounds.
// The room counts along the whole row, not within a region.
DemoWall SideWall(int room, int side)
{
    const float y0 = kDemoRoomMin[1] + kRoomLength * static_cast<float>(room);
    const float x0 = side == 0 ? kDemoRoomMin[0] : kDemoRoomMax[0] - kDemoRoomWallThickness;
    // The low word is distinct per wall as long as side is 0 or 1: room 0 gets 16 and 17, room 3
    // gets 22 and 23. That keeps clear of the opening's walls (1 and 2) and of the end walls (32
    // and 33).
    return {cGUID(74, static_cast<uint32_t>(16 + 2 * room + side)), {x0, y0, kWallFoot},
            {x0 + kDemoRoomWallThickness, y0 + kRoomLength, kWallTop}};
}

// The row's near end (0) or far end (1), between the side walls.
DemoWall EndWall(int end)
{
    // The far end is measured from the start of the row: four room lengths on, less the thickness,
    // so that the slab's outer face meets the end of the last room.
    const float y0 = end == 0 ? kDemoRoomMin[1]
                              : kDemoRoomMin[1] + kRoomLength * (kRoomsPerRegion * kWalledRegions) -
                                    kDemoRoomWallThickness;
    // In x the slab starts and stops one thickness in from the room's bounds, so it fits between
    // the side walls without overlapping them.
    return {cGUID(74, static_cast<uint32_t>(32 + end)),
            {kDemoRoomMin[0] + kDemoRoomWallThickness, y0, kWallFoot},
            {kDemoRoomMax[0] - kDemoRoomWallThickness, y0 + kDemoRoomWallThickness, kWallTop}};
}

RegionFiles::StoredObject WallInstance(const DemoWall& wall, const cGUID& modelTemplate)
{
    RegionFiles::StaticInstance instance;
    instance.templateTypeId = eStaticModelTemplate::Type()->GetTypeId();
    instance.modelTemplate = modelTemplate;
    instance.geometryTypeId = eStaticModel::Type()->GetTypeId();
    // The mesh's origin is the middle of the slab's foot.
    const std::array<float, 3> at = {(wall.min[0] + wall.max[0]) / 2, (wall.min[1] + wall.max[1]) / 2, wall.min[2]};
    // The placement is the position followed by an identity rotation, so a wall can only stand
    // along the axes. The first opening wall, from (-4.8, 2.6, -2) to (-4.4, 4.2, 1), is placed at
    // (-4.6, 3.4, -2).
    instance.geometry = [at](W& w) {
        SceneFiles::StaticModel model;
        model.placement = {at[0], at[1], at[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
        SceneFiles::StaticModelBlock(w, model);
    };
    return {gcStaticInstance::Type()->GetTypeId(), wall.guid,
            [instance](W& w) { RegionFiles::StaticInstanceBlock(w, instance); }};
}

// A slab of the size, its foot's middle at the origin, drawn in the walls'
// colours under the tiles and colliding as it is drawn.
SceneFiles::StaticMesh SlabMesh(const std::array<float, 3>& size, uint32_t meshId, const char* name)
{
    // Half sizes are rounded rather than the whole size, so a slab can differ slightly from the
    // size asked for. A 0.2 m thickness has halves of 6.4 units, which round to 6, giving 12 units
    // or 0.1875 m.
    const std::array<int, 3> lo = {-ToUnits(size[0] / 2), -ToUnits(size[1] / 2), 0};
    const std::array<int, 3> hi = {ToUnits(size[0] / 2), ToUnits(size[1] / 2), ToUnits(size[2])};
    const std::vector<SceneFiles::StaticTriangle> triangles = DemoBoxTriangles(lo, hi, kWallSide, kWallFace);
    SceneFiles::StaticMesh m;
    m.mesh.objectName = name;
    m.mesh.name = name;
    m.mesh.positionScale = kDemoPositionScale;
    m.mesh.meshId = meshId;
    m.mesh.bakeMode = 1; // its own colours
    SceneFiles::StaticItem item;
    item.triangles = triangles;
    item.material = kDemoTexturedMaterialIndex; // the tiles over its colours
    m.layout = SceneFiles::BuildStaticMesh({SceneFiles::StaticNode{0, 1, 0}}, {item}, kDemoPositionScale);
    m.mesh.radius = m.layout.sphere[3];
    std::vector<MeshFile::Triangle> soup;
    for (const SceneFiles::StaticTriangle& t : triangles)
    {
        // The collision triangles are scaled back from the rounded corners instead of being built
        // from the size in metres; otherwise the solid faces would stand slightly off the drawn
        // ones.
        MeshFile::Triangle c;
        for (int i = 0; i < 3; ++i)
            c.corners[i] = {t[i].x * kDemoPositionScale, t[i].y * kDemoPositionScale, t[i].z * kDemoPositionScale};
        soup.push_back(c);
    }
    // The shape is built once, here, and moved into the closure, which still owns it when the mesh
    // block is written after this function has returned.
    m.platformObject = [shape = MeshFile::Build(soup)](W& w) {
        w.TypeId(eMeshShape::Type()->GetTypeId());
        MeshFile::Write(w, shape);
    };
    return m;
}

// The templates differ only in name and mesh. Sharing the mask set is what gives the opening's
// walls and the rooms' walls the same collision bits.
SceneFiles::StaticModelTemplate WallTemplate(const char* name, const cGUID& mesh)
{
    SceneFiles::StaticModelTemplate t;
    t.name = name;
    t.mesh = {eStaticMesh::Type()->GetTypeId(), mesh.m_high, mesh.m_low, true};
    t.materialSet = {eMaterialSet::Type()->GetTypeId(), kDemoMaterialSet.m_high, kDemoMaterialSet.m_low, true};
    t.maskSet = {eCollisionMaskSet::Type()->GetTypeId(), kDemoWallCollisionMaskSet.m_high,
                 kDemoWallCollisionMaskSet.m_low, true};
    return t;
}
} // namespace

std::vector<DemoWall> DemoRoomWalls(int region)
{
    std::vector<DemoWall> walls;
    // Other regions get an empty list rather than an error, so DemoWallInstances can ask for any
    // region.
    if (region < 0 || region >= kWalledRegions)
        return walls;
    for (int i = 0; i < kRoomsPerRegion; ++i)
        for (int side = 0; side < 2; ++side)
            walls.push_back(SideWall(region * kRoomsPerRegion + i, side));
    // The region's number doubles as the end's: region 0 holds the near end of the row and region
    // 1 the far one. This holds only while there are two walled regions.
    walls.push_back(EndWall(region));
    return walls;
}

unsigned DemoOpeningFrames()
{
    // Raising the settle time lengthens the run, and the assertion on kSettleFrames stops the
    // build if the run would then outlast the walk to the left.
    return DemoWalkFrames() + kSettleFrames;
}

std::string OpeningInputScript()
{
    const std::string walk = WalkInputScript();
    // The walk script's own first line gives the walk's length, so it is dropped and this run's
    // longer length is written in its place. If the script has no line break, nothing of it is
    // kept and only the new header lines are returned.
    const size_t firstLine = walk.find('\n');
    char cinematic[32];
    // Each half is padded to eight hexadecimal digits, so the name is 16 characters and fits the
    // buffer with its terminator.
    std::snprintf(cinematic, sizeof cinematic, "%08X%08X", kDemoOpeningCinematic.m_high, kDemoOpeningCinematic.m_low);
    return "# frames " + std::to_string(DemoOpeningFrames()) + "\n# cinematic " + cinematic +
           "\n# The demo's opening: the walker's script, run on until the camera follows it.\n" +
           (firstLine == std::string::npos ? std::string() : walk.substr(firstLine + 1));
}

CinematicWriter::Config DemoOpeningConfig()
{
    CinematicWriter::Config c;
    c.cinematic = kDemoOpeningCinematic;
    c.fullscreen = false;
    c.halfPool = false;
    // The walker is named here as the one the cinematic plays for, so kFrameSelf in the
    // cinematic's events means the walker.
    c.initiator = [](W& w) {
        w.StoredHandle(0, gcEntity::Type()->GetTypeId(), kDemoWalker.m_high, kDemoWalker.m_low, 0, "", false);
    };
    return c;
}

void DemoOpeningConfigGroups(W& w)
{
    // The count must match the number of groups written after it, each a type id followed by its
    // block.
    w.U32(1);
    w.TypeId(gcStreamedCinematicConfigGroup::Type()->GetTypeId());
    CinematicWriter::ConfigGroupBlock(w, "Opening",
                                      {[](W& out) { CinematicWriter::ConfigObject(out, DemoOpeningConfig()); }});
}

CinematicWriter::Cinematic DemoOpeningCinematic()
{
    CinematicWriter::Cinematic c;
    c.name = "Opening";
    // Actions, labels and ticks are parallel arrays matched by index, so an added event needs an
    // entry in all three and a larger kDemoOpeningEvents. At 600 ticks a second the events fall at
    // 0, 1 and 2.5 s; the blend begun at 1 s is over at 2 s, half a second before the last event.
    const ScriptWriter::Event actions[kDemoOpeningEvents] = {
        // From the far room, looking back along the rooms: a cut.
        Run({LookFromPoint(0, NoEntity(), 0.0f)}),
        // Nearer, turned on the walker (the object the cinematic plays
        // for), over a blend.
        Run({LookFromPoint(1, EntityFrom(kFrameSelf), kDemoOpeningBlendSeconds)}),
        // The last moment of the cinematic: nothing more happens.
        Run({}),
    };
    static const char* const kLabels[kDemoOpeningEvents] = {"far", "walker", "end"};
    for (int i = 0; i < kDemoOpeningEvents; ++i)
    {
        CinematicWriter::Event e;
        e.label = kLabels[i];
        e.time = kDemoOpeningEventTicks[i];
        e.onEvent = actions[i];
        c.events.push_back(e);
    }
    std::vector<Body> onEnded;
    // The follow is started from the ended event, not from a timed one, so it takes the camera
    // over only when the cinematic is done. It names the first player's entity rather than the
    // running frame's object.
    AddDemoFollowActions(onEnded, EntityFrom(kFirstPlayer), kDemoOpeningBlendSeconds);
    c.onEnded = Run(onEnded);
    return c;
}

void AddDemoFollowActions(std::vector<ScriptWriter::Body>& actions, const ScriptWriter::Body& entity,
                          float blendSeconds)
{
    // The follow has to be the first action: the settings appended last are assigned to the
    // camera's newest state, which must already be the follow. Put earlier, they would land on
    // whatever state the camera showed before.
    actions.push_back([entity, blendSeconds](W& w) {
        ActionWriter::CameraFollowEntity a;
        a.mode = Viewport0(blendSeconds);
        a.entity = entity;
        a.kind = kFollowWithAvoidance;
        ActionWriter::CameraFollowEntityNode(w, a);
    });
    // The camera plans its distance around the walls alone. A box that
    // stands where the eye would be meets the planning sweep and leaves the
    // distance where it was: at the five metres the follow starts at, not
    // at the distance set below.
    actions.push_back([](W& w) {
        ActionWriter::CameraOp op;
        op.camera = [](W& c) { ReferenceFiles::CameraBlock(c, kViewport0Camera, ReferenceFiles::Entity()); };
        op.op = kAvoidanceMaskOp;
        // These are the bits the walls' mask file is written with. Changing them in one place only
        // would let the camera plan its distance as if the walls were not there.
        op.mask = kDemoWallCollisionBits;
        op.messageEntity = NoEntity();
        op.rendererVariable = [](W& e) { ReferenceFiles::EntryBlock(e, ReferenceFiles::Entry()); };
        ActionWriter::CameraOpNode(w, op);
    });
    for (const DemoFollowSetting& setting : kDemoFollowSettings)
        actions.push_back(SetFollowVariable(setting.selector, setting.value));
}

void AddDemoOpeningStartedActions(std::vector<ScriptWriter::Body>& actions)
{
    // Only the cinematic's GUID is stored, so it must be the one that DemoOpeningConfig and the
    // cinematic's file use.
    actions.push_back([](W& w) {
        ActionWriter::PlayCinematic p;
        p.mode = kQueueStreamed;
        p.streamed = kDemoOpeningCinematic;
        ActionWriter::PlayCinematicNode(w, p);
    });
}

void DemoOpeningPointBlock(W& w, int point)
{
    // The up row is fixed at +z, so the forward given must be level and of unit length for the
    // three rows to form a proper frame.
    const DemoOpeningPoint& p = kDemoOpeningPointFrames[point];
    // Forward as given, up is +z, right completes the frame.
    const float fx = p.forward[0], fy = p.forward[1], fz = p.forward[2];
    w.BeginBlock(2);
    w.ObjectPart(point == 0 ? "Opening far" : "Opening near");
    w.F32(p.position[0]).F32(p.position[1]).F32(p.position[2]);
    // The second point's forward (0.894, 0.447, 0) gives a right of (0.447, -0.894, 0).
    w.F32(fy).F32(-fx).F32(0.0f); // right = forward x up
    w.F32(fx).F32(fy).F32(fz);
    w.F32(0.0f).F32(0.0f).F32(1.0f);
    w.U32(0x00FF4000u);
    w.EndBlock();
}

RegionFiles::StoredGroup DemoOpeningPointGroup()
{
    RegionFiles::StoredGroup points;
    points.typeId = ePointGroup::Type()->GetTypeId();
    // The index is captured by value because the closures run after the loop has ended. The
    // group's order is the order of kDemoOpeningPoints, with each GUID paired with the frame of
    // the same index.
    for (int i = 0; i < kDemoNumOpeningPoints; ++i)
        points.objects.push_back(
            {ePoint::Type()->GetTypeId(), kDemoOpeningPoints[i], [i](W& out) { DemoOpeningPointBlock(out, i); }});
    return points;
}

std::vector<RegionFiles::StoredObject> DemoWallInstances(int region)
{
    std::vector<RegionFiles::StoredObject> out;
    if (region == kDemoOpeningRegion)
        for (const DemoWall& wall : kDemoWalls)
            out.push_back(WallInstance(wall, kDemoWallTemplate));
    // A side wall runs a whole room along y, an end wall only its thickness of 0.2 m, so the
    // extent in y tells which mesh fits. The extra centimetre allows for rounding in the
    // subtraction: an end wall may come out just above 0.2 but stays below 0.21.
    for (const DemoWall& wall : DemoRoomWalls(region))
        out.push_back(WallInstance(wall, wall.max[1] - wall.min[1] > kDemoRoomWallThickness + 0.01f
                                             ? kDemoSideWallTemplate
                                             : kDemoEndWallTemplate));
    return out;
}

SceneFiles::StaticMesh DemoWallMesh()
{
    return SlabMesh(WallSize(), kDemoWallMeshId, "Wall");
}

SceneFiles::StaticMesh DemoSideWallMesh()
{
    // Any side wall would do, as they are all one room long and equally thick. The size alone is
    // taken; each instance supplies its own position.
    return SlabMesh(SizeOf(SideWall(0, 0)), kDemoSideWallMeshId, "Side wall");
}

SceneFiles::StaticMesh DemoEndWallMesh()
{
    // Both end walls have the same extents, so the near one serves for the pair.
    return SlabMesh(SizeOf(EndWall(0)), kDemoEndWallMeshId, "End wall");
}

SceneFiles::StaticModelTemplate DemoWallTemplate()
{
    return WallTemplate("Wall", kDemoWallMesh);
}

std::vector<DemoFile> DemoOpeningFiles()
{
    std::vector<DemoFile> files;
    // The cinematic carries no object groups of its own: the points it looks from are stored with
    // region 0, which must hold them for the references to resolve.
    files.push_back({DiscPath(gcStreamedCinematic::Type(), kDemoOpeningCinematic),
                     CinematicWriter::StreamedCinematicFile(kDemoOpeningCinematic.m_high, kDemoOpeningCinematic.m_low,
                                                            DemoOpeningCinematic(),
                                                            [](W& w) { RegionFiles::StoredGroups(w, {}); })});
    files.push_back({DiscPath(eStaticMesh::Type(), kDemoWallMesh),
                     FileOf(eStaticMesh::Type(), kDemoWallMesh,
                            [](W& w) { SceneFiles::StaticMeshBlock(w, DemoWallMesh()); })});
    files.push_back({DiscPath(eStaticModelTemplate::Type(), kDemoWallTemplate),
                     FileOf(eStaticModelTemplate::Type(), kDemoWallTemplate,
                            [](W& w) { SceneFiles::StaticModelTemplateBlock(w, DemoWallTemplate()); })});
    files.push_back({DiscPath(eStaticMesh::Type(), kDemoSideWallMesh),
                     FileOf(eStaticMesh::Type(), kDemoSideWallMesh,
                            [](W& w) { SceneFiles::StaticMeshBlock(w, DemoSideWallMesh()); })});
    files.push_back({DiscPath(eStaticModelTemplate::Type(), kDemoSideWallTemplate),
                     FileOf(eStaticModelTemplate::Type(), kDemoSideWallTemplate, [](W& w) {
                         SceneFiles::StaticModelTemplateBlock(w, WallTemplate("Side wall", kDemoSideWallMesh));
                     })});
    files.push_back({DiscPath(eStaticMesh::Type(), kDemoEndWallMesh),
                     FileOf(eStaticMesh::Type(), kDemoEndWallMesh,
                            [](W& w) { SceneFiles::StaticMeshBlock(w, DemoEndWallMesh()); })});
    files.push_back({DiscPath(eStaticModelTemplate::Type(), kDemoEndWallTemplate),
                     FileOf(eStaticModelTemplate::Type(), kDemoEndWallTemplate, [](W& w) {
                         SceneFiles::StaticModelTemplateBlock(w, WallTemplate("End wall", kDemoEndWallMesh));
                     })});
    // The mask holds the bits and the set refers to the mask by GUID; the wall templates name only
    // the set. All three links are needed for a wall to carry the bit that the camera's avoidance
    // looks for.
    files.push_back({DiscPath(eCollisionMask::Type(), kDemoWallCollisionMask),
                     FileOf(eCollisionMask::Type(), kDemoWallCollisionMask, [](W& w) {
                         ShapeFiles::Mask mask;
                         mask.name = "Camera Wall";
                         mask.bits = kDemoWallCollisionBits;
                         ShapeFiles::MaskBlock(w, mask);
                     })});
    files.push_back({DiscPath(eCollisionMaskSet::Type(), kDemoWallCollisionMaskSet),
                     FileOf(eCollisionMaskSet::Type(), kDemoWallCollisionMaskSet, [](W& w) {
                         ShapeFiles::MaskSetBlock(w, {{kDemoWallCollisionMask, ShapeFiles::kCollisionMaskTypeId, true}});
                     })});
    return files;
}
