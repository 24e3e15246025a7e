/*
 * Builds the walkable floor of two regions as flagged triangles, and a pathfinder entity that
 * looks for a path over them to a goal point and walks it. Placed things and walls become
 * rectangles, a grid marks the one-metre squares clear of them, and each open square of a region
 * yields two triangles. The pathfinder takes the walker's template with a machine of its own,
 * which keeps asking for a path on its updates until one is found. Much of the data holds closures
 * that run only when a file is written, so they capture their values by copy.
 */
#include "tools/demodisc/DemoNavigation.h"

#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/world/ePoint.h"
#include "engine/world/ePointGroup.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/script/gcStateMachine.h"
#include "game/value/gcValBinaryOp.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <algorithm>
#include <string>

namespace
{
using W = ObjectFileWriter;

// The floor grid: one-metre squares over the four rooms, x across a room,
// y along the rooms.
constexpr int kNavColumns = static_cast<int>(kDemoRoomMax[0] - kDemoRoomMin[0]);
// The rooms' width and length must be whole metres. The casts drop a fraction, and since rows are
// numbered through all rooms, a lost part of a row would also shift every later room against the
// boxes and walls.
constexpr int kNavRowsPerRoom = static_cast<int>(kDemoRoomMax[1] - kDemoRoomMin[1]);
constexpr int kNavRowsPerRegion = 2 * kNavRowsPerRoom;
constexpr int kNavRows = 2 * kNavRowsPerRegion;
// The boxes and the ramps are two metres across.
constexpr float kNavPlacedHalf = 1.0f;

// An axis-aligned rectangle on the floor. The overlap test relies on x0 < x1 and y0 < y1.
struct NavRect
{
    float x0, y0, x1, y1;
};

// What stands on the floors: the placed boxes and ramps of both regions
// and the opening's walls.
std::vector<NavRect> NavFootprints()
{
    std::vector<NavRect> out;
    // Both regions' placements go into one list, because the grid spans both. Heights are dropped:
    // whatever stands on the floor blocks its squares, a ramp as much as a box.
    for (int region = 0; region < 2; ++region)
        for (const DemoPlacement& p : DemoPlacements(region))
            out.push_back({p.position[0] - kNavPlacedHalf, p.position[1] - kNavPlacedHalf,
                           p.position[0] + kNavPlacedHalf, p.position[1] + kNavPlacedHalf});
    for (const DemoWall& wall : kDemoWalls)
        out.push_back({wall.min[0], wall.min[1], wall.max[0], wall.max[1]});
    return out;
}

// Which squares are free to stand on, and between which neighbours one may step. It is filled once
// by the constructor and only read afterwards.
class NavFloorGrid
{
public:
    NavFloorGrid()
    {
        const std::vector<NavRect> footprints = NavFootprints();
        for (int row = 0; row < kNavRows; ++row)
            for (int column = 0; column < kNavColumns; ++column)
            {
                const float x0 = X(column), y0 = Y(row);
                // A square is open only when no footprint overlaps it, even in part. The
                // comparisons are strict, so touching edges do not count: a box centred at x 3
                // covers 2 to 4, closes the squares starting at 2 and 3, and leaves those at 1 and
                // 4 open.
                m_open[row][column] = std::none_of(footprints.begin(), footprints.end(), [&](const NavRect& r) {
                    return x0 < r.x1 && x0 + 1.0f > r.x0 && y0 < r.y1 && y0 + 1.0f > r.y0;
                });
            }
    }
    static float X(int column) { return kDemoRoomMin[0] + static_cast<float>(column); }
    static float Y(int row) { return kDemoRoomMin[1] + static_cast<float>(row); }
    bool Open(int row, int column) const
    {
        // The range tests come first so that the array is never read outside its bounds. A square
        // off the grid counts as closed, which is how the outer edges of the floor become walls.
        return row >= 0 && row < kNavRows && column >= 0 && column < kNavColumns && m_open[row][column];
    }
    // Whether one can step from the square to its neighbour (row and
    // column steps of -1, 0 or 1, one of them 0): the neighbour is open
    // and, across a wall between rooms, the step is within the doorway.
    bool Passes(int row, int column, int rowStep, int columnStep) const
    {
        if (!Open(row, column) || !Open(row + rowStep, column + columnStep))
            return false;
        if (rowStep == 0)
            return true;
        // The row whose lower edge is crossed, so that a step up and the step back down test the
        // same line. With 10 rows to a room, going from row 9 to 10 and from 10 to 9 both give 10,
        // a multiple of the room's rows and therefore a wall between rooms.
        const int wallRow = rowStep > 0 ? row + 1 : row;
        if (wallRow % kNavRowsPerRoom != 0)
            return true;
        // The whole square has to fit in the doorway, which is centred on x 0. With a half width
        // of 1, the squares starting at -1 and 0 pass and the one starting at 1 does not.
        const float x0 = X(column);
        return x0 >= -kDemoDoorwayHalf && x0 + 1.0f <= kDemoDoorwayHalf;
    }

private:
    bool m_open[kNavRows][kNavColumns] = {};
};

// Flag i belongs to the edge from corner i to the next corner, with flag 2 closing the triangle
// back to corner 0. Callers must list corners and flags in matching order. All corners lie at the
// floor's height.
RegionFiles::NavTriangle NavFloorTriangle(const std::array<float, 2> (&corners)[3], const bool (&walls)[3])
{
    RegionFiles::NavTriangle t;
    for (int i = 0; i < 3; ++i)
    {
        t.corners[i][0] = corners[i][0];
        t.corners[i][1] = corners[i][1];
        t.corners[i][2] = kDemoRoomMin[2];
        t.constrained[i] = walls[i];
        t.constrainedStatic[i] = walls[i];
    }
    return t;
}

// An entity reference to the entity whose machine runs (parameter 0).
void PathfinderSelf(W& w)
{
    ReferenceFiles::Entity e;
    e.primary = 1;
    ReferenceFiles::EntityBlock(w, e);
}

// The value is held in the closure, and the node is written only when the closure runs.
ScriptWriter::Body PathfinderNumber(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

// Serves both as the target of a SetValue and as an operand of a comparison.
ScriptWriter::Body PathfinderVariable(int variable)
{
    return [variable](W& w) { ValueWriter::EntityControllerVariableNode(w, PathfinderSelf, variable); };
}

// The controller variables the pathfinder sets: the root-motion scale
// target, how far ahead on the path it steers (seconds) and facing along
// the followed path.
constexpr int kPathfinderScaleTarget = 10;
constexpr int kPathfinderLookAhead = 14;
// Doubles as the machine's mark that a path is being followed: the update handler compares it with
// 0.5.
constexpr int kPathfinderFacePath = 19;
} // namespace

// Covers the region's own rows only: with 10 rows to a room, region 0 takes rows 0 to 19 and
// region 1 rows 20 to 39. A region without open squares gives a block without triangles.
RegionFiles::NavBlock DemoNavBlock(int region)
{
    // Built on the first call and shared by both regions. It has to span them both, since an edge
    // on the border between regions is judged by the square on its far side; the doorway there
    // stays open in both blocks.
    static const NavFloorGrid grid;
    RegionFiles::NavBlock block;
    block.version = 2;
    for (int row = region * kNavRowsPerRegion; row < (region + 1) * kNavRowsPerRegion; ++row)
        for (int column = 0; column < kNavColumns; ++column)
        {
            if (!grid.Open(row, column))
                continue;
            const float x0 = NavFloorGrid::X(column), x1 = x0 + 1.0f;
            const float y0 = NavFloorGrid::Y(row), y1 = y0 + 1.0f;
            // The square's two triangles share its rising diagonal; each
            // edge that leads nowhere one may step is a wall.
            const std::array<float, 2> low[3] = {{x0, y0}, {x1, y0}, {x1, y1}};
            // The low triangle owns the square's lower and right edges, the high one its upper and
            // left edges. The diagonal is never a wall, or the square would be cut in two.
            const bool lowWalls[3] = {!grid.Passes(row, column, -1, 0), !grid.Passes(row, column, 0, 1), false};
            block.triangles.push_back(NavFloorTriangle(low, lowWalls));
            const std::array<float, 2> high[3] = {{x0, y0}, {x1, y1}, {x0, y1}};
            const bool highWalls[3] = {false, !grid.Passes(row, column, 1, 0), !grid.Passes(row, column, 0, -1)};
            block.triangles.push_back(NavFloorTriangle(high, highWalls));
        }
    return block;
}

// Overwrites the region's navigation block but adds to its groups, so a second call for the goal's
// region would insert the goal twice. The groups already there move back by one place.
void AddDemoNavigation(int region, RegionFiles::Region& r)
{
    r.base.navigation = 1;
    r.base.navBlock = DemoNavBlock(region);
    // Before the entities, whose machines name it.
    if (region == kDemoNavGoalRegion)
        r.base.groups.insert(r.base.groups.begin(), DemoNavGoalGroup());
}

RegionFiles::StoredGroup DemoPointGroup(const cGUID& guid, const std::string& name, const std::array<float, 3>& at,
                                        uint32_t spare)
{
    RegionFiles::StoredGroup points;
    points.typeId = ePointGroup::Type()->GetTypeId();
    // The closure copies name, position and spare value, since the references passed in may be
    // gone when it runs.
    points.objects.push_back({ePoint::Type()->GetTypeId(), guid, [name, at, spare](W& w) {
                                  w.BeginBlock(2);
                                  w.ObjectPart(name);
                                  w.F32(at[0]).F32(at[1]).F32(at[2]);
                                  // Three unit axes, so the point is not rotated.
                                  w.F32(1.0f).F32(0.0f).F32(0.0f);
                                  w.F32(0.0f).F32(1.0f).F32(0.0f);
                                  w.F32(0.0f).F32(0.0f).F32(1.0f);
                                  w.U32(spare);
                                  w.EndBlock();
                              }});
    return points;
}

RegionFiles::StoredGroup DemoNavGoalGroup()
{
    return DemoPointGroup(kDemoNavGoal, "Path goal", kDemoNavGoalPosition, 0x0040FF40u);
}

EntityFiles::Template DemoPathfinderTemplate()
{
    EntityFiles::Template t = DemoWalkerTemplate();
    t.name = "Pathfinder";
    // It walks its path with the simple controller, which keeps it at the
    // path's height: nothing stands in its way on the walkable floor.
    DemoUseSimpleController(t);
    t.stateMachine = {gcStateMachine::Type()->GetTypeId(), kDemoPathfinderMachine, true};
    return t;
}

// One state with two handlers: entering activates the entity and holds it still, and updates
// search until a path is found. The scale target goes from 0 to the walking pace when a path is
// found and back to 0 at the goal.
StateMachineFiles::Machine DemoPathfinderMachine()
{
    using Body = ScriptWriter::Body;
    // Sets the handler to run the actions in turn.
    const auto run = [](StateMachineFiles::Handler& h, const std::vector<Body>& actions) {
        // The count and the actions come from the same list, so the number written ahead always
        // matches what follows.
        h.kind = 1;
        h.count = static_cast<uint32_t>(actions.size());
        h.actions = [actions](W& w) {
            for (const Body& action : actions)
                action(w);
        };
    };
    const auto list = [](const std::vector<Body>& actions) {
        return ActionWriter::ListOf{static_cast<uint32_t>(actions.size()), [actions](W& w) {
                                        for (const Body& action : actions)
                                            action(w);
                                    }};
    };
    StateMachineFiles::State finding;
    finding.name = "Finding";
    finding.sub = StateMachineFiles::StateSub(0);
    StateMachineFiles::Handler enter;
    enter.message = StateMachineFiles::kEnterMessage;
    run(enter, {
                   [](W& w) {
                       ActionWriter::EntityActivate a;
                       a.entity = PathfinderSelf;
                       a.operation = 0; // activate
                       a.scope = 0;     // the entity named
                       ActionWriter::EntityActivateNode(w, a);
                   },
                   [](W& w) {
                       ActionWriter::SetValue(w, 0, PathfinderVariable(kPathfinderScaleTarget), PathfinderNumber(0.0f));
                   },
               });
    // The floors come in with the regions, after the entity: until it
    // follows a path (it faces along one), every update asks for one; the
    // first found starts the walk.
    const Body findPath = [](W& w) {
        ActionWriter::NavMeshOp a;
        a.version = 2;
        a.flags = 0x8; // follow the path found
        a.entity = PathfinderSelf;
        a.radius = PathfinderNumber(kDemoPathfinderRadius);
        a.height = PathfinderNumber(kDemoPathfinderHeight);
        a.op = 0;
        // The type id says which kind of reference follows, so it must change together with the
        // block written after it.
        a.startObject = [](W& o) {
            o.TypeId(gcDesiredEntity::Type()->GetTypeId());
            PathfinderSelf(o);
        };
        a.goalObject = [](W& o) {
            o.TypeId(gcDesiredPoint::Type()->GetTypeId());
            ReferenceFiles::Common c;
            c.object = {ePoint::Type()->GetTypeId(), kDemoNavGoal, false};
            ReferenceFiles::CommonBlock(o, c);
        };
        a.followStart = PathfinderNumber(0.0f);
        a.followSpeed = PathfinderNumber(1.0f);
        // At the goal it stops.
        a.onCompleted.count = 1;
        a.onCompleted.actions = [](W& o) {
            ActionWriter::SetValue(o, 0, PathfinderVariable(kPathfinderScaleTarget), PathfinderNumber(0.0f));
        };
        ActionWriter::NavMeshOpNode(w, a);
    };
    // Run once, when the search succeeds. Its last action sets the face-path variable to 1, which
    // ends the searching.
    const std::vector<Body> walk = {
        [](W& w) {
            ActionWriter::EntityPlayAnimation a;
            a.entity = PathfinderSelf;
            a.animation = [](W& o) {
                o.BeginBlock(2);
                ReferenceFiles::Base(o);
                o.BeginBlock(3).S32(7);
                o.StoredHandle(0, eAnimation::Type()->GetTypeId(), kDemoWalkAnimation.m_high,
                               kDemoWalkAnimation.m_low, 0, "", true);
                o.EndBlock();
                o.EndBlock();
            };
            a.startPhase = PathfinderNumber(0.0f);
            ActionWriter::EntityPlayAnimationNode(w, a);
        },
        [](W& w) {
            ActionWriter::SetValue(w, 0, PathfinderVariable(kPathfinderScaleTarget),
                                   PathfinderNumber(kDemoPathfinderPace));
        },
        [](W& w) {
            ActionWriter::SetValue(w, 0, PathfinderVariable(kPathfinderLookAhead),
                                   PathfinderNumber(kDemoPathfinderLookAhead));
        },
        [](W& w) { ActionWriter::SetValue(w, 0, PathfinderVariable(kPathfinderFacePath), PathfinderNumber(1.0f)); },
    };
    StateMachineFiles::Handler update;
    update.message = StateMachineFiles::SystemMessage(2); // update
    // Captured by copy because the machine is returned before this runs, when the local closures
    // no longer exist.
    run(update, {[=](W& w) {
            const Body notYet = [](W& o) {
                ValueWriter::BinaryOpNode(o, gcValBinaryOp::kGreater, PathfinderNumber(0.5f),
                                          PathfinderVariable(kPathfinderFacePath));
            };
            // The search is itself the inner condition. While the variable is 0, 0.5 > 0 holds and
            // a search is made; if it fails nothing changes and the next update tries again. After
            // a success 0.5 > 1 is false. Nothing here resets the variable, so reaching the goal
            // starts no new search.
            ActionWriter::Evaluation(w, notYet,
                                     list({[=](W& o) { ActionWriter::Evaluation(o, findPath, list(walk), {}); }}),
                                     {});
        }});
    finding.handlers = {enter, update};
    StateMachineFiles::Machine m;
    m.name = "Pathfinder";
    // An index into the states listed below.
    m.defaultState = 0;
    m.states = {finding};
    return m;
}

EntityFiles::Entity DemoPathfinderEntity()
{
    EntityFiles::Entity e;
    e.name = "Pathfinder";
    e.entityTemplate = {gcEntityTemplate::Type()->GetTypeId(), kDemoPathfinderTemplate};
    e.loadTemplate = true;
    const std::array<float, 3>& p = kDemoPathfinderPosition;
    // The position, then three unit axes: the entity stands unrotated.
    const float pose[12] = {p[0], p[1], p[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(pose), std::end(pose), std::begin(e.pose));
    return e;
}

// The template refers to the machine by the same GUID under which the machine is stored here, so
// the two must stay in step. The entity is not among these files; DemoPathfinderEntity returns it
// separately.
std::vector<DemoFile> DemoPathfinderFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoPathfinderTemplate),
                     EntityFiles::TemplateFile(kDemoPathfinderTemplate, DemoPathfinderTemplate())});
    files.push_back({DiscPath(gcStateMachine::Type(), kDemoPathfinderMachine),
                     StateMachineFiles::MachineFile(kDemoPathfinderMachine, DemoPathfinderMachine())});
    return files;
}
