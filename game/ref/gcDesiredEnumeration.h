#pragma once
// A reference to an enumeration (not one of its entries) (cEnumeration), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 1.
#include "core/cEnumeration.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredEnumeration, cEnumeration, gcDesiredObjectHelper::kExplicit, (1u << 1), false)
