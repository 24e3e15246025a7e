#pragma once
// A capsule: the points within a radius of a segment along local z. Its
// geometry and its answers to the shape interface are not built yet; pair
// tests and the dispatch name the class.
#include "engine/collision/eShape.h"

class eCapsuleShape : public eShape
{
public:
    explicit eCapsuleShape(cBase* owner = nullptr) : eShape(owner) {}
};
