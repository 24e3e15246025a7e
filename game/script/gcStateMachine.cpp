/*
 * Loads state machines, resolves them against their base machines and answers lookups across that
 * inheritance. Read fills the state and function arrays from the stream and ends in Reset, which
 * checks the base chain, remaps the default state, resets each state and builds the virtual table.
 * Lookups depend on that order: GetBase trusts the flag Reset sets, and GetVirtualState and
 * GetParentState trust the table and the index kept in each state. A state is named by a pair of
 * machine and sub-handle, so one pair can point into this machine or a base. Editing states or
 * links leaves the table as it was until it is rebuilt.
 */
#include "game/script/gcStateMachine.h"

#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "game/script/gcStateHandler.h"

C_REFLECTED_TYPE(gcStateMachine, "State Machine", 0xB6, &gcStateMachine::New, "StateMachines", "sm", 5)

int cSubHandleOwner<gcStateMachine, cSubHandleT<gcState>>::Count(const gcStateMachine& owner)
{
    return owner.GetStates().GetSize();
}

gcState* cSubHandleOwner<gcStateMachine, cSubHandleT<gcState>>::At(const gcStateMachine& owner, int i)
{
    return owner.GetStates()[i];
}

uint32_t cSubHandleOwner<gcStateMachine, cSubHandleT<gcState>>::ValueOf(const gcState& entry)
{
    return entry.GetSubHandleValue();
}

int cSubHandleOwner<gcStateMachine, cSubHandleT<gcStateFunction>>::Count(const gcStateMachine& owner)
{
    return owner.GetFunctions().GetSize();
}

gcStateFunction* cSubHandleOwner<gcStateMachine, cSubHandleT<gcStateFunction>>::At(const gcStateMachine& owner, int i)
{
    return owner.GetFunctions()[i];
}

uint32_t cSubHandleOwner<gcStateMachine, cSubHandleT<gcStateFunction>>::ValueOf(const gcStateFunction& entry)
{
    return entry.GetSubHandleValue();
}

namespace
{

// A state overrides a base state when it is derived and its link resolves.
bool IsOverriding(const gcState* state)
{
    return state->IsDerived() && state->GetLink().IsValid(0);
}

} // namespace

gcStateMachine::gcStateMachine(cBase* owner) : cObject(owner), m_states(this), m_functions(this) {}

gcStateMachine::~gcStateMachine()
{
    m_table.RemoveAll();
    m_functions.RemoveAll();
    m_states.RemoveAll();
}

bool gcStateMachine::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5, true);
    const uint32_t version = block.GetVersion();
    if (version < 3 || version > 5 || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    m_bReadFailed = false;
    // The state table comes before everything else, so sub-handles and links are in place before
    // the base, the default state and the states' contents are read. Version 3 has no such table.
    if (version == 5)
        m_bReadFailed = !ReadStateTable(block);
    else if (version == 4)
        ReadOldStateHandles(block, pool);
    bool ok = !m_bReadFailed && block.Read(m_base) && block.Read(m_defaultState);
    if (ok && version == 5)
        ok = m_states.Read(block) && m_functions.Read(block);
    // Each old part starts where the previous one ended in the stream, so the first failure stops
    // the conversion.
    if (ok && version != 5)
    {
        ReadOldStates(block, pool);
        if (!m_bReadFailed)
            ReadOldFunctions(block, pool);
        if (!m_bReadFailed)
            ReadOldDefaultHandlers(block, pool);
        ok = !m_bReadFailed;
    }
    if (m_states.GetSize() > kMaxStates)
    {
        m_states.SetSize(kMaxStates);
        ok = false;
    }
    if (!ok)
        block.Skip();
    // Runs after a failed read too, so that the table and the indices match whatever states did
    // arrive.
    Reset(pool, false);
    return ok;
}

