#pragma once
// Pushes or turns the bodies that an entity model's simulated controller
// drives: a directed impulse or force at a point, an angular impulse or a
// torque about an axis, or a blast that pushes every body of the model away
// from a point, weaker with distance. Magnitudes are raw (a heavier body
// moves less) or scaled by the body's mass or inertia. Acts only on a
// target this machine controls, and only on an activated controller.
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class eRigidBodyState;
class eSimulatedController;

class gcDoEntityApplyRigidBodyImpulse : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityApplyRigidBodyImpulse, gcAction)
    GC_NODE_FRAME(gcDoEntityApplyRigidBodyImpulse)
public:
    // What is applied. 0 and 1 apply nothing (old records are converted).
    enum : int32_t
    {
        kTypeImpulse = 2,
        kTypeAngularImpulse = 3,
        kTypeBlastImpulse = 4,
        kTypeForce = 5,
        kTypeTorque = 6,
        kTypeBlastForce = 7,
    };
    // Where the push acts; any other value is the world origin.
    enum : int32_t
    {
        kPositionCenterOfMass = 3,
        kPositionEvent = 4,
        kPositionNode = 5,
        kPositionOrigin = 6,
        kPositionOtherEntity = 7,
    };
    // How the collider is chosen; any other value chooses none and the
    // action fails.
    enum : int32_t
    {
        kColliderOnly = 0,
        kColliderByName = 1,
        kColliderByIndex = 2,
    };
    // Which axes the direction is taken in; any other value is the world's.
    enum : int32_t
    {
        kDirectionBody = 0,
        kDirectionEvent = 1,
        kDirectionNode = 2,
        kDirectionWorld = 3,
        kDirectionOtherEntity = 4,
    };

    explicit gcDoEntityApplyRigidBodyImpulse(cBase* owner = nullptr);

    // 1 when the push was made (or the type applies nothing); 0 when the
    // target, the controller, the collider or a named frame is missing.
    float Evaluate() const override;

    // Every type except the blasts works on one chosen collider.
    bool NeedsSubObject() const { return m_nType != kTypeBlastImpulse && m_nType != kTypeBlastForce; }
    bool IsPositioned() const
    {
        return m_nType == kTypeImpulse || m_nType == kTypeBlastImpulse || m_nType == kTypeForce ||
               m_nType == kTypeBlastForce;
    }
    bool IsDirectioned() const { return m_nType == kTypeImpulse || m_nType == kTypeForce; }

    // Share of a blast's strength given at a body's centre; the rest
    // (1 - 0.8 in single precision) goes to its support point.
    static constexpr float kBlastCentreShare = 0.8f;
    static constexpr float kBlastSupportShare = 0.19999999f;

    // Declared in file order.
    int32_t m_nType = kTypeImpulse;
    int32_t m_nPositionSource = kPositionCenterOfMass;
    cName m_nodeName;
    gcDesiredEntity m_entity;
    gcDesiredValue m_heading;
    gcDesiredValue m_pitch;
    gcDesiredValue m_strength;
    gcDesiredValue m_turnHeading;
    gcDesiredValue m_turnPitch;
    gcDesiredValue m_turnStrength;
    gcDesiredValue m_colliderIndex;
    int32_t m_nColliderSource = kColliderOnly;
    cName m_colliderName;
    int32_t m_nDirectionSource = kDirectionWorld;
    gcDesiredValue m_radius;
    gcDesiredEntity m_otherEntity;
    bool m_bRawMagnitude = true;

private:
    // The chosen collider's body; false when it cannot be chosen.
    bool ChooseCollider(const gcEntity& entity, const eSimulatedController& controller,
                        eRigidBodyState** body) const;
    void Turn(eSimulatedController& controller, int index, const eRigidBodyState* body) const;
    // Pushes every body of the controller away from point.
    void Blast(eSimulatedController& controller, const mVec3& point, float strength) const;
    static void Convert(cBase& node, uint32_t version);
};
