#pragma once
// One entry of a prefab: it creates the placed object (an entity, a static
// instance or a light instance) from the entry's template, owns it, places
// it and moves it into and out of the world. The prefab makes one per
// template entry in its Reset; Create and ResetInstance run on the thread
// that reads the region, the world operations on the main thread.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

class cGUID;
class eGeom;
class eWorld;
class gcEntity;
class gcLightInstance;
class gcPrefabEntry;
class gcStaticInstance;

class gcPrefabInstance : public cBase
{
    C_REFLECTED_CLASS(gcPrefabInstance, cBase)
public:
    static constexpr unsigned kVersion = 1;
    static constexpr unsigned kBaseVersion = 4;

    explicit gcPrefabInstance(cBase* owner = nullptr) : cBase(owner) {}
    // Deletes the created object.
    ~gcPrefabInstance() override;

    // The kind of instance that places an object (a reference that
    // resolves): entity templates, then static-model templates, then light
    // templates; null for anything else.
    static const cType* GetInstanceType(const cHandle& object);

    // The kind's block (version 1) holding the base's block (versions 3
    // and 4): the template, and in version 3 a retired sub-object.
    bool Read(cFile& file, cMemPool* pool) override;
    // The template of a source of the same kind; the copy creates no
    // object of its own until its Create (the object has one owner).
    void AssignCopy(const cBase* source) override;
    // Itself, then the template, then the created object.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Creates the object of a template of this kind with the GUID, in this
    // instance's pool, and registers it; false, with nothing created, for a
    // template of another kind or when the object cannot be made or
    // registered.
    virtual bool Create(const cHandle& objectTemplate, gcPrefabEntry* entry, const cGUID& guid) = 0;
    virtual void AddToWorld(eWorld* world) = 0;
    virtual void RemoveFromWorld() = 0;
    // The created object's creation step (entities only).
    virtual void OnCreated() {}
    // Resets the created object in the pool.
    virtual void ResetInstance(cMemPool* pool, gcPrefabEntry* entry) = 0;
    // Places the object: nothing is applied when its frame is already
    // exactly this one.
    virtual void SetLocalToWorld(const mOCS& frame);
    // The active flag of the object's model or geometry.
    void SetActive(bool active);
    // The world sphere of the object's model or geometry; radius -1 when
    // there is none.
    mSphere GetWorldVolume() const;
    // Static instances and lights enter the world before the region's
    // entities, entities after them.
    virtual bool IsStatic() const = 0;

    cObject* GetInstance() const { return m_pInstance; }
    const cHandle& GetTemplate() const { return m_template; }

protected:
    // The geometry that places the object (an entity's model, a static
    // instance's or a light's geometry); null without one.
    virtual eGeom* GetTarget() const = 0;
    // Takes the template, registers the made object under the GUID and
    // keeps it; false, with the object deleted, when it is null or the
    // manager refuses it.
    bool Keep(const cHandle& objectTemplate, cObject* made, const cGUID& guid);

    cHandle m_template;
    cObject* m_pInstance = nullptr;
};

class gcEntityPrefabInstance : public gcPrefabInstance
{
    C_REFLECTED_CLASS(gcEntityPrefabInstance, gcPrefabInstance)
public:
    explicit gcEntityPrefabInstance(cBase* owner = nullptr) : gcPrefabInstance(owner) {}

    bool Create(const cHandle& objectTemplate, gcPrefabEntry* entry, const cGUID& guid) override;
    void AddToWorld(eWorld* world) override;
    // Entities of prefabs leave with the entities of their region's pool.
    void RemoveFromWorld() override {}
    void OnCreated() override;
    void ResetInstance(cMemPool* pool, gcPrefabEntry* entry) override;
    // Then runs the model's pending update requests once.
    void SetLocalToWorld(const mOCS& frame) override;
    bool IsStatic() const override { return false; }

    gcEntity* GetEntity() const;

protected:
    eGeom* GetTarget() const override;
};

class gcStaticInstancePrefabInstance : public gcPrefabInstance
{
    C_REFLECTED_CLASS(gcStaticInstancePrefabInstance, gcPrefabInstance)
public:
    explicit gcStaticInstancePrefabInstance(cBase* owner = nullptr) : gcPrefabInstance(owner) {}

    bool Create(const cHandle& objectTemplate, gcPrefabEntry* entry, const cGUID& guid) override;
    void AddToWorld(eWorld* world) override;
    void RemoveFromWorld() override;
    void ResetInstance(cMemPool* pool, gcPrefabEntry* entry) override;
    bool IsStatic() const override { return true; }

    gcStaticInstance* GetStaticInstance() const;

protected:
    eGeom* GetTarget() const override;
};

class gcLightInstancePrefabInstance : public gcPrefabInstance
{
    C_REFLECTED_CLASS(gcLightInstancePrefabInstance, gcPrefabInstance)
public:
    explicit gcLightInstancePrefabInstance(cBase* owner = nullptr) : gcPrefabInstance(owner) {}

    bool Create(const cHandle& objectTemplate, gcPrefabEntry* entry, const cGUID& guid) override;
    void AddToWorld(eWorld* world) override;
    void RemoveFromWorld() override;
    // The light takes its light template and the entry's script-control
    // flag again, then is reset.
    void ResetInstance(cMemPool* pool, gcPrefabEntry* entry) override;
    bool IsStatic() const override { return true; }

    gcLightInstance* GetLight() const;

protected:
    eGeom* GetTarget() const override;
};
