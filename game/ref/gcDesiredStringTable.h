#pragma once
// A reference to a string table (gcStringTable), resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter object 0.
// Reference block version 1.
#include "game/ref/gcStringTable.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredStringTable, gcStringTable, gcDesiredObjectHelper::kParam0, (1u << 1), false)
