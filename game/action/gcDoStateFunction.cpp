/*
 * Resolves a machine handle and a function sub-handle to a function on each run, then hands its
 * event, the arguments and the optional parameter builder to gcDoFunction::Call. The node
 * description registers Copied as a hook, which lets RepointMachine adjust the handle in a fresh
 * copy.
 */
#include "game/action/gcDoStateFunction.h"

#include "game/action/gcDoFunction.h"
#include "game/script/gcStateFunction.h"

C_REFLECTED_TYPE(gcDoStateFunction, "State Function", 0xC9, &gcDoStateFunction::New, nullptr, nullptr, 0x180)

constinit const gcNodeMember gcDoStateFunction::s_members[] = {
    gcNodeField<&gcDoStateFunction::m_machine>(),
    gcNodeField<&gcDoStateFunction::m_function>(),
    gcNodeField<&gcDoStateFunction::m_arguments>(0, 31, true),
    gcNodeField<&gcDoStateFunction::m_params>(),
};
constinit const gcNodeDescription gcDoStateFunction::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), s_members, nullptr, nullptr, nullptr, &gcDoStateFunction::Copied);
GC_NODE_FRAME_DEFINE(gcDoStateFunction, gcAction)

void gcDoStateFunction::RepointMachine(cHandleT<gcStateMachine>& handle, const cBase& source, const cBase& copy)
{
    gcStateMachine* machine = handle.Get();
    if (!machine)
    {
        handle.Empty();
        return;
    }
    gcStateMachine* named = gcStateMachine::OnCopyHandlePair(machine, &source, &copy);
    // Without a counterpart on the copy's side the handle keeps naming the same machine, so source
    // and copy then share it.
    handle = cHandleT<gcStateMachine>(named ? named : machine);
}

void gcDoStateFunction::Copied(cBase& node, const cBase& source)
{
    RepointMachine(static_cast<gcDoStateFunction&>(node).m_machine, source, node);
}

float gcDoStateFunction::Evaluate() const
{
    const gcStateMachine* machine = m_machine.Get();
    if (!machine || static_cast<uint32_t>(m_function) == 0)
        return 0.0f;
    // Looked up anew on each run, so no function pointer has to stay valid between runs.
    const gcStateFunction* function = machine->GetSubObject(m_function, 0);
    if (!function)
        return 0.0f;
    return gcDoFunction::Call(function->GetEvent(), m_arguments, m_params.Get());
}
