/*
 * Loads one part of the game world, puts it into an eWorld, takes it out again and carries its
 * changing state across. Read fills the groups and world-level objects and ends in Reset, which
 * binds baked lighting to the rooms. AddToWorld then inserts the content in a fixed order and
 * either restores stored state or runs the creation hooks. RemoveFromWorld captures that state
 * through the running map before tearing anything down. The in-world flag guards both calls, and
 * Replicate serves both directions, so its writing and reading halves must keep the same order.
 */
#include "game/runtime/gcRegionBase.h"

#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "core/cStandIn.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/nav/eNavMesh.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcTrigger.h"

C_REFLECTED_TYPE(gcRegionBase, "Region Base", 0xB3, nullptr, nullptr, nullptr, 0)

namespace
{
constexpr unsigned kOldestVersion = 3;
constexpr unsigned kVersion = 11;

} // namespace

// The physics object is remembered, so the destructor lowers the count on the very object it was
// raised on. Because it is a count and not a flag, guards nest: two overlapping ones take it from
// 0 to 2, and suppression ends when the second is gone.
gcRegionBase::cWakeBoxSuppression::cWakeBoxSuppression() : m_pPhysics(ePhysics::Get())
{
    if (m_pPhysics)
        ++m_pPhysics->m_nWakeBoxSuppression;
}

gcRegionBase::cWakeBoxSuppression::~cWakeBoxSuppression()
{
    if (m_pPhysics)
        --m_pPhysics->m_nWakeBoxSuppression;
}

gcRegionBase::gcRegionBase(cBase* owner) : cFactory(owner), m_streamedCinematicGroups(this)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    if (pool)
    {
        // The pool learns its factory before the navigation mesh, the first object this
        // constructor places in it, is made.
        pool->SetFactory(this);
        m_pNavMesh = new (pool) eNavMesh(this);
    }
    else
    {
        m_pNavMesh = new eNavMesh(this);
    }
}

gcRegionBase::~gcRegionBase()
{
    delete m_pNavMesh;
    m_pNavMesh = nullptr;
    m_streamedCinematicGroups.RemoveAll();
}

