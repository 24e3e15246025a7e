// Builds the seed inputs of fuzz_values for the velocity, screen and path
// values and checks that the committed corpus matches them
// (GAME_UPDATE_CORPUS=1 rewrites them): one seed for every accepted
// class-block version, and inputs the readers must refuse.
#include "core/cEndian.h"
#include "core/cFile.h"
#include "game/script/gcValue.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ScreenPathValueFuzzCorpusTestNs
{
namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;
using Input = std::pair<std::string, std::vector<uint8_t>>;

// The returned writer holds its own copy of v, so it can be stored in a value's fields and run
// later, when the enclosing block reaches the slot where the number node belongs.
Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}
Body EntityRef()
{
    return [](W& w) { RefWriter::EntityBlock(w, RefWriter::Entity{}); };
}
Body CameraRef()
{
    return [](W& w) { RefWriter::CameraBlock(w, 6, RefWriter::Entity()); };
}
Body PathRef()
{
    return [](W& w) { RefWriter::CommonBlock(w, RefWriter::Common{}); };
}

// Runs the entry at once in a fresh writer. That is why the lambdas passed in below may capture
// their loop's value by reference: they have finished before that value goes out of scope.
std::vector<uint8_t> Bytes(const Body& entry)
{
    W w;
    entry(w);
    return w.Finish();
}

// Also builds the refused version 6 block, which takes the same branches as version 4 (mode 4,
// lead 0) because only version 5 is singled out.
ValueWriter::EntityScreen Screen(uint32_t version)
{
    ValueWriter::EntityScreen v;
    v.version = version;
    v.entity = EntityRef();
    v.node = "Hand";
    v.camera = CameraRef();
    // Version 5 gets mode 6 and lead 1, while other versions get mode 4 and lead 0, so the two
    // accepted seeds differ in more than their version number.
    v.mode = version == 5 ? 6 : 4;
    v.lead = version == 5 ? 1 : 0;
    v.speed = Num(20.0f);
    v.heightOffset = Num(1.5f);
    v.normalised = true;
    v.bounds = true;
    return v;
}

// Fills in the same values whatever the version. The seeds for versions 1 to 3 and the refused
// version 4 therefore differ only in what PathDistanceNode does with the version.
ValueWriter::PathDistance Distance(uint32_t version)
{
    ValueWriter::PathDistance v;
    v.version = version;
    v.entity = EntityRef();
    v.spareWord = 7;
    v.result = 0;
    v.endPlace = 7;
    v.startPlace = 3;
    v.startOperand = Num(-5.0f);
    v.endOperand = Num(40.0f);
    v.path = PathRef();
    v.useEntityPath = true;
    v.track = Num(1.0f);
    return v;
}

std::vector<Input> Seeds()
{
    std::vector<Input> seeds = {
        {"entity-velocity", Bytes([](W& w) { ValueWriter::EntityVelocityNode(w, EntityRef(), 3); })},
    };
    for (uint32_t version : {4u, 5u})
    {
        const ValueWriter::EntityScreen v = Screen(version);
        // The version becomes part of the corpus file name, as in entity-screen-value-v4. Renaming
        // a seed here means the committed file must be renamed or rewritten too.
        seeds.push_back({"entity-screen-value-v" + std::to_string(version),
                         Bytes([&](W& w) { ValueWriter::EntityScreenValueNode(w, v); })});
    }
    for (uint32_t version : {1u, 2u, 3u})
    {
        const ValueWriter::PathDistance v = Distance(version);
        seeds.push_back({"path-distance-v" + std::to_string(version),
                         Bytes([&](W& w) { ValueWriter::PathDistanceNode(w, v); })});
    }
    for (uint32_t version : {2u, 3u})
        seeds.push_back({"entity-path-direction-v" + std::to_string(version), Bytes([&](W& w) {
                             ValueWriter::EntityPathDirectionNode(w, EntityRef(), 5, 0, 7, Num(30.0f), version);
                         })});
    return seeds;
}

