/*
 * Binds the generic group template to eSoundGroup, adding no state or behaviour of its own.
 */
#pragma once
// The group of sound groups.
#include "core/cGroup.h"
#include "engine/audio/eSoundGroup.h"

class eSoundGroupGroup : public cGroupT<eSoundGroup>
{
    C_REFLECTED_CLASS(eSoundGroupGroup, cGroupT<eSoundGroup>)
public:
    explicit eSoundGroupGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
