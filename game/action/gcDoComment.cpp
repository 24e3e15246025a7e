/*
 * Stores a comment's text and sets the commented-out flag again after each read and copy, so that
 * neither a block nor a source action can clear it.
 */
#include "game/action/gcDoComment.h"

C_REFLECTED_TYPE(gcDoComment, "Comment", 0x71, &gcDoComment::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoComment::s_members[] = {
    gcNodeField<&gcDoComment::m_text>(),
    gcNodeField<&gcDoComment::m_nOldLevel>(1, 1),
};
constinit const gcNodeDescription gcDoComment::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 2), s_members, nullptr, &gcDoComment::EndsAfterMembers, &gcDoComment::Convert);

// The flag is set after every read, also one that failed.
bool gcDoComment::Read(cFile& file, cMemPool*)
{
    const bool ok = gcNodeFrame::Read(*this, file, s_frame, [](cBase& node, cFile& f, cMemPool* p) {
        return static_cast<gcDoComment&>(node).gcAction::Read(f, p);
    });
    // The class's own CommentOut is empty, so the base version has to be named to reach the flag.
    gcAction::CommentOut(true);
    return ok;
}

void gcDoComment::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    gcAction::CommentOut(true);
    // Text and old level are copied only from another comment; a null source, this action itself
    // or another type leaves them alone.
    if (source && source != this && source->IsA(gcDoComment::Type()))
        gcNodeFrame::AssignCopy(*this, *source, s_frame);
}

void gcDoComment::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcNodeFrame::VisitReferences(*this, s_frame, mark, from, callback, user, pass);
}

void gcDoComment::Convert(cBase& node, uint32_t version)
{
    auto& comment = static_cast<gcDoComment&>(node);
    comment.gcAction::CommentOut(true);
    if (version != 1)
        return;
    // Any level but 0 and 1, negative ones included, counts as an alert: text "door" with level 2
    // becomes "door {Old} LogAlert".
    const char* suffix = comment.m_nOldLevel == 0 ? nullptr : comment.m_nOldLevel == 1 ? " {Old} LogInfo" : " {Old} LogAlert";
    if (!suffix)
        return;
    comment.m_text.Append(suffix);
}
