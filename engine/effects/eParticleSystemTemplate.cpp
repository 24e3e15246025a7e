/*
 * Loads, copies and tears down the settings of a particle effect, along with the simulation that
 * instances of an instanced template share. Read fills a scratch copy of the settings field by
 * field according to the block's version, commits it only on success, then lets Reset force the
 * values an instanced template needs. ReleaseShared is the one place here that empties the shared
 * simulation, and both the destructor and AssignCopy go through it.
 */
#include "engine/effects/eParticleSystemTemplate.h"

#include "core/cReadBlock.h"
#include "engine/effects/eEffectFieldReader.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "engine/world/eStoredFrame.h"

#include <cmath>

C_REFLECTED_TYPE(eParticleSystemTemplate, "Particle System Template", 0x31, &eParticleSystemTemplate::New, nullptr,
                 nullptr, 0)

namespace
{
// The calls follow the stored order exactly, so moving, adding or dropping one shifts every field
// after it. A field the version lacks keeps the value s came in with. Success is judged once, at
// the end, through the reader's state.
bool ReadSettings(eEffectFieldReader& r, unsigned version, eParticleSystemTemplate::eSettings& s)
{
    r.Value(s.m_nFlags);
    r.Value(s.m_nMaxParticles);
    r.Value(s.m_duration);
    if (version >= 11)
        r.Value(s.m_preWarmTime);
    r.Value(s.m_nEmissionShape);
    r.Vec3(s.m_emitterSize);
    r.Value(s.m_nVolumeMode);
    if (version >= 12)
    {
        r.Color(s.m_systemColor);
        r.Ref(s.m_systemColorGraph);
        r.Value(s.m_fSystemAlpha);
        r.Ref(s.m_systemAlphaGraph);
    }
    r.Ref(s.m_material);
    r.Value(s.m_nAtlasColumns);
    r.Value(s.m_nAtlasRows);
    r.Value(s.m_nAtlasFrameRate);
    r.Value(s.m_nFirstFrame);
    r.Value(s.m_nLastFrame);
    r.Value(s.m_nOrientationMode);
    r.Value(s.m_fAngle);
    r.Value(s.m_fStretchFactor);
    r.Value(s.m_fStretchMin);
    r.Value(s.m_fStretchMax);
    if (version >= 15)
    {
        r.Value(s.m_fNearFadeDistance);
        r.Value(s.m_fNearFadeRange);
    }
    r.Value(s.m_life);
    r.Ref(s.m_lifeGraph);
    r.Value(s.m_fLifeVariation);
    if (version >= 16)
    {
        r.Value(s.m_fRate);
    }
    else
    {
        // Older files store a whole number of particles per second.
        int32_t rate = 0;
        r.Value(rate);
        // Copied only after a good read, so a failed one does not put the placeholder 0 in the
        // rate.
        if (r.Ok())
            s.m_fRate = static_cast<float>(rate);
    }
    r.Ref(s.m_rateGraph);
    r.Value(s.m_fRateVariation);
    if (version >= 12)
        r.Value(s.m_nDirectionMode);
    r.Value(s.m_fHeadingSpread);
    r.Value(s.m_fPitchSpread);
    r.Value(s.m_fGravityFactor);
    r.Value(s.m_fGravityVariation);
    r.Value(s.m_fAccelerationFactor);
    r.Value(s.m_fAccelerationVariation);
    r.Value(s.m_fSpeed);
    r.Ref(s.m_speedGraph);
    r.Value(s.m_fSpeedVariation);
    r.Value(s.m_fMaxSpeed);
    r.Value(s.m_fSpin);
    r.Ref(s.m_spinGraph);
    r.Value(s.m_fSpinVariation);
    r.Value(s.m_nSpinDirection);
    r.Color(s.m_color);
    r.Ref(s.m_colorGraph);
    r.Value(s.m_fAlpha);
    r.Ref(s.m_alphaGraph);
    r.Value(s.m_fSize);
    r.Ref(s.m_sizeGraph);
    r.Value(s.m_fSizeVariation);
    r.Value(s.m_fAspect);
    r.Ref(s.m_aspectGraph);
    // Placed here because m_fAspect still holds the height and both the size and its curve have
    // just been read. A height of 2 with size 4 gives 0.5. The unused word must be consumed, or
    // the jitter and everything after it would be read from the wrong place.
    if (version < 9 && r.Ok())
    {
        // Version 8 stores a height where the aspect now is: with a size
        // curve the aspect is 1, otherwise height over size (1 where that is
        // no number, as for a size of 0). No aspect curve, and one word that
        // is not used.
        const float aspect = s.m_fAspect / s.m_fSize;
        s.m_fAspect = s.m_sizeGraph.Get() || !std::isfinite(aspect) ? 1.0f : aspect;
        s.m_aspectGraph.Empty();
        r.Skip32();
    }
    r.Vec3(s.m_jitter);
    r.Value(s.m_fJitterPeriod);
    r.Ref(s.m_jitterGraph);
    r.Value(s.m_fAttractorStrength);
    r.Vec3(s.m_attractorPos);
    r.Value(s.m_fNearCullDistance);
    r.Value(s.m_fCollisionChance);
    r.Mask(s.m_collisionMask);
    if (version >= 10)
        r.Value(s.m_nBounces);
    r.Value(s.m_fBounceFactor);
    r.Ref(s.m_bounceGraph);
    r.Value(s.m_nSubEmission);
    r.Value(s.m_fSuperChance);
    r.Value(s.m_subDelay);
    r.Value(s.m_fSubDelayVariation);
    r.Value(s.m_nSubPerBurst);
    r.Value(s.m_fSubHeadingSpread);
    r.Value(s.m_fSubPitchSpread);
    if (version >= 13)
    {
        // The burst size and spreads come again here; this copy is kept.
        r.Value(s.m_nSubFlags);
        // Versions before 13 end above and keep the first copy of these three values; from 13 on,
        // this read overwrites it.
        r.Value(s.m_nSubPerBurst);
        r.Ref(s.m_subMaterial);
        r.Value(s.m_fSubHeadingSpread);
        r.Value(s.m_fSubPitchSpread);
        r.Value(s.m_subLife);
        r.Ref(s.m_subLifeGraph);
        r.Value(s.m_fSubLifeVariation);
        r.Value(s.m_nSubAtlasColumns);
        r.Value(s.m_nSubAtlasRows);
        r.Value(s.m_nSubAtlasFrameRate);
        r.Value(s.m_nSubFirstFrame);
        r.Value(s.m_nSubLastFrame);
        r.Value(s.m_fSubSpeed);
        r.Ref(s.m_subSpeedGraph);
        r.Value(s.m_fSubSpeedVariation);
        r.Value(s.m_fSubMaxSpeed);
        r.Value(s.m_fSubSpin);
        r.Ref(s.m_subSpinGraph);
        r.Value(s.m_fSubSpinVariation);
        r.Value(s.m_nSubSpinDirection);
        r.Color(s.m_subColor);
        r.Ref(s.m_subColorGraph);
        r.Value(s.m_fSubSize);
        r.Ref(s.m_subSizeGraph);
        r.Value(s.m_fSubSizeVariation);
        r.Value(s.m_fSubAspect);
        r.Ref(s.m_subAspectGraph);
        r.Value(s.m_fSubAlpha);
        r.Ref(s.m_subAlphaGraph);
    }
    return r.Ok();
}
} // namespace

