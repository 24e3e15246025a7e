/*
 * Loading, copying and walking the shared members all run from one member table here, beside small
 * helpers for the derived actions. Derived Read and AssignCopy run the versions here first and
 * then their own table. Their walk instead calls VisitMembers once for each table, so the node
 * reports itself only once.
 */
#include "game/action/gcDoCameraMode.h"

#include "game/camera/gcCamera.h"
#include "game/ref/gcDesiredEntity.h"

C_REFLECTED_TYPE(gcDoCameraMode, "Camera Mode", 0x24F, nullptr, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoCameraMode::s_members[] = {
    gcNodeField<&gcDoCameraMode::m_camera>(),
    gcNodeField<&gcDoCameraMode::m_time>(),
    gcNodeField<&gcDoCameraMode::m_bOverrideMatch>(),
};
constinit const gcNodeDescription gcDoCameraMode::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);

bool gcDoCameraMode::Read(cFile& file, cMemPool*)
{
    // The qualified gcAction::Read call bypasses virtual dispatch; a plain call would land in the
    // derived Read and recurse.
    return gcNodeFrame::Read(*this, file, s_frame, [](cBase& node, cFile& f, cMemPool* p) {
        return static_cast<gcDoCameraMode&>(node).gcAction::Read(f, p);
    });
}

void gcDoCameraMode::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (source && source != this && source->IsA(gcDoCameraMode::Type()))
        gcNodeFrame::AssignCopy(*this, *source, s_frame);
}

void gcDoCameraMode::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcNodeFrame::VisitReferences(*this, s_frame, mark, from, callback, user, pass);
}

void gcDoCameraMode::VisitMembers(const gcNodeDescription& frame, unsigned mark, cVisitCallback callback, void* user,
                                  unsigned pass)
{
    for (int k = 0; k < frame.count; ++k)
    {
        // A walk order maps step to member: an order of 2, 0, 1 visits members[2] first. It
        // therefore needs an entry for each of the count steps.
        const gcNodeMember& member = frame.members[frame.walkOrder ? frame.walkOrder[k] : k];
        if (member.ops->visit)
            member.ops->visit(member.at(*this), mark, this, callback, user, pass);
    }
}

bool gcDoCameraMode::OverrideMatches(bool overrideMatch, const gcCamera& camera)
{
    return overrideMatch == camera.IsScriptLock();
}

cTimeValue gcDoCameraMode::GetTransitionTime() const
{
    // 1.5 seconds give 900 ticks, while 0.001 seconds give 0.6, which truncates to 0 and so makes
    // a cut.
    return cTimeValue::FromSeconds(m_time.Evaluate());
}

cHandleT<gcEntity> gcDoCameraMode::FindEntity(const gcDesiredEntity& reference)
{
    const cHandleT<gcEntity> handle(reference.Get(true));
    return handle.Get() ? handle : cHandleT<gcEntity>();
}
