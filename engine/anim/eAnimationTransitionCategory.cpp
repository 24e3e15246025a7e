/*
 * Loads, copies and visits a transition category together with the rules it holds. Read leaves the
 * frame of the block to eReadNamedBlock and supplies two callbacks, one for the category's own
 * fields and one that undoes a partial read.
 */
#include "engine/anim/eAnimationTransitionCategory.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/anim/eReadNamedBlock.h"

C_REFLECTED_TYPE(eAnimationTransitionCategory, "Animation Transition Category", 0x2FE,
                 &eAnimationTransitionCategory::New, nullptr, nullptr, 0)

eAnimationTransitionCategory::~eAnimationTransitionCategory()
{
    m_transitions.RemoveAll();
}

bool eAnimationTransitionCategory::Read(cFile& file, cMemPool* pool)
{
    cTimeValue doneLeadTime = 0;
    uint32_t sub = 0;
    const auto fields = [&](cReadBlock& block) {
        // The order of the operands is the stored order, and the first failure stops the reading.
        return block.Read(doneLeadTime) && m_transitions.Read(block) && block.Read(sub);
    };
    // The rules are read straight into the member, unlike the two locals, so a failure has to
    // empty them.
    if (!eReadNamedBlock(*this, file, pool, fields, [&] { m_transitions.RemoveAll(); }))
        return false;
    m_doneLeadTime = doneLeadTime;
    m_subHandle = sub;
    return true;
}

void eAnimationTransitionCategory::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eAnimationTransitionCategory*>(source);
    cNamed::AssignCopy(other);
    m_doneLeadTime = other->m_doneLeadTime;
    m_transitions = other->m_transitions;
    m_subHandle = other->m_subHandle;
}

void eAnimationTransitionCategory::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                   unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0, n = m_transitions.GetSize(); i < n; ++i)
        cObject::VisitReference(m_transitions[i], mark, this, callback, user, pass);
}
