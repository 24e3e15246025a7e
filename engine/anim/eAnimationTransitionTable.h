#pragma once
// A transition table ("AnimationTransitionTables", "att"): the categories
// animations belong to, each with the crossfade rules for entering it. An
// animation names its category by the table's handle and the category's
// sub-handle (its index in the low 16 bits and its own stored value, which
// the reference must match). Read-only once loaded.
#include "core/cBaseArray.h"
#include "core/cObject.h"
#include "engine/anim/eAnimationTransitionCategory.h"

class eAnimationTransitionTable : public cObject
{
    C_REFLECTED_CLASS(eAnimationTransitionTable, cObject)
public:
    explicit eAnimationTransitionTable(cBase* owner = nullptr) : cObject(owner) {}
    // The categories go with the table.
    ~eAnimationTransitionTable() override;

    // A block of version 1: the cObject part, then the categories. Another
    // version, a failing cObject part or data that ends early is passed over
    // and fails, leaving the name as it was and no categories.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // The cObject visit, then each category in order.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The categories by index, for pairs (cHandlePairT).
    int GetNumSubObjects() const { return m_categories.GetSize(); }
    eAnimationTransitionCategory* GetSubObject(int i) const
    {
        return i >= 0 && i < m_categories.GetSize() ? m_categories[i] : nullptr;
    }
    const cBaseArrayT<eAnimationTransitionCategory>& GetCategories() const { return m_categories; }

    cBaseArrayT<eAnimationTransitionCategory> m_categories{this};
};
