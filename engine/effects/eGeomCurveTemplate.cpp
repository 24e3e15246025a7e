/*
 * Loads, copies and reports the references of a curve beam's settings. Read takes the fields in
 * stored order through an eEffectFieldReader, with ReadVersionedBlock supplying the block and its
 * version, and commits them only once everything has been read. GetInstanceType ties the template
 * to the geom class that uses it.
 */
#include "engine/effects/eGeomCurveTemplate.h"

#include "core/cReadBlock.h"
#include "engine/effects/eEffectFieldReader.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/material/eMaterial.h"

C_REFLECTED_TYPE(eGeomCurveTemplate, "Geom Curve Template", 0x1D3, &eGeomCurveTemplate::New, nullptr, nullptr, 0)

bool eGeomCurveTemplate::Read(cFile& file, cMemPool* pool)
{
    // Fields go into a local copy first, so a block that fails halfway leaves m_settings
    // untouched.
    eSettings read;
    auto fields = [&](cReadBlock& block, unsigned version) {
        eEffectFieldReader r(block, pool);
        r.Ref(read.m_material);
        r.Value(read.m_nSubdivisions);
        r.Value(read.m_fWidth);
        uint8_t byLength = 0;
        r.Value(byLength);
        read.m_bTextureByLength = byLength != 0;
        r.Value(read.m_fStartTangent);
        r.Value(read.m_fEndTangent);
        r.Value(read.m_fNoise);
        r.Value(read.m_fWander);
        r.Value(read.m_wanderInterval);
        // Version 1 has no texture length: with 10 subdivisions and texturing by length it becomes
        // 10, and otherwise the default of 1 stays.
        if (version >= 2)
            r.Value(read.m_fTextureLength);
        else if (read.m_bTextureByLength)
            read.m_fTextureLength = static_cast<float>(read.m_nSubdivisions);
        // Later fields are read only from versions that hold them; for older blocks the defaults
        // in eSettings remain, such as no taper and no fades.
        if (version >= 3)
        {
            uint8_t taper = 0;
            r.Value(taper);
            read.m_bTaper = taper != 0;
            r.Value(read.m_fTaperPercent);
            r.Value(read.m_nTaperEnd);
        }
        if (version >= 4)
            r.Value(read.m_nShape);
        if (version >= 5)
        {
            r.Value(read.m_fHeadFade);
            r.Value(read.m_fTailFade);
        }
        return r.Ok();
    };
    if (!ReadVersionedBlock(file, pool, kOldestVersion, kNewestVersion, fields))
        return false;
    m_settings = read;
    return true;
}

const cType* eGeomCurveTemplate::GetInstanceType() const
{
    return eGeomCurve::Type();
}

void eGeomCurveTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Reports the material held by the settings, with this template as the referrer.
    VisitReference(m_settings.m_material.Get(), mark, this, callback, user, pass);
}

void eGeomCurveTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eGeomCurveTemplate& other = *static_cast<const eGeomCurveTemplate*>(source);
    cObject::operator=(other);
    m_settings = other.m_settings;
}
