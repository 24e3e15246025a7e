#pragma once
// A convex polyhedron. Its
// geometry and its answers to the shape interface are not built yet; pair
// tests and the dispatch name the class.
#include "engine/collision/eShape.h"

class eConvexHullShape : public eShape
{
public:
    explicit eConvexHullShape(cBase* owner = nullptr) : eShape(owner) {}
};
