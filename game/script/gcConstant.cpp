/*
 * Registers the constant type; the number-object template supplies its behaviour.
 */
#include "game/script/gcConstant.h"

C_REFLECTED_TYPE(gcConstant, "Constant", 0x7B, &gcConstant::New, "Constants", "k", 5)
