/*
 * Registers the creature controller and its template as reflected types, with no creation
 * function.
 */
#include "game/entity/gcCreatureController.h"

C_REFLECTED_TYPE(gcCreatureController, "Creature Controller", 0xB9, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(gcCreatureControllerTemplate, "Creature Controller Template", 0xB8, nullptr, nullptr, nullptr, 0)
