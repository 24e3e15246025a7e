// Builds the seed inputs of the joint fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_physics_joints: the kind's selector byte (0 ball-and-socket,
//     1 hinge, 2 fixed), then an object file holding the joint's block and
//     a joint state's block.
#include "engine/physics/eBallSocketJoint.h"
#include "engine/physics/eFixedJoint.h"
#include "engine/physics/eHingeJoint.h"
#include "engine/physics/eJointState.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/physics/JointFiles.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The selector doubles as the first byte of the corpus file and as the index of the joint type in
// ReadWhole.
struct JointSeed
{
    const char* name;
    uint8_t selector;
    std::vector<uint8_t> file;
};

// The version goes to the kind's block alone; the joint's and the state's blocks keep their
// default of 1. The values must be as many as that version of the kind reads.
std::vector<uint8_t> JointFile(uint32_t version, uint32_t flags, int32_t colliderB, const std::vector<float>& values)
{
    JointFiles::JointBase base;
    base.flags = flags;
    base.colliderB = colliderB;
    base.frameA.origin = {-0.5f, 0, 0};
    base.frameB.origin = {0.5f, 0, 0};
    ObjectFileWriter w;
    JointFiles::KindBlock(w, version, base, values);
    JointFiles::StateBlock(w);
    return w.Finish();
}

std::vector<float> Ball(uint32_t version)
{
    // Version 1 takes 5 values, version 3 takes 16, and any other version gets the list of 32; the
    // seeds use that one for version 4.
    switch (version)
    {
    case 1:
        return {-30, 30, -20, 20, 0.01f};
    case 3:
        return {-30, -20, -10, 30, 20, 10, -20, -10, -5, 20, 10, 5, 1.0f, 4.0f, 0.01f, 0.8f};
    default:
        return {-30, -20, -10, 30, 20, 10, -20, -10, -5, 20, 10, 5, 1, 1, 1, 2, 2, 2,
                3, 3, 3, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0.5f, 1.0f};
    }
}

std::vector<JointSeed> JointSeeds()
{
    // Both tests draw on this list, so the bytes compared with the corpus are the ones the readers
    // were tried on.
    return {
        {"ball_v4_limits", 0, JointFile(4, 0x6, 1, Ball(4))},
        {"ball_v3_world", 0, JointFile(3, 0x6, -1, Ball(3))},
        {"ball_v1", 0, JointFile(1, 0x2, 1, Ball(1))},
        {"hinge_v4", 1, JointFile(4, 0x6, 1, {-20, 30, -10, 20, 1, 2, 3, 4, 0, 0, 0.5f, 1.0f})},
        {"hinge_v2_world", 1, JointFile(2, 0x2, -1, {-20, 30, 0.01f, 0.5f})},
        {"fixed", 2, JointFile(1, 0, 1, {})},
    };
}

using PhysicsFuzzSeeds = ObjectFileFixture;

// The seeds are files the readers take whole.
TEST_F(PhysicsFuzzSeeds, ReadWhole)
{
    for (const JointSeed& s : JointSeeds())
    {
        eBallSocketJoint ball;
        eHingeJoint hinge;
        eFixedJoint fixed;
        // The order must follow the selectors, 0 to 2. New joints for each seed keep one read from
        // affecting the next.
        eJoint* joints[] = {&ball, &hinge, &fixed};
        eJointState state;
        std::unique_ptr<cFile> file = Open(s.file);
        EXPECT_TRUE(joints[s.selector]->Read(*file, nullptr)) << s.name;
        // This read goes on from where the joint's read stopped in the same file, so it also shows
        // that the joint consumed its block.
        EXPECT_TRUE(state.Read(*file, nullptr)) << s.name;
    }
}

TEST(PhysicsFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const JointSeed& s : JointSeeds())
    {
        std::vector<uint8_t> seed{s.selector};
        AppendBytes(seed, s.file.data(), s.file.size());
        CheckOrWriteSeed(corpus / "fuzz_physics_joints" / s.name, seed);
    }
}
} // namespace
