// The demo's opening: its records read back through the runtime's own
// readers (the game's configuration, the streamed cinematic with its points,
// cinematic and events, the map's started event, the walls), and the disc
// booted on the host for the cinematic's length, with the order of what it
// leaves: the game's streamed-cinematic events, viewport 0's camera
// transitions, and the streamed cinematic's removal and deletion.
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/world/ePoint.h"
#include "game/action/gcDoCameraFollowEntity.h"
#include "game/action/gcDoCameraLookFromPoint.h"
#include "game/action/gcDoCameraOp.h"
#include "game/action/gcDoEntityActivate.h"
#include "game/action/gcDoPlayCinematic.h"
#include "game/action/gcDoSetValue.h"
#include "game/action/gcDoTimerActivate.h"
#include "game/action/gcDoUIShowDialog.h"
#include "game/camera/gcCamera.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfig.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRenderLoop.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcTimer.h"
#include "game/script/gcEvent.h"
#include "game/value/gcValCameraVariable.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/DemoScene.h"
#include "tests/support/TestScript.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace DemoOpeningTestNs
{
// The class of each action of an event, in order.
std::vector<const cType*> ActionTypes(const gcEvent& event)
{
    std::vector<const cType*> types;
    for (int i = 0; i < event.GetActions().GetSize(); ++i)
        types.push_back(event.GetActions()[i] ? event.GetActions()[i]->GetType() : nullptr);
    return types;
}

template <class T>
const T* Action(const gcEvent& event, int i)
{
    if (i >= event.GetActions().GetSize() || !event.GetActions()[i] || !event.GetActions()[i]->IsA(T::Type()))
        return nullptr;
    return static_cast<const T*>(event.GetActions()[i]);
}

class DemoOpeningReadBack : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        for (const DemoFile& file : DemoDiscFiles())
            m_disc.Write(file.path, file.bytes);
    }
    void TearDown() override
    {
        gcBackgroundLoader::Get().WaitForIdle();
        gcStreamedCinematic::Delete(nullptr);
        GamePhaseFixture::TearDown();
        gcStreamedCinematic::SetCurrentSlot(0);
    }
};

