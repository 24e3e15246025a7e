#pragma once
// One crossfade rule of a transition category: how an animation of the
// category is entered when the animation being left belongs to the rule's
// from-category. A from-category with both halves empty is the rule for
// starting from nothing (or from an animation without a category); a table
// with sub-handle 0 stands for any category of that table. Rules are
// matched on the raw handle and sub-handle values.
#include "core/cBase.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"
#include "core/cTimeValue.h"

#include <cstdint>

class eAnimationTransitionCategory;
class eAnimationTransitionTable;

class eAnimationTransition : public cBase
{
    C_REFLECTED_CLASS(eAnimationTransition, cBase)
public:
    using tCategoryRef = cHandlePairT<eAnimationTransitionTable, cSubHandleT<eAnimationTransitionCategory>>;

    // Flag bits.
    static constexpr uint8_t kFlagMatchPhase = 0x01;  // may continue at the phase of the animation left
    static constexpr uint8_t kFlagCallerPhase = 0x02; // starts at the phase the caller passes

    explicit eAnimationTransition(cBase* owner = nullptr) : cBase(owner) {}
    ~eAnimationTransition() override = default;

    // A block of version 1: the flags, the blend time (ticks), the start
    // phase, the from-category's table reference and its sub-handle.
    // Another version or data that ends early is passed over and fails,
    // with the rule as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // The from-category as "table.category": "<none>" without a table,
    // "[???]" for a table that is gone, "( Unnamed )" for a table without a
    // name; the category part "<none>" for sub-handle 0 and "???" when the
    // sub-handle names no category of the table. At most
    // cHandle::kNameCapacity characters with the terminating zero are
    // written; a longer name is cut.
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then the from-category's table as a reference.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    uint8_t GetFlags() const { return m_flags; }
    cTimeValue GetBlendTime() const { return m_blendTime; }
    float GetStartPhase() const { return m_startPhase; }
    const tCategoryRef& GetFromCategory() const { return m_fromCategory; }

    uint8_t m_flags = kFlagMatchPhase;
    cTimeValue m_blendTime = 0;
    float m_startPhase = 0.0f;
    tCategoryRef m_fromCategory;
};