bool gcStateMachine::ReadStateTable(cReadBlock& block)
{
    uint32_t count = 0;
    // The count is bounded before it is cast to int and before slots are allocated, so a corrupt
    // count cannot ask for a huge array.
    if (!block.Read(count) || count > static_cast<uint32_t>(kMaxStates) || !block.CanHold(count, 1))
        return false;
    const int n = static_cast<int>(count);
    m_states.SetSize(n);
    if (m_states.GetSize() != n)
        return false;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (int i = 0; i < n; ++i)
    {
        bool present = false;
        if (!block.Read(present))
            return false;
        if (!present)
        {
            m_states.Set(i, nullptr);
            continue;
        }
        uint32_t subHandle = 0;
        gcStatePair link;
        bool derived = false;
        if (!block.Read(subHandle) || !link.Read(block, pool) || !block.Read(derived))
            return false;
        // A state already in the slot is kept and given the new sub-handle and link; only an empty
        // slot gets a new object.
        gcState* state = m_states[i];
        if (!state)
        {
            state = static_cast<gcState*>(gcState::New(pool, this));
            if (!state)
                return false;
            m_states.Set(i, state);
        }
        state->SetSubHandle(subHandle);
        state->SetLink(link, derived);
    }
    return true;
}

void gcStateMachine::Reset(cMemPool* pool, bool)
{
    // Must come first: GetBase answers null while this flag is false, and both FindDerivedState
    // and BuildVirtualTable reach the bases through it.
    m_bBaseChainEnds = BaseChainEnds();
    // An inherited default that this machine overrides becomes the override. One found neither
    // here nor in a base becomes the null pair.
    m_defaultState = m_defaultState.IsValid(0) ? FindDerivedState(m_defaultState) : gcStatePair();
    for (int i = 0; i < m_states.GetSize(); ++i)
        if (gcState* state = m_states[i])
            state->Reset(pool, true);
    // Comes last because the split between overriding and own states depends on links that the
    // states' Reset has just mapped.
    BuildVirtualTable();
}

bool gcStateMachine::BaseChainEnds() const
{
    int depth = 0;
    // Follows the raw handles, since GetBase depends on the answer being worked out here. 32 bases
    // pass and a 33rd fails; a loop keeps counting and so fails as well.
    for (const gcStateMachine* machine = m_base.Get(); machine; machine = machine->m_base.Get())
        if (++depth > kMaxBaseDepth)
            return false;
    return true;
}

bool gcStateMachine::InheritsFrom(const gcStateMachine* machine) const
{
    // The walk starts at this machine itself, so its own states pass the test in GetVirtualState.
    const gcStateMachine* m = this;
    for (int depth = 0; m && depth <= kMaxBaseDepth; ++depth, m = m->GetBase())
        if (m == machine)
            return true;
    return false;
}

gcStatePair gcStateMachine::GetState(int i) const
{
    if (i < 0 || i >= m_states.GetSize())
        return gcStatePair();
    const gcState* state = m_states[i];
    return state ? gcStatePair(this, state->GetSubHandle()) : gcStatePair();
}

gcStatePair gcStateMachine::GetParentState(const gcStatePair& pair) const
{
    const gcState* state = pair.GetSubObject(0);
    if (!state)
        return gcStatePair();
    // Base links lead into base machines, so a chain longer than the base
    // chain can be is broken data.
    for (int depth = 0; state->IsDerived(); ++depth)
    {
        const gcState* base = state->GetLink().GetSubObject(0);
        if (!base)
            return gcStatePair();
        if (depth > kMaxBaseDepth)
            return gcStatePair();
        state = base;
    }
    // The link of a derived state names its base, that of any other state its parent, so the
    // parent is read only at the root. If B.Walk overrides A.Walk, whose parent is A.Move, and
    // B.Move overrides A.Move, then B.Walk's parent as seen from B is B.Move.
    return GetVirtualState(state->GetLink());
}

gcStatePair gcStateMachine::FindDerivedState(const gcStatePair& pair) const
{
    return FindDerivedState(pair, 0);
}

