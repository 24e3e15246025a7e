/*
 * Evaluate finds the target's simulated controller, picks one body through ChooseCollider unless
 * the type is a blast, clears the sleep state and then branches by type. Turning types go to Turn,
 * which needs no frame. The others first resolve the frames that the position and direction
 * sources name, then push the chosen body or let Blast walk the controller's bodies. Convert
 * rewrites records older than version 7, so Evaluate need not know the old numbering.
 */
#include "game/action/gcDoEntityApplyRigidBodyImpulse.h"

#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "math/mBasis.h"
#include "math/mOCS.h"

#include <cmath>

C_REFLECTED_TYPE(gcDoEntityApplyRigidBodyImpulse, "Entity Apply Impulse", 0x1C2,
                 &gcDoEntityApplyRigidBodyImpulse::New, nullptr, nullptr, 0)

static_assert(gcDoEntityApplyRigidBodyImpulse::kBlastSupportShare == 1.0f - 0.8f);

// Versions 5 and 6 hold three operands no longer used after the turning
// ones.
constinit const gcNodeMember gcDoEntityApplyRigidBodyImpulse::s_members[] = {
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_nType>(),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_nPositionSource>(),
    gcEntityAction::NameField<&gcDoEntityApplyRigidBodyImpulse::m_nodeName>(),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_entity>(),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_heading>(),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_pitch>(),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_strength>(),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_turnHeading>(5),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_turnPitch>(5),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_turnStrength>(5),
    gcEntityAction::SkippedOperand(5, 6),
    gcEntityAction::SkippedOperand(5, 6),
    gcEntityAction::SkippedOperand(5, 6),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_colliderIndex>(6),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_nColliderSource>(7),
    gcEntityAction::NameField<&gcDoEntityApplyRigidBodyImpulse::m_colliderName>(7),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_nDirectionSource>(7),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_radius>(7),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_otherEntity>(7),
    gcNodeField<&gcDoEntityApplyRigidBodyImpulse::m_bRawMagnitude>(8),
};
constinit const gcNodeDescription gcDoEntityApplyRigidBodyImpulse::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 8), gcDoEntityApplyRigidBodyImpulse::s_members, nullptr, nullptr,
                   &gcDoEntityApplyRigidBodyImpulse::Convert);
GC_NODE_FRAME_DEFINE(gcDoEntityApplyRigidBodyImpulse, gcAction)

gcDoEntityApplyRigidBodyImpulse::gcDoEntityApplyRigidBodyImpulse(cBase* owner)
    : gcAction(owner), m_entity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone)), m_heading(this),
      m_pitch(this), m_strength(this), m_turnHeading(this), m_turnPitch(this), m_turnStrength(this),
      m_colliderIndex(this), m_radius(this), m_otherEntity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone))
{
}

// Records older than version 7 chose the collider by index, and had other
// meanings for the type and the position source.
void gcDoEntityApplyRigidBodyImpulse::Convert(cBase& node, uint32_t version)
{
    if (version >= 7)
        return;
    auto& a = static_cast<gcDoEntityApplyRigidBodyImpulse&>(node);
    // Kept aside because the type and the new position source both derive from the old value,
    // which is overwritten below.
    const int32_t oldPosition = a.m_nPositionSource;
    a.m_nColliderSource = kColliderByIndex;
    // Old position 2 marked a turning push: with it type 0 becomes 3 (angular impulse) and type 1
    // becomes 6 (torque); without it they become 2 and 5.
    if (a.m_nType == 0)
        a.m_nType = oldPosition == 2 ? kTypeAngularImpulse : kTypeImpulse;
    else if (a.m_nType == 1)
        a.m_nType = oldPosition == 2 ? kTypeTorque : kTypeForce;
    // Old position 1 stays a node only if a name was stored. An empty name falls back to the
    // centre of mass, because Evaluate returns 0 when the node lookup fails.
    if (oldPosition == 0)
        a.m_nPositionSource = kPositionEvent;
    else if (oldPosition == 1 && !a.m_nodeName.IsEmpty())
        a.m_nPositionSource = kPositionNode;
    else
        a.m_nPositionSource = kPositionCenterOfMass;
    a.m_nDirectionSource = kDirectionWorld;
}

