#include "game/ui/gcUITextBoxInstance.h"

#include "engine/font/eFontStyle.h"
#include "game/ref/gcStringTable.h"
#include "game/ref/gcStringValue.h"

C_REFLECTED_TYPE(gcUITextBoxInstance, "UI Text Box Instance", 0x6B1A8F96, &gcUITextBoxInstance::New, nullptr,
                 nullptr, 0)

void gcUITextBoxInstance::SetTextCapacity(int capacity)
{
    m_text.SetSize(capacity > 0 ? capacity : 0, 0);
}

void gcUITextBoxInstance::SetNumStringParams(int count)
{
    m_params.SetSize(count > 0 ? count : 0);
}

const char16_t* gcUITextBoxInstance::GetStringParam(int i) const
{
    return i >= 0 && i < m_params.GetSize() ? m_params[i].Get() : nullptr;
}

bool gcUITextBoxInstance::SetText(const char16_t* text, int index)
{
    char16_t* target = nullptr;
    int capacity = 0;
    if (index < 0)
    {
        target = m_text.GetData();
        capacity = m_text.GetSize();
    }
    else if (index < m_params.GetSize())
    {
        target = m_params[index].Get();
        capacity = cStrW::SIZE;
    }
    if (!target || capacity < 1)
        return false;
    const int length = cStrLength(text);
    const int kept = length < capacity ? length : capacity - 1;
    int same = 0;
    while (same < kept && target[same] == text[same])
        ++same;
    if (same == kept && target[kept] == 0)
        return false;
    cStrCopy(target, text, capacity);
    return true;
}

bool gcUITextBoxInstance::SetText(const gcStringValue* source, int index)
{
    if (!source)
        return SetText(u"", index);
    gcStringTableEntry entry;
    if (source->Get(&entry))
        return SetText(entry, 0, index);
    char16_t text[gcStringValue::kBufferLength];
    text[0] = 0;
    source->Get(text, gcStringValue::kBufferLength);
    text[gcStringValue::kBufferLength - 1] = 0;
    return SetText(text, index);
}

bool gcUITextBoxInstance::SetText(const gcStringTableEntry& entry, int, int index)
{
    if (index < 0 && !HasLiteralText())
    {
        const bool changed = entry != m_entry;
        m_entry = entry;
        return changed;
    }
    const gcString* string = entry.GetSubObject(0);
    return SetText(string ? string->Get() : u"", index);
}

bool gcUITextBoxInstance::SetFontStyle(cHandleT<eFontStyle> style)
{
    if (style == m_fontStyle)
        return false;
    m_fontStyle = style;
    SetDirtySize();
    return true;
}
