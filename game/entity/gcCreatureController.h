#pragma once
// The controllers of creatures (bipeds and their kin) and their templates:
// the bases the creature kinds grow from.
#include "game/entity/gcEntityController.h"

class gcCreatureController : public gcEntityController
{
    C_REFLECTED_CLASS(gcCreatureController, gcEntityController)
public:
    explicit gcCreatureController(cBase* owner = nullptr) : gcEntityController(owner) {}
};

class gcCreatureControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcCreatureControllerTemplate, gcEntityControllerTemplate)
public:
    explicit gcCreatureControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}
};
