#include "engine/anim/eAnimation.h"

C_REFLECTED_TYPE(eAnimation, "Animation", 0x196, &eAnimation::New, "Animations", "ani", 5)
