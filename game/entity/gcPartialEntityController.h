#pragma once
// Partial controllers steer one part of an entity's body beside its primary
// controller; each is built from a template that the entity template lists.
// So far what building them and finding them by name use; activation, their
// state machines, the update and replication come with the partial
// controllers.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cTimeValue.h"

class gcEntity;
class gcPartialEntityControllerTemplate;

class gcPartialEntityController : public cBase
{
    C_REFLECTED_CLASS(gcPartialEntityController, cBase)
public:
    explicit gcPartialEntityController(cBase* owner = nullptr) : cBase(owner) {}
    // The template of another controller.
    void AssignCopy(const cBase* source) override;

    const gcPartialEntityControllerTemplate* GetTemplate() const { return m_template; }
    void SetTemplate(const gcPartialEntityControllerTemplate* controllerTemplate) { m_template = controllerTemplate; }

    // Switched on or off by name from scripts; the entity updates an active
    // one every frame with its step. What switching and updating do comes
    // with the partial controller kinds.
    virtual void Activate(bool on, cTimeValue) { m_bActive = on; }
    virtual void Update(cTimeValue) {}
    bool IsActive() const { return m_bActive; }

protected:
    const gcPartialEntityControllerTemplate* m_template = nullptr;
    bool m_bActive = false;
};

class gcPartialEntityControllerTemplate : public cBase
{
    C_REFLECTED_CLASS(gcPartialEntityControllerTemplate, cBase)
public:
    explicit gcPartialEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}
    // The name of another template.
    void AssignCopy(const cBase* source) override;

    // The reflected type of the controller class the template builds.
    virtual const cType* GetInstanceType() const = 0;

    // The value that names the controller within its entity; several
    // controllers of one entity may carry the same one.
    const cEnumerationValue& GetControllerName() const { return m_name; }
    void SetControllerName(const cEnumerationValue& name) { m_name = name; }

    // Keeps an entity's partial-controller slot in step with the template,
    // as gcEntityControllerTemplate::CreateAndResetInstance does for the
    // primary ones.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                       const gcPartialEntityControllerTemplate* controllerTemplate,
                                       gcPartialEntityController** slot);

protected:
    cEnumerationValue m_name;
};
