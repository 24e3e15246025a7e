// A format string built from the input: the buffer's length, the values of
// up to four number operands, up to four text operands (each writing a
// short text, or nothing) and the format text. Formatting must stay inside
// the buffer, which is allocated to exactly its length, and terminate in it
// whenever it wrote.
//
// Input: u16 buffer length (big-endian, up to 8191), u8 number count (low 2
// bits + 1), u8 text count (low 2 bits + 1), the numbers as big-endian
// floats, per text a u8 (bit 7: writes nothing; low 5 bits: length) and that
// many bytes, then the format text as big-endian 16-bit characters.
#include "core/cEndian.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cStr.h"
#include "game/ref/gcFormatString.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestStringValues.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Take(size_t n) { return at + n <= size; }
    uint8_t U8() { return Take(1) ? data[at++] : 0; }
    uint16_t U16()
    {
        if (!Take(2))
            return 0;
        const uint16_t v = cLoadBE16(data + at);
        at += 2;
        return v;
    }
    float F32()
    {
        if (!Take(4))
            return 0.0f;
        const uint32_t bits = cLoadBE32(data + at);
        at += 4;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

void Run(Input& in, cMemPool* pool)
{
    const int length = in.U16() % 8192;
    const int numbers = (in.U8() & 3) + 1;
    const int texts = (in.U8() & 3) + 1;
    gcStringTable* table = new (pool) gcStringTable(nullptr);
    if (!table || !cManager::Add(table))
        std::abort();
    gcFormatString* format = static_cast<gcFormatString*>(gcFormatString::New(pool, nullptr));
    format->GetNumbers().SetSize(numbers);
    for (int i = 0; i < numbers; ++i)
        format->GetNumbers().Set(i, RefBuild::Constant(pool, in.F32()));
    format->GetTexts().SetSize(texts);
    for (int i = 0; i < texts; ++i)
    {
        const uint8_t head = in.U8();
        char16_t text[cTestFixedString::kCapacity] = {};
        const int n = head & 0x1F;
        for (int k = 0; k < n && k < cTestFixedString::kCapacity - 1; ++k)
            text[k] = in.U8();
        format->GetTexts().Set(i, RefBuild::FixedString(pool, (head & 0x80) ? nullptr : text));
    }
    // The rest is the format text, terminated.
    const size_t chars = (in.size - in.at) / 2;
    std::unique_ptr<char16_t[]> pattern(new char16_t[chars + 1]);
    for (size_t k = 0; k < chars; ++k)
        pattern[k] = in.U16();
    pattern[chars] = 0;
    table->SetSize(1);
    table->Set(0, pattern.get());
    if (const gcString* entry = table->GetSubObject(0))
        format->GetEntry() = gcStringTableEntry(table, cSubHandleT<gcString>(entry->GetSubHandleValue()));

    // Exactly length characters, so any write past them is caught.
    std::unique_ptr<char16_t[]> buffer(new char16_t[length > 0 ? length : 1]);
    std::fill(buffer.get(), buffer.get() + (length > 0 ? length : 1), char16_t(0xBEEF));
    format->Get(buffer.get(), length);
    if (length > 0 && buffer[0] != 0xBEEF)
    {
        int k = 0;
        while (k < length && buffer[k] != 0)
            ++k;
        if (k == length)
            std::abort();
    }
    delete format;
    delete table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    cDynamicMemPool pool("fuzz format", 1024 * 1024, 0);
    Run(in, &pool);
    return 0;
}
