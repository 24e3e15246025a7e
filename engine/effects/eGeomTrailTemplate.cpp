/*
 * Loads, copies and reports references for the settings that trails draw and record with. Read
 * hands a field-reading callback to the shared versioned block reader and replaces the settings
 * only once that reader succeeds. GetInstanceType ties the template to the trail class, which
 * reads the settings directly whenever it records or draws.
 */
#include "engine/effects/eGeomTrailTemplate.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/effects/eEffectFieldReader.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/material/eMaterial.h"

C_REFLECTED_TYPE(eGeomTrailTemplate, "Geom Trail Template", 0x35, &eGeomTrailTemplate::New, nullptr, nullptr, 0)

bool eGeomTrailTemplate::Read(cFile& file, cMemPool* pool)
{
    // Starts from the defaults, so fields that an older block lacks keep them: below version 3 the
    // head fade stays 0.1 and the interpolation stays the spline.
    eSettings read;
    auto fields = [&](cReadBlock& block, unsigned version) {
        eEffectFieldReader r(block, pool);
        r.Ref(read.m_material);
        r.Value(read.m_nMode);
        r.Value(read.m_nMaxPoints);
        r.Value(read.m_nSubdivisions);
        r.Value(read.m_fWidth);
        r.Value(read.m_fTailFade);
        if (version >= 3)
        {
            r.Value(read.m_fHeadFade);
            r.Value(read.m_nTextureMode);
            r.Value(read.m_nInterpolation);
        }
        else
        {
            uint8_t byTexture = 0;
            r.Value(byTexture);
            read.m_nTextureMode = byTexture ? kTexturePerSegment : kTextureByMaximum;
        }
        // Must come after max points, from which version 1 derives the time: 30 points give 30 /
        // 30 x 600 = 600 ticks.
        if (version >= 2)
        {
            r.Value(read.m_fadeInTime);
        }
        else
        {
            // The time to record max points at 30 points a second.
            read.m_fadeInTime = cTimeValue(cSaturate<int32_t>(static_cast<float>(read.m_nMaxPoints) / 30.0f * 600.0f));
        }
        return r.Ok();
    };
    if (!ReadVersionedBlock(file, pool, kOldestVersion, kNewestVersion, fields))
        return false;
    m_settings = read;
    return true;
}

const cType* eGeomTrailTemplate::GetInstanceType() const
{
    return eGeomTrail::Type();
}

void eGeomTrailTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_settings.m_material.Get(), mark, this, callback, user, pass);
}

void eGeomTrailTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eGeomTrailTemplate& other = *static_cast<const eGeomTrailTemplate*>(source);
    cObject::operator=(other);
    m_settings = other.m_settings;
}
