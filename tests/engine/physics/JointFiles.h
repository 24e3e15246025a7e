#pragma once
// Writers of the stored forms of joints and joint states, for the joint
// tests and the seeds of the joint fuzz target.
#include "tools/objectfile/ObjectFileWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace JointFiles
{
using Vec = std::array<float, 3>;

struct Frame
{
    Vec origin{0, 0, 0};
    Vec x{1, 0, 0};
    Vec y{0, 1, 0};
    Vec z{0, 0, 1};
};

// The block every kind nests first.
struct JointBase
{
    uint32_t version = 1;
    std::string name = "joint";
    int32_t colliderA = 0;
    int32_t colliderB = 1;
    Frame frameA;
    Frame frameB;
    uint32_t flags = 0;
};

void JointBlock(ObjectFileWriter& w, const JointBase& base);
// A kind's block: the joint's block, then the kind's values (all f32).
void KindBlock(ObjectFileWriter& w, uint32_t version, const JointBase& base, const std::vector<float>& values);
// The state's block, empty.
void StateBlock(ObjectFileWriter& w, uint32_t version = 1);
} // namespace JointFiles
