/*
 * Creates, places and removes the object behind one prefab slot, with one class for each kind of
 * object. GetInstanceType picks the class, and its Create makes the object and hands it to Keep,
 * which registers it and takes ownership through m_pInstance. The shared code then reaches the
 * object's geometry only through GetTarget, so placing, activating and measuring work alike for
 * all three kinds. Create has to succeed first: until then m_pInstance is null and those calls do
 * nothing or return an empty result.
 */
#include "game/runtime/gcPrefabInstance.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcPrefabEntry.h"
#include "game/runtime/gcStaticInstance.h"

C_REFLECTED_TYPE(gcPrefabInstance, "Prefab Instance", 0x01B29A77, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcEntityPrefabInstance, "Entity Prefab Instance", 0xDBD0F358, &gcEntityPrefabInstance::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcStaticInstancePrefabInstance, "Static Prefab Instance", 0xDF232FB9,
                 &gcStaticInstancePrefabInstance::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcLightInstancePrefabInstance, "Light Prefab Instance", 0x2041EF18,
                 &gcLightInstancePrefabInstance::New, nullptr, nullptr, 0)

namespace
{
// The object a reference names when it is of the type; null otherwise.
template <class T>
T* ResolveAs(const cHandle& reference)
{
    cObject* object = reference.Get();
    return object && object->IsA(T::Type()) ? static_cast<T*>(object) : nullptr;
}
} // namespace

gcPrefabInstance::~gcPrefabInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

const cType* gcPrefabInstance::GetInstanceType(const cHandle& object)
{
    const cObject* resolved = object.Get();
    if (!resolved)
        return nullptr;
    // IsA also accepts derived types, so the first match in this order decides. A null result
    // makes the prefab leave the slot empty.
    if (resolved->IsA(gcEntityTemplate::Type()))
        return gcEntityPrefabInstance::Type();
    if (resolved->IsA(eStaticModelTemplate::Type()))
        return gcStaticInstancePrefabInstance::Type();
    if (resolved->IsA(eLightTemplate::Type()))
        return gcLightInstancePrefabInstance::Type();
    return nullptr;
}

bool gcPrefabInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock kind(file, kVersion, true);
    bool ok = kind.GetVersion() == kVersion;
    if (ok)
    {
        // The base's block lies inside the kind's block. The inner scope ends it before the outer
        // block is skipped on failure.
        cReadBlock base(file, kBaseVersion, true);
        ok = base.GetVersion() == 3 || base.GetVersion() == kBaseVersion;
        if (ok)
        {
            m_template.Empty();
            // Version 3 has one more sub-object after the template, which is passed over; version
            // 4 ends with the template.
            ok = m_template.Read(base, pool) && (base.GetVersion() != 3 || base.SkipBase());
        }
        if (!ok)
            base.Skip();
    }
    if (!ok)
        kind.Skip();
    return ok;
}

void gcPrefabInstance::AssignCopy(const cBase* source)
{
    // The types must be equal, not merely related: a template of one kind would be refused by the
    // Create of another.
    if (source && source->GetType() == GetType())
        m_template = static_cast<const gcPrefabInstance*>(source)->m_template;
}

void gcPrefabInstance::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_template.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_pInstance, mark, this, callback, user, pass);
}

bool gcPrefabInstance::Keep(const cHandle& objectTemplate, cObject* made, const cGUID& guid)
{
    if (!made)
        return false;
    // The GUID has to be set before Add, since the object is registered under it.
    made->SetGUID(guid);
    if (!cManager::Add(made))
    {
        // The object is gone after a false return, so callers must not touch the pointer they
        // passed in.
        delete made;
        return false;
    }
    m_template = objectTemplate;
    m_pInstance = made;
    return true;
}

void gcPrefabInstance::SetLocalToWorld(const mOCS& frame)
{
    if (eGeom* target = GetTarget())
        target->SetLocalToWorld(frame);
}

void gcPrefabInstance::SetActive(bool active)
{
    // The first argument holds the bits to set, the second those to clear: (kFlagActive, 0) when
    // active, (0, kFlagActive) when not.
    if (eGeom* target = GetTarget())
        target->SetGeomFlagsOnOff(active ? eGeom::kFlagActive : 0, active ? 0 : eGeom::kFlagActive);
}

mSphere gcPrefabInstance::GetWorldVolume() const
{
    eGeom* target = GetTarget();
    return target ? target->GetWorldVisVolume() : mSphere(mVec3::Zero(), -1.0f);
}

// Entities.

gcEntity* gcEntityPrefabInstance::GetEntity() const
{
    return static_cast<gcEntity*>(m_pInstance);
}

eGeom* gcEntityPrefabInstance::GetTarget() const
{
    return m_pInstance ? GetEntity()->GetModel() : nullptr;
}

bool gcEntityPrefabInstance::Create(const cHandle& objectTemplate, gcPrefabEntry*, const cGUID& guid)
{
    gcEntityTemplate* entityTemplate = ResolveAs<gcEntityTemplate>(objectTemplate);
    if (!entityTemplate)
        return false;
    m_template = objectTemplate;
    // The old object goes before the new one is registered: a slot's GUID depends on just the
    // prefab and the index, so both would carry the same one.
    delete m_pInstance;
    m_pInstance = nullptr;
    // Taking the pool from this instance puts the object in the same pool as its owner.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    if (!Keep(objectTemplate, cPoolNew<gcEntity>(pool, this), guid))
        return false;
    // Spawning comes after Keep, so the entity already has its GUID and is registered when
    // OnSpawned runs.
    GetEntity()->OnSpawned(cHandleT<gcEntityTemplate>(entityTemplate), pool, false, gcEntity::tInitialState(), 0);
    return true;
}