namespace
{
bool NearZero(const mVec3& v)
{
    // The tolerance applies to each component, not to the length. Blast tests with it before
    // normalizing, where a vector this short has no usable direction.
    constexpr float kNear = 0.00001f;
    return std::fabs(v.x) <= kNear && std::fabs(v.y) <= kNear && std::fabs(v.z) <= kNear;
}

const eRigidBodyState* StateBody(const eSimulatedController& controller, int index)
{
    const eSimulatedState* state = controller.GetState(index);
    return state ? state->m_pRigidBody : nullptr;
}
} // namespace

bool gcDoEntityApplyRigidBodyImpulse::ChooseCollider(const gcEntity& entity, const eSimulatedController& controller,
                                                     eRigidBodyState** body) const
{
    *body = nullptr;
    // Used without a null check: Evaluate took the controller from this same model, so it exists.
    const eDynamicModel* model = entity.GetModel();
    switch (m_nColliderSource)
    {
    case kColliderOnly:
    {
        // With two or more sub-objects "the only one" would be ambiguous, so the choice fails
        // instead of taking the first.
        if (controller.GetNumSubObjects() != 1)
            return false;
        int cursor = -1;
        *body = controller.GetNextRigidBodyNode(&cursor);
        break;
    }
    case kColliderByName:
        model->GetCollisionInfoFromName(m_colliderName, body);
        // The name is looked up in the whole model, so it can find a body of another controller.
        // That body's state index would mean nothing to this controller.
        if (*body && (*body)->m_pController != &controller)
            *body = nullptr;
        break;
    case kColliderByIndex:
    {
        const int32_t n = gcEntityAction::GetInt(m_colliderIndex);
        if (n < 0 || n >= model->GetNumColliderStates())
            return false;
        // The index counts the model's collider states. It is mapped to the matching collider of
        // the current controller, and -1 means there is none.
        const int sibling = model->GetCurrentControllerColliderSibling(n, true);
        if (sibling == -1)
            return false;
        model->GetCollisionInfoFromIndex(sibling, body);
        break;
    }
    default:
        // No body to push (and none whose mass could scale a push).
        return false;
    }
    // A lookup that finds nothing leaves the pointer null, so each case that gets here is checked
    // once.
    return *body != nullptr;
}

void gcDoEntityApplyRigidBodyImpulse::Turn(eSimulatedController& controller, int index,
                                           const eRigidBodyState* body) const
{
    mVec3 axis;
    // Heading and pitch give the axis in world space, and the strength becomes its length. Types 0
    // and 1 match neither branch below and apply nothing.
    axis.SetHP(m_turnHeading.Evaluate(), m_turnPitch.Evaluate());
    axis.Scale(m_turnStrength.Evaluate());
    const mVec3 zero = mVec3::Zero();
    if (m_nType == kTypeAngularImpulse)
    {
        if (m_bRawMagnitude)
            controller.ApplyImpulse(index, zero, axis);
        else
            controller.ApplyPrecomputedImpulse(index, zero, axis);
    }
    else if (m_nType == kTypeTorque)
    {
        if (m_bRawMagnitude)
        {
            controller.ApplyForce(index, zero, axis);
            return;
        }
        float invMass = 0.0f;
        mVec3 invInertia = mVec3::Zero();
        controller.GetInvMass(index, &invMass, &invInertia, mVec3(1.0f));
        // A zero component would be a division by zero below, so a body that cannot turn about one
        // of its axes gets no scaled torque at all.
        if (invInertia.x == 0.0f || invInertia.y == 0.0f || invInertia.z == 0.0f || !body)
            return;
        mVec3 local;
        // Inertia is per body axis, so the torque is rotated into the body's axes, divided by the
        // inverse inertia and rotated back. A local x of 2 with an inverse inertia of 0.5 becomes
        // 4, which turns the body at a rate of 2 whatever its inertia.
        local.XformInv(axis, body->GetOrientation());
        local.CompDiv(invInertia);
        mVec3 torque;
        torque.Xform(local, body->GetOrientation());
        controller.ApplyForce(index, zero, torque);
    }
}

