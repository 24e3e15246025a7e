/*
 * Loads, copies and visits a transition table, passing the work on to its categories. Read shares
 * eReadNamedBlock with the categories, whose own rules are read as part of the array.
 */
#include "engine/anim/eAnimationTransitionTable.h"

#include "core/cReadBlock.h"
#include "engine/anim/eReadNamedBlock.h"

C_REFLECTED_TYPE(eAnimationTransitionTable, "Animation Transition Table", 0x2FB, &eAnimationTransitionTable::New,
                 "AnimationTransitionTables", "att", 1)

eAnimationTransitionTable::~eAnimationTransitionTable()
{
    m_categories.RemoveAll();
}

bool eAnimationTransitionTable::Read(cFile& file, cMemPool* pool)
{
    const auto fields = [&](cReadBlock& block) { return m_categories.Read(block); };
    // A failure can come after some categories were read; emptying the array keeps a partial table
    // from being used.
    return eReadNamedBlock(*this, file, pool, fields, [&] { m_categories.RemoveAll(); });
}

void eAnimationTransitionTable::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const eAnimationTransitionTable*>(source);
    cObject::operator=(*other);
    m_categories = other->m_categories;
}

void eAnimationTransitionTable::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Visited by index, the same index that GetSubObject takes; empty slots are passed on as null.
    for (int i = 0, n = m_categories.GetSize(); i < n; ++i)
        cObject::VisitReference(m_categories[i], mark, this, callback, user, pass);
}
