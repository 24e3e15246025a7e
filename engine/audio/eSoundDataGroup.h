/*
 * Binds the generic group template to eSoundData, adding no state or behaviour of its own.
 */
#pragma once
// The group of samples.
#include "core/cGroup.h"
#include "engine/audio/eSoundData.h"

class eSoundDataGroup : public cGroupT<eSoundData>
{
    C_REFLECTED_CLASS(eSoundDataGroup, cGroupT<eSoundData>)
public:
    explicit eSoundDataGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
