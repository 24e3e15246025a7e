#pragma once
// The runtime executable run on a copy of the demo disc of its own.
#include "core/cGUID.h"
#include "core/cType.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDisc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Runs of the executable on a copy of the demo disc of their own, which a
// test may damage. The copy has no health-and-safety pages, so start-up
// does not hold on the screen.
class DemoDiscRun : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder("gmain");
        ASSERT_FALSE(m_folder.empty());
        std::string error;
        ASSERT_TRUE(WriteDemoDisc(Disc(), &error)) << error;
        std::filesystem::remove_all(Disc() + "/Warning");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Disc() const { return m_folder + "/disc"; }
    std::string OnDisc(const cType* type, const cGUID& guid) const { return Disc() + "/" + DiscPath(type, guid); }
    // The executable on the copy, a few map frames long, with more options.
    ProgramRun Run(const std::vector<std::string>& more, size_t fileSizeLimit = 0) const
    {
        std::vector<std::string> args = {"--retrace", "manual", "--disc", Disc(), "--flash", m_folder + "/flash",
                                         "--frames", "3"};
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram("game", args, 0, fileSizeLimit);
    }

    std::string m_folder;
};