bool gcRegionBase::Read(cFile& file, cMemPool* pool)
{
    // The block accepts versions 3 to 11, and the parts follow each other without tags. A part
    // that a version lacks must therefore be passed over by the tests below, and one no longer
    // used must still be read, or all later parts would be read from the wrong place.
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kVersion || !cFactory::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    gcStreamedCinematic::Delete(this);
    // From version 8 on the baked-lighting data comes ahead of the groups; older blocks go
    // straight to the groups.
    if (version >= 8 && !m_instanceData.Read(block, pool))
    {
        block.Skip();
        return false;
    }
    // Takes effect only when SetWorld was called before Read; without a world the lighting data is
    // just kept.
    if (m_pWorld)
        m_pWorld->AddLightingEnvironment(m_instanceData);
    bool ok = ReadGroups(block, pool);
    // Version 3 has no room set but a counted list of objects, each passed over. Version 4 and
    // later hold the room set here, and versions 5 to 9 follow it with a handle that is read and
    // dropped. A version 4 block thus goes from the room set directly to the cinematic
    // configurations.
    if (ok && version == 3)
    {
        uint32_t count = 0;
        ok = block.Read(count);
        for (uint32_t i = 0; ok && i < count; ++i)
            ok = block.SkipBase();
    }
    else if (ok)
    {
        ok = m_roomSet.Read(block, pool);
        if (ok && version >= 5 && version <= 9)
            ok = cHandle().SkipRead(block, pool);
    }
    ok = ok && ReadStreamedCinematics(block, version);
    // Versions 7 and 8 end with two 32-bit values that nothing uses; they are read to keep the
    // position right.
    if (ok && (version == 7 || version == 8))
    {
        uint32_t ignored[2];
        ok = block.Read(ignored[0]) && block.Read(ignored[1]);
    }
    // The byte tells whether navigation data follows. When it is zero, or the block is older than
    // version 11, the mesh stays as the constructor made it.
    if (ok && version >= 11)
    {
        uint8_t hasNavMesh = 0;
        ok = block.Read(hasNavMesh);
        if (ok && hasNavMesh && m_pNavMesh)
            m_pNavMesh->Read(file, pool);
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // Reached only when the parts checked above were read, since Reset resolves the room set and
    // the lighting manager they filled.
    Reset(pool, false);
    return true;
}

// Versions 3 to 5 stored one configuration list: it becomes the list of a
// single group named "Main".
bool gcRegionBase::ReadStreamedCinematics(cReadBlock& block, unsigned version)
{
    if (version >= 6)
        return m_streamedCinematicGroups.Read(block);
    // The group is allocated from the pool that holds the array, or from the heap when the array
    // is in no pool.
    cMemPool* pool = cMemPool::GetPoolFromPtr(&m_streamedCinematicGroups);
    auto* group = pool ? new (pool) gcStreamedCinematicConfigGroup(this) : new gcStreamedCinematicConfigGroup(this);
    m_streamedCinematicGroups.SetSize(1);
    // A size other than 1 means the array could not grow. It does not hold the group yet, so the
    // group is deleted here.
    if (m_streamedCinematicGroups.GetSize() != 1)
    {
        delete group;
        return false;
    }
    m_streamedCinematicGroups.Set(0, group);
    if (!group)
        return false;
    group->SetName("Main");
    return group->GetConfigs().Read(block);
}

void gcRegionBase::Reset(cMemPool* pool, bool)
{
    eMeshInstanceDataManager* manager = m_instanceData.Get();
    // Each test in the loop guards the cast or access after it: a room may be unresolved, have
    // other geometry than a static model, or have no geometry instance yet. Such rooms claim
    // nothing.
    if (const eRoomSet* roomSet = m_roomSet.Get())
    {
        const cArray<cHandleT<eRoom>>& rooms = roomSet->m_roomTree.m_rooms;
        for (int i = 0; i < rooms.GetSize(); ++i)
        {
            const eRoom* room = rooms[i].Get();
            const eGeomTemplate* geomTemplate = room ? room->m_geomTemplate.Get() : nullptr;
            if (!geomTemplate || !geomTemplate->IsA(eStaticModelTemplate::Type()))
                continue;
            const eMesh* mesh = static_cast<const eStaticModelTemplate*>(geomTemplate)->ResolveMesh();
            if (!mesh || mesh->GetBakeMode() != eMesh::kBakedPerInstance || !room->m_pRoomGeom ||
                !room->m_pRoomGeom->IsA(eStaticModel::Type()))
                continue;
            // The record is looked up by room GUID and mesh id together, so two rooms that share
            // one mesh still get lighting of their own.
            static_cast<eStaticModel*>(room->m_pRoomGeom)
                ->SetInstanceLighting(eMeshInstanceDataManager::Claim(manager, room->GetGUID(), mesh->GetMeshId()));
        }
    }
    // Must follow the loop: the rooms' claims are what mark records as used, and cleaning earlier
    // would drop records still to be claimed.
    if (manager)
        manager->CleanUnused();
    if (m_pNavMesh)
        m_pNavMesh->Reset(pool, true);
}

void gcRegionBase::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cFactory::VisitReferences(mark, from, callback, user, pass);
    // Null groups and handles that do not resolve are passed over. This object is given as the
    // referrer for each of them, not the caller's own referrer.
    for (int i = 0; i < m_streamedCinematicGroups.GetSize(); ++i)
    {
        if (gcStreamedCinematicConfigGroup* group = m_streamedCinematicGroups[i])
            cObject::VisitReference(group, mark, this, callback, user, pass);
    }
    if (eRoomSet* roomSet = m_roomSet.Get())
        cObject::VisitReference(roomSet, mark, this, callback, user, pass);
    if (eMeshInstanceDataManager* manager = m_instanceData.Get())
        cObject::VisitReference(manager, mark, this, callback, user, pass);
}

void gcRegionBase::GetChildFactories(cFactory** out, int& count)
{
    count = 0;
    // Entry 0 is written even when the handle does not resolve, so callers must expect a null
    // there. The array needs room for 1 + kSlots entries.
    out[count++] = m_instanceData.Get();
    AddLoadedStreamedCinematics(out, count);
}

