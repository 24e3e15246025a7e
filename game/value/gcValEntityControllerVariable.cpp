/*
 * Reads and writes one movement setting of an entity, picked by number from the state its primary
 * controllers share. Evaluate and Set both resolve the entity first, handle the time scale on the
 * entity itself, and only then ask for a selected controller and the common state. Set also
 * demands local control and brings values into range. Relative angles are stored as given and
 * converted to world angles at the moment of the write, so they act as inputs and cannot be read
 * back.
 */
#include "game/value/gcValEntityControllerVariable.h"

#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"

#include <algorithm>
#include <cmath>

C_REFLECTED_TYPE(gcValEntityControllerVariable, "Entity Controller Variable", 0xCB,
                 &gcValEntityControllerVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityControllerVariable::s_members[] = {
    gcNodeField<&gcValEntityControllerVariable::m_entity>(),
    gcNodeField<&gcValEntityControllerVariable::m_nVariable>(),
};
constinit const gcNodeDescription gcValEntityControllerVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityControllerVariable, gcLValue)

namespace
{
// Just short of straight up or down, where a direction no longer has a heading.
constexpr float kPitchLimit = 89.9f;
constexpr float kDegreesToRadians = 0.01745329f;
constexpr float kRadiansToDegrees = 57.29578f;

// These numbers are stored in the node as its variable, so they must keep their values. Set also
// uses 0, 2, 16 and 18 to work out an index into the angle vectors.
enum : int
{
    kDesiredHeading = 0,
    kDesiredPitch = 1,
    kDesiredRoll = 2,
    kMoveHeading = 3,
    kMovePitch = 4,
    kLocalMoveHeading = 5,
    kLocalMovePitch = 6,
    kTurnSmoothing = 7,
    kScaleTarget = 10,
    kStepLimit = 11,
    kScaleSmoothing = 12,
    kTimeScale = 13,
    kLookAhead = 14,
    kVerticalScaleTarget = 15,
    kLocalHeading = 16,
    kLocalPitch = 17,
    kLocalRoll = 18,
    kFacePath = 19,
};

// The selected primary controller, null when the index names none.
gcEntityController* SelectedController(const gcEntity& entity)
{
    // The index is tested first, so GetPrimaryController is only asked when the index lies within
    // the entity's controllers.
    const int index = entity.GetPrimaryControllerIndex();
    if (index < 0 || index >= entity.GetNumPrimaryControllers())
        return nullptr;
    return entity.GetPrimaryController();
}

// The world move heading and pitch of a direction given as heading h and
// pitch p (degrees) in the entity's own frame.
void SetMoveDirection(gcEntity& entity, gcEntityControllerCommonState& state, float h, float p)
{
    // Heading 0 is forward (+y) and a positive heading turns toward -x: h = 90, p = 0 gives d =
    // (-1, 0, 0), which is the entity's left. The basis then turns d into world space.
    const float hr = h * kDegreesToRadians;
    const float pr = p * kDegreesToRadians;
    const float cp = std::cos(pr);
    const mVec3 d(-cp * std::sin(hr), cp * std::cos(hr), std::sin(pr));
    const mBasis& basis = entity.GetLocalToWorld().basis;
    mVec3 w;
    w.AddScaled(basis.right, d.x, basis.forward, d.y, basis.up, d.z);
    // The inverse of the formula for d: w = (-1, 0, 0) gives atan2(1, 0), which is 90 degrees
    // again.
    float heading = std::atan2(-w.x, w.y) * kRadiansToDegrees;
    // Folds -180 onto 180, so straight back has one heading whatever the sign of a zero w.x.
    if (heading <= -180.0f)
        heading += 360.0f;
    state.m_desiredMoveHeading = heading;
    // Rounding can push w.z slightly past 1, where asin would give NaN.
    state.m_desiredMovePitch = std::asin(std::clamp(w.z, -1.0f, 1.0f)) * kRadiansToDegrees;
}
} // namespace

// Inputs within one turn of the range come out inside it: 190 gives -170 and -200 gives 160.
// Larger ones do not, as 900 only drops to 540. Both 180 and -180 stay as they are.
float gcValEntityControllerVariable::Wrap(float degrees)
{
    if (degrees > 180.0f)
        return degrees - 360.0f;
    if (degrees < -180.0f)
        return degrees + 360.0f;
    return degrees;
}

// A NaN fails both comparisons and would come back unchanged, so Set has to reject it beforehand.
float gcValEntityControllerVariable::Clamp(float v, float lo, float hi)
{
    if (v <= lo)
        return lo;
    if (v >= hi)
        return hi;
    return v;
}

