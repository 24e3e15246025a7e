/*
 * Brings up the engine's type registry and its start-up hooks in one fixed sequence. Run holds
 * that sequence in a lambda behind a function-local static: the core and console start-ups come
 * first, then the audio tables, then batches of RegisterTypes interleaved with static eInitializer
 * objects that carry Initialize and Uninitialize functions. The position of a statement therefore
 * sets when its types or its hook are registered. Failures are gathered in one flag instead of
 * ending the sequence, so a false result tells that something failed but not what. The static at
 * the end triggers the sequence, and later calls to Run read the stored result.
 */
#include "engine/render/eEngineInit.h"

#include "core/cCoreInit.h"
#include "core/cGroup.h"
#include "core/cNamed.h"
#include "core/cObject.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundDataGroup.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eSoundDSP.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPGroup.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundEffectGroup.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundGraphGroup.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundGroupGroup.h"
#include "engine/audio/eSoundTrack.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontGroup.h"
#include "engine/font/eFontStyle.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplateGroup.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightInstanceGroup.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/geom/eMeshGroup.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticGeom.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraph.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/graph/eGraph.h"
#include "engine/graph/eGraphObject.h"
#include "engine/graph/eGraphObjectGroup.h"
#include "engine/input/eInput.h"
#include "engine/material/eMaterialGroup.h"
#include "engine/material/eSkin.h"
#include "engine/nav/eNavMesh.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eConsoleInit.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/platform/wii/eUser.h"
#include "engine/render/eCameraEffect.h"
#include "engine/render/eCameraEffectGeom.h"
#include "engine/render/eCameraEffectGroup.h"
#include "engine/render/eCameraEffectLayer.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eOcclusionBufferMgr.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderBuffer.h"
#include "engine/render/eRenderBufferSurface.h"
#include "engine/render/eRenderEntry.h"
#include "engine/render/eRenderFixedFunction.h"
#include "engine/render/eRenderQuad.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererGroup.h"
#include "engine/render/eRendererLightSet.h"
#include "engine/render/eRendererLightSetGroup.h"
#include "engine/sprite/eSprite.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteGroup.h"
#include "engine/sprite/eSpriteSimple.h"
#include "engine/world/eBspTree.h"
#include "engine/world/ePath.h"
#include "engine/world/ePathGroup.h"
#include "engine/world/ePoint.h"
#include "engine/world/ePointGroup.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomData.h"
#include "engine/world/eRoomGeom.h"
#include "engine/world/eRoomGroup.h"
#include "engine/world/eRoomSet.h"
#include "engine/world/eRoomSetGroup.h"
#include "engine/world/eSky.h"
#include "engine/world/eSkyGeomTemplate.h"
#include "engine/world/eSkyGroup.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertySet.h"
#include "engine/world/eSurfacePropertySetGroup.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "engine/world/eSurfacePropertyTableGroup.h"
#include "engine/world/eVolume.h"

// Calls the functions in list order and counts a null return as a failure. An empty list gives
// true. A failure does not end the loop: if the second of three types returns null, the third is
// still called and the result is false.
bool eEngineInit::RegisterTypes(std::initializer_list<const cType* (*)()> types)
{
    bool registered = true;
    // The call has to stay on the left of &&. With the operands swapped, the first failure would
    // make && skip every later call, and the rest of the types would stay unregistered.
    for (const cType* (*type)() : types)
        registered = type() != nullptr && registered;
    return registered;
}

