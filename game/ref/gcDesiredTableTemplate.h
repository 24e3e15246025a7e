#pragma once
// A reference to a table template (gcTableTemplate), resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter object 0.
// Reference block version 1.
#include "game/ref/gcTableTemplate.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredTableTemplate, gcTableTemplate, gcDesiredObjectHelper::kParam0, (1u << 1), false)
