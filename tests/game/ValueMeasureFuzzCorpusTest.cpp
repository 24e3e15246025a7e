// The seed inputs of fuzz_values for the distance and direction values, one
// for every class-block version they accept (old flag bytes set, node
// names with numbers, every target kind's reference), checked against the
// committed corpus (GAME_UPDATE_CORPUS=1 rewrites them).
#include "core/cBase.h"
#include "core/cEndian.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cType.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ValueMeasureFuzzCorpusTestNs
{
namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;

// Returns a writer that emits nothing until the block holding it is written, so v is captured by
// value and outlives this call. The other small builders below work the same way.
Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}
Body EntityRef(uint8_t primary = 1)
{
    return [primary](W& w) {
        RefWriter::Entity e;
        e.primary = primary;
        RefWriter::EntityBlock(w, e);
    };
}
Body PointRef()
{
    return [](W& w) { RefWriter::CommonBlock(w, RefWriter::Common{}); };
}
Body CameraRef(int32_t kind)
{
    return [kind](W& w) { RefWriter::CameraBlock(w, kind, RefWriter::Entity{}); };
}

// Both distance seeds start from this. The source keeps primary 1 and the target gets 2, so the
// two references differ in the bytes. The callers then set only the fields they want to exercise.
ValueWriter::EntityDistance Distance(uint32_t version)
{
    ValueWriter::EntityDistance d;
    d.version = version;
    d.source = EntityRef();
    d.target = EntityRef(2);
    d.point = PointRef();
    d.camera = CameraRef(1);
    return d;
}
ValueWriter::EntityDirection Direction(uint32_t version)
{
    ValueWriter::EntityDirection d;
    d.version = version;
    d.source = EntityRef();
    d.target = EntityRef(2);
    d.point = PointRef();
    d.camera = CameraRef(1);
    return d;
}

struct Seed
{
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds;
    // Each entry gets its own writer, so every seed is a complete file with nothing carried over
    // from the one before. The entry runs at once, inside this call.
    auto add = [&](const std::string& name, const Body& entry) {
        W w;
        entry(w);
        seeds.push_back({name, w.Finish()});
    };
    {
        auto d = Distance(7);
        d.sourceNode = "Hand";
        d.sourceNumber = Num(2);
        d.oldSquared = 1;
        d.measure = 2;
        d.oldLocal = 1;
        add("entity-distance-v7", [d](W& w) { ValueWriter::EntityDistanceNode(w, d); });
    }
    {
        auto d = Distance(8);
        d.kind = 3;
        d.targetNode = "head";
        d.targetNumber = Num(60);
        d.measure = 4;
        d.flags = 0x1F;
        add("entity-distance-v8", [d](W& w) { ValueWriter::EntityDistanceNode(w, d); });
    }
    // Three versions share one body and differ in two fields: result is 2 for version 9 and 1 for
    // 10 and 11, while oldFixedTime is 1 for version 11 alone.
    for (uint32_t version : {9u, 10u, 11u})
    {
        auto d = Direction(version);
        d.result = version == 9 ? 2 : 1;
        d.kind = 1;
        d.targetNode = "Spine";
        d.targetNumber = Num(1);
        d.lead = 1;
        d.speed = Num(20);
        d.gravityScale = Num(1);
        d.oldSourceFrame = 1;
        d.offsetMode = 2;
        d.offsetAngle = Num(45);
        d.oldHighArc = 1;
        d.oldFixedTime = version == 11 ? 1 : 0;
        d.sourceNumber = Num(3);
        add("entity-direction-v" + std::to_string(version), [d](W& w) { ValueWriter::EntityDirectionNode(w, d); });
    }
    {
        auto d = Direction(12);
        d.result = 3;
        d.kind = 4;
        d.offsetMode = 1;
        d.offsetAmount = Num(2);
        d.flags = 0x1F;
        add("entity-direction-v12", [d](W& w) { ValueWriter::EntityDirectionNode(w, d); });
    }
    return seeds;
}

TEST(ValueMeasureFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // Without a source directory there is nothing to compare with, so the test is skipped rather
    // than failed. The reading test below needs no corpus and still runs.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_values" / seed.name, seed.bytes);
}

// The seeds read whole into the type their id names.
TEST(ValueMeasureFuzzCorpus, SeedsReadWhole)
{
    cDynamicMemPool pool{"measure seeds", 256 * 1024, 0};
    TempDisc disc;
    int files = 0;
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        // The file name on the disc comes from a counter, seed0 to seed5 for the six seeds; the
        // trace carries the readable name.
        const std::string name = "seed" + std::to_string(files++);
        disc.Write(name, seed.bytes);
        cFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        // The leading four bytes are the big-endian type id. Taking them here leaves the file
        // positioned just after the id, which is where Read is handed the file.
        uint8_t id[4] = {};
        ASSERT_EQ(file.ReadBytes(id, 4), 4u);
        const cType* type = cType::GetTypeFromId(cLoadBE32(id));
        ASSERT_NE(type, nullptr);
        cBase* value = type->New(&pool, nullptr);
        // An EXPECT rather than an ASSERT, so a failed read still reaches the delete and the
        // remaining seeds are tried.
        EXPECT_TRUE(value->Read(file, &pool));
        delete value;
    }
}
} // namespace

} // namespace ValueMeasureFuzzCorpusTestNs
