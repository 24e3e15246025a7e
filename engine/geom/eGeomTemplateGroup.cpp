/*
 * Registers the group type with flags derived from the geom template type.
 */
#include "engine/geom/eGeomTemplateGroup.h"

C_REFLECTED_TYPE(eGeomTemplateGroup, nullptr, 0x1F, &eGeomTemplateGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eGeomTemplate::Type()))
