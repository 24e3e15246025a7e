/*
 * Evaluate checks that the entity is controlled here and has a primary controller of the right
 * type, then either cancels the running path or starts a new one. For a start it resolves the
 * path, gets the range from GetFractions and unpacks the flag bits into FollowPath's arguments.
 */
#include "game/action/gcDoEntityAssignPath.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityController.h"

C_REFLECTED_TYPE(gcDoEntityAssignPath, "Entity Assign Path", 0x7D, &gcDoEntityAssignPath::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntityAssignPath::s_members[] = {
    gcNodeField<&gcDoEntityAssignPath::m_nPathFlags>(),
    gcNodeField<&gcDoEntityAssignPath::m_entity>(),
    gcNodeField<&gcDoEntityAssignPath::m_path>(),
    gcNodeField<&gcDoEntityAssignPath::m_start>(),
    gcNodeField<&gcDoEntityAssignPath::m_end>(),
    gcNodeField<&gcDoEntityAssignPath::m_onCompleted>(),
};
constinit const gcNodeDescription gcDoEntityAssignPath::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), gcDoEntityAssignPath::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityAssignPath, gcAction)

gcDoEntityAssignPath::gcDoEntityAssignPath(cBase* owner)
    : gcAction(owner), m_entity(this), m_path(this), m_start(this), m_end(this), m_onCompleted(this, "OnCompleted")
{
}

namespace
{
// Into [0, 1]; a value that is not a number starts at 0.
float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}
} // namespace

// An unset end means the whole path, 1. Start and end are not ordered: 0.8 and 0.2 pass unchanged.
void gcDoEntityAssignPath::GetFractions(float* start, float* end) const
{
    *start = m_start.Evaluate();
    *end = gcEntityAction::IsSet(m_end) ? m_end.Evaluate() : 1.0f;
    // Rounding comes before clamping: 0.7 becomes 1, exactly 0.5 becomes 0, and 1.5 becomes 1.
    if ((m_nPathFlags & kFlagLoop) && *end != 0.0f && *end != 1.0f)
        *end = *end > 0.5f ? 1.0f : 0.0f;
    *end = Clamp01(*end);
    *start = Clamp01(*start);
}

float gcDoEntityAssignPath::Evaluate() const
{
    gcEntity* entity = m_entity.Get(true);
    if (!entity || !entity->IsLocallyControlled())
        return 0.0f;
    gcEntityController* controller = entity->GetPrimaryController();
    if (!controller || !controller->IsA(gcEntityController::Type()))
        return 0.0f;
    // Tested before the path is resolved, so cancelling works without one and overrides the other
    // flags.
    if (m_nPathFlags & kFlagCancel)
    {
        controller->CancelFollowPath();
        return 1.0f;
    }
    const ePath* path = m_path.Get(true);
    if (!path)
        return 0.0f;
    float start = 0.0f;
    float end = 1.0f;
    GetFractions(&start, &end);
    const int32_t f = m_nPathFlags;
    // The arguments are not in bit order: start closest (0x2) precedes snap entity (0x1). The
    // event is passed by address and belongs to this action.
    controller->FollowPath(path, start, end, (f & kFlagStartClosest) != 0, (f & kFlagSnapEntity) != 0,
                           (f & kFlagSnapHeight) != 0, (f & kFlagSpare) != 0, (f & kFlagNeverEnds) != 0,
                           (f & kFlagLoop) != 0, &m_onCompleted);
    return 1.0f;
}
