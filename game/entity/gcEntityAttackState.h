#pragma once
// The attack record of an entity whose template has a model and enables
// attacks; it lives in the entity's pool. So far only the record itself: the
// attack it runs, its sweep and its victims come with the attacks.
#include "core/cPoolObject.h"

class gcEntityAttackState : public cPoolObject
{
};