gcStatePair gcStateMachine::FindDerivedState(const gcStatePair& pair, int depth) const
{
    if (!pair.IsValid(0))
        return gcStatePair();
    const int count = m_states.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const gcState* state = m_states[i];
        if (!state)
            continue;
        const gcStatePair own(this, state->GetSubHandle());
        gcStatePair c = own;
        // Step 0 compares the state itself, so a state of this machine can be its own answer. The
        // bound ends the walk when links form a loop.
        for (int step = 0; step <= kMaxBaseDepth + 1; ++step)
        {
            if (c == pair)
                return own;
            const gcState* s = c.GetSubObject(0);
            if (!s || !s->IsDerived())
                break;
            c = s->GetLink();
        }
    }
    const gcStateMachine* base = GetBase();
    if (base && depth < kMaxBaseDepth)
        return base->FindDerivedState(pair, depth + 1);
    return gcStatePair();
}

gcStatePair gcStateMachine::GetVirtualState(const gcStatePair& pair) const
{
    const gcState* state = pair.GetSubObject(0);
    // An index has meaning only along one base chain, where each table begins with its base's
    // entries. A state of an unrelated machine could carry an index that fits here by chance.
    if (!state || !InheritsFrom(state->GetMachine()))
        return gcStatePair();
    const int index = state->GetVirtualIndex();
    if (index < 0 || index >= m_table.GetSize())
        return gcStatePair();
    return m_table[index];
}

void gcStateMachine::BuildVirtualTable()
{
    BuildVirtualTable(0);
}

void gcStateMachine::BuildVirtualTable(int depth)
{
    // The bases are rebuilt first because their table entries and state indices are the input for
    // this level. With base states Idle (0) and Run (1), and here an override of Run plus a new
    // Jump, the table has 2 + 1 entries: the base's Idle, this machine's Run and Jump.
    gcStateMachine* base = GetBase();
    if (base && depth < kMaxBaseDepth)
        base->BuildVirtualTable(depth + 1);
    const int baseCount = base ? base->m_table.GetSize() : 0;
    const int count = m_states.GetSize();
    int own = 0;
    for (int i = 0; i < count; ++i)
    {
        gcState* state = m_states[i];
        if (!state)
            continue;
        // Clearing all indices first means that an override which finds no base slot below stays
        // at -1 and maps to nothing.
        state->SetVirtualIndex(-1);
        if (!IsOverriding(state))
            ++own;
    }
    const int n = baseCount + own;
    m_table.SetSize(n, gcStatePair());
    if (m_table.GetSize() != n)
    {
        // Without room for the table nothing maps.
        m_table.RemoveAll();
        return;
    }
    if (n == 0)
        return;
    for (int k = 0; k < baseCount; ++k)
        m_table[k] = base->m_table[k];
    for (int i = 0; i < count; ++i)
    {
        gcState* state = m_states[i];
        if (!state || !IsOverriding(state))
            continue;
        // Own states get their indices only in the last loop, so an override aimed at a
        // non-overriding state of this same machine still sees -1 here and is skipped. When two
        // states override the same base state, the later one in the array takes the slot.
        const int k = state->GetLink().GetSubObject(0)->GetVirtualIndex();
        if (k < 0 || k >= baseCount)
            continue;
        m_table[k] = gcStatePair(this, state->GetSubHandle());
        state->SetVirtualIndex(k);
    }
    // New states go after the base's entries, which keeps every base index valid in this table.
    // The same IsOverriding test counted them, so j ends exactly at n.
    int j = baseCount;
    for (int i = 0; i < count; ++i)
    {
        gcState* state = m_states[i];
        if (!state || IsOverriding(state))
            continue;
        m_table[j] = gcStatePair(this, state->GetSubHandle());
        state->SetVirtualIndex(j++);
    }
}

