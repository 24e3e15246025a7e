/*
 * Forwards play, activation and replication requests to one animation layer of the owning entity's
 * model, and keeps an optional attack state beside it. Reset decides from the template's attacks
 * flag whether that state exists, so it has to run after a template is set or copied and before an
 * attack can begin. Switching on and off comes from the base's Activate, which calls the two hooks
 * here; incoming animation groups take the same path. GetBodyTemplate and GetModel may both give
 * null, and the methods then fall back to the lowest layer or do nothing to the model.
 */
#include "game/entity/gcPartialBodyController.h"

#include "core/cBaseArray.h"
#include "core/cReadBlock.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcPartialStreams.h"

#include <new>

C_REFLECTED_TYPE(gcPartialBodyControllerTemplate, "Partial Body Controller Template", 0x106,
                 &gcPartialBodyControllerTemplate::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcPartialBodyController, "Partial Body Controller", 0x107, &gcPartialBodyController::New, nullptr,
                 nullptr, 0)

// ---------------------------------------------------------------------------
// Template

bool gcPartialBodyControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4, true);
    const uint32_t version = block.GetVersion();
    if (version != 3 && version != 4)
    {
        block.Skip();
        return false;
    }
    // Kept because ReadBaseBlock stores both members as soon as the nested block succeeds; a
    // failure further on has to put them back.
    const cEnumerationValue name = m_name;
    const cHandleT<gcStateMachine> machine = m_stateMachine;
    // On failure ReadBaseBlock has already skipped this block, so no Skip is needed before
    // returning.
    if (!ReadBaseBlock(block, pool))
        return false;
    bool attacks = false;
    short layer = 0;
    // The older form's arrays are passed over without making anything; each
    // count is checked against what the block holds.
    cBaseArray skipped;
    bool ok = version == 4 ? block.Read(attacks) : skipped.SkipRead(block);
    ok = ok && block.Read(layer);
    if (ok && version == 3)
        ok = skipped.SkipRead(block);
    if (!ok)
    {
        m_name = name;
        m_stateMachine = machine;
        block.Skip();
        return false;
    }
    // The template's own members change only here, after the last read has succeeded.
    m_bAttacks = version == 4 && attacks;
    m_layer = layer;
    return true;
}

void gcPartialBodyControllerTemplate::AssignCopy(const cBase* source)
{
    // The base checks the source against its own type, so a template of another kind still gives
    // its name and state machine while the attacks flag and layer stay as they are.
    gcPartialEntityControllerTemplate::AssignCopy(source);
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcPartialBodyControllerTemplate*>(source);
    m_bAttacks = other->m_bAttacks;
    m_layer = other->m_layer;
}

const cType* gcPartialBodyControllerTemplate::GetInstanceType() const
{
    return gcPartialBodyController::Type();
}

// ---------------------------------------------------------------------------
// Controller

gcPartialBodyController::~gcPartialBodyController()
{
    delete m_pAttackState;
    m_pAttackState = nullptr;
}

void gcPartialBodyController::AssignCopy(const cBase* source)
{
    gcPartialEntityController::AssignCopy(source);
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcPartialBodyController*>(source);
    // Taking over the source's pointer would leave two controllers deleting the same state. This
    // comes after the type check, so a source of another kind leaves the attack state alone.
    delete m_pAttackState;
    m_pAttackState = nullptr;
    m_attackReplicationGroup = other->m_attackReplicationGroup;
    m_animationReplicationGroup = other->m_animationReplicationGroup;
}

// Null both without a template and with one of another kind; Reset then treats the controller as
// having no attacks.
const gcPartialBodyControllerTemplate* gcPartialBodyController::GetBodyTemplate() const
{
    return m_template && m_template->IsA(gcPartialBodyControllerTemplate::Type())
               ? static_cast<const gcPartialBodyControllerTemplate*>(m_template)
               : nullptr;
}

eDynamicModel* gcPartialBodyController::GetModel() const
{
    const gcEntity* entity = GetEntity();
    return entity ? entity->GetModel() : nullptr;
}

int gcPartialBodyController::GetModelLayer() const
{
    const gcPartialBodyControllerTemplate* t = GetBodyTemplate();
    // A template layer of 2 plays on model layer 3, and a layer of 0 on model layer 1.
    return (t ? t->GetLayer() : 0) + 1;
}

void gcPartialBodyController::Reset(cMemPool* pool, bool deep)
{
    // A shallow reset leaves the active flag and the state machine's record alone and only brings
    // the attack state in line with the template.
    if (deep)
        gcPartialEntityController::Reset(pool, deep);
    const gcPartialBodyControllerTemplate* t = GetBodyTemplate();
    if (t && t->HasAttacks())
    {
        if (!m_pAttackState)
            m_pAttackState = new (std::align_val_t{16}, pool) gcEntityAttackState();
    }
    else
    {
        delete m_pAttackState;
        m_pAttackState = nullptr;
    }
}

