/*
 * Sets up an entity template carrying a projectile controller template and fires recording
 * entities from it. Shoot creates, registers, places and activates a shot, then gives it its
 * velocity; messages sent to the shot afterwards arrive in Send, which logs them and keeps the
 * details of hits. The scene owns the shots in its list and deletes them before the template they
 * use.
 */
#include "tests/support/ProjectileScene.h"

#include "core/cManager.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/runtime/gcGameGlobals.h"

#include <algorithm>

namespace ProjectileTest
{
float Shot::Send(gcStateMessages::gcSystemMessage message, const gcEventParams& params, const gcEventStackData& data)
{
    messages.push_back(message);
    if (message != gcStateMessages::kProjectileHit)
        return 0.0f;
    Hit hit;
    hit.self = params.m_pObjects[0];
    hit.object = params.m_pObjects[1];
    // The transform is optional and is copied, so the record stays valid after the event's own
    // data is gone.
    if (params.m_pTransform)
    {
        hit.frame = *params.m_pTransform;
        hit.hasFrame = true;
    }
    for (int i = 0; i < 4; ++i)
        hit.arguments[i] = data.m_fArguments[i];
    hit.enumerations[0] = data.m_enumerations[0];
    hit.enumerations[1] = data.m_enumerations[1];
    hits.push_back(hit);
    // Runs after the push, so the hook finds the current hit at hits.back().
    if (onHit)
        onHit(*this);
    return 0.0f;
}
} // namespace ProjectileTest

ProjectileScene::ProjectileScene()
{
    shotPool.SetFactory(game.factory);
    globals = new (&shotPool) gcGameGlobals();
    entityTemplate = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(&shotPool, nullptr));
    // On failure projectileTemplate stays null, which makes Ready return false and Shoot return
    // null.
    if (!entityTemplate || !cManager::Add(entityTemplate))
        return;
    projectileTemplate = static_cast<gcProjectileControllerTemplate*>(
        gcProjectileControllerTemplate::New(&shotPool, entityTemplate));
    // Index 0 here is the index Shoot passes to SetPrimaryController.
    if (projectileTemplate)
        entityTemplate->GetControllerTemplates().InsertAt(0, projectileTemplate);
}

ProjectileScene::~ProjectileScene()
{
    for (ProjectileTest::Shot* shot : shots)
        delete shot;
    shots.clear();
    delete entityTemplate;
    delete globals;
}

ProjectileTest::Shot* ProjectileScene::Shoot(const mVec3& position, const mVec3& velocity)
{
    if (!projectileTemplate)
        return nullptr;
    auto* shot = cPoolNew<ProjectileTest::Shot>(&shotPool);
    if (!shot)
        return nullptr;
    // Listed before the steps that can still fail, so a shot for which null is returned below is
    // freed by the destructor.
    shots.push_back(shot);
    // Stream handles find entities by their key, which comes from the GUID.
    shot->SetGUID(cGUID(0x9E0, ++m_shotGuids));
    cManager::Add(shot);
    shot->SetTemplate(cHandleT<gcEntityTemplate>(entityTemplate));
    shot->Reset(&shotPool, false);
    if (!shot->GetModel() || !shot->GetCommonControllerState())
        return nullptr;
    mOCS pose = mOCS::Identity();
    pose.position = position;
    shot->SnapTo(pose, true, true);
    shot->AddFlags(cObject::kFlagLoaded);
    shot->Activate(true);
    shot->SetPrimaryController(0);
    // Also catches a primary controller of another type, since ControllerOf returns null for it.
    if (!ControllerOf(shot))
        return nullptr;
    // Set last, so nothing in the placing or activation above can overwrite it.
    shot->GetCommonControllerState()->m_velocity = velocity;
    return shot;
}

gcProjectileController* ProjectileScene::ControllerOf(const gcEntity* entity)
{
    gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
    return controller && controller->IsA(gcProjectileController::Type())
               ? static_cast<gcProjectileController*>(controller)
               : nullptr;
}

mVec3 ProjectileScene::VelocityOf(const gcEntity* entity)
{
    const gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    return state ? state->m_velocity : mVec3(0.0f, 0.0f, 0.0f);
}

void ProjectileScene::Forget(const gcEntity* entity)
{
    // Compares pointers only and never reads the entity, so it may already be freed. Without this
    // call the destructor would delete such a shot a second time.
    std::erase(shots, entity);
}
