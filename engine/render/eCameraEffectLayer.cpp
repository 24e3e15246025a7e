/*
 * Loads, copies and walks one effect layer, whose own state is a single material handle.
 */
#include "engine/render/eCameraEffectLayer.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eCameraEffectLayer, "Camera Effect Layer", 0x2B, &eCameraEffectLayer::New, nullptr, nullptr, 0)

bool eCameraEffectLayer::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !block.Read(m_material))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eCameraEffectLayer::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves the layer unchanged, and the test makes the cast
    // below valid.
    if (!source || !source->IsA(Type()))
        return;
    m_material = static_cast<const eCameraEffectLayer*>(source)->m_material;
}

void eCameraEffectLayer::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The handle is resolved at visit time, with this layer passed as the referrer.
    cObject::VisitReference(m_material.Get(), mark, this, callback, user, pass);
}
