/*
 * Walks the children or siblings of a reference entity, filters them, and either runs an action on
 * each or stores the first match in an event slot. The shared base picks the starting entity,
 * collects the qualifying entities into a fixed local array and passes them one by one to Iterate,
 * which each derived action overrides and which returns false to stop. A derived record nests the
 * base's record, so reading, copying and visiting handle the base part as well as the derived
 * members.
 */
#include "game/action/gcDoEntityFindAttached.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"

// The base is registered without a factory function, as only the two derived actions can be
// created.
C_REFLECTED_TYPE(gcDoEntityFindAttachedBase, "Entity Find Attached Base", 0x157, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcDoEntityForEachAttached, "Entity For Each Attached", 0x15A, &gcDoEntityForEachAttached::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcDoEntityFindAttached, "Entity Find Attached", 0x159, &gcDoEntityFindAttached::New, nullptr,
                 nullptr, 0)

// Record order: the reference entity comes before the relation.
constinit const gcNodeMember gcDoEntityFindAttachedBase::s_members[] = {
    gcNodeField<&gcDoEntityFindAttachedBase::m_entity>(),
    gcNodeField<&gcDoEntityFindAttachedBase::m_nRelation>(),
    gcNodeField<&gcDoEntityFindAttachedBase::m_nFilter>(),
    gcNodeField<&gcDoEntityFindAttachedBase::m_nActivity>(),
    gcNodeField<&gcDoEntityFindAttachedBase::m_nDirection>(),
    gcNodeField<&gcDoEntityFindAttachedBase::m_template>(),
    gcDoEntityFindAttachedBase::CategoryField<&gcDoEntityFindAttachedBase::m_categories>(),
};
constinit const gcNodeDescription gcDoEntityFindAttachedBase::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), gcDoEntityFindAttachedBase::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityFindAttachedBase, gcAction)

gcDoEntityFindAttachedBase::gcDoEntityFindAttachedBase(cBase* owner)
    : gcAction(owner), m_entity(this), m_template(this)
{
}

bool gcDoEntityFindAttachedBase::ReadCategories(void* member, cReadBlock& block, cMemPool*)
{
    auto& categories = *static_cast<cArray<cEnumerationValue>*>(member);
    uint32_t count = 0;
    // Each category is a stored handle and a word: 8 bytes at the least.
    if (!block.Read(count) || !block.CanHold(count, 8))
        return false;
    categories.SetSize(static_cast<int>(count));
    // A short list fails here, before the block read below writes count elements into it.
    if (categories.GetSize() != static_cast<int>(count))
        return false;
    // An empty list skips the read, since it may have no storage to read into.
    return count == 0 || block.Read(static_cast<int>(count), categories.GetData());
}

void gcDoEntityFindAttachedBase::CopyCategories(void* member, const void* source)
{
    *static_cast<cArray<cEnumerationValue>*>(member) = *static_cast<const cArray<cEnumerationValue>*>(source);
}

void gcDoEntityFindAttachedBase::VisitCategories(void* member, unsigned mark, cBase* from, cVisitCallback callback,
                                                 void* user, unsigned pass)
{
    const auto& categories = *static_cast<const cArray<cEnumerationValue>*>(member);
    for (int i = 0; i < categories.GetSize(); ++i)
        if (cObject* enumeration = categories[i].Get())
            cObject::VisitReference(enumeration, mark, from, callback, user, pass);
}

void gcDoEntityFindAttachedBase::VisitDerived(cBase& node, const gcNodeDescription& frame, unsigned mark, cBase* from,
                                              cVisitCallback callback, void* user, unsigned pass)
{
    // The base's members are visited through its own description, then the derived ones through
    // the description passed in. Leaving out either part would hide references from the visitor.
    gcNodeFrame::VisitReferences(node, s_frame, mark, from, callback, user, pass);
    for (int k = 0; k < frame.count; ++k)
    {
        const gcNodeMember& member = frame.members[k];
        // Member types that hold no references have no visit function.
        if (member.ops->visit)
            member.ops->visit(member.at(node), mark, &node, callback, user, pass);
    }
}

bool gcDoEntityFindAttachedBase::Qualifies(const gcEntity& entity) const
{
    if (entity.IsMarkedForDestroy())
        return false;
    // An activity setting other than these two accepts active and inactive entities alike.
    if ((m_nActivity == kActiveOnly && !entity.IsActive()) || (m_nActivity == kInactiveOnly && entity.IsActive()))
        return false;
    switch (m_nFilter)
    {
    case kAnyCategory:
        return entity.HasAnyCategory(m_categories.GetSize(), m_categories.GetData());
    case kAllCategories:
        return entity.HasAllCategories(m_categories.GetSize(), m_categories.GetData());
    case kTemplate:
        // Compares identity: the entity must use this very template, not one with equal contents.
        return entity.GetTemplate().Get() == m_template.Get(true);
    default:
        // Any other filter value lets every entity through that passed the tests above.
        return true;
    }
}

int gcDoEntityFindAttachedBase::BuildAttachedList(gcEntity* start, gcEntity** out, int max) const
{
    int count = 0;
    if (!start || max <= 0)
        return 0;
    gcEntity* entity = start;
    // The start is tested first and the walk ends at null or back at the start, so it copes with
    // open and circular sibling lists. In a ring A, B, C starting at A, direction 0 visits A, B, C
    // and any other value visits A, C, B.
    do
    {
        if (Qualifies(*entity))
        {
            out[count++] = entity;
            // Only qualifying entities count toward the limit, and stopping here keeps the next
            // write inside the array.
            if (count >= max)
                break;
        }
        entity = m_nDirection == 0 ? entity->GetNextSibling() : entity->GetPrevSibling();
    } while (entity && entity != start);
    return count;
}