// C++ runs the initialiser of a local static once and makes other threads wait for it, so callers
// need no lock. Entering Run again from inside the sequence is undefined behaviour, so nothing
// called from the lambda may call Run.
bool eEngineInit::Run()
{
    // The parentheses after the lambda's body call it at once, so s_ready holds the returned bool.
    // A failure is stored as well: a later call returns false again and does not retry.
    static const bool s_ready = [] {
        bool ready = cCoreInit::Run();
        // The console start-up runs even when the core's returned false, because its call comes
        // before the test of ready. The batches below keep the same order of operands for the same
        // reason.
        ready = eConsoleInit::Run() && ready;

        // The mixer's fixed tables, built in place and kept for the whole run.
        eAudio::ConstructTables();
        eAudio::s_extraPlayTime = 0;

        // The sound system's, the camera effects', the scene geometry's, the
        // curves' and the decal system's types.
        ready = RegisterTypes({&cBase::Type, &cNamed::Type, &cObject::Type, &cGroup::Type, &eSoundGroup::Type,
                          &eSoundGroupGroup::Type, &eBspTree::Type, &eCameraEffectLayer::Type, &eCameraEffect::Type,
                          &eCameraEffectGroup::Type, &eGeom::Type, &eCameraEffectGeom::Type, &eGraph::Type,
                          &eColorGraph::Type, &eGraphObject::Type, &eColorGraphObject::Type, &eDataGraph::Type,
                          &eDataGraphObject::Type, &eDecalSystem::Type}) &&
                ready;

        // A static local is constructed when control reaches it, so this line's place puts the
        // draw context's hook after the first batch of types and before the next. Being static
        // also lets it outlive the lambda; an automatic object would be destroyed when the lambda
        // returns. The two functions are passed by address and not called in this code.
        static eEngine::eInitializer eDrawContextRegisterInitializer(&eDrawContext::Initialize,
                                                                     &eDrawContext::Uninitialize, nullptr);

        // If an earlier batch failed, ready is false here; this batch is still registered in full,
        // and true && false leaves the flag false. No later statement can turn it back to true.
        ready = RegisterTypes({&eConfigBase::Type, &eConfigWii::Type, &eFont::Type, &eFontGroup::Type,
                          &eFontStyle::Type, &eFontStyleGroup::Type, &eGraphObjectGroup::Type}) &&
                ready;

        // The hooks for input, memory card, movie and navigation mesh are constructed in the order
        // of these statements, so swapping two of them changes the order in which they are
        // registered.
        static eEngine::eInitializer eInputRegisterInitializer(&eInput::Initialize, &eInput::Uninitialize, nullptr);
        static eEngine::eInitializer eMemCardRegisterInitializer(&eMemCard::Initialize, &eMemCard::Uninitialize,
                                                                 nullptr);
        static eEngine::eInitializer eMovieRegisterInitializer(&eMovie::Initialize, &eMovie::Uninitialize, nullptr);
        // This hook is constructed before the type eNavMesh is registered by the next statement,
        // so its construction cannot count on that registration.
        static eEngine::eInitializer eNavMeshRegisterInitializer(&eNavMesh::Initialize, &eNavMesh::Uninitialize,
                                                                 nullptr);
        ready = RegisterTypes({&eNavMesh::Type}) && ready;
        // The initializers do not feed ready. The flag covers the core and console start-ups and
        // the type batches, so a true result says nothing about whether an Initialize function has
        // run or succeeded.
        static eEngine::eInitializer eOcclusionBufferMgrRegisterInitializer(
            &eOcclusionBufferMgr::Initialize, &eOcclusionBufferMgr::Uninitialize, nullptr);

        // Paths and points, rendering steps and renderers, rooms, skins,
        // skies, sounds, sprites and surface properties.
        ready = RegisterTypes({&ePath::Type,
                          &ePathGroup::Type,
                          &ePoint::Type,
                          &ePointGroup::Type,
                          &eRenderEntry::Type,
                          &eRenderBin::Type,
                          &eRenderQuad::Type,
                          &eRenderFixedFunction::Type,
                          &eRenderBufferSurface::Type,
                          &eRenderBuffer::Type,
                          &eRendererLightSet::Type,
                          &eRendererLightSetGroup::Type,
                          &eRenderer::Type,
                          &eRendererGroup::Type,
                          &eRoomSet::Type,
                          &eRoomSetGroup::Type,
                          &eRoom::Type,
                          &eRoomGroup::Type,
                          &eRoomData::Type,
                          &eStaticGeom::Type,
                          &eRoomGeom::Type,
                          &eSkin::Type,
                          &eSkinGroup::Type,
                          &eSkyGeomTemplate::Type,
                          &eSky::Type,
                          &eSkyGroup::Type,
                          &eSound::Type,
                          &eSoundData::Type,
                          &eSoundDataMap::Type,
                          &eSoundDataGroup::Type,
                          &eSoundGraph::Type,
                          &eSoundGraphConfig::Type,
                          &eSoundGraphGroup::Type,
                          &eSoundTrack::Type,
                          &eSoundTrackData::Type,
                          &eSoundTrackEffect::Type,
                          &eSoundDSP::Type,
                          &eSoundDSPReverb::Type,
                          &eSoundDSPFilter::Type,
                          &eSoundDSPGroup::Type,
                          &eSoundEffect::Type,
                          &eSoundEffectGroup::Type,
                          &eSprite::Type,
                          &eSpriteSimple::Type,
                          &eSpriteGrid::Type,
                          &eSpriteGroup::Type,
                          &eSurfaceProperty::Type,
                          &eSurfacePropertyPair::Type,
                          &eSurfacePropertyTable::Type,
                          &eSurfacePropertyTableGroup::Type,
                          &eSurfacePropertySet::Type,
                          &eSurfacePropertySetGroup::Type}) &&
                ready;

        // The last hook of the sequence, constructed after the large batch above and before the
        // mesh types.
        static eEngine::eInitializer eUserRegisterInitializer(&eUser::Initialize, &eUser::Uninitialize, nullptr);

        // Meshes and the regions' baked lighting.
        ready = RegisterTypes({&eMesh::Type, &eMeshGroup::Type, &eStaticMesh::Type, &eMeshInstanceData::Type,
                               &eMeshInstanceDataManager::Type, &eMeshInstanceDataManagerGroup::Type}) &&
                ready;

        // Geometry templates and the static models placed from them.
        ready = RegisterTypes({&eGeomTemplate::Type, &eGeomTemplateGroup::Type, &eStaticGeomTemplate::Type,
                               &eStaticModelTemplate::Type, &eStaticModel::Type}) &&
                ready;

        // Placed lights, their templates and the omni kind.
        ready = RegisterTypes({&eLightInstance::Type, &eLightInstanceGroup::Type, &eLightTemplate::Type,
                               &eOmniLightTemplate::Type, &eOmniLight::Type}) &&
                ready;

        // List order is registration order, so a type added to the sequence belongs after its
        // parent, either in the same batch or in a later one.
        ready = RegisterTypes({&eVolume::Type}) && ready;
        return ready;
    }();
    return s_ready;
}

// Dynamic initialisation of this constant is what starts the sequence without an explicit caller.
// Its value is not read here, so code that must react to a failure has to call Run and test the
// result. The order of such initialisers between source files is not fixed by the language, so a
// static elsewhere that needs the types should call Run itself first.
[[maybe_unused]] static const bool s_engineInitialized = eEngineInit::Run();
