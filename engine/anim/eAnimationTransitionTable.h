#pragma once
// A transition table ("AnimationTransitionTables", "att"): the categories
// animations belong to and the crossfade times between them. So far only
// its type record: animations name their category through it.
#include "core/cObject.h"

class eAnimationTransitionCategory;

class eAnimationTransitionTable : public cObject
{
    C_REFLECTED_CLASS(eAnimationTransitionTable, cObject)
public:
    explicit eAnimationTransitionTable(cBase* owner = nullptr) : cObject(owner) {}
};
