#pragma once
// Frames and vectors as the world's object files store them. A stored
// vector is three floats (12 bytes, where an mVec3 fills 16); a stored frame
// puts the position first and then the right, forward and up rows, while an
// mOCS keeps the rows first. Both are read field by field.
#include "core/cReadBlock.h"
#include "math/mBox.h"
#include "math/mOCS.h"

struct eStoredFrame
{
    static constexpr unsigned kVec3Size = 12;
    static constexpr unsigned kSize = 4 * kVec3Size;

    // False when the block ended first (the components read so far are kept).
    static bool ReadVec3(cReadBlock& block, mVec3& v) { return block.Read(v.x) && block.Read(v.y) && block.Read(v.z); }
    // A box: its minimum, then its maximum.
    static bool ReadBox(cReadBlock& block, mBox& box) { return ReadVec3(block, box.min) && ReadVec3(block, box.max); }
    static bool Read(cReadBlock& block, mOCS& frame)
    {
        return ReadVec3(block, frame.position) && ReadVec3(block, frame.basis.right) &&
               ReadVec3(block, frame.basis.forward) && ReadVec3(block, frame.basis.up);
    }
};
