/*
 * Registers the scripted model's type and gives each FakeMotionEntity such a model at
 * construction.
 */
#include "tests/support/FakeMotionModel.h"

#include "core/cMemPool.h"

C_REFLECTED_TYPE(FakeMotionModel, "Fake Motion Model", kFakeMotionModelId, &FakeMotionModel::New, nullptr, nullptr, 0)

FakeMotionEntity::FakeMotionEntity(cBase* owner) : gcEntity(owner)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // An entity that lies in no pool gets its model from plain new instead.
    FakeMotionModel* model = pool ? cPoolNew<FakeMotionModel>(pool, this) : new FakeMotionModel(this);
    model->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    model->SetAnimationCompletedCallback(&gcEntity::StaticOnAnimationCompleted);
    SetModel(model);
}
