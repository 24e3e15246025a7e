#pragma once
// A light placed in the world ("Lights", "lte"). So far only its type
// record: the light kinds, their shadows and their updates come with the
// lights.
#include "core/cObject.h"

class eLightInstance : public cObject
{
    C_REFLECTED_CLASS(eLightInstance, cObject)
public:
    explicit eLightInstance(cBase* owner = nullptr) : cObject(owner) {}
};
