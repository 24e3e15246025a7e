#pragma once
// A sound effect: tracks of sound data played together ("SoundEffects",
// "sfx"). So far only its type record: tracks and playback come with the
// sound effects.
#include "core/cObject.h"

class eSoundEffect : public cObject
{
    C_REFLECTED_CLASS(eSoundEffect, cObject)
public:
    explicit eSoundEffect(cBase* owner = nullptr) : cObject(owner) {}
};