TEST_F(DemoOpeningReadBack, TheGameHoldsTheOpeningsConfigurationAndItsCinematicReadsThroughTheLoad)
{
    gcGame* game = MakeGame();
    ASSERT_TRUE(game->Load());
    const gcGame::gcConfigGroups& groups = game->GetStreamedCinematicConfigGroups();
    ASSERT_EQ(groups.GetSize(), 1);
    ASSERT_NE(groups[0], nullptr);
    ASSERT_EQ(groups[0]->GetConfigs().GetSize(), 1);
    const gcStreamedCinematicConfig* config = groups[0]->GetConfigs()[0];
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetCinematic(), kDemoOpeningCinematic);
    EXPECT_FALSE(config->IsFullscreen());
    EXPECT_FALSE(config->IsHalfPool());
    // The one way from the GUID to its configuration finds it.
    EXPECT_EQ(gcGame::FindStreamedCinematicAll(kDemoOpeningCinematic), config);
    // The walker it plays for stands in a region, which the game is read
    // before: the initiator is found once the region has loaded.
    EXPECT_EQ(config->GetInitiator().Get(), nullptr);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(kDemoMap, cGUID());
    ASSERT_FALSE(loader.HasFailed());
    gcMap* map = loader.TakeMap();
    ASSERT_NE(map, nullptr);
    const gcRegion* region = map->GetRegionInSlot(kDemoOpeningRegion);
    ASSERT_NE(region, nullptr);
    const cObject* walker = region->FindObject(gcEntity::Type(), kDemoWalker, false);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(config->GetInitiator().Get(), walker);

    // The points stand in the region, one in each of its rooms.
    const ePoint* points[kDemoNumOpeningPoints] = {};
    for (int i = 0; i < kDemoNumOpeningPoints; ++i)
    {
        SCOPED_TRACE(i);
        const cObject* object = region->FindObject(ePoint::Type(), kDemoOpeningPoints[i], false);
        ASSERT_NE(object, nullptr);
        points[i] = static_cast<const ePoint*>(object);
        const DemoOpeningPoint& at = kDemoOpeningPointFrames[i];
        EXPECT_EQ(points[i]->m_frame.position.x, at.position[0]);
        EXPECT_EQ(points[i]->m_frame.position.y, at.position[1]);
        EXPECT_EQ(points[i]->m_frame.position.z, at.position[2]);
        EXPECT_EQ(points[i]->m_frame.basis.forward.x, at.forward[0]);
        EXPECT_EQ(points[i]->m_frame.basis.forward.y, at.forward[1]);
        EXPECT_EQ(points[i]->m_frame.basis.up.z, 1.0f);
    }

    // The streamed cinematic as the map loads it, with the regions in:
    // empty groups, then its cinematic, whose actions name the region's
    // points.
    gcStreamedCinematic* streamed = game->LoadStreamedCinematic(config);
    ASSERT_NE(streamed, nullptr);
    EXPECT_FALSE(streamed->DidLoadFail());
    EXPECT_EQ(streamed->GetGUID(), kDemoOpeningCinematic);
    for (const cGUID& point : kDemoOpeningPoints)
        EXPECT_EQ(streamed->FindObject(ePoint::Type(), point, false), nullptr) << "no stand-in of its own";

    const gcCinematic& cinematic = streamed->GetCinematic();
    ASSERT_EQ(cinematic.GetNumEvents(), kDemoOpeningEvents);
    for (int i = 0; i < kDemoOpeningEvents; ++i)
    {
        ASSERT_NE(cinematic.GetEvents()[i], nullptr);
        EXPECT_EQ(static_cast<int>(cinematic.GetEvents()[i]->GetTime()), kDemoOpeningEventTicks[i]) << i;
    }
    // At 0 s: a cut to the first point, turned as the point is.
    const gcEvent& first = cinematic.GetEvents()[0]->GetOnEvent();
    ASSERT_EQ(ActionTypes(first), std::vector<const cType*>{gcDoCameraLookFromPoint::Type()});
    const auto* cut = Action<gcDoCameraLookFromPoint>(first, 0);
    EXPECT_EQ(cut->m_point.Get(false), points[0]);
    EXPECT_EQ(static_cast<int>(cut->GetTransitionTime()), 0);
    // At 1 s: the second point, looking at the walker, over a second.
    const gcEvent& second = cinematic.GetEvents()[1]->GetOnEvent();
    ASSERT_EQ(ActionTypes(second), std::vector<const cType*>{gcDoCameraLookFromPoint::Type()});
    const auto* blend = Action<gcDoCameraLookFromPoint>(second, 0);
    EXPECT_EQ(blend->m_point.Get(false), points[1]);
    EXPECT_EQ(static_cast<int>(blend->GetTransitionTime()), static_cast<int>(kDemoOpeningBlendSeconds * 600));
    {
        // It looks at the frame's own object: the one the cinematic plays
        // for.
        gcEvent event;
        const gcEventParams params(const_cast<cObject*>(walker));
        gcEventStackData data;
        gcEvent::gcStack frame(&event, params, data);
        ASSERT_TRUE(frame.IsPushed());
        EXPECT_EQ(blend->m_lookAt.Get(true), walker);
    }
    // At 2.5 s: nothing but the cinematic's last moment.
    EXPECT_TRUE(cinematic.GetEvents()[2]->GetOnEvent().GetActions().GetSize() == 0);
    // Its end: the following camera with obstacle avoidance, over a second;
    // its avoidance planned against the walls alone; then its settings
    // assigned to the camera's variables, each once.
    std::vector<const cType*> ended = {gcDoCameraFollowEntity::Type(), gcDoCameraOp::Type()};
    ended.insert(ended.end(), std::size(kDemoFollowSettings), gcDoSetValue::Type());
    ASSERT_EQ(ActionTypes(cinematic.GetOnEnded()), ended);
    const auto* follow = Action<gcDoCameraFollowEntity>(cinematic.GetOnEnded(), 0);
    EXPECT_EQ(follow->m_nKind, 1);
    EXPECT_EQ(static_cast<int>(follow->GetTransitionTime()), static_cast<int>(kDemoOpeningBlendSeconds * 600));
    const auto* avoidance = Action<gcDoCameraOp>(cinematic.GetOnEnded(), 1);
    EXPECT_EQ(avoidance->GetOp(), gcDoCameraOp::kAvoidanceMask);
    EXPECT_EQ(avoidance->GetMask(), kDemoWallCollisionBits);
    for (size_t i = 0; i < std::size(kDemoFollowSettings); ++i)
    {
        const auto* set = Action<gcDoSetValue>(cinematic.GetOnEnded(), 2 + static_cast<int>(i));
        const auto* variable = dynamic_cast<const gcValCameraVariable*>(set->GetTarget());
        ASSERT_NE(variable, nullptr) << i;
        EXPECT_EQ(set->GetOperation(), gcDoSetValue::kAssign) << i;
        EXPECT_EQ(variable->GetSelector(), kDemoFollowSettings[i].selector) << i;
        EXPECT_FALSE(variable->GetOverrideMatch()) << i;
        ASSERT_NE(set->GetSource(), nullptr) << i;
        EXPECT_EQ(set->GetSource()->Evaluate(), kDemoFollowSettings[i].value) << i;
    }
    delete map;
}

