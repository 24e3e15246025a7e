#pragma once
// The partial body controller plays animations on an animation layer of its
// own on the entity's model, above the entity's own layer, so that part of
// the body acts while the rest moves on; it may also carry an attack state
// of its own, tracked apart from the entity's main attack.
#include "core/cHandle.h"
#include "game/entity/gcPartialEntityController.h"

#include <cstdint>

class eAnimation;
class eDynamicModel;
class gcEntityAttack;
class gcEntityAttackState;

class gcPartialBodyControllerTemplate : public gcPartialEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcPartialBodyControllerTemplate, gcPartialEntityControllerTemplate)
public:
    explicit gcPartialBodyControllerTemplate(cBase* owner = nullptr) : gcPartialEntityControllerTemplate(owner) {}
    // Versions 3 and 4: the base fields' nested block, then (4) the attacks
    // flag or (3) an array of an older form, passed over; the layer (2
    // bytes); and (3) a second older array, passed over. A version-3
    // template has no attacks. Another version, a failing nested block, an
    // array whose count the block cannot hold or data that ends first passes
    // over the block with the template as it was and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override;

    bool HasAttacks() const { return m_bAttacks; }
    void SetAttacks(bool on) { m_bAttacks = on; }
    // The layer above the entity's own: the controller plays on the model's
    // layer GetLayer() + 1.
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = static_cast<int16_t>(layer); }

private:
    bool m_bAttacks = false;
    int16_t m_layer = 0;
};

class gcPartialBodyController : public gcPartialEntityController
{
    C_REFLECTED_CLASS(gcPartialBodyController, gcPartialEntityController)
public:
    explicit gcPartialBodyController(cBase* owner = nullptr) : gcPartialEntityController(owner) {}
    // Frees the attack state through the pool that holds it.
    ~gcPartialBodyController() override;

    bool Read(cFile& file, cMemPool* pool) override { return ReadKindBlock(file, pool); }
    // The base's members and the attack and animation replication groups.
    // The attack state is never taken from the source: the controller's own
    // is freed, and its next Reset makes one when its template asks.
    void AssignCopy(const cBase* source) override;
    // With deep, the base reset. Then an attacks template gets an attack
    // state in the pool (16-byte aligned) when there is none, one without
    // attacks frees it; an existing state keeps its attack.
    void Reset(cMemPool* pool, bool deep) override;

    // The model's layer the controller plays on (the template's layer + 1;
    // 1 without template).
    int GetModelLayer() const;
    // Plays the animation on the controller's layer with the float as the
    // model's play takes it; it does not switch the controller on.
    void PlayAnimation(cHandleT<eAnimation> animation, float blend);
    // Starts the attack on the controller's own attack state (nothing
    // without one): victims forgotten, the helpers' node positions taken as
    // their previous ones. No entity update is asked for: the controller's
    // update drives the attack.
    void BeginAttack(cHandleT<gcEntityAttack> attack);
    // Forgets the attack and its victims (nothing without attack state).
    void EndAttack();

    // The layer blends in (or out) over the transition time.
    void OnActivated(cTimeValue time) override;
    void OnDeactivated(cTimeValue time) override;
    // The base update, then the attack state's sweep (the entity updates
    // active partial controllers only).
    void Update(cTimeValue step) override;
    // With full replication the base group and, with an attack state, the
    // attack group (the attack's handle); then on every replication the
    // animation group: the active bit and, when active or full, the layer's
    // animation state. A group that does not read whole changes nothing and
    // fails the stream.
    void Replicate(gcReplicationVisitor* visitor) override;

    gcEntityAttackState* GetAttackState() const { return m_pAttackState; }
    gcReplicationGroup& GetAttackReplicationGroup() { return m_attackReplicationGroup; }
    gcReplicationGroup& GetAnimationReplicationGroup() { return m_animationReplicationGroup; }

private:
    const gcPartialBodyControllerTemplate* GetBodyTemplate() const;
    eDynamicModel* GetModel() const;
    bool ReadAnimationGroup(cInStream& in, bool full, bool apply);

    gcEntityAttackState* m_pAttackState = nullptr;
    gcReplicationGroup m_attackReplicationGroup;
    gcReplicationGroup m_animationReplicationGroup;
};
