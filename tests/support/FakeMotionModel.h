#pragma once
// A model with scripted motion for controller tests and benchmarks: its
// root motion is a fixed translation per tick of the step and a fixed turn
// per call (none unless a test sets one), and
// its collider snap height a fixed value, whatever it plays. A
// FakeMotionEntity carries one in place of the model an entity makes.
#include "engine/anim/eDynamicModel.h"
#include "game/entity/gcEntity.h"

constexpr unsigned kFakeMotionModelId = 0x7E72000C;

class FakeMotionModel : public eDynamicModel
{
    C_REFLECTED_CLASS(FakeMotionModel, eDynamicModel)
public:
    explicit FakeMotionModel(cBase* owner = nullptr) : eDynamicModel(owner) {}

    void CalcMeshRootDelta(cTimeValue dt, mVec3* position, mQuat* rotation) const override
    {
        position->Scale(m_rootPerTick, static_cast<float>(static_cast<int>(dt)));
        *rotation = m_rootTurn;
    }
    float GetColliderSnapHeight() const override { return m_snapHeight; }

    mVec3 m_rootPerTick{0.0f, 0.0f, 0.0f};
    mQuat m_rootTurn = mQuat::Identity();
    float m_snapHeight = 0.0f;
};


// An entity whose model is a FakeMotionModel, made in the entity's pool as
// the entity makes its own. Its reset fits the model to the template's geom
// template as usual.
class FakeMotionEntity : public gcEntity
{
public:
    explicit FakeMotionEntity(cBase* owner = nullptr);
    FakeMotionModel* GetFakeModel() const { return static_cast<FakeMotionModel*>(GetModel()); }
};
