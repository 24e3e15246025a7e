/*
 * Compares the one status shared by the scoreboard service with the code stored in the node. The
 * status is read anew at each evaluation, so the answer can change between two calls without the
 * node changing.
 */
#include "game/value/gcValScoreboardStatus.h"

#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(gcValScoreboardStatus, "Scoreboard Status", 0xE8C0DECF, &gcValScoreboardStatus::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcValScoreboardStatus::s_members[] = {
    gcNodeField<&gcValScoreboardStatus::m_nStatusCode>(),
};
constinit const gcNodeDescription gcValScoreboardStatus::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValScoreboardStatus, gcValue)

float gcValScoreboardStatus::Evaluate() const
{
    return nwScoreboard::s_status == m_nStatusCode ? 1.0f : 0.0f;
}
