/*
 * Registers the group type whose members are of eMesh's type.
 */
#include "engine/geom/eMeshGroup.h"

C_REFLECTED_TYPE(eMeshGroup, nullptr, 0x0F, &eMeshGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eMesh::Type()))
