// Entry point of the runtime executable.
//
// Host options (the stand-in's settings, never seen by the game) are the
// arguments "--name value"; `game --help` lists them. Everything else is the
// game's own command line. The program returns 0 when the game ran to its
// end, 1 when the game or its start map could not be loaded, a capture
// could not be written or a network game's link to its host failed, 2 for
// a host option it refuses (or a disc folder, the default one included,
// that cannot be read), and -1 when start-up failed.
#include "core/cBuildInfo.h"
#include "core/cPlatformMalloc.h"
#include "core/cRandom.h"
#include "core/cUpdateOS.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationController.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/config/eConfigBase.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/geom/eLightInstance.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/world/eRoom.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcCamera.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameCore.h"
#include "game/runtime/gcMap.h"
#include "game/save/gcBackgroundSave.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/script/gcExpressionList.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcNetDropReport.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetMessageTable.h"
#include "network/nwMsgCounts.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"
#include "math/mSphere.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sdk/ai/AIHost.h"
#include "sdk/ax/AXHost.h"
#include "sdk/dvd/DVD.h"
#include "sdk/gx/GXHost.h"
#include "sdk/nand/NANDHost.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSReset.h"
#include "sdk/os/OSThread.h"
#include "sdk/os/OSTime.h"
#include "sdk/net/NETHost.h"
#include "sdk/sc/SCHost.h"
#include "sdk/vi/VIHost.h"
#include "sdk/wpad/WPADHost.h"

namespace
{
// A handler takes an option's value; it answers null, or why it refuses the
// value (and then changes nothing). The reason completes "'value' ...".
// Handlers make and write nothing: the folders and the file the options name
// are made once the whole command line has been checked (MakeOutputs), so
// that a line refused leaves them as they were.
using HostOptionHandler = const char* (*)(const char* name, const char* value);

struct HostOption
{
    const char* name;
    const char* value; // how the value looks, for the help
    const char* help;
    HostOptionHandler apply;
};

// The disc folder, the default one included, is checked before start-up, so
// that a disc that cannot be read is blamed on the folder and not on the
// first file start-up looks for.
bool g_discGiven = false;

const char* ApplyDisc(const char*, const char* folder)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return "is not a readable folder";
    closedir(dir);
    DVDHostSetRoot(folder);
    g_discGiven = true;
    return nullptr;
}

constexpr const char* kNotAFolderToWrite = "is not a folder that can be made or written";

