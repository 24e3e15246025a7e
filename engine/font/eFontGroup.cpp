/*
 * Registers both group types with flags computed from the type that each group manages.
 */
#include "engine/font/eFontGroup.h"

C_REFLECTED_TYPE(eFontGroup, nullptr, 0x00000041, &eFontGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eFont::Type()))
C_REFLECTED_TYPE(eFontStyleGroup, nullptr, 0x1CCC5042, &eFontStyleGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eFontStyle::Type()))
