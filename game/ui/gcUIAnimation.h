#pragma once
// A UI animation: a stored object ("UIAnimations", "uan") that changes the
// widgets of a template instance over time. So far only its type, so that
// dialog templates can name their open and close animations; its nodes,
// tracks and playback come with the animations.
#include "core/cObject.h"

class gcUIAnimation : public cObject
{
    C_REFLECTED_CLASS(gcUIAnimation, cObject)
public:
    explicit gcUIAnimation(cBase* owner = nullptr) : cObject(owner) {}

    void AssignCopy(const cBase* source) override { cObject::AssignCopy(source); }
};
