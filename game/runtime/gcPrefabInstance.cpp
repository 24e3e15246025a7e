#include "game/runtime/gcPrefabInstance.h"

C_REFLECTED_TYPE(gcPrefabInstance, "Prefab Instance", 0x01B29A77, nullptr, nullptr, nullptr, 0)