eParticleSystemTemplate::eParticleSystemTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {}

eParticleSystemTemplate::~eParticleSystemTemplate()
{
    ReleaseShared();
}

void eParticleSystemTemplate::ReleaseShared()
{
    // Without a bin the loop only walks the list, and the pointers are dropped below all the same.
    eParticleBin* bin = eParticleBin::Get();
    eParticle* particle = m_pSharedParticles;
    while (particle)
    {
        // Taken before the particle is freed, since its link may not be read once the pool has it
        // back.
        eParticle* const next = particle->m_pNext;
        if (bin)
            bin->FreeParticle(particle);
        particle = next;
    }
    m_pSharedParticles = nullptr;
    // Only the pointer is cleared; the draw copies are not freed here.
    m_pSharedDrawParticles = nullptr;
    m_sharedInfo = eParticleSystemUpdateInfo();
    // From here on these are the same starting values the class gives a new template, so change
    // both together.
    m_sharedSphere = mSphere(mVec3::Zero(), -1.0f);
    m_nSharedUpdateFrame = -1;
    m_nSharedDrawFrame = -1;
    m_nSharedResetFrame = -1;
}

bool eParticleSystemTemplate::Read(cFile& file, cMemPool* pool)
{
    // Work on a copy, so a block that fails halfway leaves m_settings untouched. It starts from
    // the current settings, which are therefore what an older version's absent fields retain.
    eSettings settings = m_settings;
    auto fields = [&](cReadBlock& block, unsigned version) {
        eEffectFieldReader reader(block, pool);
        return ReadSettings(reader, version, settings);
    };
    if (!ReadVersionedBlock(file, pool, kOldestVersion, kNewestVersion, fields))
        return false;
    m_settings = settings;
    // Has to follow the commit, because it tests and changes the flags just read.
    Reset(pool, false);
    return true;
}

