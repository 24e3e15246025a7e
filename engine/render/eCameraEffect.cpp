/*
 * Loads, copies and walks a camera effect. Read takes the layers and the flag from one versioned
 * block, AssignCopy also carries over the quad's geom state, and VisitReferences reaches the
 * materials through the layers.
 */
#include "engine/render/eCameraEffect.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eCameraEffect, "Camera Effect", 0x61, &eCameraEffect::New, "CameraEffects", "cfx", 5)

bool eCameraEffect::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    uint8_t drawDisabled = 0;
    if (!block.Read(m_layers) || !block.Read(drawDisabled))
    {
        block.Skip();
        return false;
    }
    // Any nonzero byte counts as true. The flag changes only after both reads succeed, while
    // m_layers may already have been altered when the second one fails.
    m_bDrawDisabled = drawDisabled != 0;
    return true;
}

void eCameraEffect::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eCameraEffect* other = static_cast<const eCameraEffect*>(source);
    cObject::operator=(*other);
    m_layers = other->m_layers;
    m_bDrawDisabled = other->m_bDrawDisabled;
    m_quadGeom.AssignCopy(&other->m_quadGeom);
}

void eCameraEffect::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_layers.GetSize(); ++i)
        cObject::VisitReference(m_layers[i], mark, this, callback, user, pass);
}