// The scene with a physics world, as the runtime's engine brings one up,
// so that the placed models' collision stands in it.
class DemoOpeningScene : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        ASSERT_TRUE(ePhysics::Initialize());
        // The game's globals (the built-in message enumerations that the
        // entities' machines answer), as the configuration makes them.
        m_globals = new (&m_globalsPool) gcGameGlobals();
        ASSERT_NE(m_globals, nullptr);
    }
    void TearDown() override
    {
        gcBackgroundLoader::Get().WaitForIdle();
        gcStreamedCinematic::Delete(nullptr);
        gcStreamedCinematic::SetCurrentSlot(0);
        cTestRecordAction::ClearLog();
        gcConfig::SetUpdateTimeScale(1.0f);
        gcPlayer::Reset();
        // The walker's machine gave player 1 the first controller.
        for (int p = 0; p < gcPlayer::kNumPlayers; ++p)
            gcPlayer::Get(p)->SetController(-1);
        // The map's started event switched its timer on, and the scene's map
        // (the timer's pool) is gone by now: the list forgets it unread.
        gcTimer::s_nActiveTimers = 0;
        delete m_globals;
        if (ePhysics* physics = ePhysics::Get())
        {
            if (eBroadphase* broadphase = physics->GetBroadphase())
            {
                broadphase->GetAABBTree().RemoveAll();
                broadphase->GetDynamicCollisionGeomTree().RemoveAll();
                broadphase->GetStaticCollisionGeomTree().RemoveAll();
            }
            ePhysics::Uninitialize();
        }
        GamePhaseFixture::TearDown();
    }

    cDynamicMemPool m_globalsPool{"demo opening globals", 64 * 1024, 0};
    gcGameGlobals* m_globals = nullptr;
};

