#pragma once
// Readable failure output for the math value types.
#include "math/mVec3.h"

#include <ostream>

inline void PrintTo(const mVec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
