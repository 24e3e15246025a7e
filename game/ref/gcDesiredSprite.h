#pragma once
// A reference to a sprite (eSprite), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 1.
#include "engine/sprite/eSprite.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredSprite, eSprite, gcDesiredObjectHelper::kExplicit, (1u << 1), false)
