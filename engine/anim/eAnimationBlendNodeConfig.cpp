#include "engine/anim/eAnimationBlendNodeConfig.h"

C_REFLECTED_TYPE(eAnimationBlendNodeConfig, "Animation Blend Node Config", 0xDF9DCBA6,
                 &eAnimationBlendNodeConfig::New, "AnimationBlendNodeConfigs", "abn", 5)
