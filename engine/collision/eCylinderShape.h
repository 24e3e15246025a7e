#pragma once
// A cylinder along local z. Its
// geometry and its answers to the shape interface are not built yet; pair
// tests and the dispatch name the class.
#include "engine/collision/eShape.h"

class eCylinderShape : public eShape
{
public:
    explicit eCylinderShape(cBase* owner = nullptr) : eShape(owner) {}
};
