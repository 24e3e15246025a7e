#pragma once
// A named action list of a state machine: state handlers call it, and so
// does the state-function action.
#include "core/cNamed.h"
#include "core/cSubHandleT.h"
#include "game/script/gcEvent.h"

#include <cstdint>

class gcStateFunction : public cNamed
{
    C_REFLECTED_CLASS(gcStateFunction, cNamed)
public:
    explicit gcStateFunction(cBase* owner = nullptr) : cNamed(owner), m_event(this) {}
    // The event deletes its actions.
    ~gcStateFunction() override = default;

    // A block of version 1: the name, the own sub-handle and the event's
    // block. Another version, or a rejected name, is skipped and the read
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Name, event (actions cloned) and sub-handle.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the event.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const gcEvent& GetEvent() const { return m_event; }
    gcEvent& GetEvent() { return m_event; }
    uint32_t GetSubHandleValue() const { return m_subHandle; }
    void SetSubHandle(uint32_t subHandle) { m_subHandle = subHandle; }

private:
    gcEvent m_event;
    uint32_t m_subHandle = 0;
};
