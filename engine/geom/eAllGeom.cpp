/*
 * Brings up the animation and geometry types exactly once, whoever asks first. The work sits in
 * the initialiser of a local static inside Run, so a static initialiser in another unit can call
 * Run early and still find the general engine unit started before these types. The constant at the
 * end of the file triggers the same path when nobody else has.
 */
#include "engine/geom/eAllGeom.h"

#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNode.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeConfigGroup.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationClipConfig.h"
#include "engine/anim/eAnimationClipGroup.h"
#include "engine/anim/eAnimationEvent.h"
#include "engine/anim/eAnimationGroup.h"
#include "engine/anim/eAnimationIkInterval.h"
#include "engine/anim/eAnimationTransition.h"
#include "engine/anim/eAnimationTransitionCategory.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eAnimationTransitionTableGroup.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/controller/eDynamicFluid.h"
#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eMesh.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/render/eEngineInit.h"

bool eAllGeom::Run()
{
    // The language runs this initialiser on the first call only, and later calls return the stored
    // result. A failure is therefore remembered too and not tried again. The lambda must not call
    // Run itself, since re-entering the initialisation of a local static is undefined.
    static const bool s_ready = [] {
        // Collects the outcome of every step. In the registrations below the call stands to the
        // left of "&& ready", so it runs even after an earlier failure; with the operands swapped,
        // a false ready would skip the remaining types.
        bool ready = eEngineInit::Run();

        // Static because the ring goes on referring to the initializer after this lambda has
        // returned.
        static eEngine::eInitializer eAnimationRegisterInitializer(&eAnimation::Initialize, &eAnimation::Uninitialize,
                                                                   nullptr);

        // Animation data: a group after the type it manages.
        ready = eEngineInit::RegisterTypes({&eAnimationBlendNodeEntry::Type, &eAnimationBlendNodeConfig::Type,
                                            &eAnimationBlendNodeConfigGroup::Type, &eAnimationClipConfig::Type,
                                            &eAnimationBlendNode::Type, &eAnimationEvent::Type,
                                            &eAnimationIkInterval::Type, &eAnimation::Type, &eAnimationGroup::Type,
                                            &eAnimationClip::Type, &eAnimationClipGroup::Type,
                                            &eAnimationTransition::Type, &eAnimationTransitionCategory::Type,
                                            &eAnimationTransitionTable::Type, &eAnimationTransitionTableGroup::Type}) &&
                ready;

        // The scene-geometry bases, then the fluid and the skeletal models.
        ready = eEngineInit::RegisterTypes({&eGeom::Type, &eDynamicGeom::Type, &eGeomTemplate::Type,
                                            &eDynamicGeomTemplate::Type, &eDynamicFluid::Type, &eDynamicFluidTemplate::Type,
                                            &eMesh::Type,
                                            &eDynamicMesh::Type, &eDynamicModel::Type, &eDynamicModelIkTemplate::Type,
                                            &eDynamicModelLookAtTemplate::Type, &eDynamicModelTemplate::Type}) &&
                ready;
        return ready;
    }();
    return s_ready;
}

// Nothing reads this value; its initialisation is what calls Run during start-up. The order of
// static initialisers across source files is not fixed, which is why Run calls eEngineInit::Run
// itself instead of relying on it having happened.
[[maybe_unused]] static const bool s_allGeomInitialized = eAllGeom::Run();
