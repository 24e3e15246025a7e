#pragma once
// A sound group: the mixer's grouping of sounds with a shared volume and bus
// ("SoundGroups", "sgp"). So far only its type record: its settings come with
// the mixer.
#include "core/cObject.h"

class eSoundGroup : public cObject
{
    C_REFLECTED_CLASS(eSoundGroup, cObject)
public:
    explicit eSoundGroup(cBase* owner = nullptr) : cObject(owner) {}
};
