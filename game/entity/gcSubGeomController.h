#pragma once
// The game's handle on a sub-geometry that an entity hangs on its model:
// the owning entity, the config it was made for, the geometry, and a fade of
// the geometry's opacity (value, target and step per update) that is
// replicated. Each kind of sub-geometry has its own controller class, named
// by its config (gcEntityGeomConfig::GetControllerType); the kinds add their
// own state and end their Update with this class's.
#include "core/cBase.h"
#include "core/cTimeValue.h"
#include "game/save/gcReplicationVisitor.h"

class eDynamicGeom;
class gcEntity;
class gcEntityGeomConfig;

class gcSubGeomController : public cBase
{
    C_REFLECTED_CLASS(gcSubGeomController, cBase)
public:
    static constexpr unsigned kVersion = 1;
    // Update counts between two sends of an unchanged fade.
    static constexpr int kFadeInterval = 30;
    // The fade's stream form: 2 integer bits (sign included), 10 fraction
    // bits.
    static constexpr int kFadeIntBits = 2;
    static constexpr int kFadeFracBits = 10;

    explicit gcSubGeomController(cBase* owner = nullptr) : cBase(owner) {}
    // Forgets the config; the geometry belongs to the entity's sub-geometry
    // array and is left alone.
    ~gcSubGeomController() override;

    // The fade state and replication record of another controller. The
    // config and geometry stay this controller's own: the source's belong
    // to another entity and go when it goes.
    void AssignCopy(const cBase* source) override;
    // One block of version 1 with nothing in it; another version is skipped
    // and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}

    // The entity that holds the controller (its owner); null when the owner
    // is no entity.
    gcEntity* GetEntity() const;
    const gcEntityGeomConfig* GetConfig() const { return m_pConfig; }
    eDynamicGeom* GetGeom() const { return m_pGeom; }
    float GetFade() const { return m_fFade; }
    float GetFadeTarget() const { return m_fFadeTarget; }
    float GetFadeStep() const { return m_fFadeStep; }

    // Deletes the controller (null: nothing). One whose Update is running a
    // script (the entity was reset from inside it) is deleted when that
    // Update returns instead; it touches nothing of the entity or its
    // geometry after the script.
    static void Delete(gcSubGeomController* controller);

    // Keeps the controller in the slot when it was made for the same config
    // and geometry; otherwise deletes it (see Delete) and, when the config is
    // controllable and names a controller class, makes one of that class
    // (in the pool, the entity as owner) with the config and geometry bound.
    // The controller in the slot is then reset. Without a config the slot
    // is emptied.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityGeomConfig* config,
                                       eDynamicGeom* geom, gcSubGeomController** slot);

    // Fades the geometry's opacity to value over time: at once for a time
    // of 0 ticks or less, or when no fixed update step is configured; else
    // by the same step at every Update, as many as the time spans.
    void SetFade(float value, cTimeValue time);

    // Writes or reads the fade (the first group of every kind).
    virtual void Replicate(gcReplicationVisitor* visitor);
    // Advances the fade (landing exactly on the target), applies it as the
    // geometry's opacity and updates the geometry when it has work pending;
    // nothing without a geometry.
    virtual void Update(cTimeValue step);

    // Whether step, written in the fade's form to out, reads back as 0.
    static bool ArrivesAsZero(const cOutStream& out, float step);

protected:
    // The kinds' stored form: a block of version 1 holding this class's
    // block. Another version is skipped and fails.
    bool ReadKindBlock(cFile& file, cMemPool* pool);

    const gcEntityGeomConfig* m_pConfig = nullptr;
    eDynamicGeom* m_pGeom = nullptr;
    float m_fFade = 1.0f;
    float m_fFadeTarget = 1.0f;
    float m_fFadeStep = 0.0f;
    gcReplicationGroup m_fadeGroup;
    // A script that the controller's Update runs is under way; Delete
    // meanwhile only marks the controller.
    int m_nRunningScripts = 0;
    bool m_bDeleteAfterScript = false;
};
