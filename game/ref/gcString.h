#pragma once
// One string of a string table: 16-bit text, zero-terminated, and the
// sub-handle that names it (slot index in the low 16 bits, a non-zero serial
// above; 0: no entry). Its owner is the table.
//
// Version-5 strings also carry a linked string (shown with this one, as a
// cinematic's voice-over puts its text in a second text box), a second
// reference and a second text; those are kept, copied and visited only.
//
// Stored form: one block of version 3, 4 or 5.
//   3      u32 count n, n bytes, each widened to a 16-bit character
//   4, 5   u32 count n, n 16-bit characters
//   then the u32 sub-handle;
//   5      the linked string (stored handle, u32 sub-handle), the second
//          reference (stored handle, u32 value), the second text (u32 count
//          and that many 16-bit characters)
// The count includes the terminator; a stored text that does not end in 0
// gets one, so the text is always terminated.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"

#include <cstdint>

class gcString;
class gcStringTable;
// A string-table entry: the table's handle and the string's sub-handle;
// (0, 0) is none.
using gcStringTableEntry = cHandlePairT<gcStringTable, cSubHandleT<gcString>>;

class gcString : public cBase
{
    C_REFLECTED_CLASS(gcString, cBase)
public:
    // Room GetName writes, terminator included.
    static constexpr int kNameCapacity = 80;

    explicit gcString(cBase* owner = nullptr) : cBase(owner) {}

    // Another block version, a count the block cannot hold or data that ends
    // early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The text narrowed to 8 bits (the low byte of each character, ending at
    // the first character whose low byte is 0) into out, which holds
    // kNameCapacity characters.
    void GetName(char* out) const override;
    // Both references, both texts and the sub-handle.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits the objects the linked string's table and
    // the second reference name.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The text; the empty text (never null) when there is none.
    const char16_t* Get() const { return m_text.GetSize() > 0 ? m_text.GetData() : u""; }
    // Replaces the text by the length characters of text and a terminator.
    // False, with the text unchanged, when the pool has no room.
    bool SetText(const char16_t* text, int length);

    uint32_t GetSubHandleValue() const { return m_subHandle; }
    void SetSubHandleValue(uint32_t value) { m_subHandle = value; }
    const gcStringTableEntry& GetLinked() const { return m_linked; }
    void SetLinked(const gcStringTableEntry& linked) { m_linked = linked; }
    const char16_t* GetSecondText() const { return m_secondText.GetSize() > 0 ? m_secondText.GetData() : u""; }

private:
    gcStringTableEntry m_linked;
    cHandle m_secondReference;
    uint32_t m_secondValue = 0;
    cArray<char16_t> m_text;
    cArray<char16_t> m_secondText;
    uint32_t m_subHandle = 0;
};
