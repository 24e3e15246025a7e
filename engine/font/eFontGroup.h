#pragma once
// The object groups of fonts and font styles; each answers for its managed
// type's data directory and extension.
#include "core/cGroup.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"

class eFontGroup : public cGroupT<eFont>
{
    C_REFLECTED_CLASS(eFontGroup, cGroupT<eFont>)
public:
    explicit eFontGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};

class eFontStyleGroup : public cGroupT<eFontStyle>
{
    C_REFLECTED_CLASS(eFontStyleGroup, cGroupT<eFontStyle>)
public:
    explicit eFontStyleGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
