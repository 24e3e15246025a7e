/*
 * Builds a small collision world whose models live in the object's own vectors while the
 * broadphase's trees refer to them. StartWorld has to succeed first, because the calls that add
 * models use the broadphase, mask set and surface set it stores. A new model gets its mesh,
 * template and sets, then its placement, and is filed last, since its tree box is taken from the
 * placed sphere. A failed filing only raises worldFailures, so that count tells whether the scene
 * is whole.
 */
#include "tests/engine/physics/CollisionQueryWorld.h"

#include "core/cManager.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "tests/support/TestStored.h"

namespace
{
template <class T>
T* MakeStored(cTestGame* factory, const cGUID& guid)
{
    return static_cast<T*>(factory->CreateObject(T::Type(), guid, false, 0, false));
}
} // namespace

bool CollisionQueryWorld::StartWorld(cTestGame* factory, cMemPool* pool)
{
    using namespace CollisionQueryTest;
    if (!eGeom::Initialize() || !ePhysics::Initialize())
        return false;
    broadphase = ePhysics::Get()->GetBroadphase();
    masks = MakeStored<eCollisionMaskSet>(factory, cGUID(30, 1));
    surfaces = MakeStored<eSurfacePropertySet>(factory, cGUID(31, 1));
    table = MakeStored<eSurfacePropertyTable>(factory, cGUID(32, 1));
    // A false return from here on leaves physics running, so StopWorld is still needed after it.
    if (!masks || !surfaces || !table)
        return false;
    masks->m_masks.SetSize(kSurfaces);
    surfaces->m_properties.SetSize(kSurfaces);
    // Entry 0 is hard, entry 1 soft.
    table->m_entries.SetSize(2);
    for (int i = 0; i < 2; ++i)
    {
        auto* property = static_cast<eSurfaceProperty*>(eSurfaceProperty::New(pool, table));
        property->m_flags = i == 0 ? 0 : eSurfaceProperty::kFlagSoft;
        table->m_entries.Set(i, property);
    }
    table->OnEntrySet();
    // Every pair of surfaces meets with the default properties.
    pairProperties = static_cast<eSurfacePropertyPair*>(eSurfacePropertyPair::New(pool, table));
    table->m_defaultPair.Set(pairProperties);
    for (int i = 0; i < kSurfaces; ++i)
    {
        auto* mask = MakeStored<eCollisionMask>(factory, cGUID(33, static_cast<uint32_t>(i + 1)));
        if (!mask)
            return false;
        mask->m_bits = 1u << i;
        masks->m_masks[i] = mask;
        // Surfaces 0 to 2 share the hard entry and surface 3 takes the soft one; with i = 3 the
        // mask bit is 8.
        surfaces->m_properties[i] = table->Get(i == kSoftSurface ? 1 : 0);
    }
    return true;
}

void CollisionQueryWorld::StopWorld()
{
    // Without physics the broadphase pointer is null or stale, so the trees must not be touched.
    // This also makes a second stop harmless.
    if (!ePhysics::Get())
        return;
    broadphase->GetStaticCollisionGeomTree().RemoveAll();
    broadphase->GetDynamicCollisionGeomTree().RemoveAll();
    ePhysics::Uninitialize();
}

bool CollisionQueryWorld::RestartPhysics()
{
    StopWorld();
    if (!ePhysics::Initialize())
        return false;
    // The stored pointer still names the stopped physics' broadphase and has to be replaced before
    // anything is filed.
    broadphase = ePhysics::Get()->GetBroadphase();
    for (auto& e : statics)
        worldFailures +=
            broadphase->GetStaticCollisionGeomTree().AddObject(eCollisionGeomAABBObject(&e->model), true) ? 0 : 1;
    return true;
}

void CollisionQueryWorld::Place(eGeom& geom, const mOCS& frame, const mSphere& sphere)
{
    geom.ApplyLocalToWorld(frame);
    geom.UpdateLocalToWorld();
    // Written after UpdateLocalToWorld, so that the given frame and sphere are what this call
    // leaves in the draw state.
    geom.GetGeomDrawState().m_localToWorld = frame;
    geom.GetGeomDrawState().m_worldVisVolume = sphere;
}