TEST_F(DemoOpeningScene, TheMapsStartQueuesTheOpeningAndTheWallsStandInTheCamerasWay)
{
    DemoScene scene;
    ASSERT_EQ(scene.GetError(), "");
    gcMap* map = scene.GetMap();

    // The started event queues the streamed cinematic by its GUID, after
    // the script's timer is switched on (the list dialog opens after it,
    // and the campfire is activated last).
    const gcEvent& started = map->GetEvent(gcMap::kStarted);
    ASSERT_EQ(ActionTypes(started), (std::vector<const cType*>{gcDoTimerActivate::Type(), gcDoPlayCinematic::Type(),
                                                               gcDoUIShowDialog::Type(), gcDoEntityActivate::Type()}));
    const auto* play = Action<gcDoPlayCinematic>(started, 1);
    EXPECT_EQ(play->GetMode(), 1);
    EXPECT_EQ(play->GetStreamedCinematic(), kDemoOpeningCinematic);

    // The walls: the slab's model with its collision, of the mask the
    // camera's sweeps meet.
    const gcRegion* region = map->GetRegionInSlot(kDemoOpeningRegion);
    ASSERT_NE(region, nullptr);
    for (const DemoWall& wall : kDemoWalls)
    {
        SCOPED_TRACE(wall.guid.m_low);
        const auto* instance =
            static_cast<const gcStaticInstance*>(region->FindObject(gcStaticInstance::Type(), wall.guid, false));
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(instance->GetGeom(), nullptr);
        ASSERT_TRUE(instance->GetGeom()->IsA(eStaticModel::Type()));
        const auto* model = static_cast<const eStaticModel*>(instance->GetGeom());
        ASSERT_NE(model->GetStaticMesh(), nullptr);
        EXPECT_EQ(model->GetStaticMesh()->GetGUID(), kDemoWallMesh);
        ASSERT_NE(model->GetStaticMesh()->GetCollisionMeshShape(), nullptr);
        EXPECT_EQ(model->GetStaticMesh()->GetCollisionMeshShape()->m_triangles.GetSize(), 12);
        const mVec3& at = model->GetGeomDrawState().m_localToWorld.position;
        EXPECT_FLOAT_EQ(at.x, (wall.min[0] + wall.max[0]) / 2);
        EXPECT_FLOAT_EQ(at.y, (wall.min[1] + wall.max[1]) / 2);
        EXPECT_FLOAT_EQ(at.z, wall.min[2]);
    }

    // The camera's moving sweep (second mask word 3) meets each wall's
    // face from the room's middle, while the disc's other solid things
    // (boxes, floors) let it pass: a sweep along the first room's floor
    // from the wall's side passes through the floor.
    gcViewport* viewport = gcViewport::Get(0);
    ASSERT_NE(viewport, nullptr);
    const gcCamera& camera = viewport->GetCamera();
    for (const DemoWall& wall : kDemoWalls)
    {
        const float y = (wall.min[1] + wall.max[1]) / 2;
        const float z = (wall.min[2] + wall.max[2]) / 2;
        mVec3 end(wall.min[0] - 1.0f, y, z);
        ASSERT_TRUE(camera.CollideSphere(nullptr, 0xFFFFFFFFu, mVec3(0.0f, y, z), &end, 0.05f, 3, nullptr))
            << wall.guid.m_low;
        EXPECT_NEAR(end.x, wall.max[0] + 0.05f, 0.01f) << wall.guid.m_low;
    }
    mVec3 down(0.5f, 1.0f, kDemoRoomMin[2] - 1.0f);
    EXPECT_FALSE(camera.CollideSphere(nullptr, 0xFFFFFFFFu, mVec3(0.5f, 1.0f, 0.0f), &down, 0.05f, 3, nullptr))
        << "the floor is no wall to the camera";
}

