// Any bytes as an edit box's saved state followed by edits: a 16-bit
// big-endian length, that many bytes read as the text box state, then
// steps of one operation byte and its arguments (insert, delete, backspace,
// set and move the cursor, append). After the read and after every step
// the cursor lies within the text and the text is terminated inside its
// buffer.
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "game/ui/gcUIEditBoxInstance.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int16_t Short()
    {
        const int high = Byte();
        return static_cast<int16_t>((high << 8) | Byte());
    }
};

void Check(const gcUIEditBoxInstance& box)
{
    const int capacity = box.GetCapacity();
    const int length = box.GetTextLength();
    if (box.GetCursorPos() < 0 || box.GetCursorPos() > length)
        std::abort();
    if (capacity > 0 && (length >= capacity || box.GetUpdateState().m_text[length] != 0))
        std::abort();
    if (capacity == 0 && box.GetCursorPos() != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    cDynamicMemPool pool("fuzz edit box", 4 * 1024 * 1024, 0);
    gcUIEditBoxInstance* box = cPoolNew<gcUIEditBoxInstance>(&pool, nullptr);
    if (!box)
        std::abort();
    Reader r{data, size};
    const size_t stateSize = static_cast<uint16_t>(r.Short());
    const size_t taken = stateSize < size - 2 ? stateSize : size - 2;
    cInStream in(data + 2, static_cast<int>(taken));
    box->OnRead(in);
    Check(*box);
    r.at = 2 + taken;
    char16_t text[16];
    while (r.More())
    {
        switch (r.Byte() % 6)
        {
        case 0:
        case 5:
        {
            const bool append = data[r.at - 1] % 6 == 5;
            const int n = r.Byte() % 16;
            for (int i = 0; i < n; ++i)
                text[i] = static_cast<char16_t>(r.Short());
            text[n] = 0;
            if (append)
                box->AppendString(text);
            else
                box->InsertString(text, static_cast<int8_t>(r.Byte()));
            break;
        }
        case 1:
        {
            const int count = static_cast<int8_t>(r.Byte());
            box->DeleteString(count, static_cast<int8_t>(r.Byte()));
            break;
        }
        case 2:
            box->Backspace();
            break;
        case 3:
            box->SetCursorPos(r.Short());
            break;
        default:
            box->DeltaCursorPos(r.Short());
            break;
        }
        Check(*box);
    }
    delete box;
    return 0;
}
