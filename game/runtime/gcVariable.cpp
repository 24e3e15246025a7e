/*
 * Registers the replicated number type with the reflection system under its name, group and
 * extension.
 */
#include "game/runtime/gcVariable.h"

C_REFLECTED_TYPE(gcVariable, "Variable", 0x79, &gcVariable::New, "Variables", "kv", 4)
