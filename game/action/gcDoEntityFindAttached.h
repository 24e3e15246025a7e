#pragma once
// Walks the ring of entities attached together: the children of a reference
// entity, or the reference entity with its siblings. The qualifying members
// (not marked for destruction, of the asked activity, through a category or
// template filter) are listed, at most kMaxListed, in walking order, and
// offered one at a time to Iterate, which says whether the walk goes on.
//
//   gcDoEntityForEachAttached runs a body once per listed entity, each as
//   the frame's iterator, with the loop rules of the frame (break, continue,
//   return).
//   gcDoEntityFindAttached keeps the first suitable entity in one of the
//   frame's object slots: 0 when it found one, 1 when not.
//
// An entity that hangs from nothing has no sibling links: as the reference
// of relation 1 it forms a ring of itself alone. No walk follows an empty
// link.
#include "core/cArray.h"
#include "core/cEnumeration.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;

class gcDoEntityFindAttachedBase : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityFindAttachedBase, gcAction)
    GC_NODE_FRAME(gcDoEntityFindAttachedBase)
public:
    static constexpr int kMaxListed = 32;

    // Relations.
    enum : int32_t
    {
        kChildren = 0,
        kSiblings = 1,
    };
    // Filters.
    enum : int32_t
    {
        kAnyCategory = 0,
        kAllCategories = 1,
        kTemplate = 2,
        kNoFilter = 3,
    };
    // Activities.
    enum : int32_t
    {
        kActiveOnly = 0,
        kInactiveOnly = 1,
        kEither = 2,
    };

    explicit gcDoEntityFindAttachedBase(cBase* owner = nullptr);

    // Whether the walk goes on after candidate; start is where it began.
    virtual bool Iterate(gcEvent::gcLoop& loop, gcEntity* candidate, gcEntity* start) const = 0;

    // Fills out with the qualifying members of the ring holding start, in
    // walking order, at most max of them; answers how many.
    int BuildAttachedList(gcEntity* start, gcEntity** out, int max) const;
    // The entity where the walk starts: the reference entity's first child
    // (relation 0) or the reference entity itself (relation 1); null for
    // another relation or when there is none.
    gcEntity* GetStart() const;
    // Lists the ring from the start and offers the list to Iterate.
    void Walk(gcEvent::gcLoop& loop) const;

    // The members, in declaration order.
    int32_t m_nRelation = kChildren;
    gcDesiredEntity m_entity;
    int32_t m_nFilter = kNoFilter;
    int32_t m_nActivity = kEither;
    int32_t m_nDirection = 0;
    gcDesiredEntityTemplate m_template;
    cArray<cEnumerationValue> m_categories;

    // The categories as stored: a u32 count, then that many pairs (a
    // stored enumeration handle and an entry word); the array is sized in
    // the node's pool first. Shared with the world-wide loop.
    static bool ReadCategories(void* member, cReadBlock& block, cMemPool*);
    static void CopyCategories(void* member, const void* source);
    static void VisitCategories(void* member, unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                unsigned pass);
    static constexpr gcNodeMemberOps kCategoryOps = {&ReadCategories, &CopyCategories, &VisitCategories};
    template <auto P>
    static constexpr gcNodeMember CategoryField(uint8_t firstVersion = 0)
    {
        return {gcNodeMemberKind::kPlain, firstVersion, 31, false, &gcNodeFrame::MemberOf<P>::At, &kCategoryOps,
                nullptr};
    }

protected:
    // The walk of a derived class: the base's (its callback and members),
    // then the members of the derived frame.
    static void VisitDerived(cBase& node, const gcNodeDescription& frame, unsigned mark, cBase* from,
                             cVisitCallback callback, void* user, unsigned pass);

private:
    bool Qualifies(const gcEntity& entity) const;
};

class gcDoEntityForEachAttached : public gcDoEntityFindAttachedBase
{
    C_REFLECTED_CLASS(gcDoEntityForEachAttached, gcDoEntityFindAttachedBase)
public:
    static const gcNodeMember s_members[];
    static const gcNodeDescription s_frame;
    const gcNodeDescription* GetFrame() const override { return &s_frame; }
    // Its own block (version 1) holds the base's block, then the body.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    explicit gcDoEntityForEachAttached(cBase* owner = nullptr) : gcDoEntityFindAttachedBase(owner), m_body(this) {}

    // The body's last value; 0 when it never ran.
    float Evaluate() const override;
    // One pass of the body with candidate as the iterator.
    bool Iterate(gcEvent::gcLoop& loop, gcEntity* candidate, gcEntity* start) const override;

    gcExpressionList m_body;
};

class gcDoEntityFindAttached : public gcDoEntityFindAttachedBase
{
    C_REFLECTED_CLASS(gcDoEntityFindAttached, gcDoEntityFindAttachedBase)
public:
    static const gcNodeMember s_members[];
    static const gcNodeDescription s_frame;
    const gcNodeDescription* GetFrame() const override { return &s_frame; }
    // Its own block (version 1) holds the base's block, then the slot.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    explicit gcDoEntityFindAttached(cBase* owner = nullptr) : gcDoEntityFindAttachedBase(owner) {}

    // Empties the slot, then stores the first suitable entity there: 0 when
    // the slot holds one afterwards, 1 when it stayed empty. A slot outside
    // 0 to 4 names no slot: nothing is stored or emptied, and the value is 1.
    float Evaluate() const override;
    // Children: the first listed one is the result. Siblings: the reference
    // entity itself is passed over.
    bool Iterate(gcEvent::gcLoop& loop, gcEntity* candidate, gcEntity* start) const override;

    int32_t m_nSlot = 0;
};
