/*
 * Builds targets, cameras and paths on top of an entity action scene that the caller owns. Both
 * Target overloads and Follower end in the same construction, and a missing controller or common
 * state is noted in m_bOk instead of stopping it. A test therefore has to ask Ok() after building,
 * since the entity is returned either way.
 */
#include "tests/support/ScreenPathScene.h"

#include "sdk/dvd/DVD.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "tests/engine/world/TestPaths.h"

#include <string>

ScreenPathScene::ScreenPathScene(EntityActionScene& scene, cTestFactory& factory)
    : m_scene(scene), m_factory(factory)
{
}

EntityActionScene::Entity& ScreenPathScene::Target(const mOCS& frame, const mVec3& velocity)
{
    EntityActionScene::Entity& entity = m_scene.Placed(frame, velocity);
    entity.SetPrimaryController(0);
    if (!entity.GetPrimaryController())
        m_bOk = false;
    CameraTest::NodeModel& model = entity.Model();
    // Runs to 58, leaving the sixtieth place for the hand. Node 58 stands 5.8 above the entity.
    for (int i = 0; i < kNodes - 1; ++i)
    {
        mOCS node = mOCS::Identity();
        node.position = frame.position;
        node.position.z += static_cast<float>(i) / 10.0f;
        model.AddNode(("node" + std::to_string(i)).c_str(), node);
    }
    mOCS hand = mOCS::Identity();
    hand.position.Add(frame.position, kHandOffset);
    model.AddNode("hand", hand);
    return entity;
}

EntityActionScene::Entity& ScreenPathScene::Target(const mVec3& position, const mVec3& velocity)
{
    mOCS frame = mOCS::Identity();
    frame.position = position;
    return Target(frame, velocity);
}

void ScreenPathScene::Solid(EntityActionScene::Entity& target, const mVec3& half)
{
    // The frame is copied before the scene makes the box and applied again afterwards, so whatever
    // that step does to the model's placement is undone.
    const mOCS frame = target.Model().m_frame;
    m_scene.Solid(target, half);
    target.Model().ApplyLocalToWorld(frame);
}

gcCamera& ScreenPathScene::Camera(const mVec3& position, const mVec3& rotation, float fov)
{
    gcCamera& camera = m_scene.Camera(position, rotation);
    camera.GetCamera().SetFOV(fov, 1.0f, 1000.0f);
    return camera;
}

ePath* ScreenPathScene::Path(const std::vector<std::vector<mVec3>>& rows, const mBasis& basis)
{
    // The counter goes up before use, so this scene's paths get the distinct low halves 1, 2, 3
    // and so on, even when an earlier Make returned null.
    ePath* made = m_factory.Make<ePath>(cGUID(0x5C4E, ++m_guids), "path");
    if (!made)
        return nullptr;
    ePath& path = *made;
    std::vector<RowSpec> specs;
    for (const std::vector<mVec3>& positions : rows)
    {
        RowSpec spec;
        spec.positions = positions;
        // A row needs one basis for each position, so the same one is repeated to the row's
        // length.
        spec.bases.assign(positions.size(), basis);
        specs.push_back(spec);
    }
    BuildPath(path, specs);
    // Marked as loaded only after its points are built.
    path.AddFlags(cObject::kFlagLoaded);
    return made;
}

ePath* ScreenPathScene::TwoTrackPath()
{
    mBasis alongX;
    alongX.SetHPR(mVec3(-90.0f, 0.0f, 0.0f));
    // The middle points differ on purpose: halfway by point count is 50 along track 0 but 20 along
    // track 1.
    return Path({{mVec3(0, 0, 0), mVec3(50, 0, 0), mVec3(100, 0, 0)},
                 {mVec3(0, 10, 5), mVec3(20, 10, 5), mVec3(100, 10, 5)}},
                alongX);
}

EntityActionScene::Entity& ScreenPathScene::Follower(ePath& path, const mVec3& position)
{
    EntityActionScene::Entity& entity = Target(position);
    gcEntityControllerCommonState* state = entity.GetCommonControllerState();
    // Without the common state there is no path controller to reset, so the entity comes back
    // without a path and Ok() turns false.
    if (!state)
        m_bOk = false;
    else
        state->m_pathController.Reset(cHandleT<ePath>(&path), position, 0.0f, 1.0f, true, false);
    return entity;
}

bool ScreenPathScene::RunningMap()
{
    // Held as a string of its own, because making the map may change the root before it is put
    // back.
    const std::string disc = DVDHostGetRoot();
    const bool ok = m_scene.RegionsOk();
    DVDHostSetRoot(disc.c_str());
    return ok;
}
