// Formatting as the text widgets do on every refresh: a 200-character
// string-table text with five placeholders (three numbers, two texts) into
// a 4096-character buffer on the stack.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/ref/gcFormatString.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestStringValues.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

// Times gcFormatString::Get with its placeholders filled from constant references. The setup
// builds a one-entry string table, points a format object at that entry and gives it number and
// text references; the timed loop then formats 100,000 times an iteration. The objects live in a
// pool local to the function, so they are deleted before it goes.
constexpr int kFormats = 100000;

// 200 characters: text around {0:i} {1:s} {2:i} {0:s} {1:i}.
std::u16string Pattern()
{
    const std::u16string filler(37, u'x');
    std::u16string pattern = filler + u"{0:i}" + filler + u"{1:s}" + filler + u"{2:i}" + filler + u"{0:s}" + filler +
                             u"{1:i}";
    pattern.resize(200, u'.');
    return pattern;
}

void BM_FormatString(benchmark::State& state)
{
    cDynamicMemPool pool("format bench", 1024 * 1024, 0);
    gcStringTable* table = new (&pool) gcStringTable(nullptr);
    if (!table || !cManager::Add(table))
        std::abort();
    table->SetSize(1);
    const std::u16string pattern = Pattern();
    table->Set(0, pattern.c_str());
    auto* format = static_cast<gcFormatString*>(gcFormatString::New(&pool, nullptr));
    // The entry is the table plus the sub-handle of its string 0, so the table needs its size and
    // text before this line.
    format->GetEntry() =
        gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(0)->GetSubHandleValue()));
    // Numbers and texts are separate lists, each counted from 0: {0:i} takes 1234.5 and {0:s}
    // takes "Player One".
    format->GetNumbers().SetSize(3);
    format->GetNumbers().Set(0, RefBuild::Constant(&pool, 1234.5f));
    format->GetNumbers().Set(1, RefBuild::Constant(&pool, -77.0f));
    format->GetNumbers().Set(2, RefBuild::Constant(&pool, 3.0f));
    format->GetTexts().SetSize(2);
    format->GetTexts().Set(0, RefBuild::FixedString(&pool, u"Player One"));
    format->GetTexts().Set(1, RefBuild::FixedString(&pool, u"the Harbour Gate"));
    for (auto _ : state)
    {
        for (int i = 0; i < kFormats; ++i)
        {
            char16_t buffer[gcStringValue::kBufferLength];
            // The array is uninitialised; the terminator makes it a valid empty text before Get
            // sees it.
            buffer[0] = 0;
            format->Get(buffer, gcStringValue::kBufferLength);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFormats);
    // The format goes first because its entry refers to the table.
    delete format;
    delete table;
}
BENCHMARK(BM_FormatString)->Unit(benchmark::kMillisecond);

} // namespace
