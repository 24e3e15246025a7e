#pragma once
// A stored description of a strike: helper points swept as spheres and the
// script run for each victim ("EntityAttack", "eat"). So far only its type
// record: helpers, states and hits come with the attacks.
#include "core/cObject.h"

class gcEntityAttack : public cObject
{
    C_REFLECTED_CLASS(gcEntityAttack, cObject)
public:
    explicit gcEntityAttack(cBase* owner = nullptr) : cObject(owner) {}
};
