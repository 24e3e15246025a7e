#pragma once
// A physics world with collision geometry, for the physics tests and the
// physics benchmarks alike (no test framework here): static models of
// triangle meshes and dynamic models of collider bodies, filed in the
// broadphase's trees. Surface i selects mask bit 1 << i; surface 3 is soft.
// Masks, mask sets and surface tables are made in the given factory's
// groups; anything that cannot be made or filed counts as a failure.
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eSurfacePropertySet.h"
#include "engine/world/eWorld.h"

#include <memory>
#include <vector>

class cTestGame;
class eSurfacePropertyPair;
class eSurfacePropertyTable;

namespace CollisionQueryTest
{
constexpr int kSurfaces = 4;
constexpr int kSoftSurface = 3;

// A static model with its own template and mesh.
struct StaticEntry
{
    eStaticMesh mesh;
    eStaticModelTemplate modelTemplate;
    eStaticModel model;
};

// A dynamic model with its collider bodies.
struct DynamicEntry
{
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    eDynamicModel model;
    std::vector<eRigidBodyState> bodies;
};

struct Collider
{
    const eShape* shape;
    mOCS frame;
    uint32_t flags = eRigidBodyState::kFlagHardSurface;
};
} // namespace CollisionQueryTest

class CollisionQueryWorld
{
public:
    // Starts the geoms and physics (with the current configuration) and
    // makes the masks, sets and surface table in the factory's groups;
    // false when something cannot be had.
    bool StartWorld(cTestGame* factory, cMemPool* pool);
    // Empties the trees and stops physics.
    void StopWorld();
    // Stops physics and starts it afresh (a new pool, broadphase and
    // solver), with the static models filed again; dynamic models are
    // filed again by FileDynamic.
    bool RestartPhysics();

    // Places a geom and gives it the world sphere its tree box and the
    // walks read.
    static void Place(eGeom& geom, const mOCS& frame, const mSphere& sphere);

    // A static model of the mesh at the frame, filed in the static tree
    // with the given world sphere (by default the mesh's root box's).
    eStaticModel& AddStatic(const eMeshShape* shape, const mOCS& frame = mOCS::Identity(), float radius = -1.0f);
    // A dynamic model of colliders, filed in the dynamic tree with a sphere
    // about the colliders' boxes.
    CollisionQueryTest::DynamicEntry& AddDynamic(const std::vector<CollisionQueryTest::Collider>& colliders);
    // Gives the model's bodies (made anew, in the same storage) the
    // colliders and files the model in the dynamic tree.
    void FileDynamic(CollisionQueryTest::DynamicEntry& e, const std::vector<CollisionQueryTest::Collider>& colliders);
    // The same for a model kept elsewhere, with bodies kept beside it (the
    // model must have its template, mask set and surface set).
    void FileModel(eDynamicModel& model, std::vector<eRigidBodyState>& bodies,
                   const std::vector<CollisionQueryTest::Collider>& colliders);
    // A box shape of the half extents and surface.
    eBoxShape& Box(const mVec3& half, int surface = 0);

    eBroadphase* broadphase = nullptr;
    // Declared before the geoms, so it outlives them.
    eWorld world;
    eCollisionMaskSet* masks = nullptr;
    eSurfacePropertySet* surfaces = nullptr;
    eSurfacePropertyTable* table = nullptr;
    eSurfacePropertyPair* pairProperties = nullptr;
    std::vector<std::unique_ptr<CollisionQueryTest::StaticEntry>> statics;
    std::vector<std::unique_ptr<CollisionQueryTest::DynamicEntry>> dynamics;
    std::vector<std::unique_ptr<eBoxShape>> boxes;
    // Geoms, meshes or objects that could not be made or filed.
    int worldFailures = 0;
};