void gcRegionBase::AddLoadedStreamedCinematics(cFactory** out, int& count) const
{
    for (int slot = 0; slot < gcStreamedCinematic::kSlots; ++slot)
    {
        gcStreamedCinematic* cinematic = gcStreamedCinematic::GetInSlot(slot);
        if (!cinematic || !cinematic->IsLoaded())
            continue;
        // The walk starts at the owner because the cinematic is a factory itself and would
        // otherwise end the search at once. One whose nearest factory is another region or the map
        // is left to that object.
        const cBase* factory = cinematic->GetOwner();
        while (factory && !factory->IsA(cFactory::Type()))
            factory = factory->GetOwner();
        if (factory == this)
            out[count++] = cinematic;
    }
}

namespace
{
// Calls visit with each object of the factory's own group of T, in ring
// order; nothing when the factory has no such group.
template <class T, class Visit>
void ForEachOf(const cFactory* factory, Visit visit)
{
    // A null factory counts as one without the group, so callers can pass an unresolved lighting
    // manager directly.
    if (const cGroup* group = factory ? factory->GetOwnGroup(T::Type()) : nullptr)
        group->ForEach<T>(visit);
}

// Calls visit with each instance of each prefab of the factory.
template <class Visit>
void ForEachPrefabInstance(const cFactory* factory, Visit visit)
{
    ForEachOf<gcPrefab>(factory, [&](gcPrefab* prefab) {
        const cBaseArrayT<gcPrefabInstance>& instances = prefab->GetInstances();
        for (int i = 0; i < instances.GetSize(); ++i)
        {
            if (gcPrefabInstance* instance = instances[i])
                visit(prefab, instance);
        }
    });
}
} // namespace

bool gcRegionBase::AddToWorld()
{
    if (m_nWorldFlags & kInWorld)
        return false;
    // Set before any content goes in, so a nested call made by the content returns false instead
    // of adding everything twice.
    m_nWorldFlags |= kInWorld;
    // Lives until the function returns, so it also covers the restore or the creation hooks at the
    // end.
    cWakeBoxSuppression suppress;
    eWorld* world = m_pWorld;
    if (eRoomSet* roomSet = m_roomSet.Get())
        roomSet->AddToWorld(world);
    ForEachOf<gcStaticInstance>(this, [world](gcStaticInstance* instance) { instance->AddToWorld(world); });
    // Placed lights belong to the lighting manager's groups, not to this factory's. Each gets its
    // world first and is then switched to its initial state.
    ForEachOf<eLightInstance>(m_instanceData.Get(), [world](eLightInstance* light) {
        light->SetWorld(world);
        light->Activate(light->GetInitiallyOn());
    });
    // Static prefab instances are in the world before the entities, the
    // others after them.
    ForEachOf<gcPrefab>(this, [world](gcPrefab* prefab) { prefab->SetWorld(world); });
    ForEachPrefabInstance(this, [world](gcPrefab*, gcPrefabInstance* instance) {
        if (instance->IsStatic())
            instance->AddToWorld(world);
    });
    ForEachOf<eEnvironmentMap>(this, [world](eEnvironmentMap* map) { map->SetWorld(world); });
    if (m_pNavMesh)
        m_pNavMesh->AddToWorld(world);
    // A stand-in for an entity another file holds is no entity of the world.
    ForEachOf<gcEntity>(this, [world](gcEntity* entity) {
        if (!cStandIn::Is(entity))
            entity->AddToWorld(world);
    });
    ForEachOf<gcPrefab>(this, [world](gcPrefab* prefab) { prefab->SetWorld(world); });
    ForEachPrefabInstance(this, [world](gcPrefab*, gcPrefabInstance* instance) {
        if (!instance->IsStatic())
            instance->AddToWorld(world);
    });
    ForEachOf<gcTrigger>(this, [world](gcTrigger* trigger) {
        eVolume& volume = trigger->GetVolume();
        // A trigger already in this world is left alone. For the others the volume's own frame is
        // applied again, now with the new world set.
        if (volume.m_pWorld != world)
        {
            volume.m_pWorld = world;
            volume.SetLocalToWorld(volume.m_frame);
        }
    });
    // A restored state already says which entities exist and which
    // triggers and timers run.
    if (RestoreStoredState())
        return true;
    // The hooks run only once all content is in the world, so an entity's hook can rely on
    // entities later in the ring and on the prefab instances being there too.
    ForEachOf<gcEntity>(this, [](gcEntity* entity) { entity->OnCreated(); });
    ForEachPrefabInstance(this, [](gcPrefab*, gcPrefabInstance* instance) { instance->OnCreated(); });
    ForEachOf<gcTrigger>(this, [](gcTrigger* trigger) { trigger->Activate(trigger->GetStartActive()); });
    ForEachOf<gcTimer>(this, [](gcTimer* timer) {
        if (timer->GetTimerFlags() & gcTimer::kStartWithRegion)
            timer->Activate(true, true);
    });
    return true;
}

