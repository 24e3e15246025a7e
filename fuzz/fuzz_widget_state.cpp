// Any bytes after a selector byte as the saved state of a widget kind
// (selector modulo 8: 0 the text box, 1 the group, 2 the sprite, 3 the
// border, 4 the scroll box, 5 the marquee, 6 the edit box, 7 the radar).
// Whatever the stream holds, the reader stays inside it; a record it
// refuses leaves the widget's state as it was, one it takes writes again
// and reads back into another widget to the same bytes; then the state is
// copied to the draw side and measured (a text box with the one font style
// the stream may name, key 0xF1; the other kinds by their size pass).
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"
#include "game/ui/gcUIBorderInstance.h"
#include "game/ui/gcUIEditBoxInstance.h"
#include "game/ui/gcUIGroupInstance.h"
#include "game/ui/gcUIMarqueeInstance.h"
#include "game/ui/gcUIScrollBoxInstance.h"
#include "game/ui/gcUIRadarInstance.h"
#include "game/ui/gcUISpriteInstance.h"
#include "game/ui/gcUITextBoxInstance.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <type_traits>
#include <vector>

namespace
{
bool Start()
{
    static cDynamicMemPool pool("fuzz widget state objects", 64 * 1024, 0);
    eFont* font = cPoolNew<eFont>(&pool, nullptr);
    font->SetGUID(cGUID(0xF0, 0x2));
    font->m_pages.SetSize(1);
    font->m_glyphs.SetSize(1);
    font->m_glyphs[0].code = 'a';
    font->m_glyphs[0].advance = 9;
    font->Reset(&pool, false);
    font->AddFlags(cObject::kFlagLoaded);
    cManager::Add(font);
    eFontStyle* style = cPoolNew<eFontStyle>(&pool, nullptr);
    style->SetGUID(cGUID(0xF0, 0x1));
    style->m_fonts.SetSize(2);
    style->m_fonts[0] = font;
    style->m_fonts[1] = font;
    style->Reset(&pool, false);
    style->AddFlags(cObject::kFlagLoaded);
    cManager::Add(style);
    return true;
}

std::vector<uint8_t> Save(const gcUIWidgetInstance& widget, size_t capacity)
{
    std::vector<uint8_t> bytes(capacity);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    widget.OnWrite(out);
    if (out.HasBufferOverflowed())
        std::abort();
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

template <class Kind>
void Fuzz(cMemPool& pool, const uint8_t* data, size_t size)
{
    // Re-encoding never takes more than a few times the input.
    const size_t capacity = size * 4 + 1024;
    Kind* widget = cPoolNew<Kind>(&pool, nullptr);
    Kind* other = cPoolNew<Kind>(&pool, nullptr);
    if (!widget || !other)
        std::abort();
    const std::vector<uint8_t> before = Save(*widget, capacity);
    cInStream in(data, static_cast<int>(size));
    if (!widget->OnRead(in))
    {
        if (Save(*widget, capacity) != before)
            std::abort();
    }
    else
    {
        const std::vector<uint8_t> saved = Save(*widget, capacity);
        cInStream again(saved.data(), static_cast<int>(saved.size()));
        if (!other->OnRead(again) || Save(*other, capacity) != saved)
            std::abort();
    }
    widget->OnUpdateState();
    if constexpr (std::is_base_of_v<gcUITextBoxInstance, Kind>)
        widget->UpdateTextSize();
    else
        widget->UpdateSize(true);
    delete other;
    delete widget;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size < 1 || size > 64 * 1024)
        return 0;
    using Reader = void (*)(cMemPool&, const uint8_t*, size_t);
    static constexpr Reader kKinds[] = {
        &Fuzz<gcUITextBoxInstance>, &Fuzz<gcUIGroupInstance>,   &Fuzz<gcUISpriteInstance>,
        &Fuzz<gcUIBorderInstance>,  &Fuzz<gcUIScrollBoxInstance>, &Fuzz<gcUIMarqueeInstance>,
        &Fuzz<gcUIEditBoxInstance>, &Fuzz<gcUIRadarInstance>,
    };
    cDynamicMemPool pool("fuzz widget state", 4 * 1024 * 1024, 0);
    kKinds[data[0] % std::size(kKinds)](pool, data + 1, size - 1);
    return 0;
}
