/*
 * Moves an entity to a pose computed for the step. Move runs the base's part first, obtains the
 * wanted pose, may pull its height toward a followed path, cancels very small shifts and hands the
 * result to ApplyMovement. The two Read methods accept one block version and skip the block on
 * failure.
 */
#include "game/entity/gcSimpleController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/world/ePath.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"

// Both carry the template's display name, as the content knows them.
C_REFLECTED_TYPE(gcSimpleController, "Simple Controller Template", 0xF4, &gcSimpleController::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcSimpleControllerTemplate, "Simple Controller Template", 0xF3, &gcSimpleControllerTemplate::New,
                 nullptr, nullptr, 0)

namespace
{
constexpr unsigned kSimpleVersion = 1;
} // namespace

bool gcSimpleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kSimpleVersion, true);
    if (block.GetVersion() != kSimpleVersion || !gcEntityController::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

bool gcSimpleControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kSimpleVersion, true);
    if (block.GetVersion() != kSimpleVersion || !gcEntityControllerTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcSimpleController::Move(cTimeValue step)
{
    // A step of zero or less does nothing at all, not even the base's part.
    if (static_cast<int>(step) <= 0)
        return;
    gcEntityController::Move(step);
    gcEntity* entity = GetEntity();
    gcEntityControllerCommonState* state = entity ? entity->GetCommonControllerState() : nullptr;
    if (!state)
        return;
    // UpdateLocalToWorld brings the model's frame up to date before it reads
    // the entity's pose.
    mOCS pose;
    UpdateLocalToWorld(step, &pose, nullptr);

    constexpr uint32_t kPathHeight = gcEntityControllerCommonState::kFollowingPath |
                                     gcEntityControllerCommonState::kPathSnapHeight;
    // Comparing with the whole mask demands both flags; a plain non-zero test would let either one
    // alone change the height.
    if ((state->m_flags & kPathHeight) == kPathHeight)
    {
        const ePathController& follower = state->m_pathController;
        if (const ePath* path = follower.m_path.Get())
        {
            // The follower stores a distance along the path, but positions are looked up by
            // parameter, so it is converted first.
            const float t = path->GetPathT(follower.m_currentDistance, 0);
            mVec3 point;
            path->GetPosAtT(t, 0, &point);
            const eDynamicModel* model = entity->GetModel();
            const float snapHeight = model ? model->GetColliderSnapHeight() : 0.0f;
            // The second weight is 1 - 0.85 as single precision gives it,
            // a hair under 0.15f; tuned paths depend on this exact blend.
            const float keep = kPathHeightKeep;
            const float take = 1.0f - keep;
            // Only z is blended, and the weights ignore the step's length. With 0.85 kept, a pose
            // at 10, a path point at 19 and a snap height of 1 give 8.5 + 3 = 11.5.
            pose.position.z = keep * pose.position.z + take * (point.z + snapHeight);
        }
    }

    const mVec3& current = entity->GetLocalToWorld().position;
    mVec3 move;
    move.Sub(pose.position, current);
    // Compares squared lengths, after the height blend so that it counts too. A still entity keeps
    // its exact position, yet the pose's orientation is still applied.
    if (move.Dot(move) <= kStillMoveSquared)
        pose.position = current;
    ApplyMovement(step, pose);
}
