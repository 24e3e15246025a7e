#pragma once
// An animation: the clips and blend nodes a skeletal model plays
// ("Animations", "ani"). So far only its type record: its contents come with
// the animation system.
#include "core/cObject.h"

class eAnimation : public cObject
{
    C_REFLECTED_CLASS(eAnimation, cObject)
public:
    explicit eAnimation(cBase* owner = nullptr) : cObject(owner) {}
};
