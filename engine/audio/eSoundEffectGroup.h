/*
 * Binds the generic group template to eSoundEffect, adding no state or behaviour of its own.
 */
#pragma once
// The group of sound effects.
#include "core/cGroup.h"
#include "engine/audio/eSoundEffect.h"

class eSoundEffectGroup : public cGroupT<eSoundEffect>
{
    C_REFLECTED_CLASS(eSoundEffectGroup, cGroupT<eSoundEffect>)
public:
    explicit eSoundEffectGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
