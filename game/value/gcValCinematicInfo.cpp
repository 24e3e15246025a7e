/*
 * Answers questions about streamed cinematics by splitting one selector number into an operation
 * and a place to search. Selector 0 stands apart and returns before any operand is evaluated. For
 * the others the operands are evaluated and the groups looked up anew on each call, with this
 * value passed along as the starting point of the search.
 */
#include "game/value/gcValCinematicInfo.h"

#include "core/cSaturate.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/camera/gcStreamedCinematicConfig.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/runtime/gcGame.h"

C_REFLECTED_TYPE(gcValCinematicInfo, "Cinematic Info", 0x1DD, &gcValCinematicInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValCinematicInfo::s_members[] = {
    gcNodeField<&gcValCinematicInfo::m_nSelector>(2),
    gcNodeField<&gcValCinematicInfo::m_first>(2),
    gcNodeField<&gcValCinematicInfo::m_second>(2),
};
constinit const gcNodeDescription gcValCinematicInfo::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValCinematicInfo, gcValue)

float gcValCinematicInfo::Evaluate() const
{
    if (m_nSelector == 0)
        return gcStreamedCinematic::IsFullscreenPlaying() ? 1.0f : 0.0f;
    // This guard also keeps the table index below in range: a selector of -1 would give a
    // remainder of -2.
    if (m_nSelector < 1 || m_nSelector > 9)
        return 0.0f;
    // 1, 4, 7: the owner; 2, 5, 8: the running map; 3, 6, 9: the game.
    static constexpr gcGame::gcFindStreamedCinematicContext kContexts[3] = {
        gcGame::kFindInOwner, gcGame::kFindInMap, gcGame::kFindInGame};
    // Counting from 0, the quotient picks the operation and the remainder the context: selector 6
    // becomes 5, so operation 1 (number of groups) in context 2 (the game).
    const int operation = (m_nSelector - 1) / 3;
    const auto context = kContexts[(m_nSelector - 1) % 3];
    const int32_t a = cFloatToInt(m_first.Evaluate());
    switch (operation)
    {
    case 0:
    {
        const int32_t b = cFloatToInt(m_second.Evaluate());
        const gcStreamedCinematicConfig* config = gcGame::FindStreamedCinematic(a, b, context, this);
        return config && config->GetCinematic().IsValid() ? 1.0f : 0.0f;
    }
    case 1:
    {
        const gcGame::gcConfigGroups* groups = gcGame::FindStreamedCinematicConfigGroups(context, this);
        return groups ? static_cast<float>(groups->GetSize()) : 0.0f;
    }
    default:
    {
        const gcGame::gcConfigGroups* groups = gcGame::FindStreamedCinematicConfigGroups(context, this);
        if (!groups || a < 0 || a >= groups->GetSize())
            return 0.0f;
        // A slot within the bounds may still be null, so the group is tested as well as the index.
        const gcStreamedCinematicConfigGroup* group = (*groups)[a];
        return group ? static_cast<float>(group->GetConfigs().GetSize()) : 0.0f;
    }
    }
}
