/*
 * Gives each managed type of the material system a group class of its own. The behaviour comes
 * from cGroupT; a class here adds its reflection data and a constructor that passes the owner on.
 * They are real classes and not aliases because each needs a separate reflected type with its own
 * id.
 */
#pragma once
// The object groups of the material system: material types, templates,
// materials, material sets, material layers and skins. Each answers for its
// managed type's data directory and extension.
#include "core/cGroup.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eSkin.h"

class eMaterialTypeGroup : public cGroupT<eMaterialType>
{
    // The parent named here is the template instance, so it must change together with the base
    // class above.
    C_REFLECTED_CLASS(eMaterialTypeGroup, cGroupT<eMaterialType>)
public:
    // A group can be made without an owner, and explicit keeps a plain cBase pointer from turning
    // into a group unasked.
    explicit eMaterialTypeGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};

class eMaterialTemplateGroup : public cGroupT<eMaterialTemplate>
{
    C_REFLECTED_CLASS(eMaterialTemplateGroup, cGroupT<eMaterialTemplate>)
public:
    explicit eMaterialTemplateGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};

class eMaterialGroup : public cGroupT<eMaterial>
{
    C_REFLECTED_CLASS(eMaterialGroup, cGroupT<eMaterial>)
public:
    explicit eMaterialGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};

class eMaterialSetGroup : public cGroupT<eMaterialSet>
{
    C_REFLECTED_CLASS(eMaterialSetGroup, cGroupT<eMaterialSet>)
public:
    explicit eMaterialSetGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};

class eMaterialLayerGroup : public cGroupT<eMaterialLayer>
{
    C_REFLECTED_CLASS(eMaterialLayerGroup, cGroupT<eMaterialLayer>)
public:
    explicit eMaterialLayerGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};

class eSkinGroup : public cGroupT<eSkin>
{
    C_REFLECTED_CLASS(eSkinGroup, cGroupT<eSkin>)
public:
    explicit eSkinGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