bool gcRegionBase::RestoreStoredState()
{
    gcMap* map = gcMap::s_pMap;
    // The map shares this base class, so it can be the caller; it is not asked to restore itself
    // as one of its regions.
    return map && map != this && map->RestoreRegionState(this);
}

namespace
{
// The check byte that follows each bit of a stream that carries them.
void WriteCheckByte(cOutStream& out)
{
    // Writer and reader both go by their stream's checkBytes setting, which must agree. Ten flags
    // take 10 bits without check bytes and 90 bits with them.
    if (out.checkBytes)
        out.Write(0xBBu, 8, false);
}

void SkipCheckByte(cInStream& in)
{
    if (in.checkBytes)
    {
        unsigned dropped = 0;
        in.Read(dropped, 8, false);
    }
}

// One bit with its check byte.
void WriteFlag(cOutStream& out, bool flag)
{
    out.Write(flag);
    WriteCheckByte(out);
}

bool ReadFlag(cInStream& in)
{
    bool flag = false;
    in.Read(flag);
    SkipCheckByte(in);
    return flag;
}
} // namespace

void gcRegionBase::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    if (!visitor->IsNetOp())
        ForEachOf<gcEntity>(this, [visitor](gcEntity* entity) { entity->Replicate(visitor); });
    // The lighting object's group holds placed lights of any class; the
    // game's own replicate.
    ForEachOf<eLightInstance>(m_instanceData.Get(), [visitor](eLightInstance* light) {
        // The class test comes first because it is what makes the cast below valid.
        if (light->IsA(gcLightInstance::Type()) && light->GetScriptControl())
            static_cast<gcLightInstance*>(light)->Replicate(visitor);
    });
    ReplicateTriggers(*visitor);
    ReplicatePortals(*visitor);
    ReplicateTimers(*visitor);
}

void gcRegionBase::ReplicateTriggers(gcReplicationVisitor& visitor)
{
    gcReplicationGroup* group = &m_replicationGroups[kTriggerGroup];
    if (visitor.IsWriteOp())
    {
        if (cOutStream* out = visitor.BeginWrite(group, kReplicationInterval))
        {
            // No count or name is written: the first bit belongs to the first trigger in the ring.
            // The reader must therefore hold the same triggers in the same order.
            ForEachOf<gcTrigger>(this, [out](gcTrigger* trigger) { WriteFlag(*out, trigger->IsActive()); });
            visitor.EndWrite();
        }
    }
    else if (visitor.IsReadOp())
    {
        if (cInStream* in = visitor.BeginRead(group))
        {
            ForEachOf<gcTrigger>(this, [in](gcTrigger* trigger) { trigger->Activate(ReadFlag(*in)); });
            visitor.EndRead();
        }
    }
}

