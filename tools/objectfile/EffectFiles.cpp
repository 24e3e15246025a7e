/*
 * Writes effect templates and effect instances into an ObjectFileWriter as versioned blocks, value
 * by value. Each template writer opens a block with the template's own version, nests the dynamic
 * geom template's block first, then compares the version with thresholds to choose the remaining
 * fields. The instance writers only wrap a geom block in another versioned block. No field names
 * are passed to the writer, so the order of the calls is the layout, and each BeginBlock must be
 * matched by an EndBlock after its contents.
 */
#include "tools/objectfile/EffectFiles.h"

namespace EffectFiles
{
namespace
{
void Vec3(ObjectFileWriter& w, const std::array<float, 3>& v)
{
    w.Vec3(v[0], v[1], v[2]);
}

void Ref(ObjectFileWriter& w, const Reference& ref)
{
    AnimationFiles::ReferenceField(w, ref);
}
} // namespace

// The version is never rejected, only compared. Version 14 therefore gets the same fields as 13,
// anything below 9 shares one form, and 17 would be written like 16.
void ParticleSystemTemplateBlock(ObjectFileWriter& w, const ParticleSystemTemplate& t)
{
    const uint32_t v = t.version;
    w.BeginBlock(v);
    SceneFiles::DynamicGeomTemplateBlock(w, t.base);
    w.U16(t.flags).S32(t.maxParticles).S32(t.duration);
    if (v >= 11)
        w.S32(t.preWarmTime);
    w.S32(t.emissionShape);
    Vec3(w, t.emitterSize);
    w.S32(t.volumeMode);
    // Colour and alpha are each followed by their own graph. Version 11 goes straight from
    // volumeMode to the material.
    if (v >= 12)
    {
        w.U32(t.systemColor);
        Ref(w, t.systemColorGraph);
        w.F32(t.systemAlpha);
        Ref(w, t.systemAlphaGraph);
    }
    Ref(w, t.material);
    w.S32(t.atlasColumns).S32(t.atlasRows).S32(t.atlasFrameRate).S32(t.firstFrame).S32(t.lastFrame);
    w.S32(t.orientationMode).F32(t.angle).F32(t.stretchFactor).F32(t.stretchMin).F32(t.stretchMax);
    if (v >= 15)
        w.F32(t.nearFadeDistance).F32(t.nearFadeRange);
    w.S32(t.life);
    Ref(w, t.lifeGraph);
    w.F32(t.lifeVariation);
    // The same slot holds a float or a whole number depending on the version. At version 15 a rate
    // of 2.9 is stored as 2 and 0.5 as 0. The rate must fit an int32_t for the cast to be defined.
    if (v >= 16)
        w.F32(t.rate);
    else
        w.S32(static_cast<int32_t>(t.rate));
    Ref(w, t.rateGraph);
    w.F32(t.rateVariation);
    if (v >= 12)
        w.S32(t.directionMode);
    w.F32(t.headingSpread).F32(t.pitchSpread);
    w.F32(t.gravityFactor).F32(t.gravityVariation).F32(t.accelerationFactor).F32(t.accelerationVariation);
    w.F32(t.speed);
    Ref(w, t.speedGraph);
    w.F32(t.speedVariation).F32(t.maxSpeed);
    w.F32(t.spin);
    Ref(w, t.spinGraph);
    w.F32(t.spinVariation).S32(t.spinDirection);
    w.U32(t.color);
    Ref(w, t.colorGraph);
    w.F32(t.alpha);
    Ref(w, t.alphaGraph);
    w.F32(t.size);
    Ref(w, t.sizeGraph);
    w.F32(t.sizeVariation);
    w.F32(t.aspect);
    Ref(w, t.aspectGraph);
    if (v < 9)
        w.U32(t.oldWord);
    Vec3(w, t.jitter);
    w.F32(t.jitterPeriod);
    Ref(w, t.jitterGraph);
    w.F32(t.attractorStrength);
    Vec3(w, t.attractorPos);
    w.F32(t.nearCullDistance).F32(t.collisionChance).U32(t.collisionMask);
    if (v >= 10)
        w.S32(t.bounces);
    w.F32(t.bounceFactor);
    Ref(w, t.bounceGraph);
    // Written for every version. From version 13 the Later fields are stored as well and are not
    // copied from these, so a test that changes only subPerBurst still stores subPerBurstLater as
    // 1.
    w.S32(t.subEmission).F32(t.superChance).S32(t.subDelay).F32(t.subDelayVariation);
    w.S32(t.subPerBurst).F32(t.subHeadingSpread).F32(t.subPitchSpread);
    if (v >= 13)
    {
        w.U32(t.subFlags).S32(t.subPerBurstLater);
        Ref(w, t.subMaterial);
        w.F32(t.subHeadingSpreadLater).F32(t.subPitchSpreadLater);
        w.S32(t.subLife);
        Ref(w, t.subLifeGraph);
        w.F32(t.subLifeVariation);
        w.S32(t.subAtlasColumns).S32(t.subAtlasRows).S32(t.subAtlasFrameRate).S32(t.subFirstFrame);
        w.S32(t.subLastFrame);
        w.F32(t.subSpeed);
        Ref(w, t.subSpeedGraph);
        w.F32(t.subSpeedVariation).F32(t.subMaxSpeed);
        w.F32(t.subSpin);
        Ref(w, t.subSpinGraph);
        w.F32(t.subSpinVariation).S32(t.subSpinDirection);
        w.U32(t.subColor);
        Ref(w, t.subColorGraph);
        w.F32(t.subSize);
        Ref(w, t.subSizeGraph);
        w.F32(t.subSizeVariation);
        w.F32(t.subAspect);
        Ref(w, t.subAspectGraph);
        w.F32(t.subAlpha);
        Ref(w, t.subAlphaGraph);
    }
    w.EndBlock();
}

// Trails and curves are written through this function too, so a change to its layout changes
// theirs.
void ParticleSystemBlock(ObjectFileWriter& w, uint32_t version, uint32_t dynamicGeomVersion)
{
    w.BeginBlock(version);
    SceneFiles::DynamicGeomBlock(w, dynamicGeomVersion);
    w.EndBlock();
}

void DecalSystemBlock(ObjectFileWriter& w, uint32_t version, uint32_t geomVersion)
{
    w.BeginBlock(version);
    SceneFiles::GeomBlock(w, geomVersion);
    w.EndBlock();
}

void GeomTrailTemplateBlock(ObjectFileWriter& w, const GeomTrailTemplate& t)
{
    const uint32_t v = t.version;
    w.BeginBlock(v);
    SceneFiles::DynamicGeomTemplateBlock(w, t.base);
    Ref(w, t.material);
    w.S32(t.mode).S32(t.maxPoints).S32(t.subdivisions).F32(t.width).F32(t.tailFade);
    // Version 3 puts three fields where older versions have a single byte. The fade-in time
    // follows whichever form was written, so version 2 stores textureByte and then fadeInTime.
    if (v >= 3)
        w.F32(t.headFade).S32(t.textureMode).S32(t.interpolation);
    else
        w.U8(t.textureByte);
    if (v >= 2)
        w.S32(t.fadeInTime);
    w.EndBlock();
}

void GeomCurveTemplateBlock(ObjectFileWriter& w, const GeomCurveTemplate& t)
{
    const uint32_t v = t.version;
    w.BeginBlock(v);
    SceneFiles::DynamicGeomTemplateBlock(w, t.base);
    Ref(w, t.material);
    w.S32(t.subdivisions).F32(t.width).U8(t.textureByLength);
    w.F32(t.startTangent).F32(t.endTangent).F32(t.noise).F32(t.wander).S32(t.wanderInterval);
    // Each later version only appends to the one before. Version 3, for example, ends with
    // textureLength and the three taper fields, with no shape or fades.
    if (v >= 2)
        w.F32(t.textureLength);
    if (v >= 3)
        w.U8(t.taper).F32(t.taperPercent).S32(t.taperEnd);
    if (v >= 4)
        w.S32(t.shape);
    if (v >= 5)
        w.F32(t.headFade).F32(t.tailFade);
    w.EndBlock();
}

void GeomTrailBlock(ObjectFileWriter& w, uint32_t version, uint32_t dynamicGeomVersion)
{
    ParticleSystemBlock(w, version, dynamicGeomVersion);
}

void GeomCurveBlock(ObjectFileWriter& w, uint32_t version, uint32_t dynamicGeomVersion)
{
    ParticleSystemBlock(w, version, dynamicGeomVersion);
}
} // namespace EffectFiles
