#pragma once
// A category of a transition table: the crossfade rules for entering an
// animation of the category, keyed by the category of the animation being
// left, and how long before its end such an animation counts as done.
#include "core/cBaseArray.h"
#include "core/cNamed.h"
#include "core/cTimeValue.h"
#include "engine/anim/eAnimationTransition.h"

#include <cstdint>

class eAnimationTransitionCategory : public cNamed
{
    C_REFLECTED_CLASS(eAnimationTransitionCategory, cNamed)
public:
    // The done-lead and blend time used where no rule gives one.
    static constexpr int kDefaultTime = cTimeValue::TICKS_PER_SECOND / 6;

    explicit eAnimationTransitionCategory(cBase* owner = nullptr) : cNamed(owner) {}
    // The rules go with the category.
    ~eAnimationTransitionCategory() override;

    // A block of version 1: the name, the done-lead time (ticks), the rules
    // and the sub-handle. Another version, a failing name part or data that
    // ends early is passed over and fails, with the name and times as they
    // were and no rules.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits each rule.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    uint32_t GetSubHandleValue() const { return m_subHandle; }
    cTimeValue GetDoneLeadTime() const { return m_doneLeadTime; }
    const cBaseArrayT<eAnimationTransition>& GetTransitions() const { return m_transitions; }

    cTimeValue m_doneLeadTime = kDefaultTime;
    cBaseArrayT<eAnimationTransition> m_transitions{this};
    uint32_t m_subHandle = 0;
};