// Versions the values do not accept, and blocks cut short.
std::vector<Input> BadInputs()
{
    // Takes bytes off the end of a copy. Dropping 12 of 100 leaves 88, and dropping as many as
    // there are or more gives an empty vector, where a plain subtraction would wrap round to a
    // huge size.
    auto cut = [](std::vector<uint8_t> data, size_t drop) {
        data.resize(data.size() > drop ? data.size() - drop : 0);
        return data;
    };
    // The two refused versions sit just past the accepted ones (6 after 4 and 5, 4 after 1 to 3).
    // Versions 5 and 3 are accepted, so their cut blocks fail for their length and not for their
    // version.
    const ValueWriter::EntityScreen screen6 = Screen(6);
    const ValueWriter::EntityScreen screen5 = Screen(5);
    const ValueWriter::PathDistance distance4 = Distance(4);
    const ValueWriter::PathDistance distance3 = Distance(3);
    return {
        {"bad-entity-velocity-v2", Bytes([](W& w) { ValueWriter::EntityVelocityNode(w, EntityRef(), 3, 2); })},
        {"bad-entity-screen-value-v6", Bytes([&](W& w) { ValueWriter::EntityScreenValueNode(w, screen6); })},
        {"bad-path-distance-v4", Bytes([&](W& w) { ValueWriter::PathDistanceNode(w, distance4); })},
        {"bad-entity-path-direction-v1",
         Bytes([](W& w) { ValueWriter::EntityPathDirectionNode(w, EntityRef(), 0, 0, 0, nullptr, 1); })},
        {"bad-entity-screen-value-cut", cut(Bytes([&](W& w) { ValueWriter::EntityScreenValueNode(w, screen5); }), 12)},
        {"bad-path-distance-cut", cut(Bytes([&](W& w) { ValueWriter::PathDistanceNode(w, distance3); }), 20)},
    };
}

// Opens bytes as a file of a temporary disc and reads the value they hold:
// the read's answer, and whether it stayed within the bytes.
std::pair<bool, bool> ReadValue(TempDisc& disc, const std::string& name, const std::vector<uint8_t>& bytes,
                                cMemPool& pool)
{
    disc.Write(name, bytes);
    cFile file;
    if (!file.Open(name.c_str()))
        return {false, false};
    // The entry starts with its type id, stored big-endian. It has to be consumed here, because
    // Read starts at the class block that follows.
    uint8_t id[4] = {};
    if (file.ReadBytes(id, 4) != 4)
        return {false, false};
    const cType* type = cType::GetTypeFromId(cLoadBE32(id));
    // Leaving early answers false for both results. A refused input must therefore get past the
    // open, the id and the type check and fail inside Read, or the test's check on the second
    // result fails.
    if (!type || !type->IsDerivedFrom(gcValue::Type()))
        return {false, false};
    cBase* value = type->New(&pool, nullptr);
    const bool ok = value->Read(file, &pool);
    // Measured after a failed read as well, since a refused input must also leave the position no
    // further than the end of its bytes.
    const bool within = file.GetCurrentPos() <= bytes.size();
    delete value;
    return {ok, within};
}

TEST(ScreenPathValueFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const auto& [name, bytes] : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_values" / name, bytes);
    // Seeds and refused inputs share one directory, so their names must not collide. The "bad-"
    // prefix keeps them apart.
    for (const auto& [name, bytes] : BadInputs())
        CheckOrWriteSeed(corpus / "fuzz_values" / name, bytes);
}

TEST(ScreenPathValueFuzzCorpus, SeedsReadWholeAndBadInputsFail)
{
    // One pool serves all the reads. ReadValue deletes its value before it returns, so the pool
    // does not have to hold all the values together, but it must outlive each of them.
    cDynamicMemPool pool{"screen and path seeds", 256 * 1024, 0};
    TempDisc disc;
    for (const auto& [name, bytes] : Seeds())
    {
        SCOPED_TRACE(name);
        const auto [ok, within] = ReadValue(disc, name, bytes, pool);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(within);
    }
    for (const auto& [name, bytes] : BadInputs())
    {
        SCOPED_TRACE(name);
        const auto [ok, within] = ReadValue(disc, name, bytes, pool);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(within);
    }
}
} // namespace

} // namespace ScreenPathValueFuzzCorpusTestNs
