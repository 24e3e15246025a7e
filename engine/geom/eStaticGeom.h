#pragma once
// The base of scene objects that do not move: room geometry and static
// models. Every static geom carries geom flag 0x1000.
#include "engine/geom/eGeom.h"

class eStaticGeom : public eGeom
{
    C_REFLECTED_CLASS(eStaticGeom, eGeom)
public:
    explicit eStaticGeom(cBase* owner = nullptr) : eGeom(owner) { SetGeomFlagsOnOff(kFlagStatic, 0); }
    ~eStaticGeom() override = default;

    // A block of version 1 holding the eGeom block.
    bool Read(cFile& file, cMemPool* pool) override;
};
