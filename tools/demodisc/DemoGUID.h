#pragma once
// GUIDs of the demo's objects that the network game and the saves name by
// key (GUID high half XOR low half): entities and entity templates. The
// disc's other GUIDs are small (kind, index) pairs, whose keys repeat
// across kinds (kind 20 index 4 and kind 17 index 1 both give 16), and a
// key names the first object that has it. These take the kind into the low
// half's upper 16 bits as well, so their keys, kind << 16 | (kind ^ index),
// are unique among them and above every small pair's key.
#include "core/cGUID.h"

#include <cstdint>

constexpr cGUID DemoKeyedGUID(uint32_t kind, uint32_t index)
{
    return cGUID(kind, kind << 16 | index);
}
