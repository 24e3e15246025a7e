#include "engine/collision/eShape.h"

C_REFLECTED_TYPE(eShape, "Shape", 0x227, nullptr, nullptr, nullptr, 0)
