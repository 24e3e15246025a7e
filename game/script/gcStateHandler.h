#pragma once
// What a state does with one message. gcStateHandlerBase holds the fields
// and the processing; states hold gcStateHandler objects. gcStateDefaultHandler
// exists only to read old files, whose machine-wide default handlers become
// the handlers of a state named "Default" as they are read.
//
// Kinds (stored values):
//   0 arm the state timer when a delay is given, then call the function
//   1 arm the state timer when a delay is given, then run the own actions
//   2, 3 request a change to the target; the delay becomes its timer
//   4 arm the state timer when a delay is given
//   other: nothing
#include "core/cArray.h"
#include "core/cBasePtr.h"
#include "core/cEnumeration.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExpression.h"
#include "game/script/gcState.h"

class gcStateHandlerBase : public cBase
{
    C_REFLECTED_CLASS(gcStateHandlerBase, cBase)
public:
    enum eKind
    {
        kCallFunction = 0,
        kRunActions = 1,
        kChangeState = 2,
        kChangeStateToo = 3,
        kSetTimer = 4,
    };

    explicit gcStateHandlerBase(cBase* owner = nullptr);
    // Deletes the delay and the actions.
    ~gcStateHandlerBase() override = default;

    // The handler part: a block of version 5 holding the message (with the
    // stored-value rule of enumerations), the kind, the function and the
    // target (each a stored machine handle and a sub-handle), the actions (a
    // polymorphic event) and a nested block with the delay (a polymorphic
    // expression). Another version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The message's name ("<none>" or "[???]" alone when its enumeration
    // does not resolve). out holds 80 characters.
    void GetName(char* out) const override;
    // Reports itself, then visits the message's enumeration, the function's
    // machine, the actions, the target's machine and the delay.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The handler part of a source handler.
    void AssignCopy(const cBase* source) override;
    // Copies every field; actions and delay are cloned into this handler's
    // pool; handles into the source's own machine point into this
    // handler's.
    gcStateHandlerBase& operator=(const gcStateHandlerBase& source);

    // Does what the kind says for the record info (see the kinds above);
    // answers the result of what ran, else 0.0. The actions and the function
    // run on a copy of stackData; only the evaluation of a delay clears its
    // stop flags.
    float Process(gcStateInfo* info, const gcEventParams& params, const gcEventStackData& stackData) const;

    const cEnumerationValue& GetMessage() const { return m_message; }
    void SetMessage(const cEnumerationValue& message) { m_message = message; }
    uint32_t GetKind() const { return m_kind; }
    void SetKind(uint32_t kind) { m_kind = kind; }
    const gcStateFunctionPair& GetFunction() const { return m_function; }
    void SetFunction(const gcStateFunctionPair& function) { m_function = function; }
    gcEvent* GetActions() const { return m_actions.Get(); }
    // Takes actions (deleting those held before); null empties the slot.
    void SetActions(gcEvent* actions) { m_actions.Set(actions); }
    const gcStatePair& GetTarget() const { return m_target; }
    void SetTarget(const gcStatePair& target) { m_target = target; }
    gcExpression* GetDelay() const { return m_delay.Get(); }
    void SetDelay(gcExpression* delay) { m_delay.Set(delay); }

private:
    // The delay in ticks, evaluated in a frame of its own; -1 without one.
    int EvaluateDelay(const gcEventParams& params, const gcEventStackData& stackData) const;

    cEnumerationValue m_message;
    uint32_t m_kind = kSetTimer;
    gcStateFunctionPair m_function;
    cBasePtrT<gcEvent> m_actions;
    gcStatePair m_target;
    cBasePtrT<gcExpression> m_delay;
};

class gcStateHandler : public gcStateHandlerBase
{
    C_REFLECTED_CLASS(gcStateHandler, gcStateHandlerBase)
public:
    explicit gcStateHandler(cBase* owner = nullptr) : gcStateHandlerBase(owner) {}
    // Made with new (pool) like any pool object.

    // A block of version 1 around the handler part; another version is
    // skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
};

class gcStateDefaultHandler : public gcStateHandlerBase
{
    C_REFLECTED_CLASS(gcStateDefaultHandler, gcStateHandlerBase)
public:
    explicit gcStateDefaultHandler(cBase* owner = nullptr) : gcStateHandlerBase(owner) {}

    // A block of version 2: the handler part, then the states it is
    // exclusive to and those it is excepted in (each a count and that many
    // state pairs). Another version is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The handler part and both lists.
    void AssignCopy(const cBase* source) override;
    // The handler's references, then the machine of every listed state.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cArray<gcStatePair>& GetExclusiveTo() const { return m_exclusiveTo; }
    cArray<gcStatePair>& GetExclusiveTo() { return m_exclusiveTo; }
    const cArray<gcStatePair>& GetExceptIn() const { return m_exceptIn; }
    cArray<gcStatePair>& GetExceptIn() { return m_exceptIn; }

private:
    cArray<gcStatePair> m_exclusiveTo;
    cArray<gcStatePair> m_exceptIn;
};
