// The stored forms of the movie and cinematic actions: every accepted
// version with what it holds, the two trailing parts of version 5 that are
// read and dropped, handles cleared before they are read, the arguments'
// trailing empty elements, rejected versions, and the copy.
#include "game/action/gcDoPlayCinematic.h"
#include "game/action/gcDoPlayMovie.h"
#include "core/cManager.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/FrameActionFileWriter.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/StringFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CinematicActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// The body outlives this call, so it holds the number itself and not a reference to the parameter.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
float Held(const gcDesiredValue& value)
{
    // NaN for an empty operand makes an equality check against a stored number fail.
    return value.GetValue() ? value.Evaluate() : std::nanf("");
}
// A plain function is enough because nothing varies; the records take its address as their
// initiator body.
void Initiator(W& w)
{
    // A polymorphic node is its type id followed by its block, so the id has to be written first.
    w.TypeId(FrameActionWriter::kDesiredTriggerId);
    RefWriter::Common c;
    c.version = 2;
    RefWriter::CommonBlock(w, c);
}

// Every part is set whatever the version, including the two that are dropped, so the version loop
// can tell parts that are absent from parts that are read.
ActionWriter::PlayMovie FullMovie(uint32_t version)
{
    ActionWriter::PlayMovie p;
    p.version = version;
    p.name = "intro";
    // A new action is skippable, so a stored 0 proves that the flag was read.
    p.skippable = 0;
    p.source = 4;
    p.streamed = cGUID(0x51, 0x52);
    p.initiator = &Initiator;
    p.parameter = Number(1.5f);
    p.groupIndex = Number(2.0f);
    p.entryIndex = Number(3.0f);
    p.nameText = [](W& w) { StringWriter::FixedObject(w, true, "named"); };
    p.droppedValue = Number(9.0f);
    p.droppedHandle = [](W& w) { RefWriter::Handle(w, {0x163, cGUID(0x5E, 0x77)}); };
    return p;
}
} // namespace

// Adds nothing to the fixture; TEST_F needs a class that carries the suite's name.
class CinematicActionReadTest : public ActionReadFixture
{
};

TEST_F(CinematicActionReadTest, MovieBlocksHoldWhatTheirVersionHolds)
{
    for (uint32_t version = 1; version <= 6; ++version)
    {
        // The entry captures this record by reference, which works because Read runs the entry
        // before it returns.
        const ActionWriter::PlayMovie p = FullMovie(version);
        auto* a = Read<gcDoPlayMovie>([&](W& w) { ActionWriter::PlayMovieNode(w, p); });
        ASSERT_NE(a, nullptr) << version;
        EXPECT_STREQ(a->GetName().Get(), "intro") << version;
        EXPECT_FALSE(a->GetSkippable()) << version;
        EXPECT_EQ(a->GetSource(), version >= 2 ? 4 : 0) << version;
        // Version 1 stores no GUID, so the member must still equal a default one.
        EXPECT_EQ(a->GetStreamedCinematic(), version >= 2 ? cGUID(0x51, 0x52) : cGUID()) << version;
        EXPECT_EQ(a->GetInitiator() != nullptr, version >= 2) << version;
        EXPECT_EQ(a->GetParameter().GetValue() != nullptr, version >= 2) << version;
        if (version >= 2)
        {
            EXPECT_EQ(Held(a->GetParameter()), 1.5f) << version;
        }
        // The parts did not arrive together: the entry index and name text come with version 3,
        // the group index only with version 4. A version 3 block thus has an entry index but no
        // group index.
        EXPECT_EQ(a->GetGroupIndex().GetValue() != nullptr, version >= 4) << version;
        EXPECT_EQ(a->GetEntryIndex().GetValue() != nullptr, version >= 3) << version;
        EXPECT_EQ(a->GetNameText() != nullptr, version >= 3) << version;
        // The dropped value leaves nothing behind.
        EXPECT_EQ(a->GetSpare().GetValue(), nullptr) << version;
    }
    // Defaults of a new one: skippable, no source.
    auto* fresh = static_cast<gcDoPlayMovie*>(gcDoPlayMovie::New(Pool(), nullptr));
    // Made straight from New and not through Read, so no holder keeps it and the test deletes it.
    EXPECT_TRUE(fresh->GetSkippable());
    EXPECT_EQ(fresh->GetSource(), 0);
    delete fresh;

    // The versions on either side of the accepted range 1 to 6.
    for (uint32_t version : {0u, 7u})
    {
        const ActionWriter::PlayMovie p = FullMovie(version);
        EXPECT_EQ(Read<gcDoPlayMovie>([&](W& w) { ActionWriter::PlayMovieNode(w, p); }), nullptr) << version;
    }
}

