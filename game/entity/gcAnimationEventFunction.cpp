/*
 * Reads, copies, names and runs an animation event that holds a script function by handle. Apply
 * pushes a frame for the function's event and evaluates its actions while that frame is alive. The
 * handle is resolved at each use, so an event whose function is gone does nothing.
 */
#include "game/entity/gcAnimationEventFunction.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcFunction.h"

#include <cstdio>

C_REFLECTED_TYPE(gcAnimationEventFunction, "Function", 0x2FF, &gcAnimationEventFunction::New, nullptr, nullptr, 0)

bool gcAnimationEventFunction::Read(cFile& file, cMemPool* pool)
{
    // The base read may change the time before a later part fails, so the old values are kept to
    // be put back.
    const cTimeValue time = m_time;
    const cHandleT<gcFunction> function = m_function;
    cReadBlock block(file, 1, true);
    bool ok = block.IsValid() && block.GetVersion() == 1 && eAnimationEvent::Read(file, pool);
    if (ok)
    {
        cHandleT<gcFunction> read;
        ok = read.Read(block, pool);
        if (ok)
            m_function = read;
    }
    if (!ok)
    {
        m_time = time;
        m_function = function;
        block.Skip();
        return false;
    }
    return true;
}

void gcAnimationEventFunction::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcAnimationEventFunction*>(source);
    AssignEvent(*other);
    m_function = other->m_function;
}

void gcAnimationEventFunction::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                               unsigned pass)
{
    eAnimationEvent::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_function.Get(), mark, this, callback, user, pass);
}

void gcAnimationEventFunction::SetFunction(const gcFunction* function)
{
    m_function = cHandleT<gcFunction>(function);
}

void gcAnimationEventFunction::Apply(const eDynamicModel* model) const
{
    const gcFunction* function = m_function.Get();
    // Only the value 1 lets the actions run; 0 and 2 both stop them.
    if (!function || function->GetBody().IsEmpty() || gcEvent::s_nEnableEvents != 1)
        return;
    const gcEventParams params(model ? model->GetOwner() : nullptr);
    gcEventStackData stackData;
    // The frame has to stay in scope until Evaluate returns, as the actions run within it.
    gcEvent::gcStack frame(&function->GetBody(), params, stackData);
    if (frame.IsPushed())
        function->GetBody().GetActions().Evaluate();
}

void gcAnimationEventFunction::GetName(char* out, int capacity) const
{
    if (!out || capacity <= 0)
        return;
    char name[cHandle::kNameCapacity];
    m_function.GetName(name);
    // The text is cut to fit and terminated, so a long function name can lose the suffix.
    std::snprintf(out, static_cast<size_t>(capacity), "%s <Function>", name);
}