// What the opening leaves, in order: the game's streamed-cinematic events
// (tags of record actions appended to them), viewport 0's camera
// transitions (a new top state: its mode, and whether it blends from what
// was below), the streamed cinematic's removal from the world and its
// deletion. Within one call a camera transition is seen after it returns,
// after the events the call ran.
TEST_F(DemoOpeningScene, TheOpeningPlaysItsCinematicThenTheCameraFollowsTheWalker)
{
    DemoScene scene(false);
    ASSERT_EQ(scene.GetError(), "");
    gcMap* map = scene.GetMap();
    gcGame* game = gcGame::s_pGame;
    ASSERT_NE(game, nullptr);
    for (gcGame::gcGameEvent event : {gcGame::kOnStreamedCinematicPlayed, gcGame::kOnStreamedCinematicStarted,
                                      gcGame::kOnStreamedCinematicEnded})
        ScriptBuild::Append(game->GetEvent(event).GetActions(), {ScriptBuild::Record(&m_pool, event)});
    cTestRecordAction::ClearLog();
    gcConfig::SetUpdateTimeScale(1.0f);
    const cTimeValue step = eConfigBase::s_updateTime;
    gcViewport* viewport = gcViewport::Get(0);
    ASSERT_NE(viewport, nullptr);
    const gcCamera& camera = viewport->GetCamera();

    // What happened, and at which frame (-1: the map's start).
    std::vector<std::string> log;
    std::vector<int> at;
    int frame = -1;
    int logged = 0;
    const auto note = [&](const std::string& what) {
        log.push_back(what);
        at.push_back(frame);
    };
    const auto events = [&] {
        for (; logged < cTestRecordAction::GetLogCount(); ++logged)
            note(gcGame::GetEventName(cTestRecordAction::GetLogEntry(logged).tag));
    };
    int states = camera.GetNumStates();
    int mode = camera.GetCurrentState()->m_eMode;
    int elapsed = static_cast<int>(camera.GetCurrentState()->m_elapsed);
    // Where the cut put the camera, and what the blend looks at.
    mVec3 cutAt(0.0f, 0.0f, 0.0f);
    const gcEntity* blendLooksAt = nullptr;
    const auto transitions = [&] {
        const gcCamera::gcState* top = camera.GetCurrentState();
        const bool fresh = camera.GetNumStates() > states || top->m_eMode != mode ||
                           static_cast<int>(top->m_elapsed) < elapsed;
        if (fresh)
            note("camera " + std::to_string(static_cast<int>(top->m_eMode)) +
                 (camera.GetNumStates() > 1 ? " blend" : " cut"));
        if (fresh && camera.GetNumStates() == 1)
            cutAt = top->m_vPosition;
        if (fresh && top->m_eMode == gcCamera::kModeLookFromPointAtEntity)
            blendLooksAt = top->m_followState.m_hEntity.Get();
        states = camera.GetNumStates();
        mode = top->m_eMode;
        elapsed = static_cast<int>(top->m_elapsed);
    };

    // The map's start as the runtime runs it: the players, the world (the
    // walker takes player 0), then its started event; the frames follow.
    map->OnMapStarted();
    events();
    const int frames = 30 + kDemoOpeningEventTicks[kDemoOpeningEvents - 1] / 20 + 45;
    for (frame = 0; frame < frames; ++frame)
    {
        gcStreamedCinematic* before = gcStreamedCinematic::Get();
        const bool removing = before && before->IsRemovePending();
        const bool finished = before && before->IsFinished();
        // A map frame as the loop runs it: the queued entity messages, input
        // and the game, the map's states, its update, what was destroyed.
        gcRenderLoopSteps::MapInput(step);
        events();
        transitions();
        map->HandleStates();
        gcBackgroundLoader::Get().WaitForIdle();
        events();
        transitions();
        if (removing && gcStreamedCinematic::Get() == before && !before->IsRemovePending())
            note("removed");
        if (finished && !gcStreamedCinematic::Get())
            note("deleted");
        map->Update(step);
        events();
        transitions();
        gcRenderLoopSteps::MapFree();
    }

    const std::vector<std::string> expected = {"OnStreamedCinematicPlayed",
                                               "OnStreamedCinematicStarted",
                                               "camera 1 cut",
                                               "camera 2 blend",
                                               "OnStreamedCinematicEnded",
                                               "camera 6 blend",
                                               "removed",
                                               "deleted"};
    ASSERT_EQ(log, expected);
    // Loaded in the background and held to its 30th frame before it starts;
    // the camera cut comes with the start; the blend a second later (the
    // start's frame already plays one step); the end after the last
    // event's time; removed and deleted on two handlings.
    EXPECT_GE(at[1] - at[0], 30);
    EXPECT_EQ(at[2], at[1]);
    EXPECT_NEAR(at[3] - at[2], kDemoOpeningEventTicks[1] / 20, 1);
    EXPECT_GE(at[4] - at[2], kDemoOpeningEventTicks[2] / 20);
    EXPECT_EQ(at[5], at[4]);
    EXPECT_GT(at[7], at[6]) << "removed and deleted on two handlings";
    EXPECT_EQ(gcStreamedCinematic::Get(), nullptr);
    // The cut stands at the region's first point (not a stand-in at the
    // origin), and the blend looks at the walker the configuration names.
    const DemoOpeningPoint& far = kDemoOpeningPointFrames[0];
    EXPECT_EQ(cutAt.x, far.position[0]);
    EXPECT_EQ(cutAt.y, far.position[1]);
    EXPECT_EQ(cutAt.z, far.position[2]);
    ASSERT_NE(blendLooksAt, nullptr);
    EXPECT_EQ(blendLooksAt->GetGUID(), kDemoWalker);
    // The camera follows the first player's entity, the walker.
    const gcPlayer* player = gcPlayer::Get(0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetEntityObject(), nullptr);
    EXPECT_EQ(player->GetEntityObject()->GetGUID(), kDemoWalker);
    EXPECT_EQ(camera.GetCurrentState()->m_eMode, gcCamera::kModeFollowWithAvoidance);
    EXPECT_EQ(camera.GetCurrentState()->m_followState.m_hEntity.Get(), player->GetEntityObject());
}
} // namespace DemoOpeningTestNs