void gcPartialBodyController::PlayAnimation(cHandleT<eAnimation> animation, float blend)
{
    if (eDynamicModel* model = GetModel())
        model->PlayAnimation(GetModelLayer(), animation, blend);
}

void gcPartialBodyController::BeginAttack(cHandleT<gcEntityAttack> attack)
{
    if (!m_pAttackState)
        return;
    // The helpers' nodes are found on the entity; without one the state
    // holds the attack alone.
    const gcEntity* entity = GetEntity();
    if (entity)
    {
        m_pAttackState->Begin(entity, attack);
        return;
    }
    m_pAttackState->Begin(nullptr, cHandleT<gcEntityAttack>());
}

void gcPartialBodyController::EndAttack()
{
    // Only the contents go; the state object stays allocated, so another attack can begin without
    // a Reset.
    if (m_pAttackState)
        m_pAttackState->Clear();
}

void gcPartialBodyController::OnActivated(cTimeValue time)
{
    if (eDynamicModel* model = GetModel())
        model->EnableAnimationController(GetModelLayer(), true, time);
}

void gcPartialBodyController::OnDeactivated(cTimeValue time)
{
    if (eDynamicModel* model = GetModel())
        model->EnableAnimationController(GetModelLayer(), false, time);
}

void gcPartialBodyController::Update(cTimeValue step)
{
    // State machine handlers run first, so an attack they begin or end already counts in this
    // step. The attack state is updated whoever controls the entity, while the base runs the state
    // machine only under local control.
    gcPartialEntityController::Update(step);
    if (m_pAttackState)
        m_pAttackState->Update(GetEntity(), step);
}

bool gcPartialBodyController::ReadAnimationGroup(cInStream& in, bool full, bool apply)
{
    bool active = false;
    in.Read(active);
    if (in.HasOverrun())
        return false;
    // Activate returns at once when nothing changes, so receiving the same bit again restarts no
    // blend. It comes before the layer's state is read, so that state is applied to a layer
    // already switched on or off.
    if (apply)
        Activate(active, cTimeValue(-1));
    // Mirrors the writer's condition: for an inactive controller outside full replication the bit
    // is the whole group.
    if (!active && !full)
        return true;
    eDynamicModel* model = GetModel();
    // The writer adds nothing after the bit when it has no model, so a missing model counts as a
    // complete read.
    return !model || model->ReadAnimationState(GetModelLayer(), in, full, apply);
}

void gcPartialBodyController::Replicate(gcReplicationVisitor* visitor)
{
    const bool full = visitor->IsFullReplication();
    if (full)
        gcPartialEntityController::Replicate(visitor);
    if (visitor->IsWriteOp())
    {
        // Both sides decide by their own attack state whether this group takes part, so they agree
        // only when both were Reset with the same attacks setting.
        if (full && m_pAttackState)
            if (cOutStream* out = visitor->BeginWrite(&m_attackReplicationGroup, 1))
            {
                m_pAttackState->Write(*out);
                visitor->EndWrite();
            }
        cOutStream* out = visitor->BeginWrite(&m_animationReplicationGroup, 1);
        if (!out)
            return;
        const bool active = IsActive();
        // Outside full replication the base group is not sent, so this bit is what carries
        // switching on and off to the other side.
        out->Write(active);
        if (active || full)
            if (const eDynamicModel* model = GetModel())
                model->WriteAnimationState(GetModelLayer(), *out, full);
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        if (full && m_pAttackState)
            if (cInStream* in = visitor->BeginRead(&m_attackReplicationGroup))
            {
                gcReadPartialGroup(*in, [&](cInStream& stream, bool apply) {
                    if (apply)
                    {
                        m_pAttackState->Read(stream);
                        return true;
                    }
                    // The checking pass reads into a local handle and leaves the running attack
                    // untouched. It must consume the same data as the attack state's Read, or the
                    // check would say nothing about the real one.
                    cHandleT<gcEntityAttack> attack;
                    attack.Read(stream);
                    return !stream.HasOverrun();
                });
                visitor->EndRead();
            }
        cInStream* in = visitor->BeginRead(&m_animationReplicationGroup);
        if (!in)
            return;
        // Checking and applying share one function, so both follow the same branches through the
        // data.
        gcReadPartialGroup(*in, [&](cInStream& stream, bool apply) { return ReadAnimationGroup(stream, full, apply); });
        visitor->EndRead();
    }
}
