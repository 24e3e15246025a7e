/*
 * Loads a state, maps its link to the machines now loaded, and passes messages to its handlers.
 * The one link means either parent or overridden state, so the derived flag has to change together
 * with it. Reset needs the owning machine, and its base for an overriding state, to be in place
 * first. ProcessMessage reorders the shared handler list as it runs.
 */
#include "game/script/gcState.h"

#include "game/script/gcReadBlockOf.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateMachine.h"

C_REFLECTED_TYPE(gcState, "State", 0xB5, &gcState::New, nullptr, nullptr, 0)

gcState::gcState(cBase* owner) : cNamed(owner), m_handlers(this) {}

gcState::~gcState() = default;

bool gcState::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    bool ok = (version == 1 || version == 2) && cNamed::Read(file, pool);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    uint32_t subHandle = 0;
    ok = block.Read(subHandle);
    m_subHandle = subHandle;
    m_link.Empty();
    ok = ok && m_link.Read(block, pool) && m_handlers.Read(block);
    // Cleared before the version test, so a version 1 block read into a used state does not keep
    // an old flag.
    m_bDerived = false;
    if (ok && version == 2)
        ok = block.Read(m_bDerived);
    if (!ok)
        block.Skip();
    return ok;
}

gcStateMachine* gcState::GetMachine() const
{
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcStateMachine::Type()) ? static_cast<gcStateMachine*>(owner) : nullptr;
}

gcStatePair gcState::GetHandlePair() const
{
    return gcStatePair(GetMachine(), m_subHandle);
}

void gcState::SetBaseState(const gcStatePair& pair)
{
    m_link = pair;
    // The pair must resolve at this moment; if its machine is not loaded, the link is kept but
    // counts as a parent.
    m_bDerived = pair.IsValid(0);
}

void gcState::SetParentState(const gcStatePair& pair)
{
    m_link = pair;
    m_bDerived = false;
}

void gcState::Reset(cMemPool*, bool)
{
    const gcStateMachine* machine = GetMachine();
    if (m_bDerived)
    {
        // The search starts at the base machine because one from the state's own machine could
        // answer this very state as the override.
        const gcStateMachine* base = machine ? machine->GetBase() : nullptr;
        m_link = base ? base->FindDerivedState(m_link) : gcStatePair();
        m_bDerived = m_link.IsValid(0);
    }
    else
    {
        m_link = machine ? machine->FindDerivedState(m_link) : gcStatePair();
    }
    if (!m_bDerived)
        return;
    if (const gcState* base = m_link.GetSubObject(0))
    {
        // The name goes through "%s" so that a percent sign in it is copied as text.
        m_name.Set("%s", base->GetName());
        OnNameChanged();
    }
}

void gcState::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcState::Type()))
        return;
    const gcState* state = static_cast<const gcState*>(source);
    cNamed::AssignCopy(source);
    m_subHandle = state->m_subHandle;
    m_link = state->m_link;
    // Has to follow the link's assignment, since it corrects the machine handle just copied.
    gcStateMachine::CopyPairMachine(m_link.GetOwnerHandle(), state, this);
    m_handlers = state->m_handlers;
    m_bDerived = state->m_bDerived;
    m_virtualIndex = state->m_virtualIndex;
}

void gcState::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cNamed::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_link.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_handlers.GetSize(); ++i)
        cObject::VisitReference(m_handlers[i], mark, this, callback, user, pass);
}

float gcState::ProcessMessage(const cEnumerationValue& message, gcStateInfo* info, const gcEventParams& params,
                              const gcEventStackData& stackData, bool* handled)
{
    const int count = m_handlers.GetSize();
    for (int i = 0; i < count; ++i)
    {
        gcStateHandler* handler = m_handlers[i];
        if (!handler || handler->GetMessage() != message)
            continue;
        // Handlers that match often move towards the front, one place a
        // match; the definition is shared, so every object sees the order.
        if (i > 0)
        {
            // Just the raw pointers trade places, so no handler is cloned or deleted. With
            // handlers A, B, C, a message for C gives A, C, B, and the next one C, A, B. The swap
            // is finished before Process runs, so a handler that sends this state another message
            // finds the list whole.
            cBase** slots = const_cast<cBase**>(m_handlers.GetData());
            slots[i] = slots[i - 1];
            slots[i - 1] = handler;
        }
        *handled = true;
        return handler->Process(info, params, stackData);
    }
    return 0.0f;
}
