#include "game/entity/gcBipedController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcBipedController, "Biped Controller", 0xBB, &gcBipedController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcBipedControllerTemplate, "Biped Controller Template", 0xBA, &gcBipedControllerTemplate::New,
                 nullptr, nullptr, 0)

gcBipedController::~gcBipedController() {}
bool gcBipedController::Read(cFile& file, cMemPool* pool) { return gcEntityController::Read(file, pool); }
void gcBipedController::OnSelected() {}
void gcBipedController::OnDeselected() {}
void gcBipedController::OnActivated() {}
void gcBipedController::OnDeactivated() {}
bool gcBipedController::IsWallWalkEnabled() const { return false; }
bool gcBipedController::IsFalling() const { return false; }
bool gcBipedController::IsSliding() const { return false; }
bool gcBipedController::IsOnGround() const { return false; }
bool gcBipedController::EnableUpMotion(bool) { return false; }
bool gcBipedController::IsUpMotionEnabled() const { return false; }
int gcBipedController::GetShape() const { return 0; }
bool gcBipedController::SetShape(int, const mVec3&) { return false; }
bool gcBipedController::EnableGravity(bool) { return false; }
bool gcBipedController::IsGravityEnabled() const { return false; }
void gcBipedController::SetGravityHeading(float) {}
void gcBipedController::SetGravityPitch(float) {}
void gcBipedController::Move(cTimeValue) {}
void gcBipedController::PostPhysicsMove(cTimeValue) {}
void gcBipedController::UpdateLocalToWorld(cTimeValue, mOCS*, mVec3*, float*, float*, mVec3*) {}
ePhysicsController* gcBipedController::GetCurrentPhysicsController() const
{
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model ? model->GetCurrentPhysicsController() : nullptr;
}
eSimulatedBipedController* gcBipedController::GetBipedPhysicsController() const
{
    ePhysicsController* current = GetCurrentPhysicsController();
    return current && current->IsA(eSimulatedBipedController::Type()) ? static_cast<eSimulatedBipedController*>(current)
                                                                       : nullptr;
}
bool gcBipedController::ModelHasPhysicsControllers() const
{
    const gcEntity* entity = GetEntity();
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model && model->GetNumPhysicsControllers() > 0;
}

bool gcBipedControllerTemplate::Read(cFile& file, cMemPool* pool) { return gcEntityControllerTemplate::Read(file, pool); }
const cType* gcBipedControllerTemplate::GetInstanceType() const { return gcBipedController::Type(); }