// Whether the folder is one that can be written, or could be made with the
// folders above it that are missing: the nearest part of its path that is
// there must be a folder that can be written. Nothing is made.
bool FolderCanBeMade(const char* folder)
{
    std::filesystem::path path = *folder ? folder : ".";
    std::error_code error;
    while (!std::filesystem::exists(path, error))
    {
        std::filesystem::path above = path.parent_path();
        if (above.empty())
            above = ".";
        if (above == path)
            return false;
        path = above;
    }
    return std::filesystem::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Makes the folder with the folders above it that are missing; true when it
// is then a folder that can be written.
bool MakeFolder(const char* folder)
{
    const std::string path = *folder ? folder : ".";
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Whether the file could be written: one that is there (not a folder) may be
// written, or its folder is one that files can be made in. Nothing is made.
bool FileCanBeWritten(const char* file)
{
    struct stat st{};
    if (stat(file, &st) == 0)
        return !S_ISDIR(st.st_mode) && access(file, W_OK) == 0;
    if (errno != ENOENT)
        return false;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const std::string in = folder.empty() ? "." : folder.string();
    std::error_code error;
    return std::filesystem::is_directory(in, error) && access(in.c_str(), W_OK | X_OK) == 0;
}

// The flash folder (made when the command line has been checked). Checked
// here, so that a flash that cannot be used is blamed on the option and not
// on the start-up of video, which brings the flash up.
const char* g_flashDir = nullptr;

const char* ApplyFlash(const char*, const char* folder)
{
    if (!FolderCanBeMade(folder))
        return kNotAFolderToWrite;
    g_flashDir = folder;
    return nullptr;
}

// Where a manual time base starts: a second in, as a console's clock is never
// at zero.
constexpr OSTime kManualStartTime = OSSecondsToTicks(1);

const char* ApplyRetrace(const char*, const char* mode)
{
    if (std::strcmp(mode, "manual") == 0)
    {
        // Time moves with the retraces alone, from the same start every
        // run, and the workers' pieces of work take none of it: a run is
        // the same frames and the same sound every time.
        OSSetManualTime(true);
        OSSetTime(kManualStartTime);
        // The generators seed from the clock, and this clock starts at the
        // same point every run: so do they (the smoke's puffs, sound
        // choices, handle serials), whenever the program was started.
        const unsigned seed = static_cast<unsigned>(OSTicksToMilliseconds(kManualStartTime) / 1000);
        cSetIRandSeed(seed, 0);
        cSetRandomSeed(seed, 0);
        OSHostSetLockstep(true);
        VIHostSetClockMode(VIClockMode::Manual);
    }
    else if (std::strcmp(mode, "real") == 0)
        VIHostSetClockMode(VIClockMode::RealTime);
    else
        return "is neither real nor manual";
    return nullptr;
}

const char* ApplyConsoleSetting(const char* name, const char* value)
{
    return SCHostApplyOption(name, value) > 0 ? nullptr : "is not one of its values";
}

// A bad script names its line; the reason is kept here for the refusal.
char g_inputError[320];

bool g_inputGiven = false;

const char* ApplyInput(const char*, const char* file)
{
    WPADScriptError error;
    if (WPADHostLoadScriptFile(file, &error))
    {
        g_inputGiven = true;
        return nullptr;
    }
    if (error.line)
        std::snprintf(g_inputError, sizeof g_inputError, "is a bad input script: line %u: %s", error.line, error.message);
    else
        std::snprintf(g_inputError, sizeof g_inputError, "is a bad input script: %s", error.message);
    return g_inputError;
}

// A test's tool: the controller script's clock stands at 0 until the
// program has printed lines containing these texts, in this order (a line
// counts for one text at most); from then on each map frame moves it on by
// a frame's time, so that a slow build plays the script over as many map
// frames as a quick one.
constexpr int kMaxInputAfter = 4;
const char* g_inputAfter[kMaxInputAfter] = {};
int g_inputAfterCount = 0;
std::atomic<int> g_inputAfterSeen{0};

const char* ApplyInputAfter(const char*, const char* text)
{
    if (!*text)
        return "is empty";
    if (g_inputAfterCount == kMaxInputAfter)
        return "is one text too many (at most 4)";
    g_inputAfter[g_inputAfterCount++] = text;
    return nullptr;
}

// Hears every reported line, from whichever thread reports it.
void CountInputAfterLine(const char* line)
{
    int seen = g_inputAfterSeen.load();
    if (seen < g_inputAfterCount && std::strstr(line, g_inputAfter[seen]))
        g_inputAfterSeen.compare_exchange_strong(seen, seen + 1);
}

// At each map frame counted.
void AdvanceInputAfter()
{
    if (g_inputAfterCount > 0 && g_inputAfterSeen.load() == g_inputAfterCount)
        WPADHostAdvanceScript(std::llround(eConfigBase::s_fMaxFrameTime * OS_TIMER_CLOCK));
}

// Captured frames: whether --capture was given and its folder (empty: no
// capture; made when the command line has been checked), every how many
// shown frames, and whether --capture-every was given.
bool g_captureGiven = false;
const char* g_captureDir = "";
uint32_t g_captureEvery = 1;
bool g_captureEveryGiven = false;

const char* ApplyCapture(const char*, const char* folder)
{
    if (*folder && !FolderCanBeMade(folder))
        return kNotAFolderToWrite;
    g_captureGiven = true;
    g_captureDir = folder;
    return nullptr;
}

// A number of decimal digits alone (no sign, no blanks) from min to max into
// *out; false (nothing written) for anything else.
bool ParseDecimal(const char* text, unsigned long min, unsigned long max, uint32_t* out)
{
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*end != '\0' || errno != 0 || n < min || n > max)
        return false;
    *out = static_cast<uint32_t>(n);
    return true;
}

// A count from 1 to max.
bool ParseCount(const char* text, unsigned long max, uint32_t* out)
{
    return ParseDecimal(text, 1, max, out);
}

const char* ApplyCaptureEvery(const char*, const char* count)
{
    if (!ParseCount(count, 1000000, &g_captureEvery))
        return "is not a number from 1 to 1000000";
    g_captureEveryGiven = true;
    return nullptr;
}

// The host port the game's network port opens (0: a free one, reported).
const char* ApplyNetPort(const char*, const char* port)
{
    uint32_t n = 0;
    if (!ParseDecimal(port, 0, 65535, &n))
        return "is not a port from 0 to 65535";
    NETHostSetPortMap(static_cast<int>(n));
    if (n == 0)
        return nullptr;
    // A port another program holds passes (a free one is bound then, and
    // reported); one that cannot be bound at all is refused now.
    return NETHostCheckBind();
}

const char* ApplyNetBind(const char*, const char* address)
{
    if (!NETHostSetBindAddress(address))
        return "is not a dotted IPv4 address";
    return NETHostCheckBind();
}

// A fault of the flash stand-in, "CALL:N:RESULT": the Nth call of that kind
// from the start of the run answers RESULT instead of doing its work (for
// reads and writes, a RESULT of 0 or more cuts the transfer to that many
// bytes).
const char* ApplyFlashFault(const char*, const char* fault)
{
    static const struct
    {
        const char* name;
        NANDHostCall call;
    } kCalls[] = {
        {"init", NANDHostCall::Init},         {"gethomedir", NANDHostCall::GetHomeDir},
        {"create", NANDHostCall::Create},     {"open", NANDHostCall::Open},
        {"close", NANDHostCall::Close},       {"read", NANDHostCall::Read},
        {"write", NANDHostCall::Write},       {"delete", NANDHostCall::Delete},
        {"move", NANDHostCall::Move},         {"getstatus", NANDHostCall::GetStatus},
        {"gettype", NANDHostCall::GetType},   {"readdir", NANDHostCall::ReadDir},
        {"check", NANDHostCall::Check},       {"freeblocks", NANDHostCall::FreeBlocks},
    };
    static constexpr const char* kForm =
        "is not CALL:N:RESULT (CALL a flash call such as write or read, N from 1 to 1000000000, RESULT a 32-bit "
        "integer)";
    const char* first = std::strchr(fault, ':');
    const char* second = first ? std::strchr(first + 1, ':') : nullptr;
    if (!second)
        return kForm;
    const std::string name(fault, first);
    const std::string nth(first + 1, second);
    const char* result = second + 1;
    const auto* known = std::find_if(std::begin(kCalls), std::end(kCalls),
                                     [&](const auto& c) { return name == c.name; });
    uint32_t n = 0;
    if (known == std::end(kCalls) || !ParseCount(nth.c_str(), 1000000000, &n))
        return kForm;
    // A sign may come first, a blank may not.
    const char* digits = *result == '-' || *result == '+' ? result + 1 : result;
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return kForm;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(result, &end, 10);
    if (end == result || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return kForm;
    NANDHostInject(known->call, n, static_cast<int32_t>(value));
    return nullptr;
}

// The sound capture's file (empty: none; written when the command line has
// been checked), named when the capture stops.
constexpr const char* kNotAFileToWrite = "cannot be written";
std::string g_audioCaptureFile;

const char* ApplyAudioCapture(const char*, const char* file)
{
    if (*file && !FileCanBeWritten(file))
        return kNotAFileToWrite;
    g_audioCaptureFile = file;
    return nullptr;
}

// Map frames: how many ran, how many regions the map's slots held at the
// last of them, and after how many the power button is pressed (0: never).
uint32_t g_mapFrames = 0;
// Stereo samples a second of a sound capture.
constexpr double kCapturedSoundRate = 32000.0;
int g_regionsLoaded = 0;
uint32_t g_frameLimit = 0;
// At the last map frame: the static models it culled, the placed lights
// switched on and the entities in the world.
uint32_t g_staticModels = 0;
uint32_t g_lightsOn = 0;
uint32_t g_entities = 0;
// At the last map frame: the models of the map's world whose primary layer
// plays and whose pose changed since the frame before, the bodies of the
// simulated controllers in the physics world's rings, and how many of those
// are asleep.
uint32_t g_animatedModels = 0;
uint32_t g_simulatedBodies = 0;
uint32_t g_asleepBodies = 0;

// Each simulated body seen over the counted map frames: its height when
// first seen, the lowest it came, and whether it moved while awake. A body
// that fell counts when it came down by at least a metre and moved before it
// slept (one that starts asleep and never moves does not).
struct BodyFall
{
    const eRigidBodyState* body;
    mVec3 last;
    float startHeight;
    float lowest;
    bool moved;
};
constexpr int kMaxTrackedBodies = 256;
constexpr float kFallenDistance = 1.0f;
BodyFall g_falls[kMaxTrackedBodies];
int g_numFalls = 0;

void TrackFall(const eRigidBodyState& body, bool asleep)
{
    const mVec3& position = body.GetPosition();
    for (int i = 0; i < g_numFalls; ++i)
        if (g_falls[i].body == &body)
        {
            BodyFall& fall = g_falls[i];
            fall.moved = fall.moved || (!asleep && !(position == fall.last));
            fall.lowest = std::min(fall.lowest, position.z);
            fall.last = position;
            return;
        }
    if (g_numFalls < kMaxTrackedBodies)
        g_falls[g_numFalls++] = {&body, position, position.z, position.z, false};
}

// The map's entities moved by their bodies (primary controller the
// rigid-body one) at the last counted frame: how many, and where they stand
// on average. On a peer that follows the bodies another peer simulates, they
// stand where that peer has them.
struct RigidEntities
{
    int count = 0;
    mVec3 sum{0.0f, 0.0f, 0.0f};
};
RigidEntities g_rigidEntities;

uint32_t CountFallenBodies()
{
    uint32_t fallen = 0;
    for (int i = 0; i < g_numFalls; ++i)
        if (g_falls[i].moved && g_falls[i].startHeight - g_falls[i].lowest >= kFallenDistance)
            ++fallen;
    return fallen;
}

// The pose each model had at the frame before, as a digest of its node
// frames, for as many models as fit; the table lives as long as the program.
struct ModelPose
{
    const eDynamicModel* model;
    uint32_t digest;
};
constexpr int kMaxTrackedModels = 256;
ModelPose g_poses[kMaxTrackedModels];
int g_numPoses = 0;

// A digest of the model's node frames: their axes' and positions' x, y and
// z (each vector's fourth lane is padding nothing writes).
uint32_t PoseDigest(const eDynamicModel& model)
{
    const cArray<mOCS>& frames = model.GetDynamicModelUpdateState().m_nodeFrames;
    uint32_t digest = 2166136261u;
    const auto add = [&digest](const mVec3& v) {
        for (const float f : {v.x, v.y, v.z})
        {
            uint8_t bytes[sizeof f];
            std::memcpy(bytes, &f, sizeof f);
            for (const uint8_t b : bytes)
                digest = (digest ^ b) * 16777619u;
        }
    };
    for (int i = 0; i < frames.GetSize(); ++i)
    {
        const mOCS& frame = frames[i];
        add(frame.basis.right);
        add(frame.basis.forward);
        add(frame.basis.up);
        add(frame.position);
    }
    return digest;
}

// Whether the model's pose differs from the one it had at the frame before
// (a model seen for the first time has changed); the new pose is kept.
bool PoseChanged(const eDynamicModel& model)
{
    const uint32_t digest = PoseDigest(model);
    for (int i = 0; i < g_numPoses; ++i)
        if (g_poses[i].model == &model)
        {
            const bool changed = g_poses[i].digest != digest;
            g_poses[i].digest = digest;
            return changed;
        }
    if (g_numPoses < kMaxTrackedModels)
        g_poses[g_numPoses++] = {&model, digest};
    return true;
}

bool PlaysPrimaryLayer(const eDynamicModel& model)
{
    const cArray<eModelAnimationController>& layers = model.GetAnimationControllers();
    const eModelAnimationState* current = layers.GetSize() > 0 ? layers[0].m_pCurrent : nullptr;
    return current && current->m_animation.Get();
}

void CountMovingThings(const gcMap& map)
{
    g_animatedModels = 0;
    g_rigidEntities = RigidEntities{};
    for (const gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
    {
        const eDynamicModel* model = entity->GetModel();
        if (model && model->GetWorld() && model->GetWorld() == map.GetWorld() && PlaysPrimaryLayer(*model) &&
            PoseChanged(*model))
            ++g_animatedModels;
        const gcEntityController* primary = entity->GetPrimaryController();
        if (primary && primary->IsA(gcRigidBodyController::Type()) && entity->GetWorld() == map.GetWorld())
        {
            ++g_rigidEntities.count;
            g_rigidEntities.sum.Add(g_rigidEntities.sum, entity->GetPosition());
        }
        entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
    }
    g_simulatedBodies = 0;
    g_asleepBodies = 0;
    const ePhysics* physics = ePhysics::Get();
    if (!physics)
        return;
    for (const eSimulatedController* ring : {physics->GetAwakeRing(), physics->GetSleepingRing()})
        for (const eSimulatedController* controller = ring; controller;)
        {
            const auto bodies = static_cast<uint32_t>(controller->GetNumSubObjects());
            g_simulatedBodies += bodies;
            if (controller->IsSleeping())
                g_asleepBodies += bodies;
            for (int i = 0; i < controller->GetNumSubObjects(); ++i)
                if (const eSimulatedState* state = controller->GetState(i); state && state->m_pRigidBody)
                    TrackFall(*state->m_pRigidBody, controller->IsSleeping());
            controller = controller->m_pNext != ring ? controller->m_pNext : nullptr;
        }
}

// Where player 0's entity shows at the last counted frame, when frames are
// drawn (--capture): the box on the shown frame that its model's visibility
// sphere projects to in viewport 0's view, and a digest of the frame's
// pixels inside it. Two runs whose players stand apart differ there (a run
// whose player is not drawn, or not there, has nothing to differ by).
struct PlayerView
{
    bool onScreen = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t digest = 0;
};
PlayerView g_playerView;

PlayerView ViewOf(const gcEntity* entity)
{
    PlayerView view;
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    const gcViewport* viewport = gcViewport::Get(0);
    const VIHostDisplay display = VIHostGetDisplay();
    // A frame between the captured ones may have been left undrawn (its
    // picture not written): its buffer holds an older picture, so there is
    // nothing to tell of this frame's.
    if (!model || !viewport || !GXHostGetRasterize() || !display.frameBuffer || display.black ||
        !GXHostPictureDrawn(display.frameBuffer))
        return view;
    const int w = display.mode ? display.mode->fbWidth : 640;
    const int h = display.mode ? display.mode->xfbHeight : 480;
    const mSphere& sphere = model->GetGeomDrawState().GetWorldVisVolume();
    const eCamera& camera = viewport->GetCamera().GetDrawCamera();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const mVec3 point(sphere.x + ((corner & 1) ? sphere.radius : -sphere.radius),
                          sphere.y + ((corner & 2) ? sphere.radius : -sphere.radius),
                          sphere.z + ((corner & 4) ? sphere.radius : -sphere.radius));
        mVec3 screen;
        camera.XformWorldToScreen(point, &screen, w, h);
        minX = std::min(minX, screen.x + 0.5f * static_cast<float>(w));
        maxX = std::max(maxX, screen.x + 0.5f * static_cast<float>(w));
        minY = std::min(minY, 0.5f * static_cast<float>(h) - screen.y);
        maxY = std::max(maxY, 0.5f * static_cast<float>(h) - screen.y);
    }
    view.x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, w);
    view.x1 = std::clamp(static_cast<int>(std::ceil(maxX)), 0, w);
    view.y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, h);
    view.y1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, h);
    view.onScreen = sphere.radius > 0.0f && view.x1 > view.x0 && view.y1 > view.y0;
    if (!view.onScreen)
        return view;
    // Two bytes a pixel, each row padded to 16 pixels.
    const size_t stride = static_cast<size_t>((w + 15) / 16 * 16 * 2);
    const auto* fb = static_cast<const uint8_t*>(display.frameBuffer);
    uint32_t digest = 2166136261u;
    for (int y = view.y0; y < view.y1; ++y)
        for (int b = view.x0 * 2; b < view.x1 * 2; ++b)
            digest = (digest ^ fb[static_cast<size_t>(y) * stride + static_cast<size_t>(b)]) * 16777619u;
    view.digest = digest;
    return view;
}

