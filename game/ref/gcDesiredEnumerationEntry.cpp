/*
 * Produces an enumeration value in two steps: the selector gives a starting value and the offset
 * moves it. Read accepts three block versions and brings them all to the same selector form.
 * GetName and GetText build a display label from the stored parts without resolving the selector,
 * so a label can be shown for sources that depend on a running event.
 */
#include "game/ref/gcDesiredEnumerationEntry.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/ref/gcDesiredObjectHelper.h"
#include "game/script/gcEvent.h"

#include <cstdio>

C_REFLECTED_TYPE(gcDesiredEnumerationEntry, "Desired Enumeration Entry", 0x1A5, &gcDesiredEnumerationEntry::New, nullptr,
                 nullptr, 0)

namespace
{
// A stored enumeration value, read in the pool that holds the entry and
// given the stored-value rule.
bool ReadValue(cReadBlock& block, cMemPool* pool, cEnumerationValue& value)
{
    // The rule is applied only to a value that was read whole.
    if (!value.Read(block, pool))
        return false;
    cEnumeration::ApplyStoredValueRule(value);
    return true;
}

// The display text of an explicit value: the enumeration handle's name and,
// when it is live, "." and the entry's.
void AppendValueName(const cEnumerationValue& value, bool any, char* out, int capacity)
{
    // Text is appended, so out must already hold a terminated string; GetName sees to that, and
    // other callers of GetText must do it themselves.
    char text[cHandle::kNameCapacity];
    value.GetOwnerHandle().GetName(text);
    cStrCat(out, text, capacity);
    const cEnumeration* enumeration = value.Get();
    if (!enumeration)
        return;
    cStrCat(out, ".", capacity);
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    if (static_cast<uint32_t>(sub) == 0)
        cStrCat(out, any ? "<any>" : "<none>", capacity);
    else if (!enumeration->IsValid(sub, 0))
        cStrCat(out, "???", capacity);
    else if (const cEnumerationEntry* entry = enumeration->GetSubObject(sub, 0))
        cStrCat(out, entry->GetName(), capacity);
    else
    {
        // A valid sub-handle without an entry object shows its index, such as "<3>". The buffer
        // can be reused because the enumeration's name has already been appended.
        std::snprintf(text, sizeof text, "<%i>", sub.GetIndex());
        cStrCat(out, text, capacity);
    }
}

// The frame slot a source other than the explicit one shows the label of;
// -1 for none.
int LabelSlot(int source)
{
    using Helper = gcDesiredEnumerationEntryHelper;
    // Each range relies on its sources and its label slots running in the same order: kParam0 + 2
    // gives kLabelParams + 2.
    if (source >= Helper::kEnumeration0 && source <= Helper::kEnumeration1)
        return gcEvent::kLabelEnumerations + (source - Helper::kEnumeration0);
    if (source >= Helper::kParam0 && source <= Helper::kParam3)
        return gcEvent::kLabelParams + (source - Helper::kParam0);
    if (source >= Helper::kObject0 && source <= Helper::kObject4)
        return gcEvent::kLabelObjects + (source - Helper::kObject0);
    return -1;
}
} // namespace

gcDesiredEnumerationEntry& gcDesiredEnumerationEntry::operator=(const gcDesiredEnumerationEntry& other)
{
    if (&other == this)
        return *this;
    m_selector = other.m_selector;
    m_offset = other.m_offset;
    return *this;
}

void gcDesiredEnumerationEntry::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcDesiredEnumerationEntry::Type()))
        *this = *static_cast<const gcDesiredEnumerationEntry*>(source);
}

bool gcDesiredEnumerationEntry::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 5, true);
    const uint32_t version = block.GetVersion();
    // The block is opened for version 5, but 3 and 4 are accepted too, so the version is tested
    // here by hand.
    if (version < 3 || version > 5)
    {
        block.Skip();
        return false;
    }
    // Handles are read in the pool that holds this entry; the pool passed by the caller is not
    // used.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Reading goes into a local selector, so a failure in this part leaves m_selector as it was.
    gcDesiredEnumerationEntryHelper selector;
    bool ok = true;
    // Versions 3 and 4 hold a 32-bit source and the value directly in the block, with no position;
    // version 5 wraps source, position and value in a nested block.
    if (version < 5)
    {
        uint32_t source = 0;
        ok = block.Read(source) && ReadValue(block, pool, selector.m_value);
        // Only the low byte counts, read as signed: 0x109 gives 9 and 0xFF gives -1. The position
        // keeps the selector's default.
        selector.m_source = static_cast<int8_t>(source & 0xFF);
    }
    else
    {
        cReadBlock nested(file, 2, false);
        uint8_t source = 0;
        uint8_t position = 0;
        ok = nested.IsValid() && nested.Read(source) && nested.Read(position) &&
             ReadValue(nested, pool, selector.m_value);
        if (!ok)
            nested.Skip();
        selector.m_source = static_cast<int8_t>(source);
        selector.m_position = static_cast<int8_t>(position);
        if (ok && nested.GetVersion() < 2 && selector.m_source == gcDesiredEnumerationEntryHelper::kExplicit &&
            !selector.m_value.Get())
            selector.m_source = gcDesiredEnumerationEntryHelper::kNone;
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_selector = selector;
    if (!m_offset.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcDesiredEnumerationEntry::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The value's enumeration is visited even when the source is not the explicit one.
    cObject::VisitReference(m_selector.m_value.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_offset.GetValue(), mark, this, callback, user, pass);
}

void gcDesiredEnumerationEntry::GetSelected(cEnumerationValue* out) const
{
    // Emptying first means a kNone source leaves out empty and not with the caller's old value.
    out->Empty();
    if (m_selector.m_source == gcDesiredEnumerationEntryHelper::kNone)
        return;
    m_selector.Get(out);
    // The offset is relative to the selected value, so the selector has to fill out before the
    // move.
    m_offset.Move(out);
}

void gcDesiredEnumerationEntry::GetText(char* out, int capacity, bool any) const
{
    const int source = m_selector.m_source;
    const int position = m_selector.m_position;
    // With position 0 the explicit value shows its entry. With another position only the
    // enumeration's name is written, and the position label below takes the entry's place, as in
    // "Name.<First>" for position 1.
    if (source == gcDesiredEnumerationEntryHelper::kExplicit && position == 0)
    {
        AppendValueName(m_selector.m_value, any, out, capacity);
    }
    else if (source == gcDesiredEnumerationEntryHelper::kExplicit)
    {
        char text[cHandle::kNameCapacity];
        m_selector.m_value.GetOwnerHandle().GetName(text);
        cStrCat(out, text, capacity);
    }
    else if (source == gcDesiredEnumerationEntryHelper::kNone)
    {
        cStrCat(out, "<none>", capacity);
    }
    else
    {
        const int slot = LabelSlot(source);
        cStrCat(out, slot >= 0 ? gcDesiredObjectHelper::GetSlotLabelText(this, slot) : "???", capacity);
    }
    if (position != 0)
    {
        cStrCat(out, ".", capacity);
        cStrCat(out, position == 1 ? "<First>" : position == 2 ? "<Last>" : "???", capacity);
    }
    if (const gcExpression* offset = m_offset.GetValue())
    {
        cStrCat(out, " + ", capacity);
        offset->GetTextRecursive(out, capacity);
    }
}

void gcDesiredEnumerationEntry::GetName(char* out, int capacity, bool any) const
{
    // Without room for the terminator nothing is written, not even an empty string.
    if (capacity < 1)
        return;
    out[0] = '\0';
    GetText(out, capacity, any);
}
