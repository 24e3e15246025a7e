#pragma once
// An entity's primary (movement) controllers and their templates. An entity
// template lists controller templates; the entity's reset builds one
// controller per template, and exactly one of them (or none) is selected at
// a time. So far what building them and switching the selection use; the
// movement, the hooks' work and replication come with the controllers.
#include "core/cEnumeration.h"
#include "core/cNamed.h"
#include "core/cTimeValue.h"

class gcEntity;
class gcEntityControllerTemplate;

class gcEntityController : public cNamed
{
    C_REFLECTED_CLASS(gcEntityController, cNamed)
public:
    explicit gcEntityController(cBase* owner = nullptr) : cNamed(owner) {}

    // The entity that holds the controller (its owner).
    gcEntity* GetEntity() const;
    const gcEntityControllerTemplate* GetTemplate() const { return m_template; }
    void SetTemplate(const gcEntityControllerTemplate* controllerTemplate) { m_template = controllerTemplate; }

    // The selection hooks: the entity runs them when the controller stops or
    // starts being its selected one.
    virtual void OnSelected() {}
    virtual void OnDeselected() {}
    // The entity became active or inactive while the controller is
    // selected.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    // The entity's velocity was set (the common state holds it); only
    // controllers that drive a body act on it.
    virtual void HandleSetVelocity() {}

    // The frame's movement: Move with the entity's step before physics,
    // PostPhysicsMove with the frame step after it (only while the
    // controller has installed a physics controller). The movements
    // themselves come with the controller kinds.
    virtual void Move(cTimeValue) {}
    virtual void PostPhysicsMove(cTimeValue) {}
    // Steps along the path the common state follows, with the entity's step.
    virtual void HandleFollowPath(cTimeValue) {}
    // Whether the controller has installed a physics controller on the
    // model, which then moves the entity during the physics step.
    static constexpr uint8_t kPhysicsInstalled = 0x01;
    bool HasInstalledPhysics() const { return (m_physicsFlags & kPhysicsInstalled) != 0; }

protected:
    const gcEntityControllerTemplate* m_template = nullptr;
    uint8_t m_physicsFlags = 0;
};

class gcEntityControllerTemplate : public cBase
{
    C_REFLECTED_CLASS(gcEntityControllerTemplate, cBase)
public:
    explicit gcEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}
    // The controller id of another template.
    void AssignCopy(const cBase* source) override;

    // The reflected type of the controller class the template builds.
    virtual const cType* GetInstanceType() const = 0;

    // The entry that names the controller for scripts and for the entity's
    // selection by value.
    const cEnumerationValue& GetControllerId() const { return m_controllerId; }
    void SetControllerId(const cEnumerationValue& id) { m_controllerId = id; }

    // Keeps an entity's controller slot in step with the template: no
    // template deletes the slot's controller; a slot that is empty or holds
    // a controller of another template gets a new one made by the factory of
    // the template's instance type, in the pool with the entity as owner
    // (the slot stays empty when nothing is made); the slot's controller is
    // then reset.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityControllerTemplate* controllerTemplate,
                                       gcEntityController** slot);

protected:
    cEnumerationValue m_controllerId;
};