// Player 0's entity over the counted map frames: whether slot 0 held one at
// the last of them, where it stood at the first frame it was seen and at the
// last, and the summed length of its moves from frame to frame. Another
// entity in the slot starts the record again.
struct PlayerWalk
{
    cHandleT<gcEntity> entity;
    bool present = false;
    mVec3 first{0.0f, 0.0f, 0.0f};
    mVec3 last{0.0f, 0.0f, 0.0f};
    double walked = 0.0;
    // The first and last shown frames that show a step of the player's
    // (0: none yet): a move across the floor, so that the centimetre it
    // settles onto its feet at its start is none.
    uint32_t firstStepShown = 0;
    uint32_t lastStepShown = 0;
    // The shown frames that are to show the steps of the last counted
    // frames, until they are shown (a step whose frame the shut-down's black
    // screen replaces is shown in none).
    static constexpr int kMaxComing = 4;
    uint32_t comingSteps[kMaxComing] = {};
    int numComing = 0;
};
PlayerWalk g_playerWalk;
// The least a frame's move across the floor (x, y) that counts as a step
// (a walk makes 3 cm a frame at 30 frames a second).
constexpr float kPlayerStep = 0.005f;

gcEntity* PlayerZeroEntity()
{
    const gcPlayer* player = gcPlayer::Get(0);
    return player ? player->GetEntityObject() : nullptr;
}

