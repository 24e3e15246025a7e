/*
 * Dispatches one of several controller operations to gcPlayer, which keeps the slots' state in
 * statics, so the effects reach beyond this action. Operands are evaluated only by the operations
 * that use them.
 */
#include "game/action/gcDoPlayerAssignController.h"

#include "core/cSaturate.h"
#include "game/entity/gcPlayer.h"

C_REFLECTED_TYPE(gcDoPlayerAssignController, "Player Assign Controller", 0x14B, &gcDoPlayerAssignController::New,
                 nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoPlayerAssignController::s_members[] = {
    gcNodeField<&gcDoPlayerAssignController::m_nOperation>(),
    gcNodeField<&gcDoPlayerAssignController::m_player>(),
    gcNodeField<&gcDoPlayerAssignController::m_argument>(),
};
// The operands are not walked: the walk passes the operation (which refers
// to nothing) in their places, so the action reports only itself.
constinit const uint8_t kAssignControllerWalk[] = {0, 0, 0};
constinit const gcNodeDescription gcDoPlayerAssignController::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 5), s_members, kAssignControllerWalk);
GC_NODE_FRAME_DEFINE(gcDoPlayerAssignController, gcAction)

float gcDoPlayerAssignController::Evaluate() const
{
    switch (m_nOperation)
    {
    case kNone:
        return 0.0f;
    case kAssignNew:
        // The slot number itself is the result, so slot 0 answers 0.0, the same as the operation
        // that does nothing.
        return static_cast<float>(gcPlayer::AssignNew());
    case kResetAll:
    case kResetKeepFirst:
        // Both resets share this call; the flag is true only for the one that spares the first
        // slot.
        gcPlayer::ResetControllers(m_nOperation == kResetKeepFirst);
        break;
    case kSetJoinParam:
    {
        const float argument = m_argument.Evaluate();
        const int32_t slot = cFloatToInt(m_player.Evaluate());
        // Guards the array write: slot 7 is stored, while -1 and 8 are dropped, still with a
        // result of 1.0.
        if (slot >= 0 && slot < gcPlayer::kNumPlayers)
            gcPlayer::s_fLocalJoinParam[slot] = argument;
        break;
    }
    case kSetController:
    {
        // Read into a local first, because C++ does not fix the order in which call arguments are
        // evaluated.
        const int32_t controller = cFloatToInt(m_argument.Evaluate());
        gcPlayer::SetController(cFloatToInt(m_player.Evaluate()), controller);
        break;
    }
    default:
        break;
    }
    return 1.0f;
}
