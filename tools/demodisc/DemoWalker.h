#pragma once
// The demo disc's walker: an entity standing in the first room of region 0
// whose template has a small skeletal model with a looping walk (its root
// moves forward at kDemoWalkSpeed), the character controller selected from
// the start (its model's character physics controller walks the body, a
// box collider, over the floors and stops it at the walls) and a state
// machine that gives player 0 the walker and turns the player's stick into
// its movement:
//   on entering its one state (which it does when it is created): controller
//   0 goes to player slot 0, the slot gets the walker, the walk plays
//   (looping) and the root-motion scale target is 0, so nothing moves
//   before the first update;
//   on every update: the root-motion scale target is the stick's magnitude
//   (Controller State of the walker's player, button 26), and, while that is
//   above kDemoWalkDeadZone, the move and the desired heading are the
//   stick's angle (button 28), else the present desired heading.
// Also the controller script of a run that walks it (WalkInputScript).
#include "core/cGUID.h"
#include "tools/demodisc/DemoGUID.h"
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/ModelFiles.h"
#include "tools/objectfile/StateMachineFiles.h"

#include <array>
#include <string>
#include <vector>

struct DemoFile;

constexpr cGUID kDemoWalkerMesh(40, 1);
constexpr cGUID kDemoWalkerModelTemplate(41, 1);
constexpr cGUID kDemoWalkClip(42, 1);
constexpr cGUID kDemoWalkAnimation(43, 1);
constexpr cGUID kDemoWalkerTemplate = DemoKeyedGUID(44, 1);
constexpr cGUID kDemoWalkerMachine(45, 1);
constexpr cGUID kDemoWalker = DemoKeyedGUID(46, 1);
// The region it stands in, and where: on the first room's floor, facing +y,
// past the ramp and between the room's two boxes, so that its path (about
// two units forward, then one and a half to the left) passes neither them
// nor the ramp, in the view of a camera at its reset pose. Its walk to the
// left runs half a metre beyond the far side of the room's first box, not
// along it: the camera that trails it (DemoOpening.h) then looks past the
// box at it, where along the box's side the box's top would hide it.
constexpr int kDemoWalkerRegion = 0;
constexpr std::array<float, 3> kDemoWalkerPosition = {0.6f, 2.8f, -2.0f};
// Units a second its root moves forward, and the clip's length in seconds.
constexpr float kDemoWalkSpeed = 1.0f;
constexpr float kDemoWalkSeconds = 1.0f;
// The stick's magnitude above which the walker turns to the stick.
constexpr float kDemoWalkDeadZone = 0.2f;
// The controller variables the update sets (the common movement state's
// desired heading, move heading and root-motion scale target) and the
// Controller State buttons it reads (stick magnitude and angle).
constexpr int kDemoDesiredHeading = 0;
constexpr int kDemoMoveHeading = 3;
constexpr int kDemoScaleTarget = 10;
constexpr int kDemoStickMagnitude = 26;
constexpr int kDemoStickAngle = 28;
// The character controller's id (a sub-handle of no enumeration) that the
// template selects from the start.
constexpr uint32_t kDemoWalkerControllerId = 1;
// The body's collider: a box standing on the root node, as wide and deep as
// the drawn body and as tall, with its mass (kg).
constexpr const char* kDemoWalkerCollider = "body";
constexpr std::array<float, 3> kDemoWalkerColliderHalf = {0.25f, 0.25f, 0.5f};
constexpr float kDemoWalkerMass = 60.0f;
// What the body collides with: everything solid and the walls.
uint32_t DemoWalkerCollisionBits();
// How far its ground probe reaches below the body: the character stands on
// it, so the body rests about this far above the floor.
constexpr float kDemoWalkerProbeDepth = 0.1f;

// The body's colours (RGB565): its top and bottom, and its upright faces.
constexpr uint16_t kDemoWalkerColors[2] = {0xFD20, 0xB3E0};
ModelFiles::DynamicMesh DemoWalkerMesh(uint16_t topAndBottom = kDemoWalkerColors[0],
                                       uint16_t upright = kDemoWalkerColors[1]);
ModelFiles::DynamicModelTemplate DemoWalkerModelTemplate();
AnimationFiles::Clip DemoWalkClip();
AnimationFiles::Animation DemoWalkAnimation();
EntityFiles::Template DemoWalkerTemplate();
// The walker's template with the simple controller in place of the
// character controller: the entity moves by root motion alone, colliding
// with nothing (the figure that walks paths).
void DemoUseSimpleController(EntityFiles::Template& t);
StateMachineFiles::Machine DemoWalkerMachine();
// The walker's machine without its taking player slot 0: the entity walks by
// the stick of whichever player it is bound to.
StateMachineFiles::Machine DemoStickWalkMachine(const char* name);
EntityFiles::Entity DemoWalkerEntity();
// The update's values as polymorphic entries: the stick's magnitude (the
// root-motion scale target) and the heading toward the stick (the move and
// the desired heading).
void DemoWalkerSpeedValue(ObjectFileWriter& w);
void DemoWalkerHeadingValue(ObjectFileWriter& w);
// The walker's files (all but the region that places it).
std::vector<DemoFile> DemoWalkerFiles();

// The controller script of the walk: a Nunchuk connects, A dismisses the
// health-and-safety screen, and after the map has started the stick is held
// up for kDemoWalkForwardMs, then left until kDemoWalkLeftStopMs into that
// walk, when it is let go: the walker then stands inside the first room,
// short of its walls, however long the run goes on. Times are the
// script's (milliseconds since the remotes started). Under --retrace manual
// the map's first frame comes at kDemoMapStartMs (measured once) and map
// frames come 30 a second. Its first line is "# frames N", N the map frames
// that end the run kDemoWalkLeftMs into the walk to the left.
constexpr unsigned kDemoMapStartMs = 3570;
constexpr unsigned kDemoWalkStartMs = 4500;
constexpr unsigned kDemoWalkForwardMs = 2000;
constexpr unsigned kDemoWalkLeftMs = 1500;
constexpr unsigned kDemoWalkLeftStopMs = 3000;
constexpr unsigned kDemoMapFramesPerSecond = 30;
constexpr unsigned DemoWalkFrames()
{
    return (kDemoWalkStartMs + kDemoWalkForwardMs + kDemoWalkLeftMs - kDemoMapStartMs) * kDemoMapFramesPerSecond / 1000;
}
std::string WalkInputScript();
// The script is written beside the disc folder (not inside it), as this
// file name.
constexpr const char* kDemoWalkInputName = "walk-input.txt";
