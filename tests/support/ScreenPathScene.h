#pragma once
// What the velocity, screen and path values' tests add to an entity action
// scene: target entities whose models carry sixty named nodes, a current
// camera with a chosen perspective, paths made by a factory (so that
// references stored in its pool find them), entities following them, and a
// running map.
#include "engine/world/ePath.h"
#include "game/camera/gcCamera.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestObjects.h"

#include <vector>

class ScreenPathScene
{
public:
    static constexpr int kNodes = 60;
    // Where the node named "hand" (the last one) stands from the entity's
    // position, in world axes.
    static inline const mVec3 kHandOffset{1.0f, 0.0f, 2.0f};

    // Paths come from factory.
    ScreenPathScene(EntityActionScene& scene, cTestFactory& factory);
    ScreenPathScene(const ScreenPathScene&) = delete;
    ScreenPathScene& operator=(const ScreenPathScene&) = delete;

    bool Ok() const { return m_bOk && m_scene.Ok(); }

    // An active entity of the scene's template at frame, moving at
    // velocity, its test controller selected. Its model's nodes are "node0" to "node58", node i at the
    // entity's position raised by i / 10, then "hand".
    EntityActionScene::Entity& Target(const mOCS& frame, const mVec3& velocity = mVec3::Zero());
    EntityActionScene::Entity& Target(const mVec3& position, const mVec3& velocity = mVec3::Zero());
    // The target's model stands in the world as a box of the half extents,
    // square to the world, about its position; the model keeps its frame.
    void Solid(EntityActionScene::Entity& target, const mVec3& half);
    // The current camera at position turned by rotation (heading, pitch,
    // roll), seeing fov degrees across the longer side of its view from 1
    // to 1000 units.
    gcCamera& Camera(const mVec3& position, const mVec3& rotation, float fov = 60.0f);

    // A path of the factory through the rows (straight tracks), every
    // point turned by basis; null when it cannot be made.
    ePath* Path(const std::vector<std::vector<mVec3>>& rows, const mBasis& basis = mBasis::Identity());
    // Two straight tracks of three points, both 100 long: track 0 along +X
    // on y = 0 through x = 0, 50, 100; track 1 on y = 10, z = 5 through
    // x = 0, 20, 100, so that a parameter has another distance on each.
    // Its points look along +X (heading -90).
    ePath* TwoTrackPath();
    // An entity of the scene (selected primary controller, common state)
    // at position whose follower starts on path at the point of track 0
    // closest to it.
    EntityActionScene::Entity& Follower(ePath& path, const mVec3& position);
    // The running map (made on first use); the disc stays where it was.
    bool RunningMap();

private:
    EntityActionScene& m_scene;
    cTestFactory& m_factory;
    bool m_bOk = true;
    uint32_t m_guids = 0;
};
