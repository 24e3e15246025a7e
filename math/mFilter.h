#pragma once
// The time-optimal follower: each call advances a position and velocity by
// one time step toward a (possibly moving) target, accelerating to at most
// maxSpeed in accelTime and braking from it in decelTime (a time of 0 means
// an instant change). Returns true, with the outputs equal to the target,
// once the target has been reached.
#include "math/mVec3.h"

struct mFilter
{
    static bool OptimumAccelDecel(float accelTime, float decelTime, float maxSpeed, float pos, float vel,
                                  float targetPos, float targetVel, float dt, float* outPos, float* outVel);
    static bool OptimumAccelDecel(float accelTime, float decelTime, float maxSpeed, float pos, float vel,
                                  float targetPos, float dt, float* outPos, float* outVel);
    // The three-dimensional form runs the one-dimensional filter along three
    // orthogonal axes: toward the target, and across it in the plane of the
    // velocity difference. It draws one number from the game random stream
    // when that plane is undefined.
    static bool OptimumAccelDecel(float accelTime, float decelTime, float maxSpeed, const mVec3& pos,
                                  const mVec3& vel, const mVec3& targetPos, const mVec3& targetVel, float dt,
                                  mVec3* outPos, mVec3* outVel);
};
