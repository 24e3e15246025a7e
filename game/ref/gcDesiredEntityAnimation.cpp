/*
 * Registers the reflected type with gcDesiredEntityAnimation::New as its creation function.
 */
#include "game/ref/gcDesiredEntityAnimation.h"

C_REFLECTED_TYPE(gcDesiredEntityAnimation, "Desired EntityAnimation", 0x1FF, &gcDesiredEntityAnimation::New, nullptr, nullptr, 0)
