#pragma once
// The base of every dynamic light (omni, spot, surface, spot-omni and sun
// lights). So far the replicated state that placed lights send; the light
// settings, culling and drawing come with the light kinds.
#include "engine/geom/eDynamicGeom.h"

class cInStream;
class cOutStream;

class eLight : public eDynamicGeom
{
    C_REFLECTED_CLASS(eLight, eDynamicGeom)
public:
    explicit eLight(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    ~eLight() override = default;

    // The light's replicated state; the kinds add theirs. The base has none
    // yet.
    virtual void Write(cOutStream&) const {}
    virtual void Read(cInStream&) {}
    using eDynamicGeom::Read;
};
