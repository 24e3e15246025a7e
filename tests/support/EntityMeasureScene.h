#pragma once
// A running game for the values that measure where things lie from an
// entity: entities whose models are real dynamic models of a 60-node mesh
// (node 0 "root" at the model's frame, node 1 "hand", node 2 "hand2", node
// 59 a name of the longest length kLongName, node n otherwise "noden", each at its rest frame under the root, so a node's world
// frame is its rest frame carried by the entity's), the viewports (made
// ready) and viewport 0's camera,
// points, the event frame and, on request, a running map whose gravity is
// (0, 0, -9.8). The map is taken away when the scene goes.
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "tests/support/EntityValueScene.h"

#include <memory>

class gcMap;

class EntityMeasureScene
{
public:
    static constexpr int kNodes = 60;
    // The model's visibility radius.
    static constexpr float kVisRadius = 1.5f;
    // The name of node 59: 35 characters.
    static constexpr const char* kLongName = "abcdefghijklmnopqrstuvwxyz012345678";

    EntityMeasureScene();
    ~EntityMeasureScene();
    EntityMeasureScene(const EntityMeasureScene&) = delete;
    EntityMeasureScene& operator=(const EntityMeasureScene&) = delete;

    bool Ok() const { return m_bOk && world.Ok(); }

    // A node's frame relative to the model's frame.
    static mOCS NodeRest(int node);
    // Where a node of an entity standing at frame is in the world.
    static mOCS NodeWorld(const mOCS& frame, int node);

    // An active entity of the scene with a 60-node model standing at frame,
    // moving at velocity.
    EntityActionScene::Entity& Measured(const mOCS& frame, const mVec3& velocity = mVec3::Zero());
    EntityActionScene::Entity& Measured(const mVec3& position, const mVec3& velocity = mVec3::Zero());
    // Moves an entity of Measured (and its nodes) to frame.
    static void Move(gcEntity& entity, const mOCS& frame);
    // The running map (made on the first call).
    gcMap& Map();

    // Runs f in an event frame whose first object is entity and whose
    // transform is transform (none when null).
    template <class F>
    void With(gcEntity* entity, F f, mOCS* transform = nullptr)
    {
        world.scene.params = gcEventParams(entity);
        world.scene.params.m_pTransform = transform;
        world.scene.Run(f);
    }

    EntityValueScene world;

private:
    bool m_bOk = true;
    eDynamicMesh* m_mesh = nullptr;
    eDynamicModelTemplate* m_modelTemplate = nullptr;
    std::unique_ptr<cDynamicMemPool> m_mapPool;
    gcMap* m_map = nullptr;
    gcMap* m_previousMap = nullptr;
};
