/*
 * Reads properties of the simulated controller on an entity's model, and switches its gravity.
 * Evaluate finds the controller, answers the questions that concern it as a whole, and then has
 * ChooseBody turn the selector into a body index for the rest. Set shares the controller lookup
 * but needs no body. Loading and SetBodyName both lower-case the body name before ChooseBody
 * searches with it.
 */
#include "game/value/gcValRigidBodyControllerVariable.h"

#include "core/cSaturate.h"
#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGeomConfig.h"

#include <limits>

C_REFLECTED_TYPE(gcValRigidBodyControllerVariable, "Entity Rigid Body Controller Variable", 0x1A1,
                 &gcValRigidBodyControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValRigidBodyControllerVariable::s_members[] = {
    gcNodeField<&gcValRigidBodyControllerVariable::m_entity>(),
    gcNodeField<&gcValRigidBodyControllerVariable::m_nVariable>(),
    {gcNodeMemberKind::kPlain, 2, 31, false, &gcNodeFrame::MemberOf<&gcValRigidBodyControllerVariable::m_bodyName>::At,
     &gcValRigidBodyControllerVariable::kBodyNameOps, nullptr},
    gcNodeField<&gcValRigidBodyControllerVariable::m_bodyIndex>(3),
    gcNodeField<&gcValRigidBodyControllerVariable::m_nSelector>(3),
};
constinit const gcNodeDescription gcValRigidBodyControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 3), s_members, nullptr, nullptr, &gcValRigidBodyControllerVariable::Convert);
GC_NODE_FRAME_DEFINE(gcValRigidBodyControllerVariable, gcLValue)

namespace
{
enum : int
{
    kMass = 1,
    kBodyInFluid = 2,
    kAwake = 3,
    kAnyInFluid = 4,
    kGravity = 5,
    kLinearSpeed = 7,
    kAngularSpeed = 8,
};
} // namespace

bool gcValRigidBodyControllerVariable::ReadBodyName(void* member, cReadBlock& block, cMemPool*)
{
    return static_cast<cName*>(member)->Read(block);
}

void gcValRigidBodyControllerVariable::CopyBodyName(void* member, const void* source)
{
    *static_cast<cName*>(member) = *static_cast<const cName*>(source);
}

// Older forms choose by name when they have one; every form keeps the name
// lower-cased with its checksum rebuilt.
void gcValRigidBodyControllerVariable::Convert(cBase& node, uint32_t version)
{
    auto& self = static_cast<gcValRigidBodyControllerVariable&>(node);
    // A version 2 block with a name becomes kNamedBody and one with an empty name kOnlyBody. A
    // version 1 block stores no name, so it also becomes kOnlyBody.
    if (version < 3)
        self.m_nSelector = self.m_bodyName.Get()[0] ? kNamedBody : kOnlyBody;
    gcEntityGeomConfig::LowerCaseNodeName(self.m_bodyName);
}

void gcValRigidBodyControllerVariable::SetBodyName(const char* name)
{
    // The text goes in first because the lower-casing works on the stored name in place.
    m_bodyName.SetText(name);
    gcEntityGeomConfig::LowerCaseNodeName(m_bodyName);
}

eSimulatedController* gcValRigidBodyControllerVariable::Controller(const gcEntity* entity)
{
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    // A current physics controller of another type gives null, which callers treat like a missing
    // model.
    return model ? dcast<eSimulatedController*>(model->GetCurrentPhysicsController()) : nullptr;
}

bool gcValRigidBodyControllerVariable::ChooseBody(const gcEntity& entity, const eSimulatedController& controller,
                                                  int* body) const
{
    switch (m_nSelector)
    {
    case kOnlyBody:
    {
        // The count must be exactly one: with two bodies the choice would be ambiguous, and the
        // read then gives 0.0.
        if (controller.GetNumSubObjects() != 1)
            return false;
        int cursor = -1;
        const eRigidBodyState* first = controller.GetNextRigidBodyNode(&cursor);
        if (!first)
            return false;
        *body = first->m_stateIndex;
        return true;
    }
    case kNamedBody:
        *body = controller.GetSubObjectIndex(m_bodyName);
        // An index of -1 means that no body has the name.
        return *body != -1;
    case kColliderBody:
    {
        const eDynamicModel* model = entity.GetModel();
        const int i = cFloatToInt(m_bodyIndex.Evaluate());
        // The index comes from a script operand, so it is checked against the collider count
        // before the model is asked about it.
        if (!model || i < 0 || i >= model->GetNumColliderStates())
            return false;
        const int sibling = model->GetCurrentControllerColliderSibling(i, true);
        if (sibling < 0)
            return false;
        // The pointer starts as null, so a collider for which no rigid body state is filled in
        // falls back to body 0 and still counts as chosen.
        eRigidBodyState* collider = nullptr;
        model->GetCollisionInfoFromIndex(sibling, &collider);
        *body = collider ? collider->m_stateIndex : 0;
        return true;
    }
    default:
        *body = 0;
        return true;
    }
}

float gcValRigidBodyControllerVariable::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    const eSimulatedController* controller = Controller(entity);
    if (!controller)
        return 0.0f;
    // These three concern the whole controller and are answered before a body is chosen. They
    // therefore work even where ChooseBody would fail, such as selector 0 on a controller with
    // several bodies.
    switch (m_nVariable)
    {
    case kAwake:
        return controller->IsSleeping() ? 0.0f : 1.0f;
    case kAnyInFluid:
        return controller->IsInFluid() ? 1.0f : 0.0f;
    case kGravity:
        return controller->m_bGravityEnabled ? 1.0f : 0.0f;
    default:
        break;
    }
    int body = 0;
    // The entity can be dereferenced here, since Controller returns null for a null entity and
    // that case has already left.
    if (!ChooseBody(*entity, *controller, &body))
        return 0.0f;
    switch (m_nVariable)
    {
    case kMass:
    {
        float invMass = 0.0f;
        mVec3 invInertia;
        controller->GetInvMass(body, &invMass, &invInertia, mVec3(1.0f, 1.0f, 1.0f));
        // An inverse mass of 0.25 gives a mass of 4. Zero is handled apart to avoid the division.
        return invMass == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / invMass;
    }
    case kBodyInFluid:
    {
        const eSimulatedState* state = controller->GetState(body);
        // A body without a state or without a rigid body record counts as not in fluid.
        const eRigidBodyState* record = state ? state->m_pRigidBody : nullptr;
        return record && (record->GetFlags() & eRigidBodyState::kFlagForced) ? 1.0f : 0.0f;
    }
    case kLinearSpeed:
    case kAngularSpeed:
    {
        mVec3 linear, angular;
        controller->GetVelocity(body, &linear, &angular);
        // The length drops the direction, so the speed is not negative: (3, 0, 4) gives 5.
        return (m_nVariable == kLinearSpeed ? linear : angular).Length();
    }
    default:
        return 0.0f;
    }
}

void gcValRigidBodyControllerVariable::Set(float value)
{
    eSimulatedController* controller = Controller(m_entity.Get(true));
    // Writes to the other variable numbers are ignored. For gravity, zero turns it off and every
    // other value turns it on.
    if (controller && m_nVariable == kGravity)
        controller->m_bGravityEnabled = value != 0.0f;
}
