/*
 * Gives scripts access to numbers stored outside the node, through handles that are resolved again
 * on each read and write, so that a missing object reads as 0.0 and takes no write.
 */
#include "game/value/gcValVariable.h"

#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcValVariable, "Variable", 0x9D, &gcValVariable::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcValExternalVariable, "External Variable", 0x166, &gcValExternalVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValVariable::s_members[] = {
    gcNodeField<&gcValVariable::m_variable>(),
};
constinit const gcNodeDescription gcValVariable::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValVariable, gcLValue)

constinit const gcNodeMember gcValExternalVariable::s_members[] = {
    gcNodeField<&gcValExternalVariable::m_variable>(),
};
constinit const gcNodeDescription gcValExternalVariable::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValExternalVariable, gcLValue)

float gcValVariable::Evaluate() const
{
    const gcVariable* variable = m_variable.Get();
    return variable ? variable->GetValue() : 0.0f;
}

void gcValVariable::Set(float value)
{
    // The test precedes the lookup, so a client drops the write even when the variable exists;
    // this keeps its local value from departing from the host's.
    if (gcNetGame::IsClient())
        return;
    if (gcVariable* variable = m_variable.Get())
        variable->SetValue(value);
}

float gcValExternalVariable::Evaluate() const
{
    const gcExternalVariable* variable = m_variable.Get();
    return variable ? variable->GetValue() : 0.0f;
}

void gcValExternalVariable::Set(float value)
{
    // There is no client test here: each peer keeps this number itself and must apply the write
    // locally.
    if (gcExternalVariable* variable = m_variable.Get())
        variable->SetValue(value);
}