TEST_F(CinematicActionReadTest, CinematicBlocksHoldWhatTheirVersionHolds)
{
    // The loop runs one version past each end of the accepted range 2 to 5, so it covers the
    // rejected neighbours 1 and 6 as well.
    for (uint32_t version = 1; version <= 6; ++version)
    {
        ActionWriter::PlayCinematic p;
        p.version = version;
        p.mode = 5;
        p.streamed = cGUID(0x61, 0x62);
        p.initiator = &Initiator;
        // Two arguments and a trailing empty one, which is dropped.
        p.arguments = {3, [](W& w) {
                           // The stored count of 3 includes the empty element, so exactly three
                           // nodes must follow it.
                           ValueWriter::NumberNode(w, 4.0f);
                           ValueWriter::NumberNode(w, 5.0f);
                           ActionWriter::None(w);
                       }};
        p.groupIndex = Number(6.0f);
        p.entryIndex = Number(7.0f);
        auto* a = Read<gcDoPlayCinematic>([&](W& w) { ActionWriter::PlayCinematicNode(w, p); });
        if (version < 2 || version > 5)
        {
            EXPECT_EQ(a, nullptr) << version;
            continue;
        }
        ASSERT_NE(a, nullptr) << version;
        EXPECT_EQ(a->GetMode(), 5);
        EXPECT_EQ(a->GetStreamedCinematic(), cGUID(0x61, 0x62));
        EXPECT_NE(a->GetInitiator(), nullptr);
        // Three elements were stored and the last was empty, which leaves 4.0 and 5.0.
        EXPECT_EQ(a->GetArguments().GetSize(), 2) << version;
        // Version 4 is the case that separates these two: it has an entry index but no group
        // index.
        EXPECT_EQ(a->GetGroupIndex().GetValue() != nullptr, version >= 5) << version;
        EXPECT_EQ(a->GetEntryIndex().GetValue() != nullptr, version >= 4) << version;

        // A copy takes everything.
        auto* copy = static_cast<gcDoPlayCinematic*>(gcDoPlayCinematic::New(Pool(), nullptr));
        // Assigned onto a new action rather than made by Copy, so everything checked below must
        // come from the assignment.
        copy->AssignCopy(a);
        EXPECT_EQ(copy->GetMode(), 5);
        EXPECT_EQ(copy->GetArguments().GetSize(), 2);
        // For versions 2 and 3 the source has no entry index, and the copy must stay empty too.
        EXPECT_EQ(copy->GetEntryIndex().GetValue() != nullptr, version >= 4);
        delete copy;
    }
}

TEST_F(CinematicActionReadTest, AStoredNullHandleClearsTheHandle)
{
    // A default record names no cinematic; it is read once here only to get an action to work on.
    auto* a = Read<gcDoPlayCinematic>([](W& w) { ActionWriter::PlayCinematicNode(w, ActionWriter::PlayCinematic()); });
    ASSERT_NE(a, nullptr);
    gcCinematic cinematic;
    // Registered so that a handle can refer to it. It lives on the stack, so it has to be removed
    // again before the test ends.
    ASSERT_TRUE(cManager::Add(&cinematic));
    a->SetCinematic(&cinematic);
    a->SetExternalCinematic(nullptr);
    ObjectFileWriter w;
    ActionWriter::PlayCinematicNode(w, ActionWriter::PlayCinematic());
    // There is no enclosing block this time, so the marker follows the node directly.
    w.U32(kMarker);
    auto file = Open(w);
    // The action's own Read starts at the block, so the type id in front of it must be consumed
    // first.
    ReadMarker(*file); // the type id
    // This reads into an action that already holds a cinematic. The check is not fatal, so the
    // Remove at the end is still reached if it fails.
    EXPECT_TRUE(a->Read(*file, Pool()));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    // A read that merely left the handle alone when null is stored would still give the cinematic
    // set above.
    EXPECT_EQ(a->GetCinematicHandle().Get(), nullptr);
    cManager::Remove(&cinematic);
}

} // namespace CinematicActionReadTestNs