// A guest's map holds the host's entities, and hears their moves, before its
// player 0 is bound to one of them: the host's word of it may come in the
// frame that first moves the entity. So on a guest the entities' positions
// at each flip are kept, and player 0's walk starts where its entity stood
// at the flip before it became player 0. (On a host or a single console it
// starts at the first frame that runs, once the entity stands.)
struct HeldEntity
{
    cHandleT<gcEntity> entity;
    mVec3 position;
};
HeldEntity g_heldEntities[kMaxTrackedModels];
int g_numHeldEntities = 0;

void HoldEntityPositions()
{
    g_numHeldEntities = 0;
    if (!gcNetGame::IsClient())
        return;
    for (const gcEntity* entity = gcEntity::s_pFirstEntity; entity && g_numHeldEntities < kMaxTrackedModels;)
    {
        g_heldEntities[g_numHeldEntities++] = {cHandleT<gcEntity>(entity), entity->GetPosition()};
        entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
    }
}

const mVec3* HeldPosition(const gcEntity& entity)
{
    for (int i = 0; i < g_numHeldEntities; ++i)
        if (g_heldEntities[i].entity == cHandleT<gcEntity>(&entity))
            return &g_heldEntities[i].position;
    return nullptr;
}

void RecordPlayerWalk()
{
    gcEntity* entity = PlayerZeroEntity();
    g_playerView = ViewOf(entity);
    g_playerWalk.present = entity != nullptr;
    if (!entity)
        return;
    const mVec3 position = entity->GetPosition();
    if (g_playerWalk.entity != cHandleT<gcEntity>(entity))
    {
        const mVec3* held = HeldPosition(*entity);
        g_playerWalk.entity = cHandleT<gcEntity>(entity);
        g_playerWalk.first = held ? *held : position;
        g_playerWalk.last = g_playerWalk.first;
        g_playerWalk.walked = 0.0;
        g_playerWalk.firstStepShown = 0;
        g_playerWalk.lastStepShown = 0;
        g_playerWalk.numComing = 0;
    }
    const float acrossX = position.x - g_playerWalk.last.x;
    const float acrossY = position.y - g_playerWalk.last.y;
    g_playerWalk.walked += position.Distance(g_playerWalk.last);
    g_playerWalk.last = position;
    if (acrossX * acrossX + acrossY * acrossY >= kPlayerStep * kPlayerStep &&
        g_playerWalk.numComing < PlayerWalk::kMaxComing)
    {
        // The frame just counted is shown at the next flip; with the render
        // thread, which draws a frame while the next one is updated, at the
        // flip after it.
        const uint32_t later = gcConfig::IsMultithreaded() ? 2 : 1;
        g_playerWalk.comingSteps[g_playerWalk.numComing++] = VIHostGetDisplay().framesShown + later;
    }
}

// At every flip: the steps whose shown frame has come. One that shows the
// map (not the black screen) counts; one whose frame passed unseen does not.
void SettleComingSteps()
{
    const VIHostDisplay display = VIHostGetDisplay();
    int kept = 0;
    for (int i = 0; i < g_playerWalk.numComing; ++i)
    {
        const uint32_t shown = g_playerWalk.comingSteps[i];
        if (shown > display.framesShown)
            g_playerWalk.comingSteps[kept++] = shown;
        else if (shown == display.framesShown && !display.black)
        {
            if (!g_playerWalk.firstStepShown)
                g_playerWalk.firstStepShown = shown;
            g_playerWalk.lastStepShown = shown;
        }
    }
    g_playerWalk.numComing = kept;
}

// Two decimals, with no sign on what rounds to zero.
double Hundredths(float value)
{
    return std::fabs(value) < 0.005f ? 0.0 : static_cast<double>(value);
}

