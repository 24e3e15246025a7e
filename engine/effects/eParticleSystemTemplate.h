#pragma once
// Everything a designer sets for one kind of particle effect: the emitter
// (rate, duration, shape, direction), the particles' birth values and their
// curves over life, collision, appearance (material, atlas animation,
// orientation, fade near the camera) and a smaller set for sub-particles.
// Stored and found as a geom template; it makes particle systems. An
// instanced template also holds the one simulation all its instances share.
//
// A curve or material reference that does not resolve leaves the constant
// stored beside it in force. Percentages widen a value v to
// v x (1 + p/100 x u), u uniform in (-1, 1]. Times are ticks.
#include "core/cBitmask.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/effects/eParticleSystemUpdateInfo.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "engine/platform/wii/eColor.h"
#include "math/mSphere.h"
#include "math/mVec3.h"

#include <cstdint>

class eColorGraphObject;
class eDataGraphObject;
class eDrawParticle;
class eMaterial;
class eParticle;

class eParticleSystemTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eParticleSystemTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 8;
    static constexpr unsigned kNewestVersion = 16;

    // Flag bits (the sub-particle flags use the same values for their six).
    static constexpr uint16_t kFlagInstanced = 0x0001;    // one simulation shared by all instances
    static constexpr uint16_t kFlagLocal = 0x0002;        // particles live in the emitter's frame
    static constexpr uint16_t kFlagAnimated = 0x0004;     // texture coordinates from the atlas
    static constexpr uint16_t kFlagRandomFrame = 0x0008;  // random first atlas frame
    static constexpr uint16_t kFlagAttractor = 0x0010;
    static constexpr uint16_t kFlagOrientAlongVelocity = 0x0020;
    static constexpr uint16_t kFlagRandomRotation = 0x0040;
    static constexpr uint16_t kFlagJitter = 0x0080;
    static constexpr uint16_t kFlagLighting = 0x0100;     // tangent, normal and binormal per vertex
    static constexpr uint16_t kFlagSuperParticles = 0x0200;
    static constexpr uint16_t kFlagFlipHorizontal = 0x0400;
    static constexpr uint16_t kFlagFlipVertical = 0x0800;

    enum eEmissionShape : int32_t
    {
        kShapePoint = 0,
        kShapeCircle = 1, // in the emitter's XY plane
        kShapeBox = 2,
        kShapeSphere = 3,
    };
    enum eVolumeMode : int32_t
    {
        kVolumeCorners = 0, // box only
        kVolumeEdges = 1,   // a box's edges, a circle's or sphere's rim
        kVolumeSurface = 2, // inside for a circle
        kVolumeSolid = 3,
    };
    // Any other value than 0 and 1 emits inward.
    enum eDirectionMode : int32_t
    {
        kDirectionRandom = 0,
        kDirectionOutward = 1,
        kDirectionInward = 2,
    };
    enum eOrientationMode : int32_t
    {
        kOrientCamera = 0,
        kOrientHorizontal = 1,
        kOrientUpright = 2,
        kOrientEmitter = 3,
        kOrientStretched = 4,
        kOrientLastEmission = 5,
    };
    enum eSpinDirection : int32_t
    {
        kSpinAsSet = 0,
        kSpinReversed = 1,
        kSpinRandom = 2,
    };
    enum eSubEmission : int32_t
    {
        kSubOnDeath = 0,
        kSubOnCollision = 1,
        kSubOnceAfterDelay = 2,
        kSubRepeated = 3,
    };

    // The stored settings, with their defaults.
    struct eSettings
    {
        uint16_t m_nFlags = 0;
        // Live particles of one system (or of the shared simulation).
        int32_t m_nMaxParticles = 10;
        // Emission stops at this age; 0 emits for ever.
        cTimeValue m_duration;
        // Simulated at once after a reset.
        cTimeValue m_preWarmTime;
        int32_t m_nEmissionShape = kShapePoint;
        // Box edge lengths; x is the circle's and sphere's radius.
        mVec3 m_emitterSize = mVec3::Zero();
        int32_t m_nVolumeMode = kVolumeSolid;
        // Tint and alpha of the whole system, and their curves over the
        // system's normalized time.
        eColor m_systemColor{0xFFFFFFFFu};
        cHandleT<eColorGraphObject> m_systemColorGraph;
        float m_fSystemAlpha = 1.0f;
        cHandleT<eDataGraphObject> m_systemAlphaGraph;
        cHandleT<eMaterial> m_material;
        int32_t m_nAtlasColumns = 1;
        int32_t m_nAtlasRows = 1;
        // Frames per second.
        int32_t m_nAtlasFrameRate = 1;
        int32_t m_nFirstFrame = 0;
        int32_t m_nLastFrame = 0;
        int32_t m_nOrientationMode = kOrientCamera;
        // Stored and copied; nothing depends on it.
        float m_fAngle = 90.0f;
        // Stretched orientation: the factor on the motion, and the shortest
        // and longest stretch.
        float m_fStretchFactor = 1.0f;
        float m_fStretchMin = 0.1f;
        float m_fStretchMax = 10.0f;
        // Particles nearer the camera plane fade out; distance 0 disables.
        float m_fNearFadeDistance = 0.0f;
        float m_fNearFadeRange = 8.0f;
        cTimeValue m_life;
        // Life in seconds over the system's normalized time.
        cHandleT<eDataGraphObject> m_lifeGraph;
        float m_fLifeVariation = 0.0f;
        // Particles per second.
        float m_fRate = 1.0f;
        cHandleT<eDataGraphObject> m_rateGraph;
        // Applied to each emission interval.
        float m_fRateVariation = 0.0f;
        int32_t m_nDirectionMode = kDirectionRandom;
        // Degrees.
        float m_fHeadingSpread = 180.0f;
        float m_fPitchSpread = 90.0f;
        // Multiplies (0, 0, -9.8).
        float m_fGravityFactor = 0.0f;
        float m_fGravityVariation = 0.0f;
        // Multiplies a zero vector: no effect.
        float m_fAccelerationFactor = 0.0f;
        float m_fAccelerationVariation = 0.0f;
        float m_fSpeed = 0.0f;
        cHandleT<eDataGraphObject> m_speedGraph;
        float m_fSpeedVariation = 0.0f;
        float m_fMaxSpeed = 1.0f;
        // Degrees per second.
        float m_fSpin = 0.0f;
        cHandleT<eDataGraphObject> m_spinGraph;
        float m_fSpinVariation = 0.0f;
        int32_t m_nSpinDirection = kSpinRandom;
        eColor m_color{0xFFFFFFFFu};
        cHandleT<eColorGraphObject> m_colorGraph;
        float m_fAlpha = 1.0f;
        cHandleT<eDataGraphObject> m_alphaGraph;
        float m_fSize = 1.0f;
        cHandleT<eDataGraphObject> m_sizeGraph;
        float m_fSizeVariation = 0.0f;
        // Width divided by height.
        float m_fAspect = 1.0f;
        cHandleT<eDataGraphObject> m_aspectGraph;
        // Per-axis amplitude added to the direction at each jitter, and the
        // period in ticks (with its curve over the system's time).
        mVec3 m_jitter = mVec3::Zero();
        float m_fJitterPeriod = 0.0f;
        cHandleT<eDataGraphObject> m_jitterGraph;
        float m_fAttractorStrength = 0.0f;
        // In the emitter's frame.
        mVec3 m_attractorPos = mVec3::Zero();
        // Systems nearer the camera are not drawn; 0 disables.
        float m_fNearCullDistance = 0.0f;
        // Percent.
        float m_fCollisionChance = 0.0f;
        cBitmask m_collisionMask;
        // Collisions before death; 0 or less is unlimited.
        int32_t m_nBounces = 0;
        float m_fBounceFactor = 0.0f;
        cHandleT<eDataGraphObject> m_bounceGraph;
        int32_t m_nSubEmission = kSubOnDeath;
        // 0 to 1.
        float m_fSuperChance = 0.0f;
        // First emission (modes 2 and 3) and repeat interval (mode 3).
        cTimeValue m_subDelay;
        float m_fSubDelayVariation = 0.0f;
        int32_t m_nSubPerBurst = 1;
        float m_fSubHeadingSpread = 180.0f;
        float m_fSubPitchSpread = 90.0f;
        uint32_t m_nSubFlags = 0;
        cHandleT<eMaterial> m_subMaterial;
        cTimeValue m_subLife;
        cHandleT<eDataGraphObject> m_subLifeGraph;
        float m_fSubLifeVariation = 0.0f;
        int32_t m_nSubAtlasColumns = 1;
        int32_t m_nSubAtlasRows = 1;
        int32_t m_nSubAtlasFrameRate = 0;
        int32_t m_nSubFirstFrame = 0;
        int32_t m_nSubLastFrame = 0;
        float m_fSubSpeed = 0.0f;
        cHandleT<eDataGraphObject> m_subSpeedGraph;
        float m_fSubSpeedVariation = 0.0f;
        float m_fSubMaxSpeed = 1.0f;
        float m_fSubSpin = 0.0f;
        cHandleT<eDataGraphObject> m_subSpinGraph;
        float m_fSubSpinVariation = 0.0f;
        int32_t m_nSubSpinDirection = kSpinRandom;
        eColor m_subColor{0xFFFFFFFFu};
        cHandleT<eColorGraphObject> m_subColorGraph;
        float m_fSubSize = 1.0f;
        cHandleT<eDataGraphObject> m_subSizeGraph;
        float m_fSubSizeVariation = 0.0f;
        float m_fSubAspect = 1.0f;
        cHandleT<eDataGraphObject> m_subAspectGraph;
        float m_fSubAlpha = 1.0f;
        cHandleT<eDataGraphObject> m_subAlphaGraph;
    };

    explicit eParticleSystemTemplate(cBase* owner = nullptr);
    // Gives the particles still in the shared list back to the pool.
    ~eParticleSystemTemplate() override;

    // One block of versions 8 to 16: the dynamic-geom-template block, then
    // the settings by version, then Reset. Another version, a rejected
    // parent block or data that ends early skips the block whole and fails
    // with the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // An instanced template runs with no duration and in the emitter's
    // frame.
    void Reset(cMemPool* pool, bool full) override;
    // Particle systems.
    const cType* GetInstanceType() const override;
    // The stored-object part, then each reference that resolves: system
    // colour and alpha curves, material, life, rate, bounce, speed, spin,
    // colour, size, aspect, alpha and jitter curves, sub material, and the
    // sub life, speed, spin, colour, size, aspect and alpha curves.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // From a particle system template only: the stored-object part and the
    // settings. The shared simulation is not taken: the copy's starts empty
    // (its own particles, if any, go back to the pool first), so two
    // templates never hold one particle list.
    void AssignCopy(const cBase* source) override;

    bool GetInstanced() const { return (m_settings.m_nFlags & kFlagInstanced) != 0; }
    bool GetLocal() const { return (m_settings.m_nFlags & kFlagLocal) != 0; }
    bool GetAnimated() const { return (m_settings.m_nFlags & kFlagAnimated) != 0; }
    bool GetUsesAttractor() const { return (m_settings.m_nFlags & kFlagAttractor) != 0; }
    bool GetOrientAlongVelocity() const { return (m_settings.m_nFlags & kFlagOrientAlongVelocity) != 0; }
    bool GetJitter() const { return (m_settings.m_nFlags & kFlagJitter) != 0; }
    bool GetUseLighting() const { return (m_settings.m_nFlags & kFlagLighting) != 0; }
    bool GetUseSuperparticles() const { return (m_settings.m_nFlags & kFlagSuperParticles) != 0; }
    bool GetFlipHorizontal() const { return (m_settings.m_nFlags & kFlagFlipHorizontal) != 0; }
    bool GetFlipVertical() const { return (m_settings.m_nFlags & kFlagFlipVertical) != 0; }
    bool GetSPAnimated() const { return (m_settings.m_nSubFlags & kFlagAnimated) != 0; }
    bool GetSPUseLighting() const { return (m_settings.m_nSubFlags & kFlagLighting) != 0; }
    bool GetSPFlipHorizontal() const { return (m_settings.m_nSubFlags & kFlagFlipHorizontal) != 0; }
    bool GetSPFlipVertical() const { return (m_settings.m_nSubFlags & kFlagFlipVertical) != 0; }

    // Gives every particle of the shared list back to the pool and starts
    // the shared simulation empty again.
    void ReleaseShared();

    eSettings m_settings;

    // The simulation every instance of an instanced template shares: its
    // particle list (singly linked through the particles' next links), its
    // draw-copy slice, its record, its bounding sphere, and the video frames
    // of the last shared step, draw copy and reset.
    eParticle* m_pSharedParticles = nullptr;
    eDrawParticle* m_pSharedDrawParticles = nullptr;
    eParticleSystemUpdateInfo m_sharedInfo;
    mSphere m_sharedSphere{mVec3::Zero(), -1.0f};
    int32_t m_nSharedUpdateFrame = -1;
    int32_t m_nSharedDrawFrame = -1;
    int32_t m_nSharedResetFrame = -1;
};
