// The old stored layouts of state machines (block versions 3 and 4): flat
// states placed by their own sub-handles, and machine-wide default handlers,
// which become the handlers of a new state named "Default" that is made the
// parent of every state that overrides nothing. After the conversion the
// machine is like any other; the old restrictions of the default handlers
// survive as comments.
#include "core/cReadBlock.h"
#include "game/action/gcDoComment.h"
#include "game/script/gcStateHandler.h"
#include "game/script/gcStateMachine.h"

#include <cstdio>
#include <cstring>

namespace
{

// Takes element i out of an owning array without deleting it.
template <class T>
T* TakeOut(cBaseArrayT<T>& array, int i)
{
    cBase** slots = const_cast<cBase**>(array.GetData());
    T* element = static_cast<T*>(slots[i]);
    slots[i] = nullptr;
    return element;
}

// An owning array read as the old layouts store it, held in the machine's
// pool for as long as the conversion needs it.
template <class T>
class cOldArray
{
public:
    explicit cOldArray(gcStateMachine* owner)
        : m_pArray(cPoolNew<cBaseArrayT<T>>(cMemPool::GetPoolFromPtr(owner), static_cast<cBase*>(owner)))
    {
    }
    ~cOldArray() { delete m_pArray; }
    cOldArray(const cOldArray&) = delete;
    cOldArray& operator=(const cOldArray&) = delete;

    bool Read(cReadBlock& block) { return m_pArray && m_pArray->Read(block); }
    int GetSize() const { return m_pArray ? m_pArray->GetSize() : 0; }
    T* operator[](int i) const { return (*m_pArray)[i]; }
    // One more than the highest index among the elements' own sub-handles;
    // 0 when there are none.
    int GetSlotCount() const
    {
        int n = 0;
        for (int i = 0; i < GetSize(); ++i)
            if (const T* element = (*m_pArray)[i])
            {
                const int index = static_cast<int>(element->GetSubHandleValue() & 0xFFFFu);
                n = index + 1 > n ? index + 1 : n;
            }
        return n;
    }
    // Moves every element into the slot of its index in target, replacing
    // what is there.
    void PlaceInto(cBaseArrayT<T>& target)
    {
        for (int i = 0; i < GetSize(); ++i)
            if (T* element = TakeOut(*m_pArray, i))
                target.Set(static_cast<int>(element->GetSubHandleValue() & 0xFFFFu), element);
    }

private:
    cBaseArrayT<T>* m_pArray;
};

// "M.S" for a listed state that overrides another, else the pair's name.
void NameListedState(const gcStatePair& pair, char* out, size_t capacity)
{
    const gcState* state = pair.GetSubObject(0);
    const gcState* base = state && state->IsDerived() ? state->GetBaseState().GetSubObject(0) : nullptr;
    if (!base)
    {
        char name[128] = {};
        pair.GetName(name, false, true);
        std::snprintf(out, capacity, "%s", name);
        return;
    }
    char machine[cHandle::kNameCapacity] = {};
    pair.GetOwnerHandle().GetName(machine);
    std::snprintf(out, capacity, "%s.%s", machine, base->GetName());
}

// Puts a comment naming each listed state at the front of actions, so the
// comments end up in reverse list order before what was there.
void InsertComments(gcEvent* actions, const cArray<gcStatePair>& states, const char* format, cMemPool* pool,
                    cBase* owner)
{
    for (int i = 0; i < states.GetSize(); ++i)
    {
        char name[128] = {};
        NameListedState(states[i], name, sizeof name);
        char text[192] = {};
        std::snprintf(text, sizeof text, format, name);
        gcDoComment* comment = cPoolNew<gcDoComment>(pool, owner);
        if (!comment)
            continue;
        comment->SetString(text);
        if (actions->GetActions().Insert(0, comment) < 0)
            delete comment;
    }
}

} // namespace

