#pragma once
// A stored colour curve.
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eGraphObject.h"

class eColorGraphObject : public eGraphObjectT<eColorGraph>
{
    C_REFLECTED_CLASS(eColorGraphObject, eGraphObject)
public:
    explicit eColorGraphObject(cBase* owner = nullptr) : eGraphObjectT(owner) {}
    ~eColorGraphObject() override;
};
