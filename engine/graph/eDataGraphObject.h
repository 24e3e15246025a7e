#pragma once
// A stored float curve.
#include "engine/graph/eDataGraph.h"
#include "engine/graph/eGraphObject.h"

class eDataGraphObject : public eGraphObjectT<eDataGraph>
{
    C_REFLECTED_CLASS(eDataGraphObject, eGraphObject)
public:
    explicit eDataGraphObject(cBase* owner = nullptr) : eGraphObjectT(owner) {}
    ~eDataGraphObject() override;
};
