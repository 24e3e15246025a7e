#pragma once
// A physics world with collision geometry for the query tests: static
// models of triangle meshes and dynamic models of collider bodies, filed in
// the broadphase's trees. Surface i selects mask bit 1 << i; surface 3 is
// soft.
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
#include "tests/engine/collision/CollisionFiles.h"
#include "tests/engine/collision/CollisionFixture.h"
#include "tests/support/MeshFileWriter.h"

#include <memory>
#include <vector>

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

class CollisionQueryFixture : public CollisionFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eGeom::Initialize());
        ASSERT_TRUE(ePhysics::Initialize());
        broadphase = ePhysics::Get()->GetBroadphase();
        masks = Make<eCollisionMaskSet>(cGUID(30, 1));
        masks->m_masks.SetSize(CollisionQueryTest::kSurfaces);
        surfaces = Make<eSurfacePropertySet>(cGUID(31, 1));
        surfaces->m_properties.SetSize(CollisionQueryTest::kSurfaces);
        table = MakeTable(cGUID(32, 1), {0, eSurfaceProperty::kFlagSoft});
        // Every pair of surfaces meets with the default properties.
        pairProperties = static_cast<eSurfacePropertyPair*>(eSurfacePropertyPair::New(&game.pool, table));
        table->m_defaultPair.Set(pairProperties);
        for (int i = 0; i < CollisionQueryTest::kSurfaces; ++i)
        {
            auto* mask = Make<eCollisionMask>(cGUID(33, static_cast<uint32_t>(i + 1)));
            mask->m_bits = 1u << i;
            masks->m_masks[i] = mask;
            surfaces->m_properties[i] = table->Get(i == CollisionQueryTest::kSoftSurface ? 1 : 0);
        }
    }
    void TearDown() override
    {
        broadphase->GetStaticCollisionGeomTree().RemoveAll();
        broadphase->GetDynamicCollisionGeomTree().RemoveAll();
        ePhysics::Uninitialize();
    }

    std::unique_ptr<eMeshShape> ReadMesh(const MeshFile::Layout& layout)
    {
        auto mesh = std::make_unique<eMeshShape>();
        auto file = OpenBlock([&](ObjectFileWriter& w) { CollisionFiles::MeshBlock(w, {}, layout); });
        EXPECT_TRUE(mesh->Read(*file, &game.pool));
        return mesh;
    }

    // Places a geom and gives it the world sphere its tree box and the
    // walks read.
    static void Place(eGeom& geom, const mOCS& frame, const mSphere& sphere)
    {
        geom.ApplyLocalToWorld(frame);
        geom.UpdateLocalToWorld();
        geom.GetGeomDrawState().m_localToWorld = frame;
        geom.GetGeomDrawState().m_worldVisVolume = sphere;
    }

    // A static model of the mesh at the frame, filed in the static tree
    // with the given world sphere (by default the mesh's root box's).
    eStaticModel& AddStatic(const eMeshShape* shape, const mOCS& frame = mOCS::Identity(), float radius = -1.0f)
    {
        auto& e = *statics.emplace_back(std::make_unique<CollisionQueryTest::StaticEntry>());
        e.mesh.SetCollisionMeshShape(shape);
        EXPECT_TRUE(cManager::Add(&e.mesh));
        e.modelTemplate.SetMesh(cHandleT<eMesh>(&e.mesh));
        e.modelTemplate.SetCollisionMaskSet(cHandleT<eCollisionMaskSet>(masks));
        e.modelTemplate.SetSurfaceSet(cHandleT<eSurfacePropertySet>(surfaces));
        e.model.SetTemplatePointer(&e.modelTemplate);
        const mBox* root = shape->GetRootBox();
        mVec3 centre;
        centre.Xform(root->GetCenter(), frame);
        mVec3 half;
        half.Sub(root->max, root->min);
        Place(e.model, frame, mSphere(centre, radius >= 0.0f ? radius : 0.5f * half.Length()));
        e.model.CacheMeshShapeCollisionMasks(0);
        EXPECT_TRUE(broadphase->GetStaticCollisionGeomTree().AddObject(eCollisionGeomAABBObject(&e.model), true));
        return e.model;
    }

    // A dynamic model of colliders, filed in the dynamic tree with a sphere
    // about the colliders' boxes.
    CollisionQueryTest::DynamicEntry& AddDynamic(const std::vector<CollisionQueryTest::Collider>& colliders)
    {
        auto& e = *dynamics.emplace_back(std::make_unique<CollisionQueryTest::DynamicEntry>());
        EXPECT_TRUE(cManager::Add(&e.mesh));
        e.modelTemplate.SetMesh(cHandleT<eMesh>(&e.mesh));
        e.model.SetTemplatePointer(&e.modelTemplate);
        e.model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(masks);
        e.model.m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(surfaces);
        e.bodies.resize(colliders.size());
        mBox all;
        all.SetEmpty();
        for (size_t i = 0; i < colliders.size(); ++i)
        {
            eRigidBodyState& body = e.bodies[i];
            body.m_pModel = &e.model;
            body.SetShape(colliders[i].shape);
            body.m_frame = colliders[i].frame;
            body.m_flags = colliders[i].flags;
            body.m_colliderIndex = static_cast<uint8_t>(i);
            body.m_collisionMask = 0xFFFFFFFFu;
            body.CacheCollisionMask();
            mBox b;
            colliders[i].shape->GetAABB(&b, colliders[i].frame);
            all.Extend(b);
        }
        e.model.SetColliderStates(e.bodies.data(), static_cast<int>(e.bodies.size()));
        mVec3 half;
        half.Sub(all.max, all.min);
        Place(e.model, mOCS::Identity(), mSphere(all.GetCenter(), 0.5f * half.Length()));
        EXPECT_TRUE(broadphase->GetDynamicCollisionGeomTree().AddObject(eCollisionGeomAABBObject(&e.model), true));
        return e;
    }

    // A box shape of the half extents and surface.
    eBoxShape& Box(const mVec3& half, int surface = 0)
    {
        auto& shape = *boxes.emplace_back(std::make_unique<eBoxShape>());
        shape.m_halfExtents = half;
        shape.m_surface = surface;
        return shape;
    }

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
};
