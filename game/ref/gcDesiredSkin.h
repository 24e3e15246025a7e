#pragma once
// A reference to a skin (eSkin), resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter object 0.
// Reference block version 2.
#include "engine/material/eSkin.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredSkin, eSkin, gcDesiredObjectHelper::kParam0, (1u << 2), false)
