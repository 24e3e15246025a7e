#pragma once
// A skin: lists of material sets, surface-property sets and collision-mask
// sets that a model chooses among by index ("Skins", "skn"). So far only its
// type record: the lists come with the skins.
#include "core/cObject.h"

class eSkin : public cObject
{
    C_REFLECTED_CLASS(eSkin, cObject)
public:
    explicit eSkin(cBase* owner = nullptr) : cObject(owner) {}
};
