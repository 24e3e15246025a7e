#pragma once
// Partial controllers steer one part of an entity's body beside its primary
// controller (an IK chain, a look-at joint, an animation layer of their
// own); each is built from a template that the entity template lists. Every
// instance runs the template's state machine, is switched on and off by
// scripts with a transition time, and replicates its on/off state and its
// state machine as one replication group.
#include "core/cBase.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/script/gcStateInfo.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstdint>

class cReadBlock;
class gcEntity;
class gcPartialEntityControllerTemplate;
class gcStateMachine;

class gcPartialEntityController : public cBase
{
    C_REFLECTED_CLASS(gcPartialEntityController, cBase)
public:
    // Flag bits.
    static constexpr uint16_t kFlagInactive = 0x1;

    // Inactive, no template, a state runtime without owner object or
    // callback, the replication group cleared.
    explicit gcPartialEntityController(cBase* owner = nullptr) : cBase(owner) {}
    // From another partial controller, member by member (never the owner):
    // the template, the state runtime (its machine, states and timers; a
    // delivery's deferred change and bookkeeping stay this record's own),
    // the flag word and the replication group.
    void AssignCopy(const cBase* source) override;
    // The instance's own block holds no fields: version 1 is accepted, any
    // other version is skipped whole and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Inactive, and the state runtime restarted on the template's machine at
    // its default state.
    void Reset(cMemPool* pool, bool deep) override;

    const gcPartialEntityControllerTemplate* GetTemplate() const { return m_template; }
    void SetTemplate(const gcPartialEntityControllerTemplate* controllerTemplate) { m_template = controllerTemplate; }
    // The entity that holds the controller; null for another owner.
    gcEntity* GetEntity() const;

    bool IsActive() const { return (m_flags & kFlagInactive) == 0; }
    uint16_t GetFlags() const { return m_flags; }
    // Switches the controller on or off with a transition time (negative:
    // none). Nothing when it is already so. Both hooks run while the
    // controller still counts as active: OnActivated after the inactive bit
    // is cleared, OnDeactivated before it is set. Where the entity is
    // locally controlled the state machine then receives the activated or
    // deactivated message.
    void Activate(bool on, cTimeValue time);

    // The frame's step: the state machine's timer and update message, where
    // the entity is locally controlled and the machine wants updates. The
    // entity calls it for active controllers only; the kinds do this first
    // and their own work after it.
    virtual void Update(cTimeValue step);
    // One group: the active bit, then with full replication the state
    // machine. A read applies the bit through Activate with a time of -1
    // tick, then the state machine; a group that does not read whole
    // changes nothing and fails the stream.
    virtual void Replicate(gcReplicationVisitor* visitor);
    virtual void OnActivated(cTimeValue) {}
    virtual void OnDeactivated(cTimeValue) {}

    gcStateInfo& GetStateInfo() { return m_stateInfo; }
    const gcStateInfo& GetStateInfo() const { return m_stateInfo; }
    gcReplicationGroup& GetReplicationGroup() { return m_replicationGroup; }

    // A system message to the controller's own state runtime (no message
    // handlers, the entity as first object), where the entity is locally
    // controlled.
    void SendSystemMessage(int message);

protected:
    // The instance block of the kinds: their own block (version 1 only)
    // around the base's block. Another version is skipped whole and fails.
    bool ReadKindBlock(cFile& file, cMemPool* pool);

    const gcPartialEntityControllerTemplate* m_template = nullptr;
    gcStateInfo m_stateInfo;
    uint16_t m_flags = kFlagInactive;
    gcReplicationGroup m_replicationGroup;
};

class gcPartialEntityControllerTemplate : public cBase
{
    C_REFLECTED_CLASS(gcPartialEntityControllerTemplate, cBase)
public:
    // The version of the nested block of the base fields.
    static constexpr unsigned kBaseVersion = 2;

    explicit gcPartialEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}
    // The name and the state machine of another template.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the name's enumeration and the state
    // machine (a handle that does not resolve is passed over).
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The name of the enumeration value that names the controller:
    // "Enumeration.Entry" (see cHandlePairT::GetName); out holds at least 80
    // characters.
    void GetName(char* out) const override;

    // The reflected type of the controller class the template builds.
    virtual const cType* GetInstanceType() const = 0;

    // The value that names the controller within its entity; several
    // controllers of one entity may carry the same one.
    const cEnumerationValue& GetControllerName() const { return m_name; }
    void SetControllerName(const cEnumerationValue& name) { m_name = name; }
    // The machine every instance of the template runs.
    const cHandleT<gcStateMachine>& GetStateMachine() const { return m_stateMachine; }
    void SetStateMachine(const cHandleT<gcStateMachine>& machine) { m_stateMachine = machine; }

    // Keeps an entity's partial-controller slot in step with the template:
    // no template deletes the slot's controller; an empty slot, or one
    // holding a controller of another template, gets a new controller of
    // the template's instance type (only a class deriving from
    // gcPartialEntityController is made); the slot's controller is then
    // reset.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                       const gcPartialEntityControllerTemplate* controllerTemplate,
                                       gcPartialEntityController** slot);

protected:
    // The base fields as the concrete templates store them, one nested block
    // inside their own (outer): version 2 holds the name (an enumeration
    // value) and the state machine (a handle). Another version, or data that
    // ends early, skips the nested block and then the outer one, leaves the
    // fields as they were and fails.
    bool ReadBaseBlock(cReadBlock& outer, cMemPool* pool);
    // The whole block of a template that adds one model index (a signed byte)
    // to the base: version 1, the base block, then the index. On failure the
    // base fields and the index are as they were.
    bool ReadIndexedBlock(cFile& file, cMemPool* pool, int8_t& index);

    cEnumerationValue m_name;
    cHandleT<gcStateMachine> m_stateMachine;
};
