/*
 * Brings up the materials unit once: it runs the units it builds on, registers the reflected types
 * and constructs three engine initializers in a fixed order between the registrations. The work
 * sits in a lambda that initialises a function-local static, so the first caller does it and later
 * callers get the stored result. A constant at the end makes sure there is such a call during
 * static initialisation.
 */
#include "engine/material/eMaterialInit.h"

#include "core/cFactory.h"
#include "core/cGroup.h"
#include "core/cNamed.h"
#include "core/cObject.h"
#include "engine/geom/eAllGeom.h"
#include "engine/material/eCubeMap.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eEnvironmentGroup.h"
#include "engine/material/eEnvironmentMap.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "engine/material/eEnvironmentMapGroup.h"
#include "engine/material/eFrameBufferTexture.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eInternalTexture.h"
#include "engine/material/eLightEnvironment.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialGroup.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialProperty.h"
#include "engine/material/eMaterialPropertyColor.h"
#include "engine/material/eMaterialPropertyGraph.h"
#include "engine/material/eMaterialPropertyRendererVariable.h"
#include "engine/material/eMaterialPropertyTexGen.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialPropertyVec.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eOffscreenTexture.h"
#include "engine/material/eProceduralCube.h"
#include "engine/material/eProceduralTexture.h"
#include "engine/material/eReflectionTexture.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/material/eTexture.h"
#include "engine/material/eTexture2D.h"
#include "engine/material/eTextureCube.h"
#include "engine/material/eTextureGroup.h"
#include "engine/material/eTextureMap.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eEngineInit.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderPassGroup.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRendererConfig.h"

bool eMaterialInit::Run()
{
    // The language runs this initialiser once, and other threads that arrive meanwhile wait for
    // it. Nothing called from inside may call Run again, because re-entering the initialisation of
    // a local static is undefined.
    static const bool s_ready = [] {
        bool ready = eEngineInit::Run();
        // The collision unit, then the geometry unit (the animation pool);
        // the debug-draw unit adds no initializer.
        ready = ePhysics::RegisterInitializer() && ready;
        // The call stands to the left of && so that it runs even after an earlier step has failed.
        // If eEngineInit::Run answered false, the geometry unit would still be started and ready
        // would stay false; with the operands swapped it would be skipped.
        ready = eAllGeom::Run() && ready;

        // The core types lead the list because the unit's classes derive from them; likewise
        // eTexture comes ahead of the texture kinds.
        ready = eEngineInit::RegisterTypes({&cBase::Type, &cNamed::Type, &cObject::Type, &cGroup::Type, &eTexture::Type,
                          &eTextureCube::Type, &eCubeMap::Type, &eEnvironment::Type, &eEnvironmentGroup::Type}) &&
                ready;
        ready = eEngineInit::RegisterTypes({&eEnvironmentMap::Type, &eEnvironmentMapGroup::Type}) && ready;

        // As a local static the object is constructed when control reaches this line, so its
        // position in the lambda fixes its place among the engine's initializers. At namespace
        // scope that place would depend on the order in which source files are initialised.
        static eEngine::eInitializer eEnvironmentMapCacheRegisterInitializer(
            &eEnvironmentMapCache::Initialize, &eEnvironmentMapCache::Uninitialize, &eEnvironmentMapCache::Flip);

        ready = eEngineInit::RegisterTypes({&eTexture2D::Type, &eFrameBufferTexture::Type}) && ready;

        // Second of the three: moving this statement past either of the others changes the order
        // in which the initializers are constructed.
        static eEngine::eInitializer eLightEnvironmentRegisterInitializer(
            &eLightEnvironment::Initialize, &eLightEnvironment::Uninitialize, &eLightEnvironment::Flip);

        // The base eMaterialProperty precedes its kinds, and the layer, set, template and type
        // classes each precede the group that manages them. A new type belongs after its parent.
        ready = eEngineInit::RegisterTypes({&eIBLProbeTree::Type,
                          &eOffscreenTexture::Type,
                          &eTextureGroup::Type,
                          &eTextureMap::Type,
                          &eMaterialLayer::Type,
                          &eMaterialLayerGroup::Type,
                          &eMaterialProperty::Type,
                          &eMaterialPropertyTexture::Type,
                          &eMaterialPropertyRendererVariable::Type,
                          &eMaterialPropertyColor::Type,
                          &eMaterialPropertyVec4::Type,
                          &eMaterialPropertyVec3::Type,
                          &eMaterialPropertyVec2::Type,
                          &eMaterialPropertyVec1::Type,
                          &eMaterialPropertyDataGraph::Type,
                          &eMaterialPropertyColorGraph::Type,
                          &eMaterialPropertyTexGen::Type,
                          &eMaterialRenderState::Type,
                          &eMaterialSet::Type,
                          &eMaterialSetGroup::Type,
                          &eMaterialTemplate::Type,
                          &eMaterialTemplateGroup::Type,
                          &eMaterialType::Type,
                          &eMaterialTypeGroup::Type}) &&
                ready;
        ready = eEngineInit::RegisterTypes({&cFactory::Type, &eRendererConfig::Type, &eRendererConfigGroup::Type, &eRenderPass::Type,
                          &eRenderPassGroup::Type}) &&
                ready;

        // Third and last, constructed after everything the earlier units and the two caches above
        // it have added.
        static eEngine::eInitializer eRenderTargetCacheRegisterInitializer(
            &eRenderTargetCache::Initialize, &eRenderTargetCache::Uninitialize, &eRenderTargetCache::Flip);

        // The material follows its layer, property, render-state and template types, which were
        // registered above, and its group comes directly after it.
        ready = eEngineInit::RegisterTypes({&eTexCoordGen::Type, &eMaterial::Type, &eMaterialGroup::Type, &eProceduralTexture::Type,
                          &eProceduralCube::Type, &eInstanceTexture::Type, &eInternalTexture::Type,
                          &eReflectionTexture::Type}) &&
                ready;
        // True only if every step succeeded; one failure is carried through all the later lines.
        return ready;
    }();
    return s_ready;
}

// Nothing reads this constant; its initialiser is there for the call. If another static
// initialiser has already called Run, this one merely fetches the stored result.
[[maybe_unused]] static const bool s_materialsInitialized = eMaterialInit::Run();
