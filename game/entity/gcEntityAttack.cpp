#include "game/entity/gcEntityAttack.h"

C_REFLECTED_TYPE(gcEntityAttack, "Entity Attack", 0x1CD, &gcEntityAttack::New, "EntityAttack", "eat", 5)
