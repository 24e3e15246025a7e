#pragma once
// A scene for the game camera's tests and benchmarks: box walls in a physics
// world, and entities whose models carry named nodes at frames a test sets,
// that record the system messages sent to them and may stand in the world
// as boxes themselves; paths, and entities that follow them.
#include "core/cName.h"
#include "engine/world/ePath.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcEventStackData.h"
#include "tests/engine/physics/CollisionQueryWorld.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/support/TestStored.h"

#include <memory>
#include <string>
#include <vector>

namespace CameraTest
{
// A model whose own frame and node frames are plain values: node i (from 1)
// is the i-th node added; an index below 1 or past the nodes gives the own
// frame. A name it does not know gives -1.
class NodeModel : public eDynamicModel
{
public:
    int GetSubObjectIndex(const cName& name, int start) const override;
    void GetSubObjectToWorld(int index, mOCS* frame) const override;
    // The index of the new node.
    int AddNode(const char* name, const mOCS& frame);
    void SetNodeFrame(int index, const mOCS& frame) { m_nodes[index - 1].second = frame; }
    // The model has no mesh: its snap height is what a test sets.
    float GetColliderSnapHeight() const override { return snapHeight; }
    float snapHeight = 0.0f;

    mOCS m_frame = mOCS::Identity();

private:
    std::vector<std::pair<std::string, mOCS>> m_nodes;
};

struct Message
{
    int message;
    float argument;
    gcCamera* current;
};

// An entity registered with the instance manager, with a NodeModel, that
// records what it is sent.
class TestEntity : public gcEntity
{
public:
    explicit TestEntity(const mVec3& position);
    float Send(gcStateMessages::gcSystemMessage message, const gcEventParams&, const gcEventStackData& data) override
    {
        messages.push_back({message, data.m_fArguments[0], gcCamera::s_pCurCamera});
        return 0.0f;
    }
    NodeModel& Model() { return *static_cast<NodeModel*>(GetModel()); }
    // Moves the model's own frame.
    void MoveTo(const mVec3& position) { Model().m_frame.position = position; }
    // Moves the model's own frame by its velocity over the step.
    void Step(float seconds)
    {
        mVec3 position;
        position.AddScaled(Model().m_frame.position, velocity, seconds);
        MoveTo(position);
    }
    cHandleT<gcEntity> Handle() const { return cHandleT<gcEntity>(this); }

    std::vector<Message> messages;
    // Units per second, for Step.
    mVec3 velocity{0.0f, 0.0f, 0.0f};
};
} // namespace CameraTest

// The game factory whose groups hold the world's masks and surfaces: made
// before the world and gone after it.
struct CameraSceneGame
{
    PooledFactory<cTestGame> game{"CameraScene"};
};

class CameraScene : public CameraSceneGame, public CollisionQueryWorld
{
public:
    CameraScene();
    ~CameraScene();
    CameraScene(const CameraScene&) = delete;
    CameraScene& operator=(const CameraScene&) = delete;

    // False when the world could not be started.
    bool Ok() const { return m_bStarted && worldFailures == 0; }
    // An entity standing at position; its model's own frame is there.
    CameraTest::TestEntity& Entity(const mVec3& position);
    // A box wall of the half extents centred at centre, of the surface
    // (mask bit 1 << surface).
    CollisionQueryTest::DynamicEntry& Wall(const mVec3& centre, const mVec3& half, int surface = 0);
    // Takes a wall out of the world.
    void RemoveWall(CollisionQueryTest::DynamicEntry& wall);
    // A corridor along +y from y = 0: count boxes of the half extents in
    // two rows, their centres halfWidth either side of x = 0 and spacing
    // apart along y, standing on z = 0.
    void Corridor(int count, const mVec3& half, float halfWidth, float spacing, int surface = 0);
    // The entity's model stands in the world as a box of the half extents
    // about its position.
    void Solid(CameraTest::TestEntity& entity, const mVec3& half);
    // The same for a node model kept elsewhere, about its own frame.
    void Solid(CameraTest::NodeModel& model, const mVec3& half);

    // A registered path of the rows.
    ePath& Path(const std::vector<RowSpec>& rows);
    // A path of two straight rows of three points, both 100 long: row 0
    // along +X on y = 0 through x = 0, 50, 100; row 1 on y = 10, z = 5
    // through x = 0, 20, 100, so that a parameter has another distance on
    // each row. Its points look along +X (heading -90).
    ePath& TwoRowPath();
    // An entity with a common controller state (its template has one empty
    // controller slot) that follows the path from the point of row 0
    // closest to position.
    CameraTest::TestEntity& Follower(ePath& path, const mVec3& position);
    // Moves a follower to position; its follower finds the closest point of
    // row 0 again.
    static void Walk(CameraTest::TestEntity& entity, const mVec3& position);
    // Starts a follower on another path (closest point), as the entity's
    // controller does; the camera is not told.
    static void FollowPath(CameraTest::TestEntity& entity, ePath& path);

private:
    // What a solid entity's model needs beside it.
    struct SolidParts
    {
        eDynamicMesh mesh;
        eDynamicModelTemplate modelTemplate;
        std::vector<eRigidBodyState> bodies;
    };

    bool m_bStarted = false;
    std::vector<std::unique_ptr<ePath>> m_paths;
    std::unique_ptr<gcEntityTemplate> m_followerTemplate;
    std::vector<std::unique_ptr<CameraTest::TestEntity>> m_entities;
    std::vector<std::unique_ptr<SolidParts>> m_solids;
};
