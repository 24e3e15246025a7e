#include "game/action/gcDoComment.h"

C_REFLECTED_TYPE(gcDoComment, "Comment", 0x71, &gcDoComment::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoComment::s_members[] = {
    gcNodeField<&gcDoComment::m_text>(),
    gcNodeField<&gcDoComment::m_nOldLevel>(1, 1),
};
constinit const gcNodeDescription gcDoComment::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), s_members, nullptr, &gcDoComment::EndsAfterMembers, &gcDoComment::Convert);
GC_NODE_FRAME_DEFINE(gcDoComment, gcAction)

void gcDoComment::Convert(cBase& node, uint32_t version)
{
    auto& comment = static_cast<gcDoComment&>(node);
    comment.gcAction::CommentOut(true);
    if (version != 1)
        return;
    const char* suffix = comment.m_nOldLevel == 0 ? nullptr : comment.m_nOldLevel == 1 ? " {Old} LogInfo" : " {Old} LogAlert";
    if (!suffix)
        return;
    comment.m_text.Append(suffix);
}
