#include "game/value/gcValConstant.h"

#include "game/script/gcNodeClearedHandle.h"

C_REFLECTED_TYPE(gcValConstant, "Constant", 0x9E, &gcValConstant::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValConstant::s_members[] = {
    gcNodeClearedHandleField<&gcValConstant::m_constant>(),
};
constinit const gcNodeDescription gcValConstant::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValConstant, gcValue)

float gcValConstant::Evaluate() const
{
    // The handle resolves only to the object that carries it; a handle set
    // by hand could name an object of another kind.
    const cObject* object = m_constant.cHandle::Get();
    if (!object || !object->IsA(gcConstant::Type()))
        return 0.0f;
    return static_cast<const gcConstant*>(object)->GetValue();
}
