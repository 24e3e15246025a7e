#pragma once
// A portal: the planar opening between two rooms of a room set, looked
// through by culls and switched on and off by scripts ("Portals", "prt"). So
// far only its type record: its shape, rooms and culling come with the
// world's portals.
#include "core/cObject.h"

class ePortal : public cObject
{
    C_REFLECTED_CLASS(ePortal, cObject)
public:
    explicit ePortal(cBase* owner = nullptr) : cObject(owner) {}
};
