/*
 * Reads and sets either the main text of a text box or one of its string parameters. TextBox looks
 * the box up again for each call. Text picks what is read and Target gives the number the setters
 * pass; both test the same mode, so a change to the modes must be made in both to keep reading and
 * writing on the same text.
 */
#include "game/ref/gcUITextString.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/ui/gcUITextBoxInstance.h"

C_REFLECTED_TYPE(gcUITextString, "UI Text String", 0x17A, &gcUITextString::New, nullptr, nullptr, 0)

bool gcUITextString::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 2, 3, [&](cReadBlock& block, uint32_t version) {
        if (version == 2)
        {
            if (!m_widget.GetWidgetSelector().Read(block))
                return false;
            // This version stores no instance selection, so it is set back to the default;
            // otherwise an object read a second time would keep its previous one.
            m_widget.GetInstanceSelector() = gcDesiredUITemplateInstanceHelper();
        }
        else if (!m_widget.Read(file, pool))
        {
            return false;
        }
        // Any mode value is accepted, since all but kModeParam mean the main text.
        return block.Read(m_mode) && block.Read(m_index);
    });
}

void gcUITextString::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcUITextString* other = static_cast<const gcUITextString*>(source);
    m_widget = other->m_widget;
    m_mode = other->m_mode;
    m_index = other->m_index;
}

void gcUITextString::GetName(char* out) const
{
    out[0] = '\0';
    m_widget.GetText(out, kNameCapacity);
    cStrCat(out, ".Text", kNameCapacity);
    // Mode 1 with index 3 ends in ".Text[3]"; in other modes the index has no effect and is not
    // shown.
    if (m_mode == kModeParam)
        cStrAppend(out, kNameCapacity, "[%i]", m_index);
}

gcUITextBoxInstance* gcUITextString::TextBox() const
{
    return static_cast<gcUITextBoxInstance*>(m_widget.Get(gcUITextBoxInstance::Type(), false));
}

const char16_t* gcUITextString::Text(const gcUITextBoxInstance& box) const
{
    if (m_mode == kModeParam)
    {
        const char16_t* param = box.GetStringParam(m_index);
        // A missing parameter reads as empty text, so the caller can copy the result without a
        // null test.
        return param ? param : u"";
    }
    return box.GetText();
}

void gcUITextString::Get(char16_t* buffer, int length) const
{
    const gcUITextBoxInstance* box = TextBox();
    cStrCopy(buffer, box ? Text(*box) : u"", length);
}

bool gcUITextString::Get(gcStringTableEntry* entry) const
{
    // Cleared before any return, so the entry is null in each case below that does not copy one,
    // including those that answer false.
    if (entry)
        *entry = gcStringTableEntry();
    const gcUITextBoxInstance* box = TextBox();
    if (!box)
        return true;
    if (box->HasLiteralText() || m_mode == kModeParam)
        return false;
    // An entry without sub-object 0 is not copied; the answer is still true, with the null entry.
    if (entry && box->GetEntry().GetSubObject(0))
        *entry = box->GetEntry();
    return true;
}

void gcUITextString::Set(const char16_t* text) const
{
    if (gcUITextBoxInstance* box = TextBox())
        box->SetText(text, Target());
}

void gcUITextString::Set(const gcStringValue* source) const
{
    if (gcUITextBoxInstance* box = TextBox())
        box->SetText(source, Target());
}
