#pragma once
// The game's handle on a sub-geometry that an entity hangs on its model:
// the owning entity, the config it was made for, the geometry, and a fade
// value with its target and rate. Each kind of sub-geometry has its own
// controller class, named by its config (gcEntityGeomConfig::
// GetControllerType). So far what the entity's reset uses to build them;
// the update, the fade and replication come with the sub-geom controllers.
#include "core/cBase.h"
#include "core/cTimeValue.h"

class eDynamicGeom;
class gcEntity;
class gcEntityGeomConfig;

class gcSubGeomController : public cBase
{
    C_REFLECTED_CLASS(gcSubGeomController, cBase)
public:
    explicit gcSubGeomController(cBase* owner = nullptr) : cBase(owner) {}
    // The fade of another controller (its config and geometry stay this
    // controller's own).
    void AssignCopy(const cBase* source) override;

    const gcEntityGeomConfig* GetConfig() const { return m_pConfig; }
    eDynamicGeom* GetGeom() const { return m_pGeom; }
    float GetFade() const { return m_fFade; }

    // Keeps the controller in the slot when it was made for the same config
    // and geometry; otherwise deletes it and, when the config has a
    // controller, makes one of the class its config names (in the pool, the
    // entity as owner) with the config and geometry stored. The controller
    // in the slot is then reset.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityGeomConfig* config,
                                       eDynamicGeom* geom, gcSubGeomController** slot);

    // The entity's final update drives the sub-geometry with the entity's
    // step; what a controller does comes with the sub-geom controller kinds.
    virtual void Update(cTimeValue) {}

protected:
    const gcEntityGeomConfig* m_pConfig = nullptr;
    eDynamicGeom* m_pGeom = nullptr;
    float m_fFade = 1.0f;
    float m_fFadeTarget = 1.0f;
    float m_fFadeRate = 0.0f;
};
