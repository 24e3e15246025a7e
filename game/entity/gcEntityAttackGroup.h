#pragma once
// The group of the entity attacks that a factory holds.
#include "game/entity/gcEntityAttack.h"
#include "game/script/gcGroupT.h"

GC_GROUP_CLASS(gcEntityAttackGroup, gcEntityAttack)
