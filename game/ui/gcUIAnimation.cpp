#include "game/ui/gcUIAnimation.h"

C_REFLECTED_TYPE(gcUIAnimation, "UI Animation", 0xA28D1B71, &gcUIAnimation::New, "UIAnimations", "uan", 5)