void gcEntityPrefabInstance::AddToWorld(eWorld* world)
{
    if (gcEntity* entity = GetEntity())
        entity->AddToWorld(world);
}

void gcEntityPrefabInstance::OnCreated()
{
    if (gcEntity* entity = GetEntity())
        entity->OnCreated();
}

void gcEntityPrefabInstance::ResetInstance(cMemPool* pool, gcPrefabEntry*)
{
    if (gcEntity* entity = GetEntity())
        entity->Reset(pool, false);
}

void gcEntityPrefabInstance::SetLocalToWorld(const mOCS& frame)
{
    gcPrefabInstance::SetLocalToWorld(frame);
    // The model is looked at after the base has placed it, so update requests raised by the move
    // are handled too. The zero time values let them run without advancing time.
    eDynamicModel* model = m_pInstance ? GetEntity()->GetModel() : nullptr;
    if (model && model->GetUpdateRequests())
        model->Update(cTimeValue(0), cTimeValue(0));
}

// Static instances.

gcStaticInstance* gcStaticInstancePrefabInstance::GetStaticInstance() const
{
    return static_cast<gcStaticInstance*>(m_pInstance);
}

eGeom* gcStaticInstancePrefabInstance::GetTarget() const
{
    return m_pInstance ? GetStaticInstance()->GetGeom() : nullptr;
}

bool gcStaticInstancePrefabInstance::Create(const cHandle& objectTemplate, gcPrefabEntry*, const cGUID& guid)
{
    eStaticModelTemplate* modelTemplate = ResolveAs<eStaticModelTemplate>(objectTemplate);
    if (!modelTemplate)
        return false;
    m_template = objectTemplate;
    delete m_pInstance;
    m_pInstance = nullptr;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcStaticInstance* instance = cPoolNew<gcStaticInstance>(pool, this);
    if (instance)
        instance->SetTemplate(cHandleT<eGeomTemplate>(modelTemplate));
    // A failed allocation also ends here, because Keep returns false for null. Past this line the
    // instance exists and is owned, so Reset needs no check.
    if (!Keep(objectTemplate, instance, guid))
        return false;
    instance->Reset(pool, false);
    return true;
}

void gcStaticInstancePrefabInstance::AddToWorld(eWorld* world)
{
    if (gcStaticInstance* instance = GetStaticInstance())
        instance->AddToWorld(world);
}

void gcStaticInstancePrefabInstance::RemoveFromWorld()
{
    if (gcStaticInstance* instance = GetStaticInstance())
        instance->RemoveFromWorld();
}

void gcStaticInstancePrefabInstance::ResetInstance(cMemPool* pool, gcPrefabEntry*)
{
    if (gcStaticInstance* instance = GetStaticInstance())
        instance->Reset(pool, false);
}

// Lights.

gcLightInstance* gcLightInstancePrefabInstance::GetLight() const
{
    return static_cast<gcLightInstance*>(m_pInstance);
}

eGeom* gcLightInstancePrefabInstance::GetTarget() const
{
    return m_pInstance ? GetLight()->GetLightGeom() : nullptr;
}

bool gcLightInstancePrefabInstance::Create(const cHandle& objectTemplate, gcPrefabEntry* entry, const cGUID& guid)
{
    eLightTemplate* lightTemplate = ResolveAs<eLightTemplate>(objectTemplate);
    if (!lightTemplate)
        return false;
    m_template = objectTemplate;
    delete m_pInstance;
    m_pInstance = nullptr;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcLightInstance* light = cPoolNew<gcLightInstance>(pool, this);
    if (light)
    {
        light->SetInstanceTemplate(lightTemplate);
        // The flag comes from the template entry that the prefab passes in, even when its own
        // entry replaced the object; without an entry it is false.
        light->SetScriptControl(entry && entry->GetScriptControl());
    }
    if (!Keep(objectTemplate, light, guid))
        return false;
    light->Reset(pool, false);
    return true;
}

void gcLightInstancePrefabInstance::AddToWorld(eWorld* world)
{
    if (gcLightInstance* light = GetLight())
    {
        // The world is set before activation, so the light knows where it belongs when it is
        // switched on.
        light->SetWorld(world);
        light->Activate(true);
    }
}

void gcLightInstancePrefabInstance::RemoveFromWorld()
{
    // Only the activation is undone; the light keeps its world pointer until the next AddToWorld
    // sets it.
    if (gcLightInstance* light = GetLight())
        light->Activate(false);
}

void gcLightInstancePrefabInstance::ResetInstance(cMemPool* pool, gcPrefabEntry* entry)
{
    gcLightInstance* light = GetLight();
    if (!light)
        return;
    // The template is resolved again from the handle, not kept as a pointer since Create. Template
    // and flag are both set before Reset, so it works with the current values.
    light->SetInstanceTemplate(ResolveAs<eLightTemplate>(m_template));
    light->SetScriptControl(entry && entry->GetScriptControl());
    light->Reset(pool, false);
}