void gcDoEntityApplyRigidBodyImpulse::Blast(eSimulatedController& controller, const mVec3& point,
                                            float strength) const
{
    const float radius = m_radius.Evaluate();
    const bool force = m_nType == kTypeBlastForce;
    int cursor = -1;
    while (eRigidBodyState* body = controller.GetNextRigidBodyNode(&cursor))
    {
        mVec3 d;
        d.Sub(body->GetPosition(), point);
        float distance = 0.0f;
        // A body sitting on the blast point has no direction away from it, so it gets a random one
        // and keeps distance 0, the strongest push.
        if (NearZero(d))
            d.RandDir(180.0f);
        else
            distance = d.Normalize();
        // Written as a negation so that a distance or radius that is not a number also skips the
        // body. A radius of 0 or less reaches nothing.
        if (!(distance < radius))
            continue;
        const eShape* shape = body->m_pShape;
        if (!shape)
            continue;
        // A shape whose radius was never set (-1) or an empty box would give
        // a negative or infinite strength: such a body is not pushed.
        const float divisor = 0.5f * (shape->m_minAxis + shape->m_shapeRadius);
        if (!(divisor > 0.0f))
            continue;
        // Strength falls linearly to 0 at the radius. With volume 8, minimum axis 1 and shape
        // radius 3 the divisor is 2; strength 10, radius 5 and distance 3 then give 0.75 * 8 / 2 *
        // 10 * 2 = 60.
        const float m = 0.75f * shape->GetVolume() / divisor * strength * (radius - distance);
        if (!std::isfinite(m))
            continue;
        // Multiplying by the mass cancels it out of the motion, so light and heavy bodies of the
        // same shape gain the same speed.
        const float f = m_bRawMagnitude ? 1.0f : shape->m_mass;
        const int index = body->m_stateIndex;
        mVec3 push;
        // For m = 60 and raw magnitude, 48 is applied here at the body's position and 12 is left
        // for the support point.
        push.Scale(d, kBlastCentreShare * m * f);
        if (force)
            controller.ApplyPositionedForce(index, body->GetPosition(), push);
        else
            controller.ApplyPositionedImpulse(index, body->GetPosition(), push);
        mVec3 support;
        shape->GetSupport(d, body->GetLocalToWorld(), &support);
        mVec3 e;
        e.Sub(support, point);
        // A support point beyond 1.1 shape radii (3.3 for a radius of 3) gets no push. The centre
        // push has already been made by then, so the body keeps that share.
        if (NearZero(e) || !(body->GetPosition().Distance(support) <= 1.1f * shape->m_shapeRadius))
            continue;
        // This push points from the blast to the support point, not along d, so it can also turn
        // the body.
        e.Normalize();
        e.Scale(kBlastSupportShare * m * f);
        if (force)
            controller.ApplyPositionedForce(index, support, e);
        else
            controller.ApplyPositionedImpulse(index, support, e);
    }
}

