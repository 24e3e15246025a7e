#pragma once
// The base of stored meshes (static and dynamic), each stored in a file of
// its own.
#include "core/cObject.h"

class eMesh : public cObject
{
    C_REFLECTED_CLASS(eMesh, cObject)
public:
    explicit eMesh(cBase* owner = nullptr) : cObject(owner) {}
    ~eMesh() override = default;
};
