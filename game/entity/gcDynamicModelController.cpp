/*
 * Carries a child model's scale through copying, setting and replication, while the value itself
 * stays on the geometry. Replicate runs the base controller's record first and its own scale
 * record second, so writer and reader must keep the same order and bit widths. Without a geometry
 * the scale part does nothing.
 */
#include "game/entity/gcDynamicModelController.h"

#include "engine/geom/eDynamicGeom.h"

C_REFLECTED_TYPE(gcDynamicModelController, "DynamicModel Controller", 0xE2, &gcDynamicModelController::New, nullptr,
                 nullptr, 0)

void gcDynamicModelController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcDynamicModelController::Type()))
        return;
    // The base part is copied only after the type test, so a source of another kind changes
    // nothing.
    gcSubGeomController::AssignCopy(source);
    m_scaleGroup = static_cast<const gcDynamicModelController*>(source)->m_scaleGroup;
}

bool gcDynamicModelController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }

void gcDynamicModelController::SetScale(float scale, unsigned axes)
{
    if (m_pGeom)
        m_pGeom->SetScale(scale, axes);
}

void gcDynamicModelController::Replicate(gcReplicationVisitor* visitor)
{
    gcSubGeomController::Replicate(visitor);
    if (!m_pGeom)
        return;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_scaleGroup, 1);
        if (!out)
            return;
        // Only the axis bits travel; with none set, a single false bit is the whole record.
        const unsigned axes = m_pGeom->GetGeomFlags() & eGeom::kFlagScaleAxes;
        out->Write(axes != 0);
        if (axes != 0)
        {
            out->Write(axes, 8, true);
            out->Write(m_pGeom->GetScale(), kScaleIntBits, kScaleFracBits, true);
        }
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_scaleGroup);
        if (!in)
            return;
        bool scaled = false;
        in->Read(scaled);
        if (scaled)
        {
            // The widths mirror the writer's, and 8 bits are enough for the largest axis mask,
            // 0xE0.
            unsigned axes = 0;
            float scale = 1.0f;
            in->Read(axes, 8, true);
            in->Read(scale, kScaleIntBits, kScaleFracBits, true);
            // Only the axis bits are taken: the other geom flags are not the
            // stream's to change.
            if (!in->HasOverrun())
                m_pGeom->SetScale(scale, axes & eGeom::kFlagScaleAxes);
        }
        visitor->EndRead();
    }
}
