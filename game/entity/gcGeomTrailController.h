#pragma once
// The controller of a geometry trail sub-geometry: the fade of every
// sub-geometry controller and nothing of its own.
#include "game/entity/gcSubGeomController.h"

class gcGeomTrailController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcGeomTrailController, gcSubGeomController)
public:
    explicit gcGeomTrailController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // A block of version 1 holding the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;
};
