#pragma once
// The demo's opening: a short streamed cinematic the map's start queues,
// then the game camera following the walker, pulled in at the walls.
//   the game's configuration groups   one group ("Opening") holding the
//                                     streamed cinematic's configuration: not
//                                     full-screen, not loaded in the
//                                     background, the walker its initiator
//   Cinematics/<kDemoOpeningCinematic>.cin
//                                     the streamed cinematic: empty groups,
//                                     and its cinematic, whose events at 0,
//                                     1 and 2.5 s put viewport 0's camera at
//                                     the first point looking back along the
//                                     rooms (a cut), then at the second point
//                                     looking at the walker (the object the
//                                     cinematic plays for; a one-second
//                                     blend), then nothing; its "OnEnded"
//                                     makes the camera follow the first
//                                     player's entity with obstacle avoidance
//                                     (a one-second blend), its avoidance
//                                     mask the walls', and sets the follow's
//                                     settings (kDemoFollowSettings)
//   the map's started event           Play Cinematic in its queue mode, with
//                                     the streamed cinematic's GUID
//   Meshes/, GeomTemplates/           the wall slab, its own colours, with
//                                     collision, and its static-model template
//   CollisionMasks/, CollisionMaskSets/
//                                     the walls' mask, which the camera's
//                                     sweeps meet, and its set
//   region 0's static instances       the walls: beside the walker's path
//                                     where it turns, off it, where the eye
//                                     trailing it meets them
//   Meshes/, GeomTemplates/, regions 0 and 1's static instances
//                                     the rooms' walls (DemoRoomWalls)
//   region 0's points                 the cinematic's two points, one in
//                                     each of the region's rooms
// Also the length of the run that watches it (kDemoOpeningFrames).
#include "core/cGUID.h"
#include "tools/objectfile/CinematicFiles.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/RegionFiles.h"
#include "tools/objectfile/SceneFiles.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct DemoFile;

constexpr cGUID kDemoOpeningCinematic(70, 1);
constexpr int kDemoNumOpeningPoints = 2;
constexpr cGUID kDemoOpeningPoints[kDemoNumOpeningPoints] = {cGUID(71, 1), cGUID(71, 2)};
constexpr cGUID kDemoWallMesh(72, 1);
constexpr cGUID kDemoWallTemplate(73, 1);
constexpr uint32_t kDemoWallMeshId = 0x3A11;
// The walls' collision mask and its set. The camera's own moves pass
// through what is solid only to bodies (the disc's other mask): the walls'
// bit is one the camera's sweeps do not pass over.
constexpr cGUID kDemoWallCollisionMask(75, 1);
constexpr cGUID kDemoWallCollisionMaskSet(76, 1);
constexpr uint32_t kDemoWallCollisionBits = 0x4;
// The region holding the points and the walls.
constexpr int kDemoOpeningRegion = 0;

// The cinematic's events (ticks of 1/600 s) and the blend of the second
// point and of the following camera (seconds).
constexpr int kDemoOpeningEvents = 3;
constexpr int32_t kDemoOpeningEventTicks[kDemoOpeningEvents] = {0, 600, 1500};
constexpr float kDemoOpeningBlendSeconds = 1.0f;

// The follow camera's settings, camera variables of viewport 0's camera that
// the cinematic's end assigns once the camera follows the walker: the
// distance it keeps, the height above the walker's feet it looks at and the
// pitch it looks down at. Close and steep: the eye stays below the walls'
// tops, and trailing the walker about a metre behind it (across the floor)
// it looks down past the boxes and ramps at the walker, where from further
// back a box between them would hide it (nothing but the walls holds the
// eye back).
struct DemoFollowSetting
{
    int32_t selector;
    float value;
};
constexpr DemoFollowSetting kDemoFollowSettings[] = {{12, 2.6f}, {11, 0.5f}, {10, -65.0f}};

