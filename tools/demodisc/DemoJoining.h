#pragma once
// The demo's joining players: a player who joins without an entity (a
// second console's, in a network game) gets one of its own.
//   Games/ (inside)                     the game's "OnPlayerJoining",
//                                       which the players run when a
//                                       player joins a map: when
//                                       the joining slot holds no entity
//                                       (the event's first object), a
//                                       guest is spawned at the join point,
//                                       kept in object slot 0 and bound to
//                                       the joining slot (the event's first
//                                       argument); and its
//                                       "OnPlayerAssigned", which a
//                                       console runs when one of its own
//                                       players is given an entity: on a
//                                       network client (a guest's console,
//                                       given its guest by the host) viewport
//                                       0's camera follows that entity as
//                                       the host's follows the walker after
//                                       the opening (DemoOpening.h), on a
//                                       host or a single console nothing
//   EntityTemplates/                    the guest: the walker's model and
//                                       character controller (the walls and
//                                       boxes stop it), replicated
//                                       reliably by the peer that controls
//                                       it (network mode 0, as the walker):
//                                       the joining peer, to which the host
//                                       hands it, drives it and sends the
//                                       others its state every frame
//   StateMachines/                      the guest's machine: the walker's
//                                       walk by the stick of the player it
//                                       is bound to (the joining one), not
//                                       taking player slot 0
//   region 0's points                   the join point, over the floor of
//                                       the first room near its right-hand
//                                       wall, clear of the boxes, the ramp
//                                       and the walker's path
// The game file, read before any map, names region 0's point: a stand-in
// holds the name until the region loads, and its point then takes the
// stand-in's place. On a single console player 0 joins holding the walker
// (DemoWalker.h), so nothing is spawned there.
#include "core/cGUID.h"
#include "tools/demodisc/DemoGUID.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/RegionFiles.h"

#include <array>
#include <vector>

struct DemoFile;

constexpr cGUID kDemoGuestTemplate = DemoKeyedGUID(81, 1);
constexpr cGUID kDemoJoinPoint(81, 2);
constexpr cGUID kDemoGuestMachine(124, 1);
constexpr int kDemoJoinPointRegion = 0;
// Its walk straight ahead passes the first room's right-hand box on the
// wall's side; it stands as high over the floor as the guest's body rests,
// so that the guest spawns at rest.
constexpr std::array<float, 3> kDemoJoinPosition = {4.0f, 1.0f, -2.0f + kDemoWalkerProbeDepth};
// The object slot of the event's frame that holds the spawned guest.
constexpr int32_t kDemoGuestSlot = 0;

// The game's player-joining event.
ScriptWriter::Event DemoPlayerJoiningEvent();
// The game's player-assigned event.
ScriptWriter::Event DemoPlayerAssignedEvent();
// Gives the game its player-joining and player-assigned events; its other
// events stay as they are.
void AddDemoJoining(GameFiles::Game& game);
EntityFiles::Template DemoGuestTemplate();
// The region's group of the join point.
RegionFiles::StoredGroup DemoJoinPointGroup();
// The guest's template file.
std::vector<DemoFile> DemoJoiningFiles();
