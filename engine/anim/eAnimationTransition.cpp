/*
 * Loads, names, copies and visits one crossfade rule. Read gathers the block in locals and then
 * fills the members, whose from-category pairs a table handle with a sub-handle. GetName and
 * VisitReferences both work from that pair, the first for its text and the second for the object
 * it refers to.
 */
#include "engine/anim/eAnimationTransition.h"

#include "core/cReadBlock.h"
#include "engine/anim/eAnimationTransitionTable.h"

#include <cstring>

C_REFLECTED_TYPE(eAnimationTransition, "Animation Transition", 0x301, &eAnimationTransition::New, nullptr, nullptr,
                 0)

bool eAnimationTransition::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    uint8_t flags = 0;
    cTimeValue blendTime = 0;
    float startPhase = 0.0f;
    uint32_t sub = 0;
    cHandleT<eAnimationTransitionTable> table;
    if (block.GetVersion() != 1 || !block.Read(flags) || !block.Read(blendTime) || !block.Read(startPhase) ||
        !table.Read(block, cMemPool::GetPoolFromPtr(this)) || !block.Read(sub))
    {
        block.Skip();
        return false;
    }
    // Nothing above touches the members, so a block that fails part-way leaves the rule whole.
    // Both halves of the from-category change together here.
    m_flags = flags;
    m_blendTime = blendTime;
    m_startPhase = startPhase;
    m_fromCategory.GetOwnerHandle() = table;
    m_fromCategory.SetSubHandle(cSubHandleT<eAnimationTransitionCategory>(sub));
    return true;
}

void eAnimationTransition::GetName(char* out) const
{
    // The pair's own "table.category" text, cut to what a name buffer holds.
    char name[2 * cHandle::kNameCapacity + 8] = {};
    m_fromCategory.GetName(name, false, true);
    // The length stops one short of the capacity, which leaves room for the zero written last; out
    // must hold kNameCapacity characters.
    const size_t length = strnlen(name, cHandle::kNameCapacity - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

void eAnimationTransition::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eAnimationTransition*>(source);
    m_flags = other->m_flags;
    m_blendTime = other->m_blendTime;
    m_startPhase = other->m_startPhase;
    m_fromCategory = other->m_fromCategory;
}

void eAnimationTransition::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_fromCategory.Get(), mark, this, callback, user, pass);
}
