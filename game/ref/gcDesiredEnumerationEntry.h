#pragma once
// An enumeration value named by a script: a selector (gcDesiredEnumerationEntryHelper)
// and an optional offset expression that moves the selected entry by that
// many entries. Embedded by value in actions, values, references and string
// values, which read it inside their own blocks and resolve it when they run.
//
// Stored form: one block of version 3, 4 or 5.
//   3, 4   u32 source (its low byte is kept), the explicit value; position 0
//   5      a nested block of any version: u8 source, u8 position, the
//          explicit value; in a nested block below version 2 an explicit
//          source whose enumeration does not resolve becomes source 0
// then the offset holder's block (gcDesiredValue).
#include "core/cBase.h"
#include "game/ref/gcDesiredEnumerationEntryHelper.h"
#include "game/ref/gcDesiredValue.h"

class gcDesiredEnumerationEntry : public cBase
{
    C_REFLECTED_CLASS(gcDesiredEnumerationEntry, cBase)
public:
    // No source, no position, no explicit value, no offset; an offset read or
    // copied in later is owned by this entry's owner.
    explicit gcDesiredEnumerationEntry(cBase* owner = nullptr) : cBase(owner), m_offset(owner) {}
    gcDesiredEnumerationEntry(const gcDesiredEnumerationEntry&) = delete;
    // The selector's fields, then the offset as gcDesiredValue copies it.
    gcDesiredEnumerationEntry& operator=(const gcDesiredEnumerationEntry& other);
    // operator= from an entry source; any other source is ignored.
    void AssignCopy(const cBase* source) override;

    // Another block version is skipped and the read fails with the entry
    // unchanged; data that ends early fails too.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reports itself, then visits the explicit value's enumeration and the
    // offset expression.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The entry's value: empty for source 0 (the offset is then not
    // evaluated); else the selected value, moved by the offset truncated
    // toward zero when there is one (the empty value when the enumeration
    // does not resolve or no entry is selected; no entry when the move
    // leaves the enumeration).
    void Get(cEnumerationValue* out) const
    {
        // An explicit value taken as it is, the common entry, inline.
        if (m_selector.m_source == gcDesiredEnumerationEntryHelper::kExplicit &&
            m_selector.m_position == gcDesiredEnumerationEntryHelper::kSelected && !m_offset.GetValue())
        {
            *out = m_selector.m_value;
            return;
        }
        GetSelected(out);
    }

    // Appends the entry's script text to out, which holds capacity
    // characters; longer text is cut. any chooses "<any>" over "<none>" for
    // an explicit value without an entry.
    void GetText(char* out, int capacity, bool any) const;
    // GetText into an emptied out.
    void GetName(char* out, int capacity, bool any) const;
    using cBase::GetName;

    gcDesiredEnumerationEntryHelper& GetSelector() { return m_selector; }
    const gcDesiredEnumerationEntryHelper& GetSelector() const { return m_selector; }
    gcDesiredValue& GetOffset() { return m_offset; }
    const gcDesiredValue& GetOffset() const { return m_offset; }

private:
    // Get for every other entry.
    void GetSelected(cEnumerationValue* out) const;

    gcDesiredEnumerationEntryHelper m_selector;
    gcDesiredValue m_offset;
};
