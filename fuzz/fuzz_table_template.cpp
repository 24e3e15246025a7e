// Any bytes as the object file of a table template and of each column kind
// (when they open as one), as the bit stream of each column kind's
// checkpoint form, and as text set into each kind's cells. Whatever the bytes, readers stay inside the file
// and the stream, texts stay inside the buffers they are given (a guard
// after each buffer must survive) and a rejected stream leaves the column's
// cells as they were.
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cStr.h"
#include "fuzz/support/FuzzScriptFile.h"
#include "game/ref/gcTableTemplate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr char16_t kGuard = 0xBEEF;

struct World
{
    explicit World(cMemPool*) {}
};

const cType* const* Kinds()
{
    static const cType* const kinds[] = {gcTableColumnByte::Type(),         gcTableColumnShort::Type(),
                                         gcTableColumnFloat::Type(),        gcTableColumnGUID::Type(),
                                         gcTableColumnStringBuffer::Type(), gcTableColumnStringTable::Type()};
    return kinds;
}
constexpr int kNumKinds = 6;

// Every row's text with several buffer lengths; each stays in its buffer.
void AskTexts(const gcTableColumn& column, int rows)
{
    for (int row = -1; row <= rows && row < 64; ++row)
    {
        for (int length : {-1, 0, 1, 3, 44})
        {
            const int room = length > 0 ? length : 0;
            std::vector<char16_t> buffer(static_cast<size_t>(room) + 2, kGuard);
            column.Get(row, buffer.data(), length);
            if (buffer[room] != kGuard || buffer[room + 1] != kGuard)
                std::abort();
            if (room > 0 && cStrLength(buffer.data()) >= room)
                std::abort();
        }
        column.Get(row);
        cGUID guid;
        column.Get(row, &guid);
        gcStringTableEntry entry;
        column.Get(row, &entry);
        if (column.IsValid())
            column.Compare(row, 0);
    }
}

// A fingerprint of a column's texts, to see that a rejected stream changed
// nothing.
std::vector<char16_t> Texts(const gcTableColumn& column)
{
    std::vector<char16_t> all;
    for (int row = 0; row < 32; ++row)
    {
        char16_t text[gcTableColumn::kNumberTextLength] = {};
        column.Get(row, text, gcTableColumn::kNumberTextLength);
        all.insert(all.end(), text, text + cStrLength(text) + 1);
    }
    return all;
}

void ReadTable(cFile& file, cMemPool* pool)
{
    const unsigned start = file.GetCurrentPos();
    gcTableTemplate* table = static_cast<gcTableTemplate*>(gcTableTemplate::New(pool, nullptr));
    if (table)
    {
        table->Read(file, pool);
        for (int c = 0; c < table->GetNumColumns() && c < 8; ++c)
            if (gcTableColumn* column = table->GetColumn(c))
                AskTexts(*column, table->GetNumRows());
        for (int i = 0; i < table->GetNumSelected() && i < 64; ++i)
            table->GetSelected(i);
        delete table;
    }
    for (int k = 0; k < kNumKinds; ++k)
    {
        file.SetCurrentPos(start);
        cBase* read = Kinds()[k]->New(pool, nullptr);
        if (!read)
            continue;
        read->Read(file, pool);
        AskTexts(*static_cast<gcTableColumn*>(read), 4);
        delete read;
    }
}

void ReadStreams(const uint8_t* data, size_t size, cMemPool* pool)
{
    for (int k = 0; k < kNumKinds; ++k)
    {
        gcTableColumn* column = static_cast<gcTableColumn*>(Kinds()[k]->New(pool, nullptr));
        if (!column)
            continue;
        if (k == 4)
            static_cast<gcTableColumnStringBuffer*>(column)->SetCapacity(5);
        column->SetSize(3);
        column->Set(1, u"17", false);
        const std::vector<char16_t> before = Texts(*column);
        cInStream stream(data, static_cast<int>(size));
        column->Read(stream);
        if (stream.HasOverrun() && Texts(*column) != before)
            std::abort();
        AskTexts(*column, 4);
        delete column;
    }
}

void SetTexts(const uint8_t* data, size_t size, cMemPool* pool)
{
    std::vector<char16_t> text(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = static_cast<char16_t>(data[i] << 8 | data[i + 1]);
    for (int k = 0; k < kNumKinds; ++k)
    {
        gcTableColumn* column = static_cast<gcTableColumn*>(Kinds()[k]->New(pool, nullptr));
        if (!column)
            continue;
        if (k == 4)
            static_cast<gcTableColumnStringBuffer*>(column)->SetCapacity(size > 0 ? data[0] % 12 - 2 : 4);
        column->SetSize(2);
        column->Set(0, text.data(), false);
        column->Set(1, text.data(), true);
        AskTexts(*column, 2);
        delete column;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As an object file when it opens as one (a stream seed does not); as a
    // stream and as text always, each in a pool of the input's own.
    FuzzReadScriptFile<World>(data, size, "fuzz table template",
                              [&](cFile& file, cMemPool* pool, World&) { ReadTable(file, pool); });
    FuzzInScriptPool<World>("fuzz table streams", [&](cMemPool* pool, World&) {
        ReadStreams(data, size, pool);
        SetTexts(data, size, pool);
    });
    return 0;
}
