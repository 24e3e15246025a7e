// Sound graphs and graph bindings: the old input numbering, the fields of
// each version and the rejected blocks.
#include "engine/graph/eDataGraphObject.h"
#include "tests/engine/audio/AudioAssetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class SoundGraphTest : public AudioAssetFixture
{
};

// Each row reads into a new graph whose fields differ from the stored ones, so one pass shows both
// what an accepted version sets and what a rejected one leaves alone.
TEST_F(SoundGraphTest, ReadsEachVersionWithTheOldInputsRenumbered)
{
    eDataGraphObject* curve = Make<eDataGraphObject>(50);
    struct Row
    {
        uint32_t version;
        int32_t input;
        int32_t parameterBase;
        bool ok;
        int32_t expectedInput;
        bool hasCurve;
    };
    // Up to version 4 a stored input of 0 becomes 3 plus the parameter base, so base 5 gives 8 and
    // base 0 gives 3. Inputs 1 to 3 move down by one and 13 stays as it is. Version 5 is taken as
    // stored, and its base of 9 has no effect.
    const Row rows[] = {
        {4, 0, 5, true, 8, true},  // script parameter 5
        {4, 3, 0, true, 2, true},  // reads as 0 when played
        {4, 2, 0, true, 1, true},
        {4, 1, 0, true, 0, true},
        {4, 13, 0, true, 13, true},
        {3, 0, 0, true, 3, false}, // no curve stored
        {2, 1, 0, true, 0, false}, // a dropped word follows the base
        {1, 2, 0, true, 1, false},
        {5, 0, 9, true, 0, true},  // the current numbering
        {5, 13, 9, true, 13, true},
        {6, 1, 0, false, 7, false},
        {0, 1, 0, false, 7, false},
    };
    uint32_t guid = 1;
    for (const Row& r : rows)
    {
        eSoundGraph* g = Make<eSoundGraph>(guid++);
        // No accepted row expects 7, so finding it afterwards proves that a rejected block did not
        // touch the input.
        g->m_eInput = static_cast<eSoundGraph::eInput>(7);
        AudioFiles::Graph stored;
        stored.version = r.version;
        stored.flags = 0x5;
        stored.input = r.input;
        stored.output = 14;
        stored.parameterBase = r.parameterBase;
        stored.curve = curve->GetGUID();
        const std::string what = (testing::Message() << "v" << r.version << " input " << r.input).GetString();
        EXPECT_EQ(ReadBlock(g, [&](ObjectFileWriter& w) { AudioFiles::GraphBlock(w, stored); }), r.ok) << what;
        EXPECT_EQ(g->m_eInput, r.expectedInput) << what;
        EXPECT_EQ(g->m_curve.Get(), r.hasCurve ? curve : nullptr) << what;
        EXPECT_EQ(g->m_flags, r.ok ? 0x5u : 0u) << what;
        EXPECT_EQ(g->m_eOutput, r.ok ? eSoundGraph::kOutputPan : eSoundGraph::kOutputVolume) << what;
    }
}

TEST_F(SoundGraphTest, ABindingAppliesToTheTracksOfItsMaskAndOnlyVersionOneLoads)
{
    eSoundGraph* graph = Make<eSoundGraph>(1);
    eSoundGraphConfig binding;
    AudioFiles::GraphBinding stored;
    stored.trackMask = 0x5;
    stored.graph = graph->GetGUID();
    ASSERT_TRUE(ReadBlock(&binding, [&](ObjectFileWriter& w) { AudioFiles::GraphBindingBlock(w, stored); }));
    EXPECT_EQ(binding.m_graph.Get(), graph);
    // The range runs past both ends of the 32-bit mask. A shift count that wrapped at 32 would
    // test bit 0 for track 32 and wrongly match, since 0x5 has that bit set.
    for (int track = -1; track < 34; ++track)
        EXPECT_EQ(binding.AppliesTo(track), track == 0 || track == 2) << track;

    // The stored block still carries the mask 0x5 and a valid graph, so the defaults checked here
    // show that nothing was taken from it.
    eSoundGraphConfig old;
    stored.version = 2;
    EXPECT_FALSE(ReadBlock(&old, [&](ObjectFileWriter& w) { AudioFiles::GraphBindingBlock(w, stored); }));
    EXPECT_EQ(old.m_trackMask, 0xFFFFFFFFu);
    EXPECT_EQ(old.m_graph.Get(), nullptr);
}

TEST_F(SoundGraphTest, CopiesAndVisitsItsCurve)
{
    eDataGraphObject* curve = Make<eDataGraphObject>(50);
    eSoundGraph* g = Make<eSoundGraph>(1);
    g->m_flags = 2;
    g->m_eInput = eSoundGraph::kInputDoppler;
    g->m_eOutput = eSoundGraph::kOutputPitch;
    g->m_curve = curve;
    eSoundGraph copy;
    copy.AssignCopy(g);
    EXPECT_EQ(copy.m_flags, 2u);
    EXPECT_EQ(copy.m_eInput, eSoundGraph::kInputDoppler);
    EXPECT_EQ(copy.m_eOutput, eSoundGraph::kOutputPitch);
    // The pointer itself is compared: the copy refers to the same curve object and does not clone
    // it.
    EXPECT_EQ(copy.m_curve.Get(), curve);
    std::vector<cBase*> seen;
    // The callback captures nothing, so the list reaches it through the user pointer. The check
    // searches the list rather than comparing it whole, which leaves room for other references.
    g->VisitReferences(
        0x40000, nullptr, [](cBase*, cBase* object, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(object); },
        &seen, 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), curve), seen.end());
}
} // namespace