// The summary's fields of player 0's walk: its path, its picture at the last
// counted frame, and the shown frames of its first and last steps.
void PrintPlayerWalk(char* out, size_t size)
{
    if (!g_playerWalk.present)
    {
        std::snprintf(out, size, ", player none");
        return;
    }
    mVec3 by;
    by.Sub(g_playerWalk.last, g_playerWalk.first);
    const int n = std::snprintf(out, size, ", player walked %.2f by %.2f %.2f %.2f", g_playerWalk.walked,
                                Hundredths(by.x), Hundredths(by.y), Hundredths(by.z));
    int m = 0;
    if (g_playerView.onScreen && n > 0 && static_cast<size_t>(n) < size)
        m = std::snprintf(out + n, size - static_cast<size_t>(n), " shown at %d %d to %d %d as %08X",
                          g_playerView.x0, g_playerView.y0, g_playerView.x1, g_playerView.y1, g_playerView.digest);
    const size_t used = static_cast<size_t>(n) + static_cast<size_t>(m);
    if (n < 0 || m < 0 || used >= size)
        return;
    if (g_playerWalk.firstStepShown)
        std::snprintf(out + used, size - used, ", player stepped in shown frames %u to %u",
                      g_playerWalk.firstStepShown, g_playerWalk.lastStepShown);
    else
        std::snprintf(out + used, size - used, ", player stepped in no shown frame");
}

// The summary's fields of script and sound: the actions that action lists
// evaluated, and the voices the audio library started.
void PrintScriptAndSound(char* out, size_t size)
{
    std::snprintf(out, size, ", script actions %u, sounds started %u", gcExpressionList::GetActionsEvaluated(),
                  AXHostGetStats().voicesStarted);
}

// The summary's fields of the dialogs: how many opened and closed, and how
// often the focus moved between their widgets.
void PrintDialogs(char* out, size_t size)
{
    std::snprintf(out, size, ", dialogs opened %u, dialogs closed %u, focus changes %u", gcUI::s_nDialogsOpened,
                  gcUI::s_nDialogsClosed, gcUI::s_nFocusChanges);
}

// Viewport 0's camera at the last counted frame: the mode of its top state
// and, in a following mode, its follow distance; and the counted frames at
// which the active cinematic ring turned from empty to holding one.
int g_cameraMode = 0;
float g_cameraDistance = 0.0f;
uint32_t g_cinematicsPlayed = 0;
bool g_cinematicPlaying = false;

void RecordCamera()
{
    const gcViewport* viewport = gcViewport::Get(0);
    const gcCamera::gcState* top = viewport ? viewport->GetCamera().GetCurrentState() : nullptr;
    g_cameraMode = top ? static_cast<int>(top->m_eMode) : 0;
    g_cameraDistance = top && top->m_eMode >= gcCamera::kModeFollowFixedDirection
                           ? top->m_followState.m_followDistance.m_fCurrent
                           : 0.0f;
    const bool playing = gcCinematicInstance::s_pFirstActive != nullptr;
    if (playing && !g_cinematicPlaying)
        ++g_cinematicsPlayed;
    g_cinematicPlaying = playing;
}

// The summary's fields of the camera and the cinematics.
void PrintCamera(char* out, size_t size)
{
    std::snprintf(out, size, ", camera mode %d, camera distance %.2f, cinematics played %u", g_cameraMode,
                  Hundredths(g_cameraDistance), g_cinematicsPlayed);
}

// Where the map's sound starts: the stereo samples the speakers had played
// at the first counted map frame (the peak starts again from there), the
// particles drawn in the last counted frame, and viewport 0's listener (the
// frame its camera gives the mixer) at that frame.
uint64_t g_audioFrom = 0;
uint32_t g_particlesDrawn = 0;
mOCS g_listener = mOCS::Identity();

void RecordSoundAndParticles()
{
    if (g_mapFrames == 1)
    {
        g_audioFrom = AIHostGetStats().playedSamples;
        AIHostClearPeak();
    }
    g_particlesDrawn = eParticleSystem::s_nParticlesDrawn;
    if (const gcViewport* viewport = gcViewport::Get(0))
        g_listener = viewport->GetCamera().GetOCS();
}

// Three decimals, with no sign on what rounds to zero.
double Thousandths(float value)
{
    return std::fabs(value) < 0.0005f ? 0.0 : static_cast<double>(value);
}

// The summary's fields of the map's sound and particles.
void PrintSoundAndParticles(char* out, size_t size)
{
    const mVec3& at = g_listener.position;
    const mVec3& right = g_listener.basis.right;
    const mVec3& forward = g_listener.basis.forward;
    std::snprintf(out, size,
                  ", audio from %llu, peak %u, particles %u, listener at %.3f %.3f %.3f right %.3f %.3f %.3f forward "
                  "%.3f %.3f %.3f",
                  static_cast<unsigned long long>(g_audioFrom), AIHostGetStats().peakSample, g_particlesDrawn,
                  Thousandths(at.x), Thousandths(at.y), Thousandths(at.z), Thousandths(right.x), Thousandths(right.y),
                  Thousandths(right.z), Thousandths(forward.x), Thousandths(forward.y), Thousandths(forward.z));
}

// The dialogs open on the viewports' interfaces at the last counted frame
// (children included, closed ones waiting to be freed not), the text boxes
// drawn in the frame before it, and the selection of the first list box of
// viewport 0's dialogs with a data source (-1 when there is none).
int g_openDialogs = 0;
uint32_t g_textBoxesDrawn = 0;
int g_listSelection = -1;

int CountOpenDialogs(gcUIDialogInstance* first)
{
    int count = 0;
    gcUIRings::ForEachSibling(first, [&count](gcUIDialogInstance* dialog) {
        if (!dialog->IsDestroyed())
            count += 1 + CountOpenDialogs(dialog->GetFirstChild());
    });
    return count;
}

int FirstListSelection(gcUIDialogInstance* first)
{
    int selection = -1;
    bool found = false;
    gcUIRings::ForEachSibling(first, [&](gcUIDialogInstance* dialog) {
        if (found || dialog->IsDestroyed())
            return;
        const cArray<gcUIWidgetInstance*>& widgets = dialog->GetWidgets();
        for (int i = 0; i < widgets.GetSize() && !found; ++i)
        {
            const gcUIWidgetInstance* widget = widgets[i];
            if (!widget || !widget->IsA(gcUIListBoxInstance::Type()))
                continue;
            if (const cListSubscriber* source = static_cast<const gcUIListBoxInstance*>(widget)->GetSource())
            {
                selection = source->GetSelected();
                found = true;
            }
        }
        if (!found)
        {
            selection = FirstListSelection(dialog->GetFirstChild());
            found = selection != -1;
        }
    });
    return selection;
}

void RecordDialogs(uint32_t textBoxesDrawn)
{
    g_openDialogs = 0;
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
        if (gcViewport* viewport = gcViewport::Get(i))
            g_openDialogs += CountOpenDialogs(viewport->GetUI().GetFirstDialog());
    gcViewport* first = gcViewport::Get(0);
    g_listSelection = first ? FirstListSelection(first->GetUI().GetFirstDialog()) : -1;
    g_textBoxesDrawn = textBoxesDrawn;
}