eStaticModel& CollisionQueryWorld::AddStatic(const eMeshShape* shape, const mOCS& frame, float radius)
{
    auto& e = *statics.emplace_back(std::make_unique<CollisionQueryTest::StaticEntry>());
    e.mesh.SetCollisionMeshShape(shape);
    worldFailures += cManager::Add(&e.mesh) ? 0 : 1;
    e.modelTemplate.SetMesh(cHandleT<eMesh>(&e.mesh));
    e.modelTemplate.SetCollisionMaskSet(cHandleT<eCollisionMaskSet>(masks));
    e.modelTemplate.SetSurfaceSet(cHandleT<eSurfacePropertySet>(surfaces));
    e.model.SetTemplatePointer(&e.modelTemplate);
    const mBox* root = shape->GetRootBox();
    mVec3 centre;
    centre.Xform(root->GetCenter(), frame);
    mVec3 half;
    half.Sub(root->max, root->min);
    // A negative radius asks for half the root box's diagonal: a flat 2 by 2 box gives about 1.41.
    // A radius of zero is kept as given.
    Place(e.model, frame, mSphere(centre, radius >= 0.0f ? radius : 0.5f * half.Length()));
    e.model.CacheMeshShapeCollisionMasks(0);
    worldFailures += broadphase->GetStaticCollisionGeomTree().AddObject(eCollisionGeomAABBObject(&e.model), true) ? 0 : 1;
    return e.model;
}

CollisionQueryTest::DynamicEntry& CollisionQueryWorld::AddDynamic(
    const std::vector<CollisionQueryTest::Collider>& colliders)
{
    auto& e = *dynamics.emplace_back(std::make_unique<CollisionQueryTest::DynamicEntry>());
    worldFailures += cManager::Add(&e.mesh) ? 0 : 1;
    e.modelTemplate.SetMesh(cHandleT<eMesh>(&e.mesh));
    e.model.SetTemplatePointer(&e.modelTemplate);
    // Unlike a static model, which gets its sets through the template, this one holds them itself,
    // and needs them before FileModel runs.
    e.model.m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(masks);
    e.model.m_currentSurfaceSet = cHandleT<eSurfacePropertySet>(surfaces);
    FileDynamic(e, colliders);
    return e;
}

void CollisionQueryWorld::FileDynamic(CollisionQueryTest::DynamicEntry& e,
                                      const std::vector<CollisionQueryTest::Collider>& colliders)
{
    FileModel(e.model, e.bodies, colliders);
}

void CollisionQueryWorld::FileModel(eDynamicModel& model, std::vector<eRigidBodyState>& bodies,
                                    const std::vector<CollisionQueryTest::Collider>& colliders)
{
    bodies.resize(colliders.size());
    mBox all;
    all.SetEmpty();
    for (size_t i = 0; i < colliders.size(); ++i)
    {
        eRigidBodyState& body = bodies[i];
        // A refiled body would otherwise keep old velocities, flags and pair links. An unchanged
        // collider count leaves the vector's storage in place, so references to the bodies stay
        // good.
        body = eRigidBodyState();
        body.m_pModel = &model;
        body.SetShape(colliders[i].shape);
        body.m_frame = colliders[i].frame;
        body.m_flags = colliders[i].flags;
        // The index is a byte, so it is distinct for at most 256 colliders.
        body.m_colliderIndex = static_cast<uint8_t>(i);
        body.m_collisionMask = 0xFFFFFFFFu;
        body.CacheCollisionMask();
        mBox b;
        colliders[i].shape->GetAABB(&b, colliders[i].frame);
        all.Extend(b);
    }
    model.SetColliderStates(bodies.data(), static_cast<int>(bodies.size()));
    mVec3 half;
    half.Sub(all.max, all.min);
    // Collider frames are already world frames, hence the identity. Unit boxes at x = 0 and x = 3
    // join into a 4 by 1 by 1 box: centre x 1.5, radius about 2.12.
    Place(model, mOCS::Identity(), mSphere(all.GetCenter(), 0.5f * half.Length()));
    worldFailures +=
        broadphase->GetDynamicCollisionGeomTree().AddObject(eCollisionGeomAABBObject(&model), true) ? 0 : 1;
}

eBoxShape& CollisionQueryWorld::Box(const mVec3& half, int surface)
{
    auto& shape = *boxes.emplace_back(std::make_unique<eBoxShape>());
    shape.m_halfExtents = half;
    shape.m_surface = surface;
    return shape;
}