float gcValEntityControllerVariable::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    // The time scale belongs to the entity, so it is answered before the controller test and works
    // without a selected controller.
    if (m_nVariable == kTimeScale)
        return entity->GetTimeScale();
    const gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    if (!SelectedController(*entity) || !state)
        return 0.0f;
    switch (m_nVariable)
    {
    case kDesiredHeading:
        return state->m_desiredWorldHPR.x;
    case kDesiredPitch:
        return state->m_desiredWorldHPR.y;
    case kDesiredRoll:
        return state->m_desiredWorldHPR.z;
    case kMoveHeading:
        return state->m_desiredMoveHeading;
    case kMovePitch:
        return state->m_desiredMovePitch;
    // Only the x component of the damping is exposed, here and in Set.
    case kTurnSmoothing:
        return state->m_turnDamping.x;
    case kScaleTarget:
        return state->m_speedScaleTarget;
    case kStepLimit:
        return state->m_frameDistanceLimit;
    case kScaleSmoothing:
        return state->m_speedScaleBlend;
    case kLookAhead:
        return state->m_pathLookAheadTime;
    case kVerticalScaleTarget:
        return state->m_verticalSpeedScaleTarget;
    case kFacePath:
        return (state->m_flags & gcEntityControllerCommonState::kSteerToPath) ? 1.0f : 0.0f;
    default:
        // The relative inputs (5, 6, 16-18) last one movement step only.
        return 0.0f;
    }
}

void gcValEntityControllerVariable::Set(float v)
{
    // A NaN would spread into the entity's frame, its network record and
    // its saves: it is never stored.
    if (std::isnan(v))
        return;
    gcEntity* entity = m_entity.Get(true);
    // Only writes need local control; Evaluate reads the state of a remotely controlled entity as
    // well.
    if (!entity || !entity->IsLocallyControlled())
        return;
    if (m_nVariable == kTimeScale)
    {
        // A value of 3 is stored as 2, and a negative one as 0, so movement time cannot run
        // backward through this node.
        entity->SetTimeScale(Clamp(v, 0.0f, 2.0f));
        return;
    }
    gcEntityController* controller = SelectedController(*entity);
    gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    if (!controller || !state)
        return;
    using S = gcEntityControllerCommonState;
    switch (m_nVariable)
    {
    // The variable number doubles as the component index: 0 is x (heading) and 2 is z (roll).
    // Pitch has its own case because it is clamped, not wrapped.
    case kDesiredHeading:
    case kDesiredRoll:
        (&state->m_desiredWorldHPR.x)[m_nVariable] = Wrap(v);
        // Leaves relative mode, so the angle just written counts as a world angle.
        state->m_flags &= ~S::kDesiredHPRLocal;
        break;
    case kDesiredPitch:
        state->m_desiredWorldHPR.y = Clamp(v, -kPitchLimit, kPitchLimit);
        state->m_flags &= ~S::kDesiredHPRLocal;
        break;
    case kMoveHeading:
        state->m_desiredMoveHeading = Wrap(v);
        break;
    case kMovePitch:
        state->m_desiredMovePitch = Clamp(v, -kPitchLimit, kPitchLimit);
        break;
    // The two relative move angles are kept in the state because each write needs the other one to
    // form a full direction. The entity's frame is taken as it is now; a later turn of the entity
    // does not change the result by itself.
    case kLocalMoveHeading:
        state->m_desiredLocalMoveHeading = Wrap(v);
        SetMoveDirection(*entity, *state, v, state->m_desiredLocalMovePitch);
        break;
    case kLocalMovePitch:
        state->m_desiredLocalMovePitch = Clamp(v, -kPitchLimit, kPitchLimit);
        SetMoveDirection(*entity, *state, state->m_desiredLocalMoveHeading, v);
        break;
    case kTurnSmoothing:
        state->m_turnDamping.x = Clamp(v, 0.0f, 1.0f);
        break;
    // The scale, limit and look-ahead settings are stored as given, with no range applied.
    case kScaleTarget:
        state->m_speedScaleTarget = v;
        break;
    case kStepLimit:
        state->m_frameDistanceLimit = v;
        break;
    case kScaleSmoothing:
        state->m_speedScaleBlend = v;
        break;
    case kLookAhead:
        state->m_pathLookAheadTime = v;
        break;
    case kVerticalScaleTarget:
        state->m_verticalSpeedScaleTarget = v;
        break;
    // Subtracting 16 gives the component index: 16 writes x and 18 writes z.
    case kLocalHeading:
    case kLocalRoll:
        (&state->m_desiredLocalHPR.x)[m_nVariable - kLocalHeading] = Wrap(v);
        state->m_flags |= S::kDesiredHPRLocal;
        // Must follow both the new angle and the mode flag, since the world angles are recomputed
        // from the state.
        controller->UpdateDesiredWorldHPR();
        break;
    case kLocalPitch:
        state->m_desiredLocalHPR.y = Clamp(v, -kPitchLimit, kPitchLimit);
        state->m_flags |= S::kDesiredHPRLocal;
        controller->UpdateDesiredWorldHPR();
        break;
    case kFacePath:
        // Any value other than zero switches it on, negative ones included.
        if (v == 0.0f)
            state->m_flags &= ~S::kSteerToPath;
        else
            state->m_flags |= S::kSteerToPath;
        break;
    default:
        break;
    }
}
