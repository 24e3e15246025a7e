/*
 * Registers the group type, whose flags derive from the template type.
 */
#include "game/entity/gcEntityTemplateGroup.h"

C_REFLECTED_TYPE(gcEntityTemplateGroup, nullptr, 0x8F, &gcEntityTemplateGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcEntityTemplate::Type()))