cBase* gcStateMachine::CreateSubObject(const cType* type, gcStatePair* out)
{
    *out = gcStatePair();
    if (!type || !type->IsDerivedFrom(gcState::Type()))
        return nullptr;
    gcState* state = static_cast<gcState*>(type->New(cMemPool::GetPoolFromPtr(this), this));
    if (!state)
        return nullptr;
    int slot = m_states.Find(nullptr);
    if (slot < 0)
    {
        slot = m_states.GetSize();
        if (slot >= kMaxStates || !m_states.InsertAt(slot, state))
        {
            // The array did not take the state, so it is still this method's to delete.
            delete state;
            return nullptr;
        }
    }
    else
    {
        m_states.Set(slot, state);
    }
    // The serial is odd and therefore never 0, so even slot 0 gets a nonzero sub-handle. A random
    // one also makes it unlikely that an old handle to a reused slot still matches. Slot 3 with
    // serial 0x1235 gives 0x12350003. The virtual table gains the state only when it is next
    // built.
    const uint32_t serial = (cIRand() & 0x7FFFu) | 1u;
    const cSubHandleT<gcState> subHandle(static_cast<uint32_t>(slot) | (serial << 16));
    state->SetSubHandle(subHandle);
    *out = gcStatePair(this, subHandle);
    return state;
}

gcStateFunction* gcStateMachine::GetSubObject(cSubHandleT<gcStateFunction> subHandle, int offset) const
{
    const uint32_t value = subHandle;
    if (value == 0 || offset < 0)
        return nullptr;
    const int i = subHandle.GetIndex();
    // Added in 64 bits so that a large offset cannot overflow. With 10 functions and index 8,
    // offset 1 reaches slot 9 and offset 2 gives null.
    if (static_cast<int64_t>(i) + offset >= m_functions.GetSize())
        return nullptr;
    const gcStateFunction* named = m_functions[i];
    if (!named || named->GetSubHandleValue() != value)
        return nullptr;
    return m_functions[i + offset];
}

gcStateMachine* gcStateMachine::OnCopyHandlePair(gcStateMachine* m, const cBase* source, const cBase* destination)
{
    const cBase* sourceMachine = source ? source->GetFirstOwner(gcStateMachine::Type()) : nullptr;
    // Null is tested on its own because a source outside any machine also yields null; the two
    // would compare equal and an empty handle would gain the destination's machine.
    if (!m || m != sourceMachine)
        return m;
    cBase* destinationMachine = destination ? destination->GetFirstOwner(gcStateMachine::Type()) : nullptr;
    return static_cast<gcStateMachine*>(destinationMachine);
}

void gcStateMachine::CopyPairMachine(cHandleT<gcStateMachine>& handle, const cBase* source, const cBase* destination)
{
    // A handle whose machine is gone is not kept: its slot may come to hold
    // another object.
    if (gcStateMachine* machine = handle.Get())
        handle = cHandleT<gcStateMachine>(OnCopyHandlePair(machine, source, destination));
    else
        handle.Empty();
}

void gcStateMachine::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcStateMachine::Type()))
        return;
    const gcStateMachine* machine = static_cast<const gcStateMachine*>(source);
    cObject::AssignCopy(source);
    m_base = machine->m_base;
    m_defaultState = machine->m_defaultState;
    m_states = machine->m_states;
    m_functions = machine->m_functions;
    m_table = machine->m_table;
    m_bBaseChainEnds = machine->m_bBaseChainEnds;
    // Only the machine half of the pair is replaced and the sub-handle stays. A default state that
    // lives in a base machine is left alone.
    if (m_defaultState.Get() == machine)
        m_defaultState.GetOwnerHandle() = cHandleT<gcStateMachine>(this);
}

void gcStateMachine::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_base.Get(), mark, this, callback, user, pass);
    // Visited apart from the base because the default state may lie in this machine or, through
    // FindDerivedState, in one further up the chain.
    cObject::VisitReference(m_defaultState.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_states.GetSize(); ++i)
        cObject::VisitReference(m_states[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_functions.GetSize(); ++i)
        cObject::VisitReference(m_functions[i], mark, this, callback, user, pass);
}