void gcRegionBase::ReplicatePortals(gcReplicationVisitor& visitor)
{
    gcReplicationGroup* group = &m_replicationGroups[kPortalGroup];
    eRoomSet* roomSet = m_roomSet.Get();
    // Without a room set the count is 0, and the room set pointer is never followed in either
    // direction.
    const int portals = roomSet ? roomSet->m_portals.GetSize() : 0;
    if (visitor.IsWriteOp())
    {
        if (cOutStream* out = visitor.BeginWrite(group, kReplicationInterval))
        {
            // The count has to fit in 8 bits: of 300 portals the first 255 are written, and the
            // other 45 keep their state on reading.
            const int count = portals < kMaxReplicatedPortals ? portals : kMaxReplicatedPortals;
            out->Write(static_cast<unsigned>(count), 8, false);
            for (int i = 0; i < count; ++i)
            {
                const ePortal* portal = roomSet->m_portals[i].Get();
                // A portal that does not resolve still writes a bit, as inactive, so the later
                // portals keep their positions.
                WriteFlag(*out, portal && portal->IsActive());
            }
            visitor.EndWrite();
        }
    }
    else if (visitor.IsReadOp())
    {
        if (cInStream* in = visitor.BeginRead(group))
        {
            unsigned count = 0;
            in->Read(count, 8, false);
            for (int i = 0; i < static_cast<int>(count); ++i)
            {
                // The bit is taken before the portal is looked up. With a count of 6 and 4 portals
                // here, bits 4 and 5 are still consumed.
                const bool active = ReadFlag(*in);
                ePortal* portal = i < portals ? roomSet->m_portals[i].Get() : nullptr;
                if (portal)
                    portal->Activate(active);
            }
            visitor.EndRead();
        }
    }
}

void gcRegionBase::ReplicateTimers(gcReplicationVisitor& visitor)
{
    gcReplicationGroup* group = &m_replicationGroups[kTimerGroup];
    if (visitor.IsWriteOp())
    {
        if (cOutStream* out = visitor.BeginWrite(group, kReplicationInterval))
        {
            ForEachOf<gcTimer>(this, [out](gcTimer* timer) {
                WriteFlag(*out, timer->IsRunning());
                out->Write(timer->GetDuration());
                // A running timer's elapsed time changes every frame: it
                // stays out of the group's checksum, so that it alone does
                // not make the group count as changed.
                const bool checksumOn = out->crcEnabled;
                out->PauseCRC();
                out->Write(timer->GetElapsed());
                // Turned on again only if it was on before, so a stream written without a checksum
                // does not gain one halfway.
                if (checksumOn)
                    out->EnableCRC(true);
            });
            visitor.EndWrite();
        }
    }
    else if (visitor.IsReadOp())
    {
        if (cInStream* in = visitor.BeginRead(group))
        {
            ForEachOf<gcTimer>(this, [in](gcTimer* timer) {
                // Same order as the writer: running bit, duration, elapsed time. The timer is
                // switched last, once both times are in place.
                const bool running = ReadFlag(*in);
                cTimeValue duration;
                cTimeValue elapsed;
                in->Read(duration);
                in->Read(elapsed);
                timer->SetDuration(duration);
                timer->SetElapsed(elapsed);
                timer->Activate(running, false);
            });
            visitor.EndRead();
        }
    }
}

bool gcRegionBase::RemoveFromWorld()
{
    if (!(m_nWorldFlags & kInWorld))
        return false;
    cWakeBoxSuppression suppress;
    // Must come before the teardown: afterwards the entities would be gone and the triggers all
    // off, and that is what would be stored.
    if (gcMap::s_pMap)
        gcMap::s_pMap->CaptureRegionState(this);
    m_nWorldFlags &= ~kInWorld;
    // The entities and the timers live in this object's pool: they are
    // destroyed, and unlisted, before the pool can go.
    const cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcEntity::DestroyAll(pool);
    gcTimer::DeactivateAll(pool);
    ForEachOf<gcTrigger>(this, [](gcTrigger* trigger) { trigger->Activate(false); });
    if (m_pNavMesh)
        m_pNavMesh->RemoveFromWorld();
    ForEachOf<gcPrefab>(this, [](gcPrefab* prefab) { prefab->SetWorld(nullptr); });
    // Static and other instances leave together here; the split by kind matters only on the way
    // in.
    ForEachPrefabInstance(this, [](gcPrefab*, gcPrefabInstance* instance) { instance->RemoveFromWorld(); });
    ForEachOf<eLightInstance>(m_instanceData.Get(), [](eLightInstance* light) { light->Activate(false); });
    ForEachOf<gcStaticInstance>(this, [](gcStaticInstance* instance) { instance->RemoveFromWorld(); });
    if (eRoomSet* roomSet = m_roomSet.Get())
        roomSet->RemoveFromWorld(m_pWorld);
    if (m_pWorld)
        m_pWorld->CleanGeomStateChangedList();
    return true;
}
