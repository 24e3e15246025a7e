/*
 * Registers the six groups of the material system with the reflection system. Each entry supplies
 * a type id and a creator, and derives its group flags from the type it manages. Name, directory
 * and extension are null, since those belong to the managed type's own registration.
 */
#include "engine/material/eMaterialGroup.h"

C_REFLECTED_TYPE(eMaterialTypeGroup, nullptr, 0xD2DE13D8, &eMaterialTypeGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eMaterialType::Type()))
C_REFLECTED_TYPE(eMaterialTemplateGroup, nullptr, 0x91A2800F, &eMaterialTemplateGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eMaterialTemplate::Type()))
C_REFLECTED_TYPE(eMaterialGroup, nullptr, 0x11, &eMaterialGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eMaterial::Type()))
C_REFLECTED_TYPE(eMaterialSetGroup, nullptr, 0x28, &eMaterialSetGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eMaterialSet::Type()))
C_REFLECTED_TYPE(eMaterialLayerGroup, nullptr, 0x26F, &eMaterialLayerGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eMaterialLayer::Type()))
C_REFLECTED_TYPE(eSkinGroup, nullptr, 0x46, &eSkinGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSkin::Type()))
