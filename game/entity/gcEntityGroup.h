#pragma once
// The group of the entities that a factory holds (a region's entities are
// stored in its own file, so the group starts force-referenced).
#include "game/entity/gcEntity.h"
#include "game/script/gcGroupT.h"

GC_GROUP_CLASS(gcEntityGroup, gcEntity)
