#pragma once
// An animation event that runs a script function with the entity that owns
// the playing model as the event's object.
//
// Stored form: one block of version 1 holding the animation event's block
// and the function as a stored handle.
#include "core/cHandle.h"
#include "engine/anim/eAnimationEvent.h"

class gcFunction;

class gcAnimationEventFunction : public eAnimationEvent
{
    C_REFLECTED_CLASS(gcAnimationEventFunction, eAnimationEvent)
public:
    // Room GetName(char*) assumes, terminator included.
    static constexpr int kNameCapacity = 64;

    explicit gcAnimationEventFunction(cBase* owner = nullptr) : eAnimationEvent(owner) {}

    // False, with the block skipped, for another version or a broken block;
    // the event is then as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the function.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Runs the function's actions in a frame of the function's event whose
    // object is the model's owner, only when the function resolves, has
    // actions and events are enabled. The result is dropped.
    void Apply(const eDynamicModel* model) const override;
    eColor GetDisplayColor() const override { return eColor(0xFFDC6E23); }

    // "<function name> <Function>" in out (kNameCapacity characters); the
    // second form keeps within capacity.
    void GetName(char* out) const override { GetName(out, kNameCapacity); }
    void GetName(char* out, int capacity) const;

    const cHandleT<gcFunction>& GetFunction() const { return m_function; }
    void SetFunction(const gcFunction* function);

private:
    cHandleT<gcFunction> m_function;
};
