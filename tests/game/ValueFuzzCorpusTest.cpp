// Builds the seed inputs of fuzz_values and checks that the committed
// corpus matches them (GAME_UPDATE_CORPUS=1 rewrites them): an object file
// holding one value entry (its type id, then its class block), one seed for
// every value class and accepted class-block version.
#include "core/cEndian.h"
#include "game/script/gcValue.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using W = ObjectFileWriter;
using Body = std::function<void(W&)>;

struct Seed
{
    const char* name;
    Body entry; // the value as a polymorphic entry
};

Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}

std::vector<Seed> Seeds()
{
    return {
        {"number", Num(2.5f)},
        {"number-array",
         [](W& w) {
             ValueWriter::NumberArrayNode(w, Num(1), 3, [](W& out) {
                 ValueWriter::NumberNode(out, 4);
                 ValueWriter::UnaryOpNode(out, 10, Num(5));
                 ActionWriter::None(out);
             });
         }},
        {"binary-op",
         [](W& w) { ValueWriter::BinaryOpNode(w, 16, Num(10), [](W& out) { ValueWriter::BinaryOpNode(out, 8, Num(300), Num(50)); }); }},
        {"unary-op", [](W& w) { ValueWriter::UnaryOpNode(w, 13, Num(-90)); }},
        {"trinary-op-v1",
         [](W& w) { ValueWriter::TrinaryOpNode(w, 7, Num(0.5f), Num(170), Num(-170), 1, 0x12345678); }},
        {"trinary-op-v2",
         [](W& w) { ValueWriter::TrinaryOpNode(w, 8, Num(0), nullptr, Num(3), 2); }},
        {"case-range", [](W& w) { ValueWriter::CaseRangeNode(w, Num(1), Num(3)); }},
    };
}

std::vector<uint8_t> Bytes(const Seed& seed)
{
    W w;
    seed.entry(w);
    return w.Finish();
}

TEST(ValueFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_values" / seed.name, Bytes(seed));
}

// The seeds read whole into the type their id names.
TEST(ValueFuzzCorpus, SeedsReadWhole)
{
    cDynamicMemPool pool{"value seeds", 256 * 1024, 0};
    TempDisc disc;
    int files = 0;
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        const std::string name = "seed" + std::to_string(files++);
        disc.Write(name, Bytes(seed));
        cFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        uint8_t id[4] = {};
        ASSERT_EQ(file.ReadBytes(id, 4), 4u);
        const cType* type = cType::GetTypeFromId(cLoadBE32(id));
        ASSERT_NE(type, nullptr);
        cBase* value = type->New(&pool, nullptr);
        EXPECT_TRUE(value->Read(file, &pool));
        delete value;
    }
}
} // namespace
