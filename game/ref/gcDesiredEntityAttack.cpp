/*
 * Registers the reflected type with gcDesiredEntityAttack::New as its creation function.
 */
#include "game/ref/gcDesiredEntityAttack.h"

C_REFLECTED_TYPE(gcDesiredEntityAttack, "Desired EntityAttack", 0x1CF, &gcDesiredEntityAttack::New, nullptr, nullptr, 0)
