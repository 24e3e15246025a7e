#include "engine/anim/eDynamicModelLookAtTemplate.h"

C_REFLECTED_TYPE(eDynamicModelLookAtTemplate, "Dynamic Model LookAt Template", 0x48,
                 &eDynamicModelLookAtTemplate::New, nullptr, nullptr, 0)
