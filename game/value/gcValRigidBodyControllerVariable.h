#pragma once
// The settable script value of the simulated physics controller that is
// current on an entity's model (a rigid body's, a vehicle's or a biped's),
// chosen by a variable number:
//   1  mass of the chosen body (+infinity for an inverse mass of 0)
//   2  1.0 when the chosen body is in a fluid volume
//   3  1.0 while the controller is awake
//   4  1.0 when some body of the controller is in a fluid volume
//   5  gravity applied to the controller's bodies (the only write)
//   7  linear speed of the chosen body (world units per second)
//   8  angular speed of the chosen body (in the engine's own unit)
// Other numbers read 0.0. All but 3, 4 and 5 first choose the body by the
// selector: 0 the controller's only body (none when it has several), 1 the
// body named by the body name, 2 the body of the collider at the body index,
// any other body 0; a body that cannot be chosen reads 0.0. Writes do not
// ask which peer controls the entity.
//
// Stored form: class-block versions 1 to 3; the entity reference, the
// variable number, from version 2 the body name (kept lower-cased), from
// version 3 the body index and the selector (older forms select by name
// when there is one).
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eSimulatedController;
class gcEntity;

class gcValRigidBodyControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValRigidBodyControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValRigidBodyControllerVariable)
public:
    enum : int32_t
    {
        kOnlyBody = 0,
        kNamedBody = 1,
        kColliderBody = 2,
    };

    explicit gcValRigidBodyControllerVariable(cBase* owner = nullptr)
        : gcLValue(owner), m_entity(this), m_bodyIndex(this)
    {
    }

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredValue& GetBodyIndex() { return m_bodyIndex; }
    int GetVariable() const { return m_nVariable; }
    void SetVariable(int variable) { m_nVariable = variable; }
    const cName& GetBodyName() const { return m_bodyName; }
    // Stored lower-cased.
    void SetBodyName(const char* name);
    int GetSelector() const { return m_nSelector; }
    void SetSelector(int selector) { m_nSelector = selector; }

private:
    static bool ReadBodyName(void* member, cReadBlock& block, cMemPool*);
    static void CopyBodyName(void* member, const void* source);
    static constexpr gcNodeMemberOps kBodyNameOps = {&ReadBodyName, &CopyBodyName, nullptr};
    static void Convert(cBase& node, uint32_t version);

    // The simulated controller current on the entity's model, or null.
    static eSimulatedController* Controller(const gcEntity* entity);
    // The chosen body's index; false when none can be chosen.
    bool ChooseBody(const gcEntity& entity, const eSimulatedController& controller, int* body) const;

    gcDesiredEntity m_entity;
    int32_t m_nVariable = 3;
    cName m_bodyName;
    gcDesiredValue m_bodyIndex;
    int32_t m_nSelector = kOnlyBody;
};
