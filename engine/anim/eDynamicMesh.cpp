#include "engine/anim/eDynamicMesh.h"

C_REFLECTED_TYPE(eDynamicMesh, "Dynamic Mesh", 0x1C, nullptr, nullptr, nullptr, 0)
