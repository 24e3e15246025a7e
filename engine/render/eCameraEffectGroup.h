#pragma once
// The group of camera effects; each is a file of its own.
#include "core/cGroup.h"
#include "engine/render/eCameraEffect.h"

class eCameraEffectGroup : public cGroupT<eCameraEffect>
{
    C_REFLECTED_CLASS(eCameraEffectGroup, cGroupT<eCameraEffect>)
public:
    explicit eCameraEffectGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