// The summary's fields of the viewports' dialogs.
void PrintViewportDialogs(char* out, size_t size)
{
    std::snprintf(out, size, ", open dialogs %d, text boxes drawn %u, list selection %d", g_openDialogs,
                  g_textBoxesDrawn, g_listSelection);
}

// The walkable container's triangles at the last counted frame, and the
// distinct rooms (by GUID: a region that comes again brings new room
// objects) an entity following a navigation path has stood in.
uint32_t g_walkableTriangles = 0;
std::vector<cGUID> g_pathRooms;

void RecordNavigation(const gcMap& map)
{
    {
        cLockRef hold(eNavMesh::s_lock, true);
        g_walkableTriangles = 0;
        if (const eNavMesh::eContainer* walkable = eNavMesh::s_dataWalkable)
            for (const auto& entry : walkable->trisById)
                g_walkableTriangles += static_cast<uint32_t>(entry.value.GetCount());
    }
    const eWorld* world = map.GetWorld();
    if (!world)
        return;
    for (const gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
    {
        const gcEntityControllerCommonState* state = entity->GetCommonControllerState();
        const eDynamicModel* model = entity->GetModel();
        if (state && model && (state->m_flags & gcEntityControllerCommonState::kFollowingPath) &&
            state->m_navPath.Get())
            if (const eRoom* room = world->GetRoomFromPos(nullptr, entity->GetPosition(), false);
                room && std::find(g_pathRooms.begin(), g_pathRooms.end(), room->GetGUID()) == g_pathRooms.end())
                g_pathRooms.push_back(room->GetGUID());
        entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
    }
}

// The summary's fields of navigation.
void PrintNavigation(char* out, size_t size)
{
    std::snprintf(out, size, ", walkable triangles %u, path rooms %zu", g_walkableTriangles, g_pathRooms.size());
}

// The summary's fields of the network game: the peers the game socket had
// connected at the last counted frame (a guest that left no longer counts,
// nor does the socket of a network game that ended, and a guest whose link
// to its host failed ends with none), the game's messages received and
// sent, the input refused by the network layer's and the receivers' checks
// and the messages skipped because the map could not take them
// (gcNetDropReport; duplicates and stale blocks are the protocol's normal
// traffic and count in neither).
int g_netPeers = 0;

void RecordNetwork()
{
    int peers = 0;
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (socket && socket->IsMarkedForDestruction())
        socket = nullptr;
    for (int slot = 0; socket && slot < socket->GetMaxConnections(); ++slot)
    {
        const nwConnection* connection = socket->FindConnection(socket->GetConnection(slot));
        if (connection && connection->GetStatus() == nwConnection::kStatusConnected)
            ++peers;
    }
    g_netPeers = peers;
}

void PrintNetwork(char* out, size_t size)
{
    unsigned long long in = 0, sent = 0;
    const gcNetMessageTable::gcRow* rows = gcNetMessageTable::GetRows();
    for (int i = 0; i < gcNetMessageTable::kNumKinds; ++i)
    {
        in += nwMsgCounts::GetReceived(rows[i].id);
        sent += nwMsgCounts::GetSent(rows[i].id);
    }
    std::snprintf(out, size, ", net peers %d, net in %llu, net out %llu, net dropped %llu, net skipped %llu",
                  g_netPeers, in, sent, static_cast<unsigned long long>(gcNetDropReport::GetDropped()),
                  static_cast<unsigned long long>(gcNetDropReport::GetSkipped()));
}

// The summary's field of the saves: the first save-game float variable (of
// profile slot 0) as the save-game file that this run last wrote or read
// successfully holds it; "none" when the run did neither.
float g_saveValue = 0.0f;
bool g_saveStored = false;

void RecordStoredSave(int code)
{
    if (code != gcBackgroundSave::kSaveGameSave + gcBackgroundSave::kCompleted &&
        code != gcBackgroundSave::kSaveGameLoad + gcBackgroundSave::kCompleted)
        return;
    const gcGameSettings* settings = gcGameSettings::Get();
    if (!settings)
        return;
    const cArray<uint8_t>& work = settings->GetWorkBuffer();
    float value = 0.0f;
    if (gcProfile::ReadStoredSaveGameFloat(work.GetData(), static_cast<uint32_t>(work.GetSize()),
                                           settings->GetProfileDataSize(), 0, 0, value))
    {
        g_saveValue = value;
        g_saveStored = true;
    }
}

void PrintSaveValue(char* out, size_t size)
{
    if (g_saveStored)
        std::snprintf(out, size, ", save value %g", static_cast<double>(g_saveValue));
    else
        std::snprintf(out, size, ", save value none");
}

// The summary's field of the players: the most player slots that held an
// entity at once over the counted frames (a peer that ends first takes its
// player's entity with it, so the host's last frame would no longer show it).
int g_players = 0;
// The guest's walk: the summed frame-to-frame moves of the entity of the
// lowest player slot above 0 that holds one (a joining peer's player), over
// the counted frames, and where it stood first and last. Another entity
// there starts it again; it is kept when the guest leaves.
struct GuestWalk
{
    cHandleT<gcEntity> entity;
    mVec3 first{0.0f, 0.0f, 0.0f};
    mVec3 last{0.0f, 0.0f, 0.0f};
    double walked = 0.0;
};
GuestWalk g_guestWalk;

void RecordPlayers()
{
    int players = 0;
    gcEntity* guest = nullptr;
    for (int slot = 0; slot < gcPlayer::kNumPlayers; ++slot)
        if (const gcPlayer* player = gcPlayer::Get(slot); player && player->GetEntityObject())
        {
            ++players;
            if (slot > 0 && !guest)
                guest = player->GetEntityObject();
        }
    g_players = std::max(g_players, players);
    if (!guest)
        return;
    const mVec3 position = guest->GetPosition();
    if (g_guestWalk.entity != cHandleT<gcEntity>(guest))
    {
        g_guestWalk.entity = cHandleT<gcEntity>(guest);
        g_guestWalk.first = position;
        g_guestWalk.walked = 0.0;
    }
    else
    {
        g_guestWalk.walked += position.Distance(g_guestWalk.last);
    }
    g_guestWalk.last = position;
}

void PrintPlayers(char* out, size_t size)
{
    mVec3 by;
    by.Sub(g_guestWalk.last, g_guestWalk.first);
    mVec3 at{0.0f, 0.0f, 0.0f};
    if (g_rigidEntities.count > 0)
        at.Scale(g_rigidEntities.sum, 1.0f / static_cast<float>(g_rigidEntities.count));
    std::snprintf(out, size, ", players %d, guest walked %.2f by %.2f %.2f %.2f, body entities %d at %.2f %.2f %.2f",
                  g_players, g_guestWalk.walked, Hundredths(by.x), Hundredths(by.y), Hundredths(by.z),
                  g_rigidEntities.count, Hundredths(at.x), Hundredths(at.y), Hundredths(at.z));
}

const char* ApplyFrames(const char*, const char* count)
{
    return ParseCount(count, 1000000000, &g_frameLimit) ? nullptr : "is not a number from 1 to 1000000000";
}

// A capture that stopped on its own is reported once, as soon as it is seen.
bool g_captureFailed = false;
bool g_audioCaptureFailed = false;

void ReportCaptureFailures()
{
    if (!g_captureFailed)
    {
        const std::string error = VIHostGetCaptureError();
        g_captureFailed = !error.empty();
        if (g_captureFailed)
            std::fprintf(stderr, "game: --capture stopped: %s\n", error.c_str());
    }
    if (!g_audioCaptureFailed)
    {
        const std::string error = AIHostGetCaptureError();
        g_audioCaptureFailed = !error.empty();
        if (g_audioCaptureFailed)
            std::fprintf(stderr, "game: --audio-capture stopped: '%s': %s\n", g_audioCaptureFile.c_str(),
                         error.c_str());
    }
}

// A request to leave (Ctrl-C, the power button, a quit or a restart) is
// pending: the frames shown from then on are the shut-down's, not the map's.
bool LeavingRequested()
{
    return s_bQuit || s_bResetPressed || s_bPowerPressed || s_bSysMenu || s_bDataMenu || cIsAppRestarting();
}

// Whether the frame the graphics processor is about to draw may be looked at:
// captured, or read for the summary (the walker's pixels at the last counted
// frame). The frame it draws at a flip is shown at the next one, as shown
// frame count + 1; one more is allowed for, so that a frame shown a flip late
// is still drawn. Without a frame limit the last frame is not known: all are.
bool FrameMayBeSeen(void*)
{
    if (!g_frameLimit || g_mapFrames + 3 >= g_frameLimit)
        return true;
    const uint32_t shown = VIHostGetDisplay().framesShown;
    return (shown + 1) % g_captureEvery == 0 || (shown + 2) % g_captureEvery == 0;
}

// At every flip: capture failures are reported; a flip of a running map
// counts, until the limit is reached and the power button pressed, or until
// a request to leave is pending.
void CountMapFrame()
{
    ReportCaptureFailures();
    SettleComingSteps();
    // The text boxes the frame just shown drew; the count starts again for
    // the next.
    const uint32_t textBoxesDrawn = gcUITextBoxInstance::s_nDrawn;
    gcUITextBoxInstance::s_nDrawn = 0;
    const gcMap* map = gcMap::s_pMap;
    if (!map || !map->GetFlag(gcMap::kFlagRunning) || (g_frameLimit && g_mapFrames >= g_frameLimit) ||
        LeavingRequested())
    {
        if (map && !LeavingRequested())
            HoldEntityPositions();
        return;
    }
    ++g_mapFrames;
    g_regionsLoaded = 0;
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
        g_regionsLoaded += map->GetRegionInSlot(slot) ? 1 : 0;
    // The frame's static models, before the flip starts the next count.
    g_staticModels = eVideo::s_nStaticModels;
    g_lightsOn = 0;
    for (const eLightInstance* light = eLightInstance::GetFirstActive(); light; light = light->GetNextActive())
        ++g_lightsOn;
    g_entities = 0;
    for (const gcEntity* entity = gcEntity::s_pFirstEntity; entity;)
    {
        ++g_entities;
        entity = entity->GetNextEntity() != gcEntity::s_pFirstEntity ? entity->GetNextEntity() : nullptr;
    }
    CountMovingThings(*map);
    RecordPlayerWalk();
    HoldEntityPositions();
    RecordCamera();
    RecordSoundAndParticles();
    RecordDialogs(textBoxesDrawn);
    RecordNavigation(*map);
    RecordNetwork();
    RecordPlayers();
    AdvanceInputAfter();
    if (g_mapFrames == g_frameLimit)
        OSHostPressPower();
}

const HostOption kHostOptions[] = {
    {"--disc", "DIR", "the host folder that is the disc (default ./disc)", ApplyDisc},
    {"--flash", "DIR", "the host folder that is the flash memory (default ./flash, made when missing)", ApplyFlash},
    {"--flash-fault", "CALL:N:RESULT",
     "the Nth flash call of that kind (write, read, open, ...) answers RESULT; a write or read of RESULT >= 0 "
     "moves at most that many bytes",
     ApplyFlashFault},
    {"--input", "FILE", "a controller script plays the remotes (see the README)", ApplyInput},
    {"--input-after", "TEXT",
     "for tests: the --input script's clock stands at 0 until a printed line contains TEXT (given again: such "
     "lines in that order), then moves a frame's time with each map frame",
     ApplyInputAfter},
    {"--audio-capture", "FILE", "what the speakers play goes to a 32 kHz stereo WAV file", ApplyAudioCapture},
    {"--retrace", "real|manual",
     "retraces follow the wall clock (default), or come as fast as frames are made and a run repeats exactly",
     ApplyRetrace},
    {"--sc-language", "NAME", "the console's language: english, french, ... or a setting number 0-255",
     ApplyConsoleSetting},
    {"--sc-aspect", "4:3|16:9", "the console's aspect ratio", ApplyConsoleSetting},
    {"--sc-progressive", "on|off", "the console's progressive-scan setting", ApplyConsoleSetting},
    {"--sc-sound", "mono|stereo|surround", "the console's sound mode", ApplyConsoleSetting},
    {"--capture", "DIR", "shown frames are drawn and written as DIR/frame-NNNNNN.png (made when missing)", ApplyCapture},
    {"--capture-every", "N", "with --capture, only every Nth shown frame (default 1)", ApplyCaptureEvery},
    {"--net-port", "N",
     "the game's network port is host port N; 0 picks a free one and reports it (default: the same number)",
     ApplyNetPort},
    {"--net-bind", "ADDR", "the IPv4 address network sockets bind to (default 127.0.0.1: this machine only)",
     ApplyNetBind},
    {"--frames", "N", "after N map frames the power button is pressed (default: run until interrupted)",
     ApplyFrames},
};

void PrintHelp()
{
    std::printf("usage: game [host options] [the game's command line]\n\nhost options:\n");
    for (const HostOption& option : kHostOptions)
    {
        char usage[64];
        std::snprintf(usage, sizeof usage, "%s %s", option.name, option.value);
        std::printf("  %-32s %s\n", usage, option.help);
    }
    std::printf("  %-32s %s\n", "--help", "lists the host options and stops");
}

const HostOption* FindHostOption(const char* name)
{
    for (const HostOption& option : kHostOptions)
        if (std::strcmp(option.name, name) == 0)
            return &option;
    return nullptr;
}

bool IsHostOption(const char* arg)
{
    return std::strncmp(arg, "--", 2) == 0;
}

// A host option that works only beside another is refused, with one line,
// when it was given without it; true when the two may go on.
bool GivenWithWhatItNeeds(bool given, const char* option, bool neededGiven, const char* needed)
{
    if (!given || neededGiven)
        return true;
    std::fprintf(stderr, "game: host option %s needs %s\n", option, needed);
    return false;
}

// The folders and the file the host options name, made once the whole
// command line has been checked: the folders first, the sound capture's file
// (emptied as it opens) last. Each was checked as its option was read; one
// that cannot be made after all (taken meanwhile, or a device that refuses
// to be written) is refused as the option's value is. True when all were
// made.
bool MakeOutputs()
{
    const auto refuse = [](const char* option, const char* value, const char* why) {
        std::fprintf(stderr, "game: host option %s: '%s' %s\n", option, value, why);
        return false;
    };
    if (g_flashDir)
    {
        if (!MakeFolder(g_flashDir))
            return refuse("--flash", g_flashDir, kNotAFolderToWrite);
        NANDHostSetRoot(g_flashDir);
    }
    if (g_captureGiven)
    {
        if (*g_captureDir && (!MakeFolder(g_captureDir) || !VIHostSetCapture(g_captureDir, g_captureEvery)))
            return refuse("--capture", g_captureDir, kNotAFolderToWrite);
        GXHostSetRasterize(true); // frames are drawn only to be looked at
        // Frames between the captured ones are drawn only where a later
        // frame can see their pixels.
        GXHostSetFrameFilter(FrameMayBeSeen, nullptr);
    }
    if (!g_audioCaptureFile.empty() && !AIHostSetCaptureFile(g_audioCaptureFile.c_str()))
        return refuse("--audio-capture", g_audioCaptureFile.c_str(), kNotAFileToWrite);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    OSHostInstallSignalHandlers(); // SIGINT and SIGTERM press the power button
    // The program's name and every argument that is not a host option.
    std::vector<char*> game{argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        if (!IsHostOption(argv[i]))
        {
            game.push_back(argv[i]);
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0)
        {
            PrintHelp();
            return 0;
        }
        const HostOption* option = FindHostOption(argv[i]);
        if (!option)
        {
            std::fprintf(stderr, "game: unknown host option %s (--help lists them)\n", argv[i]);
            return 2;
        }
        if (i + 1 >= argc || IsHostOption(argv[i + 1]))
        {
            std::fprintf(stderr, "game: host option %s needs a value: %s\n", option->name, option->value);
            return 2;
        }
        if (const char* refusal = option->apply(option->name, argv[i + 1]))
        {
            std::fprintf(stderr, "game: host option %s: '%s' %s\n", option->name, argv[i + 1], refusal);
            return 2;
        }
        ++i;
    }
    if (!GivenWithWhatItNeeds(g_inputAfterCount > 0, "--input-after", g_inputGiven, "--input") ||
        !GivenWithWhatItNeeds(g_captureEveryGiven, "--capture-every", *g_captureDir != '\0', "--capture"))
        return 2;
    if (g_inputAfterCount > 0)
    {
        WPADHostHoldScript();
        OSHostSetReportHook(&CountInputAfterLine);
    }
    if (!g_discGiven)
    {
        const std::string folder = DVDHostGetRoot();
        if (ApplyDisc("--disc", folder.c_str()))
        {
            std::fprintf(stderr, "game: the disc folder './%s' is not a readable folder (--disc names another)\n",
                         folder.c_str());
            return 2;
        }
    }
    if (!cHandleMemInit::Ensure())
    {
        std::fprintf(stderr, "game: the host did not give the console's %zu MB of memory\n",
                     (OS_MEM1_ARENA_SIZE + OS_MEM2_ARENA_SIZE) >> 20);
        return -1;
    }
    if (!MakeOutputs())
        return 2;
    const eEngine::eInitializer frameCounter(nullptr, nullptr, &CountMapFrame);
    gcBackgroundSave::SetCompletionHook(&RecordStoredSave);
    const bool ran = gcGameCore::Run(static_cast<int>(game.size()), game.data());
    const char* loadFailure = gcGame::GetLoadFailure();
    if (*loadFailure)
        OSReportError("%s; the game could not run", loadFailure);
    ReportCaptureFailures();
    char playerWalk[256];
    PrintPlayerWalk(playerWalk, sizeof playerWalk);
    char scriptAndSound[96];
    PrintScriptAndSound(scriptAndSound, sizeof scriptAndSound);
    char dialogs[128];
    PrintDialogs(dialogs, sizeof dialogs);
    char camera[128];
    PrintCamera(camera, sizeof camera);
    char soundAndParticles[256];
    PrintSoundAndParticles(soundAndParticles, sizeof soundAndParticles);
    char viewportDialogs[96];
    PrintViewportDialogs(viewportDialogs, sizeof viewportDialogs);
    char navigation[96];
    PrintNavigation(navigation, sizeof navigation);
    // A guest whose link to its host failed during its last frame ends
    // with no peer.
    if (gcNetGame::s_endError != nwConnection::kErrorNone)
        g_netPeers = 0;
    char network[128];
    PrintNetwork(network, sizeof network);
    char saveValue[48];
    PrintSaveValue(saveValue, sizeof saveValue);
    char players[160];
    PrintPlayers(players, sizeof players);
    OSReport("summary: frames %u, regions loaded %d, static models %u, lights %u, entities %u, frames captured %u, "
             "seconds of sound captured %.2f, animated models %u, simulated bodies %u, asleep %u, fallen %u%s%s%s%s%s%s%s%s%s%s",
             g_mapFrames, g_regionsLoaded, g_staticModels, g_lightsOn, g_entities, VIHostGetCapturedFrames(),
             static_cast<double>(AIHostGetStats().capturedSamples) / kCapturedSoundRate, g_animatedModels,
             g_simulatedBodies, g_asleepBodies, CountFallenBodies(), playerWalk, scriptAndSound, dialogs, camera,
             soundAndParticles, viewportDialogs, navigation, network, saveValue, players);
    // What `net dropped` and `net skipped` count, by reason.
    gcNetDropReport::WriteLines(stderr);
    if (!ran)
        return -1;
    const bool netFailed = gcNetGame::s_endError != nwConnection::kErrorNone || gcNetGame::s_bHostNotAnAddress;
    return *loadFailure || g_captureFailed || g_audioCaptureFailed || netFailed ? 1 : 0;
}
