#pragma once
// A state of a state machine: a named node of the machine's hierarchy with
// an ordered list of handlers, one per message it answers. A state's link is
// its parent, or, for a state of a derived machine that overrides a state of
// a base machine, that base state (the derived flag tells which).
//
// States are referred to by a state pair: the machine's handle and the
// state's sub-handle (slot index in bits 0-15, serial in bits 16-30). A pair
// names a state only while the machine is loaded and the slot still holds a
// state with exactly that sub-handle.
#include "core/cBaseArray.h"
#include "core/cHandlePairT.h"
#include "core/cNamed.h"
#include "core/cSubHandleT.h"

#include <cstdint>

class cEnumeration;
class cEnumerationEntry;
class gcEventParams;
class gcEventStackData;
class gcState;
class gcStateFunction;
class gcStateHandler;
class gcStateInfo;
class gcStateMachine;

using gcStatePair = cHandlePairT<gcStateMachine, cSubHandleT<gcState>>;
using gcStateFunctionPair = cHandlePairT<gcStateMachine, cSubHandleT<gcStateFunction>>;

// A machine holds two arrays of entries: sub-handles of states index the
// state array, those of functions the function array.
template <>
struct cSubHandleOwner<gcStateMachine, cSubHandleT<gcState>>
{
    using tEntry = gcState;
    static int Count(const gcStateMachine& owner);
    static gcState* At(const gcStateMachine& owner, int i);
    static uint32_t ValueOf(const gcState& entry);
};
template <>
struct cSubHandleOwner<gcStateMachine, cSubHandleT<gcStateFunction>>
{
    using tEntry = gcStateFunction;
    static int Count(const gcStateMachine& owner);
    static gcStateFunction* At(const gcStateMachine& owner, int i);
    static uint32_t ValueOf(const gcStateFunction& entry);
};

class gcState : public cNamed
{
    C_REFLECTED_CLASS(gcState, cNamed)
public:
    explicit gcState(cBase* owner = nullptr);
    // Deletes the handlers.
    ~gcState() override;

    // A block of version 1 or 2: the name, the own sub-handle, the link (a
    // stored machine handle and a sub-handle), the handlers (an owning array
    // of handlers; other stored types leave empty slots) and, in version 2,
    // the derived flag (false in version 1). Another version, or a rejected
    // name, is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Maps the link against the machines loaded now: an overriding state's
    // link becomes the base machine's most-derived override of it (the flag
    // clears when none resolves, or the machine has no base), a parent link
    // becomes its override in this state's machine. An overriding state then
    // takes the name of the state it overrides.
    void Reset(cMemPool* pool, bool flag) override;
    // Name, sub-handle, link (a link into the source's own machine points
    // into this state's machine), handlers (cloned), flag and index.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the link's machine and every handler.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Asks the handlers, front to back, for the first one that takes
    // message; moves it one place towards the front, sets handled and
    // answers its result. 0.0, handled untouched, when none takes it.
    float ProcessMessage(const cHandlePairT<cEnumeration, cSubHandleT<cEnumerationEntry>>& message, gcStateInfo* info,
                         const gcEventParams& params, const gcEventStackData& stackData, bool* handled);

    // The machine that holds the state (its owner); null when the owner is
    // not a machine.
    gcStateMachine* GetMachine() const;
    gcStatePair GetHandlePair() const;
    uint32_t GetSubHandleValue() const { return m_subHandle; }
    cSubHandleT<gcState> GetSubHandle() const { return m_subHandle; }
    void SetSubHandle(cSubHandleT<gcState> subHandle) { m_subHandle = subHandle; }

    bool IsDerived() const { return m_bDerived; }
    // The overridden state when derived; else the null pair.
    gcStatePair GetBaseState() const { return m_bDerived ? m_link : gcStatePair(); }
    // Makes the state override pair; derived when the pair resolves.
    void SetBaseState(const gcStatePair& pair);
    // Makes pair the state's parent (not derived).
    void SetParentState(const gcStatePair& pair);
    // The stored link, whatever it means.
    const gcStatePair& GetLink() const { return m_link; }
    // Sets link and flag as they are stored.
    void SetLink(const gcStatePair& link, bool derived)
    {
        m_link = link;
        m_bDerived = derived;
    }

    // The state's slot in its machine's virtual table; -1 before the table
    // is built.
    int GetVirtualIndex() const { return m_virtualIndex; }
    void SetVirtualIndex(int index) { m_virtualIndex = index; }

    cBaseArrayT<gcStateHandler>& GetHandlers() { return m_handlers; }
    const cBaseArrayT<gcStateHandler>& GetHandlers() const { return m_handlers; }

private:
    cSubHandleT<gcState> m_subHandle;
    gcStatePair m_link;
    cBaseArrayT<gcStateHandler> m_handlers;
    bool m_bDerived = false;
    // Wider than the stored 16 bits: a table built over a chain of large
    // machines can have more entries than a short can number.
    int32_t m_virtualIndex = -1;
};
