/*
 * Applies one operation to the shared mouse state. A drag spans several runs: one begins it at the
 * current cursor position, others update it as the cursor moves, and a last one ends it.
 */
#include "game/action/gcDoMouseOp.h"

#include "engine/input/eInputMouse.h"
#include "engine/material/eMaterial.h"
#include "engine/sprite/eSprite.h"
#include "game/runtime/gcGame.h"

C_REFLECTED_TYPE(gcDoMouseOp, "Mouse Operation", 0x20c, &gcDoMouseOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoMouseOp::s_members[] = {
    gcNodeField<&gcDoMouseOp::m_nOperation>(),
    gcNodeField<&gcDoMouseOp::m_nDragColor>(),
    gcNodeField<&gcDoMouseOp::m_dragMaterial>(),
    gcNodeField<&gcDoMouseOp::m_cursor>(2),
};
constinit const gcNodeDescription gcDoMouseOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoMouseOp, gcAction)

float gcDoMouseOp::Evaluate() const
{
    eInputMouse::eInputState& mouse = eInputMouse::s_state;
    // Read afresh on each run, so a drag follows the cursor only as often as an update runs.
    const mVec2 cursor(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    switch (m_nOperation)
    {
    case kBeginDrag:
        eInputMouse::BeginDrag(cursor, eColor(m_nDragColor), m_dragMaterial);
        break;
    case kUpdateDrag:
        eInputMouse::UpdateDrag(cursor);
        break;
    case kEndDrag:
        eInputMouse::EndDrag();
        break;
    case kSetCursor:
        eInputMouse::SetCursor(cHandleT<eSprite>(m_cursor.Get(false)));
        break;
    case kDefaultCursor:
    {
        const gcGame* game = gcGame::Get();
        // Without a game there is no default sprite to ask for, so an empty handle is set.
        eInputMouse::SetCursor(game ? game->GetCursor() : cHandleT<eSprite>());
        break;
    }
    case kHideCursor:
        ++mouse.hideCount;
        break;
    case kShowCursor:
        // Nothing stops the count at zero: a show with no earlier hide takes it from 0 to -1, and
        // the next hide only brings it back to 0.
        --mouse.hideCount;
        break;
    default:
        break;
    }
    return 0.0f;
}
