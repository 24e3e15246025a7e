#pragma once
// A hierarchical state machine, stored in a file of its own ("StateMachines",
// "sm"): a flat array of states whose parent links form the hierarchy, named
// state functions, a default state and, optionally, a base machine it
// inherits from. A state of a derived machine may override a state of a base
// machine; the virtual state table, built at Reset, maps every state of the
// inheritance chain to its most-derived override as seen from this machine,
// so a lookup is one index.
//
// Machines are read-only content shared by every object that runs them
// (gcStateInfo); only the order of a state's handlers changes at run time.
//
// Data can be broken: a base chain that runs back on itself or is longer
// than kMaxBaseDepth counts as ending (its machines act as having no base),
// and every walk up parent links stops after as many steps as the table has
// entries.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "game/script/gcState.h"
#include "game/script/gcStateFunction.h"

class cReadBlock;

class gcStateMachine : public cObject
{
    C_REFLECTED_CLASS(gcStateMachine, cObject)
public:
    // The longest base chain that counts as ending.
    static constexpr int kMaxBaseDepth = 32;
    // A sub-handle's index has 16 bits.
    static constexpr int kMaxStates = 0x10000;
    // Old layouts have room for this many state slots.
    static constexpr int kOldStateSlots = 50;

    explicit gcStateMachine(cBase* owner = nullptr);
    // Frees the table, deletes the functions and the states.
    ~gcStateMachine() override;

    // A block of version 5 (current) or 3 and 4 (old layouts, converted as
    // they are read): the object part, the state table (version 5: each
    // slot's sub-handle, link and flag; version 4: the old table), the base
    // machine, the default state, the states, the functions and (versions 3
    // and 4) the old default handlers. Then Reset. Another version, or a
    // rejected object part, is skipped and the read fails; so does data
    // that is cut off or out of range (after Reset of what was read).
    bool Read(cFile& file, cMemPool* pool) override;
    // Maps the default state and every state's link against the machines
    // loaded now, then rebuilds the virtual table.
    void Reset(cMemPool* pool, bool flag) override;
    // Object part, base, default state, states and functions (cloned) and
    // the table; a default state in the source points into this machine.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the base machine, the default state's
    // machine, every state and every function.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // State i as a pair; the null pair for an index out of range or an empty
    // slot.
    gcStatePair GetState(int i) const;
    // The parent of a state: that of the root of its base chain, mapped to
    // its most-derived override here. Null for a top-level state or a pair
    // that names nothing.
    gcStatePair GetParentState(const gcStatePair& pair) const;
    // The first state of this machine, in array order, whose base chain
    // contains the state; failing that the same asked of the base machines,
    // nearest first. Null for a pair that names nothing.
    gcStatePair FindDerivedState(const gcStatePair& pair) const;
    // The most-derived override here of a state of this machine or of its
    // bases; null for any other pair.
    gcStatePair GetVirtualState(const gcStatePair& pair) const;
    // Rebuilds the table from the top of the base chain down.
    void BuildVirtualTable();

    // Creates a state of type (which must derive from gcState) in the first
    // empty slot, or a new one, with a fresh odd serial; out names it.
    // Null, and out the null pair, when it cannot be made.
    cBase* CreateSubObject(const cType* type, gcStatePair* out);
    // The function offset slots after the one the sub-handle names, when that
    // one is still that function; null otherwise.
    gcStateFunction* GetSubObject(cSubHandleT<gcStateFunction> subHandle, int offset) const;
    // The machine a copied state pair must name: when m is the machine that
    // holds source, the one that holds destination (if any); else m.
    static gcStateMachine* OnCopyHandlePair(gcStateMachine* m, const cBase* source, const cBase* destination);
    // Passes a copied handle that resolves through OnCopyHandlePair; one
    // that does not resolve becomes empty.
    static void CopyPairMachine(cHandleT<gcStateMachine>& handle, const cBase* source, const cBase* destination);

    // The base machine, or null without one, when it does not resolve, or
    // when this machine's base chain does not end (as last found by Reset).
    gcStateMachine* GetBase() const { return m_bBaseChainEnds ? m_base.Get() : nullptr; }
    const cHandleT<gcStateMachine>& GetBaseHandle() const { return m_base; }
    void SetBaseHandle(const gcStateMachine* base) { m_base = cHandleT<gcStateMachine>(base); }
    const gcStatePair& GetDefaultState() const { return m_defaultState; }
    void SetDefaultState(const gcStatePair& pair) { m_defaultState = pair; }
    cBaseArrayT<gcState>& GetStates() { return m_states; }
    const cBaseArrayT<gcState>& GetStates() const { return m_states; }
    cBaseArrayT<gcStateFunction>& GetFunctions() { return m_functions; }
    const cBaseArrayT<gcStateFunction>& GetFunctions() const { return m_functions; }
    const cArray<gcStatePair>& GetVirtualTable() const { return m_table; }
    // The most steps a walk up parent links may take.
    int GetClimbLimit() const { return m_table.GetSize(); }

    // The old layouts, at their places in Read.
    void ReadOldStateHandles(cReadBlock& block, cMemPool* pool);
    void ReadOldStates(cReadBlock& block, cMemPool* pool);
    void ReadOldFunctions(cReadBlock& block, cMemPool* pool);
    void ReadOldDefaultHandlers(cReadBlock& block, cMemPool* pool);

private:
    bool ReadStateTable(cReadBlock& block);
    gcStatePair FindDerivedState(const gcStatePair& pair, int depth) const;
    void BuildVirtualTable(int depth);
    // Whether the states (or functions) of machine belong to this machine
    // or to one on its base chain.
    bool InheritsFrom(const gcStateMachine* machine) const;
    // Whether following raw base handles from this machine ends within
    // kMaxBaseDepth steps.
    bool BaseChainEnds() const;

    cHandleT<gcStateMachine> m_base;
    gcStatePair m_defaultState;
    cBaseArrayT<gcState> m_states;
    cBaseArrayT<gcStateFunction> m_functions;
    cArray<gcStatePair> m_table;
    bool m_bBaseChainEnds = false;
    // Set by the old readers when the data breaks.
    bool m_bReadFailed = false;
};
