// Builds the seed inputs of fuzz_values and checks that the committed
// corpus matches them (GAME_UPDATE_CORPUS=1 rewrites them): the selector
// byte (the value type's place in the fuzz target's table), then the
// value's class block.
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

// The fuzz target's table of value types.
enum Selector : uint8_t
{
    kUnary,
    kBinary,
    kTrinary,
    kNumber,
    kCaseRange,
    kConsoleInfo,
    kNumberArray,
};

struct Seed
{
    const char* name;
    uint8_t selector;
    Body entry; // the value as a polymorphic entry
};

Body Num(float v)
{
    return [v](W& w) { ValueWriter::NumberNode(w, v); };
}

std::vector<Seed> Seeds()
{
    return {
        {"number", kNumber, Num(2.5f)},
        {"number-array", kNumberArray,
         [](W& w) {
             ValueWriter::NumberArrayNode(w, Num(1), 3, [](W& out) {
                 ValueWriter::NumberNode(out, 4);
                 ValueWriter::UnaryOpNode(out, 10, Num(5));
                 ActionWriter::None(out);
             });
         }},
        {"binary-op", kBinary,
         [](W& w) { ValueWriter::BinaryOpNode(w, 16, Num(10), [](W& out) { ValueWriter::BinaryOpNode(out, 8, Num(300), Num(50)); }); }},
        {"unary-op", kUnary, [](W& w) { ValueWriter::UnaryOpNode(w, 13, Num(-90)); }},
        {"trinary-op-v1", kTrinary,
         [](W& w) { ValueWriter::TrinaryOpNode(w, 7, Num(0.5f), Num(170), Num(-170), 1, 0x12345678); }},
        {"trinary-op-v2", kTrinary,
         [](W& w) { ValueWriter::TrinaryOpNode(w, 8, Num(0), nullptr, Num(3), 2); }},
        {"case-range", kCaseRange, [](W& w) { ValueWriter::CaseRangeNode(w, Num(1), Num(3)); }},
    };
}

// The class block alone (the entry without its type id).
std::vector<uint8_t> Block(const Seed& seed)
{
    W w;
    seed.entry(w);
    std::vector<uint8_t> bytes = w.Finish();
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
}

TEST(ValueFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (const Seed& seed : Seeds())
        CheckOrWriteSeed(corpus / "fuzz_values" / seed.name, SelectorSeed(seed.selector, Block(seed)));
}

// The seeds read whole into the type the selector picks.
TEST(ValueFuzzCorpus, SeedsReadWhole)
{
    const uint32_t ids[] = {0x6E, 0x6F, 0x70, 0x72, 0xD0, 0x1E0, 0x9C7C1E96};
    cDynamicMemPool pool{"value seeds", 256 * 1024, 0};
    TempDisc disc;
    int files = 0;
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        const std::string name = "seed" + std::to_string(files++);
        disc.Write(name, Block(seed));
        cFile file;
        ASSERT_TRUE(file.Open(name.c_str()));
        const cType* type = cType::GetTypeFromId(ids[seed.selector]);
        ASSERT_NE(type, nullptr);
        cBase* value = type->New(&pool, nullptr);
        EXPECT_TRUE(value->Read(file, &pool));
        delete value;
    }
}
} // namespace
