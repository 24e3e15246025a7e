/*
 * Registers the entity types and prepares the static message streams and clock they share. Run
 * does the work inside the initialiser of a local static, so the first call pays for it and later
 * calls return the stored answer. SetUpMessageQueues is one step of that sequence and can also be
 * called separately.
 */
#include "game/entity/gcEntityInit.h"

#include "game/entity/gcAirVehicleController.h"
#include "game/entity/gcAnimationEventFunction.h"
#include "game/entity/gcAnimationEventSound.h"
#include "game/entity/gcBipedController.h"
#include "game/entity/gcCreatureController.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcDynamicModelController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackGroup.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntityGroup.h"
#include "game/entity/gcEntityRelationship.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcEntityTemplateGroup.h"
#include "game/entity/gcEntityTemplateRelationship.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/entity/gcGeomTrailConfig.h"
#include "game/entity/gcGeomTrailController.h"
#include "game/entity/gcGroundVehicleController.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcLightController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcProjectileController.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/entity/gcSimpleController.h"
#include "game/entity/gcSubGeomController.h"
#include "game/entity/gcVehicleController.h"
#include "game/ref/gcObjectRelationship.h"

// Gives each stream its own half of the shared buffer, which lets one be filled while the other is
// read. The message count and the current stream pointer are not reset here, so it should run
// while nothing is queued.
void gcEntityInit::SetUpMessageQueues()
{
    cOutStream* streams[2] = {&gcEntity::s_msgQueueStream1, &gcEntity::s_msgQueueStream2};
    for (int i = 0; i < 2; ++i)
    {
        cOutStream& stream = *streams[i];
        // The assignment replaces the whole stream, so the flags have to be set after it.
        // ProcessQueuedMessages copies fullFloats to its reader, which keeps the float format
        // equal on both sides.
        stream = cOutStream(gcEntity::s_msgQueueBuffer + i * gcEntity::kMsgQueueBytes, gcEntity::kMsgQueueBytes);
        stream.overflowed = false;
        stream.checkBytes = false;
        stream.fullFloats = true;
    }
}

bool gcEntityInit::Run()
{
    // The language runs this initialiser once, even with concurrent first calls. A failure is
    // remembered too: later calls return false without another attempt. Nothing called from inside
    // may call Run again, since re-entering the initialiser is undefined.
    static const bool s_ready = [] {
        bool ready = true;
        // The type is evaluated as an argument before the test, so a null one marks the result as
        // failed but does not keep later types from being registered.
        auto add = [&ready](const cType* type) { ready = ready && type; };
        add(gcAnimationEventFunction::Type());
        add(gcAnimationEventSound::Type());
        // Throughout the list a controller's template type comes before the controller type
        // itself; keep that order when adding a pair.
        add(gcEntityControllerTemplate::Type());
        add(gcCreatureControllerTemplate::Type());
        add(gcBipedControllerTemplate::Type());
        add(gcEntityController::Type());
        add(gcCreatureController::Type());
        add(gcBipedController::Type());
        // The generic config goes ahead of the model, curve, trail, light and particle kinds that
        // derive from it.
        add(gcEntityGeomConfig::Type());
        add(gcDynamicModelConfig::Type());
        add(gcSubGeomController::Type());
        add(gcDynamicModelController::Type());
        // The streams and the clock are ready before gcEntity's own type is registered.
        SetUpMessageQueues();
        gcEntity::s_updateTime = 0;
        add(gcEntity::Type());
        add(gcEntityGroup::Type());
        add(gcEntityAttackHelper::Type());
        add(gcEntityAttack::Type());
        add(gcEntityAttackGroup::Type());
        add(gcObjectRelationship::Type());
        add(gcEntityRelationship::Type());
        add(gcEntityRumbleConfig::Type());
        add(gcEntitySoundConfig::Type());
        add(gcEntityTemplate::Type());
        add(gcEntityTemplateGroup::Type());
        add(gcEntityTemplateRelationship::Type());
        add(gcGeomCurveConfig::Type());
        add(gcGeomCurveController::Type());
        add(gcGeomTrailConfig::Type());
        add(gcGeomTrailController::Type());
        // The general partial controller types precede the inverse kinematics, look-at and partial
        // body ones.
        add(gcPartialEntityControllerTemplate::Type());
        add(gcIkControllerTemplate::Type());
        add(gcPartialEntityController::Type());
        add(gcIkController::Type());
        add(gcLightConfig::Type());
        add(gcLightController::Type());
        add(gcLookAtControllerTemplate::Type());
        add(gcLookAtController::Type());
        add(gcPartialBodyControllerTemplate::Type());
        add(gcPartialBodyController::Type());
        add(gcParticleSystemConfig::Type());
        add(gcParticleSystemController::Type());
        add(gcPlayer::Type());
        add(gcProjectileControllerTemplate::Type());
        add(gcProjectileController::Type());
        add(gcRigidBodyControllerTemplate::Type());
        add(gcRigidBodyController::Type());
        add(gcSimpleControllerTemplate::Type());
        add(gcSimpleController::Type());
        // The general vehicle pair likewise precedes the air and ground pairs.
        add(gcVehicleControllerTemplate::Type());
        add(gcVehicleController::Type());
        add(gcAirVehicleControllerTemplate::Type());
        add(gcAirVehicleController::Type());
        add(gcGroundVehicleControllerTemplate::Type());
        add(gcGroundVehicleController::Type());
        return ready;
    }();
    return s_ready;
}
