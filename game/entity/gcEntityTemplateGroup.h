#pragma once
// The group of the entity templates that a factory holds.
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcGroupT.h"

GC_GROUP_CLASS(gcEntityTemplateGroup, gcEntityTemplate)
