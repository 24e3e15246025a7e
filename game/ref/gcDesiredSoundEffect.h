#pragma once
// A reference to a sound effect (eSoundEffect), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block versions 1 and 2, both read whole: the explicit object a
// version-1 block stores is kept (passed over, the reference would name no
// effect).
#include "engine/audio/eSoundEffect.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredSoundEffect, eSoundEffect, gcDesiredObjectHelper::kExplicit, (1u << 1) | (1u << 2), false)
