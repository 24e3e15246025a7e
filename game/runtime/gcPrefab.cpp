#include "game/runtime/gcPrefab.h"

C_REFLECTED_TYPE(gcPrefab, "Prefab", 0x57CB4092, &gcPrefab::New, "Prefabs", "sti", 0)
C_REFLECTED_TYPE(gcPrefabGroup, nullptr, 0x7BB69363, &gcPrefabGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcPrefab::Type()))