void eParticleSystemTemplate::Reset(cMemPool*, bool)
{
    if (GetInstanced())
    {
        // Duration 0 means emission never stops. Flags of 0x0001 become 0x0003, and doing this
        // again changes nothing.
        m_settings.m_duration = cTimeValue(0);
        m_settings.m_nFlags = static_cast<uint16_t>(m_settings.m_nFlags | kFlagLocal);
    }
}

const cType* eParticleSystemTemplate::GetInstanceType() const
{
    return eParticleSystem::Type();
}

void eParticleSystemTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                              unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    const eSettings& s = m_settings;
    // Lists every handle in eSettings, 13 for the main set and 8 for the sub-particles. A handle
    // added there needs an entry here too, or its object is missed by the walk. Unresolved handles
    // put a null in the table.
    cBase* const references[] = {
        s.m_systemColorGraph.Get(), s.m_systemAlphaGraph.Get(), s.m_material.Get(),   s.m_lifeGraph.Get(),
        s.m_rateGraph.Get(),        s.m_bounceGraph.Get(),      s.m_speedGraph.Get(), s.m_spinGraph.Get(),
        s.m_colorGraph.Get(),       s.m_sizeGraph.Get(),        s.m_aspectGraph.Get(), s.m_alphaGraph.Get(),
        s.m_jitterGraph.Get(),      s.m_subMaterial.Get(),      s.m_subLifeGraph.Get(), s.m_subSpeedGraph.Get(),
        s.m_subSpinGraph.Get(),     s.m_subColorGraph.Get(),    s.m_subSizeGraph.Get(), s.m_subAspectGraph.Get(),
        s.m_subAlphaGraph.Get(),
    };
    for (cBase* reference : references)
        VisitReference(reference, mark, this, callback, user, pass);
}

void eParticleSystemTemplate::AssignCopy(const cBase* source)
{
    // A null source, one of another type or the template itself is ignored without notice. The
    // self test matters because ReleaseShared would otherwise wipe the template's own running
    // simulation.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eParticleSystemTemplate& other = *static_cast<const eParticleSystemTemplate*>(source);
    cObject::operator=(other);
    m_settings = other.m_settings;
    // The particles still in the list were born under the old settings, so they go once the new
    // ones are in place.
    ReleaseShared();
}