float gcDoEntityApplyRigidBodyImpulse::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    auto* controller = model ? dcast<eSimulatedController*>(model->GetCurrentPhysicsController()) : nullptr;
    if (!controller || !controller->IsActivated())
        return 0.0f;
    eRigidBodyState* chosen = nullptr;
    // For a blast nothing is chosen: the pointer stays null and the index 0, so a centre of mass
    // or body direction source then refers to state 0.
    if (NeedsSubObject() && !ChooseCollider(*entity, *controller, &chosen))
        return 0.0f;
    const int index = chosen ? chosen->m_stateIndex : 0;

    // Done before the frames are resolved, so a return of 0 further down still leaves the sleep
    // state changed.
    controller->ForceSleepState(false, true);

    // The turning types and the types that apply nothing both come here, and the latter also
    // answer 1 once a collider was chosen.
    if (!IsPositioned() && !IsDirectioned())
    {
        Turn(*controller, index, chosen);
        return 1.0f;
    }

    // The frames the sources name, whether or not this type uses them.
    mOCS node = mOCS::Identity();
    if (m_nPositionSource == kPositionNode || m_nDirectionSource == kDirectionNode)
    {
        const int nodeIndex = model->GetSubObjectIndex(m_nodeName, 0);
        if (nodeIndex < 0)
            return 0.0f;
        node = entity->GetLocalToWorld();
        model->GetSubObjectToWorld(nodeIndex, &node);
    }
    mVec3 centreOfMass = mVec3::Zero();
    mBasis bodyBasis = mBasis::Identity();
    if (m_nPositionSource == kPositionCenterOfMass || m_nDirectionSource == kDirectionBody)
    {
        const eRigidBodyState* body = StateBody(*controller, index);
        if (!body)
            return 0.0f;
        body->GetCenterOfMass(&centreOfMass);
        bodyBasis = body->GetOrientation();
    }
    mOCS other = mOCS::Identity();
    if (m_nPositionSource == kPositionOtherEntity || m_nDirectionSource == kDirectionOtherEntity)
    {
        const gcEntity* otherEntity = m_otherEntity.Get(true);
        if (!otherEntity)
            return 0.0f;
        other = otherEntity->GetLocalToWorld();
    }
    const mOCS* event = nullptr;
    if (m_nPositionSource == kPositionEvent || m_nDirectionSource == kDirectionEvent)
    {
        // The parameters belong to the event now running, so outside one, or in one without a
        // transform, this source fails.
        const gcEventParams* params = gcEvent::GetCurParams();
        event = params ? params->m_pTransform : nullptr;
        if (!event)
            return 0.0f;
    }

    mVec3 point = mVec3::Zero();
    if (IsPositioned())
    {
        switch (m_nPositionSource)
        {
        case kPositionCenterOfMass:
            point = centreOfMass;
            break;
        case kPositionEvent:
            point = event->position;
            break;
        case kPositionNode:
            point = node.position;
            break;
        case kPositionOtherEntity:
            point = other.position;
            break;
        default:
            break;
        }
    }
    mVec3 direction = mVec3::Zero();
    if (IsDirectioned())
    {
        mBasis basis = mBasis::Identity();
        switch (m_nDirectionSource)
        {
        case kDirectionBody:
            basis = bodyBasis;
            break;
        case kDirectionEvent:
            basis = event->basis;
            break;
        case kDirectionNode:
            basis = node.basis;
            break;
        case kDirectionOtherEntity:
            basis = other.basis;
            break;
        default:
            break;
        }
        const float heading = m_heading.Evaluate();
        const float pitch = m_pitch.Evaluate();
        if (heading != 0.0f || pitch != 0.0f)
        {
            mBasis turn;
            turn.SetHP(heading, pitch);
            mBasis turned;
            // The turn is taken inside the chosen frame, so heading and pitch are relative to it:
            // with a body source the push direction follows the body as it rotates.
            turned.Xform(turn, basis);
            basis = turned;
        }
        direction = basis.forward;
    }
    const float strength = m_strength.Evaluate();

    // Blasts leave here, so below this point a body was chosen and its pointer is not null.
    if (!NeedsSubObject())
    {
        Blast(*controller, point, strength);
        return 1.0f;
    }
    float f = 1.0f;
    if (!m_bRawMagnitude)
    {
        if (!chosen->m_pShape)
            return 0.0f;
        // Strength 5 on a mass of 20 pushes with 100, which changes the speed by 5 for an impulse.
        f = chosen->m_pShape->m_mass;
    }
    mVec3 push;
    push.Scale(direction, strength * f);
    // Only the impulse and force types are left, so the else can stand for the force.
    if (m_nType == kTypeImpulse)
        controller->ApplyPositionedImpulse(index, point, push);
    else
        controller->ApplyPositionedForce(index, point, push);
    return 1.0f;
}
