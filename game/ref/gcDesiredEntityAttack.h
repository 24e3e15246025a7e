#pragma once
// A reference to an entity attack (gcEntityAttack), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 2.
#include "game/entity/gcEntityAttack.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredEntityAttack, gcEntityAttack, gcDesiredObjectHelper::kExplicit, (1u << 2), false)
