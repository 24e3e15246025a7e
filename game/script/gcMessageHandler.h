#pragma once
// Binds one message (an enumeration value) to a reaction: run the handler's
// own event, or call a script function. Whoever holds an array of handlers
// (state-machine instances, UI templates, dialogs and widgets) compares each
// handler's message with the one sent and calls Process on the first match.
#include "core/cBasePtr.h"
#include "core/cEnumeration.h"
#include "game/script/gcEvent.h"
#include "game/script/gcFunction.h"

class gcMessageHandler : public cBase
{
    C_REFLECTED_CLASS(gcMessageHandler, cBase)
public:
    // What Process does.
    enum eKind
    {
        kRunEvent = 0,     // run the handler's own event
        kCallFunction = 1, // run the function's body
        // any other value: nothing
    };

    explicit gcMessageHandler(cBase* owner = nullptr) : cBase(owner), m_event(this) {}
    ~gcMessageHandler() override = default;

    // Runs the reaction on a copy of stackData with the sender's params, so
    // the sender's data is never changed, and answers the run's result: 0.0
    // when events are disabled, the event slot is empty (kind 0), the
    // function does not resolve (kind 1), the kind is another value, or
    // nothing ran.
    float Process(const gcEventParams& params, const gcEventStackData& stackData) const;

    // A block of version 2: the message (a stored enumeration handle and
    // the entry's sub-handle, which gets serial 1 when the enumeration
    // stores its entries that way), the kind, the function (a stored handle
    // that resolves only to a function) and the event (a polymorphic
    // sub-object that must be an event; the slot is empty when none is
    // read). Another version is skipped and the read fails with the handler
    // as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The message's name: "<none>", "[???]", "( Unnamed )" or the
    // enumeration's name, then "." and the entry's name, "<none>", "???" or
    // "<%i>". out holds 80 characters.
    void GetName(char* out) const override;
    // Message, kind and function; the event is cloned into this handler's
    // pool (or the slot emptied).
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the enumeration, the function and the
    // event.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cEnumerationValue& GetMessage() const { return m_message; }
    void SetMessage(const cEnumerationValue& message) { m_message = message; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    const cHandleT<gcFunction>& GetFunction() const { return m_function; }
    void SetFunction(const gcFunction* function) { m_function = cHandleT<gcFunction>(function); }
    gcEvent* GetEvent() const { return m_event.Get(); }
    // Takes event (deleting the one held before); null empties the slot.
    void SetEvent(gcEvent* event) { m_event.Set(event); }

private:
    cEnumerationValue m_message;
    int32_t m_kind = kRunEvent;
    cHandleT<gcFunction> m_function;
    cBasePtrT<gcEvent> m_event;
};
