/*
 * Gives an entity's partial controllers their common behaviour: a state machine record, an active
 * flag and the replication of both. Reset binds the template's state machine to the record and
 * leaves the controller inactive; Activate then does the switching for local callers and for
 * replicated data alike, calling the hooks that derived kinds override. Messages and updates reach
 * the state machine only where the entity is locally controlled. The template half loads the name
 * and state machine through helpers that derived templates build their own Read on, and a failed
 * load leaves the members as they were.
 */
#include "game/entity/gcPartialEntityController.h"

#include "core/cReadBlock.h"
#include "game/entity/gcControllerSlot.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPartialStreams.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateMachine.h"

C_REFLECTED_TYPE(gcPartialEntityController, "Partial Entity Controller", 0x105, &gcPartialEntityController::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcPartialEntityControllerTemplate, "Partial Entity Controller Template", 0x104, nullptr, nullptr,
                 nullptr, 0)

void gcPartialEntityController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcPartialEntityController::Type()))
        return;
    const auto* other = static_cast<const gcPartialEntityController*>(source);
    // The owner is not copied, so the controller stays with its own entity.
    m_template = other->m_template;
    // The record's assignment never takes the source's deferred change,
    // depth or pending deletion.
    m_stateInfo = other->m_stateInfo;
    // Carries over the source's active state without calling OnActivated or OnDeactivated.
    m_flags = other->m_flags;
    m_replicationGroup = other->m_replicationGroup;
}

bool gcPartialEntityController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    const bool known = block.GetVersion() == 1;
    // The block's contents are passed over and no member is loaded; only the version decides the
    // result.
    block.Skip();
    return known;
}

bool gcPartialEntityController::ReadKindBlock(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    // The qualified name is needed: derived kinds override Read to call this method, so a virtual
    // call would recurse without end.
    const bool ok = gcPartialEntityController::Read(file, pool);
    // Runs for either result, so the rest of the kind's block is passed over even when the nested
    // one had an unknown version.
    block.Skip();
    return ok;
}

void gcPartialEntityController::Reset(cMemPool*, bool)
{
    // Sets the flag directly, so a reset calls no hook and sends no message. Without a template
    // the record gets an empty state machine handle.
    m_flags |= kFlagInactive;
    m_stateInfo.Reset(m_template ? m_template->GetStateMachine() : cHandleT<gcStateMachine>(), gcStatePair());
}

gcEntity* gcPartialEntityController::GetEntity() const
{
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(owner) : nullptr;
}

void gcPartialEntityController::Activate(bool on, cTimeValue time)
{
    // A repeated request calls no hook and sends no message.
    if (on == IsActive())
        return;
    if (on)
    {
        // The flag is cleared before OnActivated and set only after OnDeactivated, so the inactive
        // flag is clear in both hooks. The message goes out last in either direction, when hook
        // and flag are done.
        m_flags &= static_cast<uint16_t>(~kFlagInactive);
        OnActivated(time);
        SendSystemMessage(gcStateMessages::kActivated);
    }
    else
    {
        OnDeactivated(time);
        m_flags |= kFlagInactive;
        SendSystemMessage(gcStateMessages::kDeactivated);
    }
}

void gcPartialEntityController::SendSystemMessage(int message)
{
    gcEntity* entity = GetEntity();
    // Switching caused by replicated data therefore sends nothing where the entity is controlled
    // elsewhere; there the record is brought up to date by full replication.
    if (!entity || !entity->IsLocallyControlled())
        return;
    m_stateInfo.Send(gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(message)), nullptr,
                     gcEventParams(entity), gcEventStackData());
}

void gcPartialEntityController::Update(cTimeValue step)
{
    gcEntity* entity = GetEntity();
    if (m_stateInfo.NeedsUpdate() && entity && entity->IsLocallyControlled())
        m_stateInfo.HandleUpdate(step, gcEventParams(entity), gcEventStackData());
}

void gcPartialEntityController::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replicationGroup, 1);
        if (!out)
            return;
        // The reader takes the values in this order: the active bit, then the record with full
        // replication only.
        out->Write(IsActive());
        if (visitor->IsFullReplication())
            m_stateInfo.Write(*out);
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_replicationGroup);
        if (!in)
            return;
        const bool full = visitor->IsFullReplication();
        gcReadPartialGroup(*in, [&](cInStream& stream, bool apply) {
            bool active = false;
            stream.Read(active);
            if (!apply)
            {
                // The state is parsed into a copy of the record (a partial
                // controller's record has no owner or callback to tell).
                if (full)
                {
                    gcStateInfo probe(m_stateInfo);
                    probe.Read(stream);
                }
                return !stream.HasOverrun();
            }
            // Activate may send a message that changes the state, so the record is read afterwards
            // and the replicated state is the one that remains. No overrun test follows, because
            // the pass without apply has already checked the group.
            Activate(active, cTimeValue(-1));
            if (full)
                m_stateInfo.Read(stream);
            return true;
        });
        visitor->EndRead();
    }
}

void gcPartialEntityControllerTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcPartialEntityControllerTemplate::Type()))
        return;
    const gcPartialEntityControllerTemplate* other = static_cast<const gcPartialEntityControllerTemplate*>(source);
    m_name = other->m_name;
    m_stateMachine = other->m_stateMachine;
}

void gcPartialEntityControllerTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback,
                                                        void* user, unsigned pass)
{
    // A handle member added to this template needs its own VisitReference here, or the walk will
    // not reach its object through the template.
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_name.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_stateMachine.cHandle::Get(), mark, this, callback, user, pass);
}

void gcPartialEntityControllerTemplate::GetName(char* out) const
{
    m_name.GetName(out, false, true);
}

bool gcPartialEntityControllerTemplate::ReadBaseBlock(cReadBlock& outer, cMemPool* pool)
{
    bool ok;
    // Both values are read into locals and stored together at the end, so a state machine that
    // fails to read cannot leave the template with a new name and the old machine.
    cEnumerationValue name;
    cHandleT<gcStateMachine> machine;
    {
        // The inner scope ends the nested block before the outer one is skipped or read any
        // further.
        cReadBlock block(outer.GetFile(), kBaseVersion, true);
        ok = block.GetVersion() == kBaseVersion && name.Read(block, pool) && machine.Read(block, pool);
        if (!ok)
            block.Skip();
    }
    if (!ok)
    {
        // The outer block is skipped here on the caller's behalf; callers just return false.
        outer.Skip();
        return false;
    }
    cEnumeration::ApplyStoredValueRule(name);
    m_name = name;
    m_stateMachine = machine;
    return true;
}

bool gcPartialEntityControllerTemplate::ReadIndexedBlock(cFile& file, cMemPool* pool, int8_t& index)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    // ReadBaseBlock overwrites both members when it succeeds, so they are kept for the case where
    // the index byte is missing.
    const cEnumerationValue name = m_name;
    const cHandleT<gcStateMachine> machine = m_stateMachine;
    if (!ReadBaseBlock(block, pool))
        return false;
    unsigned char stored = 0;
    if (!block.Read(stored))
    {
        m_name = name;
        m_stateMachine = machine;
        block.Skip();
        return false;
    }
    // The byte is taken as signed: 0x05 gives 5 and 0xFF gives -1. The caller's index is written
    // only on success and otherwise keeps its value.
    index = static_cast<int8_t>(stored);
    return true;
}

void gcPartialEntityControllerTemplate::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                               const gcPartialEntityControllerTemplate* controllerTemplate,
                                                               gcPartialEntityController** slot)
{
    gcCreateAndResetController(pool, entity, controllerTemplate, slot);
}
