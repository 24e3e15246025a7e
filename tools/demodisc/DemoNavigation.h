#pragma once
// The demo's navigation: each region's walkable floor and the pathfinder
// that walks it.
//   region 0 and 1's navigation blocks  the floors of the region's two
//                                       rooms on a one-metre grid, two
//                                       triangles a square, wound
//                                       counter-clockwise seen from above;
//                                       the squares under the boxes, the
//                                       ramps and the opening's walls are
//                                       left out. Edges along the rooms'
//                                       walls and round what is left out are
//                                       constrained (static); each portal
//                                       is a two-metre doorway in its wall.
//                                       Where the regions meet, the
//                                       doorway's edges lie at the same
//                                       places in both blocks, so the
//                                       floors join there.
//   region 1's points                   the goal, in the fourth room
//   EntityTemplates/, StateMachines/    the pathfinder: the walker's model
//                                       and simple controller; entering its
//                                       one state it plays the walk, faces
//                                       along the path it follows and asks
//                                       for a path from itself to the goal,
//                                       which it then follows
//   region 0's entities                 the pathfinder, in the first room
#include "core/cGUID.h"
#include "tools/demodisc/DemoGUID.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/RegionFiles.h"
#include "tools/objectfile/StateMachineFiles.h"

#include <array>
#include <string>
#include <vector>

struct DemoFile;

constexpr cGUID kDemoNavGoal(120, 1);
constexpr cGUID kDemoPathfinderTemplate = DemoKeyedGUID(121, 1);
constexpr cGUID kDemoPathfinderMachine(122, 1);
constexpr cGUID kDemoPathfinder = DemoKeyedGUID(123, 1);
constexpr int kDemoPathfinderRegion = 0;
constexpr int kDemoNavGoalRegion = 1;
// Where the pathfinder stands (first room, clear of the ramp, the boxes
// and the walls) and the goal (fourth room, beyond its boxes).
constexpr std::array<float, 3> kDemoPathfinderPosition = {-3.5f, 0.5f, -2.0f};
constexpr std::array<float, 3> kDemoNavGoalPosition = {0.5f, 36.5f, -2.0f};
// The agent size the pathfinder asks a path for.
constexpr float kDemoPathfinderRadius = 0.3f;
// The root-motion scale the pathfinder walks with (its walk moves the root
// kDemoWalkSpeed a second).
constexpr float kDemoPathfinderPace = 2.5f;
// How far ahead on its path it steers, in seconds of its walk.
constexpr float kDemoPathfinderLookAhead = 0.25f;
constexpr float kDemoPathfinderHeight = 1.0f;
// The doorways' half width, about x = 0.
constexpr float kDemoDoorwayHalf = 1.0f;

// The navigation block of region 0 or 1.
RegionFiles::NavBlock DemoNavBlock(int region);
// Gives region 0 or 1 its navigation block and, in the goal's region, the
// goal's point group.
void AddDemoNavigation(int region, RegionFiles::Region& r);
// A region's group of one point: its name, its place (facing +y, upright)
// and the stored word that follows the frame.
RegionFiles::StoredGroup DemoPointGroup(const cGUID& guid, const std::string& name, const std::array<float, 3>& at,
                                        uint32_t spare);
// The region's group of the goal point.
RegionFiles::StoredGroup DemoNavGoalGroup();
EntityFiles::Template DemoPathfinderTemplate();
StateMachineFiles::Machine DemoPathfinderMachine();
EntityFiles::Entity DemoPathfinderEntity();
// The pathfinder's template and machine files.
std::vector<DemoFile> DemoPathfinderFiles();
