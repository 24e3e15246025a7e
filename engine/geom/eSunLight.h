#pragma once
// The sun light: lights the whole view from the direction and colour of the
// viewing camera's sun. So far its type, so that placed lights can tell it
// from the others.
#include "engine/geom/eLight.h"

class eSunLight : public eLight
{
    C_REFLECTED_CLASS(eSunLight, eLight)
public:
    explicit eSunLight(cBase* owner = nullptr) : eLight(owner) {}
    ~eSunLight() override = default;
};