// Where the points stand (each looks along its forward row, up is +z). The
// second is where the following camera rests behind the walker standing
// still, so that the follow blends in without moving the eye.
struct DemoOpeningPoint
{
    std::array<float, 3> position;
    std::array<float, 3> forward;
};
constexpr DemoOpeningPoint kDemoOpeningPointFrames[kDemoNumOpeningPoints] = {
    {{-0.5f, 17.5f, 1.2f}, {0.0f, -1.0f, 0.0f}},
    {{-0.38f, 2.31f, 0.95f}, {0.894f, 0.447f, 0.0f}},
};

// The walls: each a slab standing on the first region's floor, from its
// lowest to its highest corner.
struct DemoWall
{
    cGUID guid;
    std::array<float, 3> min;
    std::array<float, 3> max;
};
constexpr int kDemoNumWalls = 2;
constexpr DemoWall kDemoWalls[kDemoNumWalls] = {
    {cGUID(74, 1), {-4.8f, 2.6f, -2.0f}, {-4.4f, 4.2f, 1.0f}},
    {cGUID(74, 2), {-4.8f, 4.2f, -2.0f}, {-4.4f, 5.8f, 1.0f}},
};

// The rooms' walls, slabs as high as the rooms (4 m) standing on the
// floors of regions 0 and 1: one along each long side of every room (their inner
// faces 0.2 m inside the room's sides, so the opening's walls stand against
// the first room's left one), and one across each end of the row of rooms
// between them. They carry the walls' mask: the walker's body and the
// camera's sweeps meet them. One mesh for the sides, one for the ends.
constexpr cGUID kDemoSideWallMesh(72, 2);
constexpr cGUID kDemoSideWallTemplate(73, 2);
constexpr uint32_t kDemoSideWallMeshId = 0x3A12;
constexpr cGUID kDemoEndWallMesh(72, 3);
constexpr cGUID kDemoEndWallTemplate(73, 3);
constexpr uint32_t kDemoEndWallMeshId = 0x3A13;
constexpr float kDemoRoomWallThickness = 0.2f;
// Region 0's or 1's room walls (none for other regions): per room its left
// and right side, then the end of the row the region holds, if any.
std::vector<DemoWall> DemoRoomWalls(int region);

// Map frames of the run that watches the opening with the walker's input:
// the walker's walk, then the following camera settled on it.
unsigned DemoOpeningFrames();
// The walker's controller script (WalkInputScript) with this run's length
// as its first line ("# frames N") and the streamed cinematic's GUID as
// the game's command line names it on the second ("# cinematic
// HHHHHHHHLLLLLLLL"), written beside the disc folder as this file name.
std::string OpeningInputScript();
constexpr const char* kDemoOpeningInputName = "opening-input.txt";

// The game's streamed-cinematic configuration lists, as the game file
// stores them (count, then each list's type id and block).
void DemoOpeningConfigGroups(ObjectFileWriter& w);
CinematicWriter::Config DemoOpeningConfig();
CinematicWriter::Cinematic DemoOpeningCinematic();
// Appends the actions that make viewport 0's camera follow the entity with
// obstacle avoidance (over a blend of the seconds given; 0 cuts), its
// avoidance mask the walls', and set the follow's settings
// (kDemoFollowSettings): the opening's end for the walker, a guest's
// assignment for its own figure.
void AddDemoFollowActions(std::vector<ScriptWriter::Body>& actions, const ScriptWriter::Body& entity,
                          float blendSeconds);
// Appends the opening's action to the actions of the map's started event.
void AddDemoOpeningStartedActions(std::vector<ScriptWriter::Body>& actions);
// The cinematic's two points, as the region holding them stores them.
RegionFiles::StoredGroup DemoOpeningPointGroup();
// Point i's block.
void DemoOpeningPointBlock(ObjectFileWriter& w, int point);
// The walls' static instances in the region.
std::vector<RegionFiles::StoredObject> DemoWallInstances(int region);
SceneFiles::StaticMesh DemoWallMesh();
SceneFiles::StaticModelTemplate DemoWallTemplate();
SceneFiles::StaticMesh DemoSideWallMesh();
SceneFiles::StaticMesh DemoEndWallMesh();
// The opening's files (the cinematic, the walls' meshes and templates, their
// collision mask and mask set).
std::vector<DemoFile> DemoOpeningFiles();
