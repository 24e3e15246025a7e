#pragma once
// The group of DSP effects: reverbs and filters alike, under the base
// type's folder and extension ("dsp", although filters register "dsf").
#include "core/cGroup.h"
#include "engine/audio/eSoundDSP.h"

class eSoundDSPGroup : public cGroupT<eSoundDSP>
{
    C_REFLECTED_CLASS(eSoundDSPGroup, cGroupT<eSoundDSP>)
public:
    explicit eSoundDSPGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
