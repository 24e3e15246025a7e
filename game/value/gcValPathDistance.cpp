/*
 * Turns two place kinds into distances along one track and returns either their difference or the
 * length between the matching world positions. Evaluate first fetches the entity's follower, when
 * the path or a place needs it, then the path and the track. The place lambda depends on those
 * steps, since it reads the follower without a null test. Its two distances, with a flag for the
 * entity's own position, feed the position lambda for the straight and horizontal results.
 */
#include "game/value/gcValPathDistance.h"

#include "core/cSaturate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/runtime/gcMap.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(gcValPathDistance, "Path Distance", 0xE3, &gcValPathDistance::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValPathDistance::s_members[] = {
    gcNodeField<&gcValPathDistance::m_entity>(),
    {gcNodeMemberKind::kPlain, 1, 1, false, &gcValPathDistance::NoMember, &gcValPathDistance::kSpareWordOps, nullptr},
    gcNodeField<&gcValPathDistance::m_nResult>(),
    gcNodeField<&gcValPathDistance::m_nEndPlace>(),
    gcNodeField<&gcValPathDistance::m_nStartPlace>(2),
    gcNodeField<&gcValPathDistance::m_startOperand>(2),
    gcNodeField<&gcValPathDistance::m_endOperand>(),
    gcNodeField<&gcValPathDistance::m_path>(3),
    gcNodeField<&gcValPathDistance::m_bUseEntityPath>(3),
    gcNodeField<&gcValPathDistance::m_track>(3),
};
constinit const gcNodeDescription gcValPathDistance::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 3), s_members, nullptr, nullptr, &gcValPathDistance::Convert);
GC_NODE_FRAME_DEFINE(gcValPathDistance, gcValue)

bool gcValPathDistance::ReadSpareWord(void*, cReadBlock& block, cMemPool*)
{
    // The word has to be consumed although its value is unused, because the result word follows it
    // in a version 1 block. A failed read is passed on to the caller.
    uint32_t dropped = 0;
    return block.Read(dropped);
}

void gcValPathDistance::Convert(cBase& node, uint32_t version)
{
    // The flag enters the stored form at version 3, so an older block brings no value for it and
    // the constructor's false would select the path reference, which those blocks lack too.
    if (version < 3)
        static_cast<gcValPathDistance&>(node).m_bUseEntityPath = true;
}

namespace
{
bool IsEntityPlace(int32_t place)
{
    // These are the kinds for which the place lambda reads the follower. A new kind of that sort
    // must be listed here as well, or Evaluate could reach it with a null follower.
    return place == gcValPathDistance::kLookAhead || place == gcValPathDistance::kCurrent ||
           place == gcValPathDistance::kStop || place == gcValPathDistance::kEntity;
}
} // namespace

float gcValPathDistance::Evaluate() const
{
    // The entity, with the follower it carries, where one is needed.
    const gcEntity* entity = nullptr;
    const ePathController* follower = nullptr;
    if (m_bUseEntityPath || IsEntityPlace(m_nStartPlace) || IsEntityPlace(m_nEndPlace))
    {
        entity = m_entity.Get(true);
        if (!entity || !gcMap::s_pMap || !entity->GetPrimaryController())
            return -1.0f;
        const gcEntityControllerCommonState* state = entity->GetCommonControllerState();
        if (!state)
            return -1.0f;
        follower = &state->m_pathController;
    }
    // The follower is set whenever m_bUseEntityPath is, because that flag alone is enough to enter
    // the block above.
    const ePath* path = m_bUseEntityPath ? follower->m_path.Get() : m_path.Get(true);
    if (!path)
        return -1.0f;
    // An operand without a value selects track 0.
    const int32_t track = m_track.GetValue() ? cFloatToInt(m_track.Evaluate()) : 0;
    if (track < 0 || track >= path->GetNumRows())
        return 0.0f;
    const float length = path->GetLength(track);

    // A place's distance along the track; the entity's position stands in
    // for the track's point for the entity kind.
    auto place = [&](int32_t kind, const gcDesiredValue& operand, bool* atEntity) {
        *atEntity = false;
        float distance = 0.0f;
        switch (kind)
        {
        case kLookAhead:
            distance = follower->m_steerDistance;
            break;
        case kCurrent:
            distance = follower->m_currentDistance;
            break;
        case kStop:
            distance = follower->m_endDistance;
            break;
        case kEntity:
            distance = follower->m_currentDistance;
            *atEntity = true;
            break;
        case kEnd:
            // Fixed places return at once, which skips the track conversion below: they are
            // already measured on the chosen track.
            return length;
        case kOperand:
            // On a track of length 40, an operand of 55 gives 40 and one of -3 gives 0.
            return mClamp(operand.Evaluate(), 0.0f, length);
        default: // the start, and kinds of no meaning
            return 0.0f;
        }
        // Follower distances are along track 0: carried to the chosen track
        // through the path parameter when measuring the entity's path.
        if (m_bUseEntityPath && track != 0)
            distance = path->GetDistance(path->GetPathT(distance, 0), track);
        return distance;
    };
    bool startAtEntity = false;
    bool endAtEntity = false;
    const float start = place(m_nStartPlace, m_startOperand, &startAtEntity);
    const float end = place(m_nEndPlace, m_endOperand, &endAtEntity);

    // The order of the places does not matter here: 30 to 12 and 12 to 30 both give 18.
    if (m_nResult == kAlongTrack)
        return mAbs(end - start);
    if (m_nResult != kStraight && m_nResult != kHorizontal)
        return -1.0f;
    auto position = [&](float distance, bool atEntity) {
        mVec3 at;
        if (atEntity)
            at = entity->GetLocalToWorld().position;
        else
            path->GetPosAtT(path->GetPathT(distance, track), track, &at);
        return at;
    };
    mVec3 difference;
    difference.Sub(position(end, endAtEntity), position(start, startAtEntity));
    // A difference of (3, 4, 12) measures 13 straight and 5 once z is cleared.
    if (m_nResult == kHorizontal)
        difference.z = 0.0f;
    return difference.Length();
}
