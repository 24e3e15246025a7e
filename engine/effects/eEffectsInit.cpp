/*
 * Starts the effects unit by bringing up materials, adding the particle bin's start and stop
 * functions to the engine's initializers, and registering the particle, trail and curve types with
 * their templates.
 */
#include "engine/effects/eEffectsInit.h"

#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eGeomTrailTemplate.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/material/eMaterialInit.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eEngineInit.h"

bool eEffectsInit::Run()
{
    static const bool s_ready = [] {
        bool ready = eMaterialInit::Run();
        static eEngine::eInitializer s_particleBinInitializer(&eParticleBin::Initialize, &eParticleBin::Uninitialize,
                                                              nullptr);
        // RegisterTypes stands left of the && so that the effect types are registered even when
        // the materials unit reported failure; the combined result is still false then.
        ready = eEngineInit::RegisterTypes({&eParticleSystem::Type, &eParticleSystemTemplate::Type,
                                            &eGeomTrail::Type, &eGeomTrailTemplate::Type, &eGeomCurve::Type,
                                            &eGeomCurveTemplate::Type}) &&
                ready;
        return ready;
    }();
    return s_ready;
}

[[maybe_unused]] static const bool s_effectsInitialized = eEffectsInit::Run();
