#pragma once
// A reference to a sound group (eSoundGroup), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block versions 1 and 2.
// A version-1 block's explicit object is kept, as version 2's is.
#include "engine/audio/eSoundGroup.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredSoundGroup, eSoundGroup, gcDesiredObjectHelper::kExplicit, (1u << 1) | (1u << 2), false)
