/*
 * Binds the generic group template to eSoundGraph, adding no state or behaviour of its own.
 */
#pragma once
// The group of sound graphs.
#include "core/cGroup.h"
#include "engine/audio/eSoundGraph.h"

class eSoundGraphGroup : public cGroupT<eSoundGraph>
{
    C_REFLECTED_CLASS(eSoundGraphGroup, cGroupT<eSoundGraph>)
public:
    explicit eSoundGraphGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