void gcStateMachine::ReadOldStateHandles(cReadBlock& block, cMemPool* pool)
{
    struct Entry
    {
        bool present = false;
        uint32_t subHandle = 0;
        gcStatePair link;
    };
    Entry entries[kOldStateSlots];
    uint32_t count = 0;
    if (!block.Read(count) || !block.CanHold(count, 1))
    {
        m_bReadFailed = true;
        return;
    }
    int n = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        bool present = false;
        if (!block.Read(present))
        {
            m_bReadFailed = true;
            return;
        }
        if (!present)
            continue;
        Entry entry;
        entry.present = true;
        if (!block.Read(entry.subHandle) || !entry.link.Read(block, pool))
        {
            m_bReadFailed = true;
            return;
        }
        // The layout has room for kOldStateSlots slots only.
        const int index = static_cast<int>(entry.subHandle & 0xFFFFu);
        if (index >= kOldStateSlots)
        {
            m_bReadFailed = true;
            return;
        }
        entries[index] = entry;
        n = index + 1 > n ? index + 1 : n;
    }
    m_states.SetSize(n);
    if (m_states.GetSize() != n)
    {
        m_bReadFailed = true;
        return;
    }
    cMemPool* ownPool = cMemPool::GetPoolFromPtr(this);
    for (int i = 0; i < n; ++i)
    {
        if (!entries[i].present)
        {
            m_states.Set(i, nullptr);
            continue;
        }
        gcState* state = m_states[i];
        if (!state)
        {
            state = static_cast<gcState*>(gcState::New(ownPool, this));
            if (!state)
                continue;
            m_states.Set(i, state);
        }
        state->SetSubHandle(entries[i].subHandle);
        state->SetBaseState(entries[i].link);
    }
}

void gcStateMachine::ReadOldStates(cReadBlock& block, cMemPool*)
{
    cOldArray<gcState> states(this);
    if (!states.Read(block))
    {
        m_bReadFailed = true;
        return;
    }
    const int n = states.GetSlotCount();
    if (m_states.GetSize() < n)
    {
        m_states.SetSize(n);
        if (m_states.GetSize() != n)
        {
            m_bReadFailed = true;
            return;
        }
    }
    for (int i = 0; i < states.GetSize(); ++i)
        if (gcState* state = states[i])
            state->SetBaseState(state->GetLink());
    states.PlaceInto(m_states);
}

void gcStateMachine::ReadOldFunctions(cReadBlock& block, cMemPool*)
{
    cOldArray<gcStateFunction> functions(this);
    if (!functions.Read(block))
    {
        m_bReadFailed = true;
        return;
    }
    const int n = functions.GetSlotCount();
    m_functions.RemoveAll();
    m_functions.SetSize(n);
    if (m_functions.GetSize() != n)
    {
        m_bReadFailed = true;
        return;
    }
    functions.PlaceInto(m_functions);
}

void gcStateMachine::ReadOldDefaultHandlers(cReadBlock& block, cMemPool* pool)
{
    gcStatePair pair;
    gcState* state = static_cast<gcState*>(CreateSubObject(gcState::Type(), &pair));
    if (!state)
    {
        // Nothing more is converted; the handlers are passed over.
        block.Skip();
        return;
    }
    state->SetName("Default");
    cSubHandleT<gcState> subHandle = state->GetSubHandle();
    subHandle.ClearMagic();
    state->SetSubHandle(subHandle);
    pair.SetSubHandle(subHandle);

    // The base machine's own converted "Default" (serial 1 alone can also be
    // a random serial of an ordinary state).
    if (const gcStateMachine* base = m_base.Get())
    {
        for (int i = 0; i < base->m_states.GetSize(); ++i)
        {
            const gcState* candidate = base->m_states[i];
            if (candidate && candidate != state && (candidate->GetSubHandleValue() >> 16) == 1 &&
                std::strcmp(candidate->GetName(), "Default") == 0)
            {
                state->SetBaseState(base->GetState(i));
                break;
            }
        }
    }

    cOldArray<gcStateDefaultHandler> handlers(this);
    if (!handlers.Read(block))
        m_bReadFailed = true;
    for (int i = 0; i < handlers.GetSize(); ++i)
    {
        const gcStateDefaultHandler* old = handlers[i];
        if (!old)
            continue;
        gcStateHandler* handler = cPoolNew<gcStateHandler>(pool, static_cast<cBase*>(this));
        if (!handler)
            continue;
        static_cast<gcStateHandlerBase&>(*handler) = *old;
        cBaseArrayT<gcStateHandler>& list = state->GetHandlers();
        if (!list.InsertAt(list.GetSize(), handler))
        {
            delete handler;
            continue;
        }
        handler->SetOwner(state);
        gcEvent* actions = handler->GetActions();
        if (old->GetKind() != gcStateHandlerBase::kRunActions || !actions)
            continue;
        InsertComments(actions, old->GetExclusiveTo(), "{Old} Exclusive to: [%s]", pool, handler);
        InsertComments(actions, old->GetExceptIn(), "{Old} Except in: [%s]", pool, handler);
    }

    for (int i = 0; i < m_states.GetSize(); ++i)
    {
        gcState* other = m_states[i];
        if (other && other != state && !other->GetBaseState().IsValid(0))
            other->SetParentState(pair);
    }
}
