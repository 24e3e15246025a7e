/*
 * Scales raw random draws to floats; a draw of 0 makes a tolerance exactly 1.
 */
#include "math/mMath.h"

#include "core/cRandom.h"

float mRandTol() { return 1.0f - 2.0f * (static_cast<float>(cRand()) * mRandScale); }
float mIRandTol() { return 1.0f - 2.0f * (static_cast<float>(cIRand()) * mRandScale); }
float mIRand() { return static_cast<float>(cIRand()) * mRandScale; }
