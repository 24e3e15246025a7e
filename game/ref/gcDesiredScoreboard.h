#pragma once
// A reference to a scoreboard (nwScoreboard), resolved from the running frame, the
// explicit object or an owned relationship. Default source: the explicit object.
// Reference block version 1.
// Get with a type answers only an object of that type (callers ask for the
// kinds they can use).
#include "network/nwScoreboard.h"
#include "game/ref/gcDesiredObjectT.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredScoreboard, nwScoreboard, gcDesiredObjectHelper::kExplicit, (1u << 1), false,
                        // As GetObject, the object kept only when it derives from type.
                        cObject* Get(const cType* type, bool flag) const { return Resolve(type, flag); }
                        using gcDesiredObjectT::Get;)
