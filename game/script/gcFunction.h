#pragma once
// A named action list that scripts call (the function-call action, message
// handlers, animation events), stored in a file of its own ("Functions",
// "fn"). It keeps no state between calls: each call runs the body on its
// caller's frame data or on fresh data, and calls nest.
#include "core/cObject.h"
#include "game/script/gcEvent.h"

class gcFunction : public cObject
{
    C_REFLECTED_CLASS(gcFunction, cObject)
public:
    explicit gcFunction(cBase* owner = nullptr) : cObject(owner), m_body(this) {}

    // A block of version 1: the object part, then the body as an event
    // block. A body block the event rejects leaves the body as it was and
    // the function still reads. Another version, or a rejected object part,
    // is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part and a copy of the body (actions cloned).
    void AssignCopy(const cBase* source) override;
    // The object's walk, then the body's.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const gcEvent& GetBody() const { return m_body; }
    gcEvent& GetBody() { return m_body; }

private:
    gcEvent m_body;
};
