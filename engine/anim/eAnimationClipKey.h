#pragma once
// The decoded key of one skeleton node: the currency of the pose pipeline,
// the node controllers and the blending of animations. A channel whose
// weight is 0 carries no value: its field was not written and is not read.
// The constructor leaves everything unset (keys live in scratch arrays).
#include "math/mQuat.h"
#include "math/mVec3.h"

struct eAnimationClipKey
{
    mVec3 position;        // relative to the parent node
    mQuat rotation;        // relative to the parent node, not renormalised
    mVec3 scale;
    float positionWeight;  // 0 .. 1
    float rotationWeight;
    float scaleWeight;

    void ClearWeights()
    {
        positionWeight = 0.0f;
        rotationWeight = 0.0f;
        scaleWeight = 0.0f;
    }
};

static_assert(sizeof(eAnimationClipKey) == 64, "a key fills one 64-byte slot");
