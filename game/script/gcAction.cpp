/*
 * Loads and copies the one flag an action adds to an expression.
 */
#include "game/script/gcAction.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcAction, "Action", 0x6B, nullptr, nullptr, nullptr, 0)

bool gcAction::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 3, [&](cReadBlock& block) {
        bool commentedOut = false;
        if (!gcExpression::Read(file, pool) || !block.Read(commentedOut))
            return false;
        // Assigned only after both reads succeed, so a failed read leaves the flag as it was.
        m_bCommentedOut = commentedOut;
        return true;
    });
}

void gcAction::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcAction::Type()))
        m_bCommentedOut = static_cast<const gcAction*>(source)->m_bCommentedOut;
}
