/*
 * Tests whether a reference finds an object, resolving it anew on each evaluation, so the answer
 * can change as objects come and go.
 */
#include "game/value/gcValObjectIsValid.h"

C_REFLECTED_TYPE(gcValObjectIsValid, "Object Is Valid", 0x1BC, &gcValObjectIsValid::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValObjectIsValid::s_members[] = {
    gcNodeField<&gcValObjectIsValid::m_object>(),
};
constinit const gcNodeDescription gcValObjectIsValid::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValObjectIsValid, gcValue)

float gcValObjectIsValid::Evaluate() const
{
    const gcDesiredObject* reference = m_object.Get();
    return reference && reference->GetObject(false) ? 1.0f : 0.0f;
}