gcEntity* gcDoEntityFindAttachedBase::GetStart() const
{
    gcEntity* reference = m_entity.Get(true);
    if (!reference)
        return nullptr;
    // A reference without children gives null, which Walk treats as nothing to do.
    if (m_nRelation == kChildren)
        return reference->GetFirstChild();
    // The sibling walk begins at the reference itself, so it is one of the candidates. Iterate
    // decides whether to use it.
    if (m_nRelation == kSiblings)
        return reference;
    return nullptr;
}

void gcDoEntityFindAttachedBase::Walk(gcEvent::gcLoop& loop) const
{
    gcEntity* const start = GetStart();
    if (!start)
        return;
    // The candidates are collected before any is handed out, so an action that attaches or
    // detaches entities does not alter the path of the walk. Qualifying entities beyond kMaxListed
    // are not visited.
    gcEntity* listed[kMaxListed];
    const int count = BuildAttachedList(start, listed, kMaxListed);
    for (int i = 0; i < count; ++i)
        if (!Iterate(loop, listed[i], start))
            break;
}

// ---------------------------------------------------------------------------

constinit const gcNodeMember gcDoEntityForEachAttached::s_members[] = {
    gcNodeField<&gcDoEntityForEachAttached::m_body>(),
};
constinit const gcNodeDescription gcDoEntityForEachAttached::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoEntityForEachAttached::s_members);

bool gcDoEntityForEachAttached::Read(cFile& file, cMemPool*)
{
    return gcNodeFrame::Read(*this, file, s_frame, [](cBase& node, cFile& f, cMemPool* p) {
        // The qualified call bypasses virtual dispatch. A plain Read would come back to this
        // override and recurse without end.
        return static_cast<gcDoEntityForEachAttached&>(node).gcDoEntityFindAttachedBase::Read(f, p);
    });
}

void gcDoEntityForEachAttached::AssignCopy(const cBase* source)
{
    // The base part is copied first. The derived members follow only when the source is another
    // object of this type, because the cast to its members would otherwise be wrong.
    gcDoEntityFindAttachedBase::AssignCopy(source);
    if (source && source != this && source->IsA(Type()))
        gcNodeFrame::AssignCopy(*this, *source, s_frame);
}

void gcDoEntityForEachAttached::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                unsigned pass)
{
    VisitDerived(*this, s_frame, mark, from, callback, user, pass);
}

float gcDoEntityForEachAttached::Evaluate() const
{
    gcEvent::gcLoop loop;
    Walk(loop);
    // With no candidates this is the result of a loop that made no pass.
    return loop.GetResult();
}

// Ignores the start argument, so with the sibling relation the body runs for the reference entity
// too.
bool gcDoEntityForEachAttached::Iterate(gcEvent::gcLoop& loop, gcEntity* candidate, gcEntity*) const
{
    return loop.Pass(candidate, m_body);
}

// ---------------------------------------------------------------------------

constinit const gcNodeMember gcDoEntityFindAttached::s_members[] = {
    gcNodeField<&gcDoEntityFindAttached::m_nSlot>(),
};
constinit const gcNodeDescription gcDoEntityFindAttached::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoEntityFindAttached::s_members);

bool gcDoEntityFindAttached::Read(cFile& file, cMemPool*)
{
    return gcNodeFrame::Read(*this, file, s_frame, [](cBase& node, cFile& f, cMemPool* p) {
        return static_cast<gcDoEntityFindAttached&>(node).gcDoEntityFindAttachedBase::Read(f, p);
    });
}

void gcDoEntityFindAttached::AssignCopy(const cBase* source)
{
    gcDoEntityFindAttachedBase::AssignCopy(source);
    if (source && source != this && source->IsA(Type()))
        gcNodeFrame::AssignCopy(*this, *source, s_frame);
}

void gcDoEntityFindAttached::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                             unsigned pass)
{
    VisitDerived(*this, s_frame, mark, from, callback, user, pass);
}

float gcDoEntityFindAttached::Evaluate() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    // Clearing the slot first keeps an entity left from earlier use from passing for a match. If
    // the slot cannot be set, the search is skipped and reported as not found.
    if (!gcEntityAction::SetSlot(data, m_nSlot, nullptr))
        return 1.0f;
    {
        gcEvent::gcLoop loop;
        Walk(loop);
    }
    // The value is 0 when an entity was found and 1 when none was, the reverse of a usual truth
    // value.
    return gcEntityAction::GetSlot(data, m_nSlot) ? 0.0f : 1.0f;
}

bool gcDoEntityFindAttached::Iterate(gcEvent::gcLoop&, gcEntity* candidate, gcEntity* start) const
{
    // For siblings the start is the reference entity and is passed over: among A, B, C with
    // reference A, the match is B. For children the start is the first child, a proper candidate
    // that must not be skipped.
    if (m_nRelation != kChildren && candidate == start)
        return true;
    gcEntityAction::SetSlot(gcEvent::GetCurStackData(), m_nSlot, candidate);
    // Ends the walk at the first match, so later candidates cannot overwrite the slot.
    return false;
}
