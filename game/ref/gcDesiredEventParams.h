#pragma once
// The parameters of a message or function call that a script sends: up to
// four object references, two enumeration-entry references and an optional
// text. The sending action calls Get to fill the parameters and stack data
// of the event it is about to run; an empty slot leaves its field as the
// caller set it.
//
// Stored form: one block of version 1 to 3.
//   the object references: an owning array (u32 count, then per slot a
//     type id, 0xFFFFFFFF for none, and the reference's blocks)
//   3      the entry references in the same form
//   1, 2   one enumeration-entry reference's plain block instead (no type
//          id): it becomes the first entry slot
//   2, 3   the text as a polymorphic string value
// The arrays are then sized to four and two slots.
#include "core/cBase.h"
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/ref/gcDesiredObject.h"
#include "game/ref/gcStringValue.h"

class gcEventParams;
class gcEventStackData;

class gcDesiredEventParams : public cBase
{
    C_REFLECTED_CLASS(gcDesiredEventParams, cBase)
public:
    static constexpr int kNumObjects = 4;
    static constexpr int kNumEntries = 2;

    // Four and two empty slots, no text.
    explicit gcDesiredEventParams(cBase* owner = nullptr);

    // Another block version is skipped and the read fails; so does data that
    // ends early. Either way the arrays keep four and two slots.
    bool Read(cFile& file, cMemPool* pool) override;
    // Deep copies of both arrays and the text (made in this object's pool).
    void AssignCopy(const cBase* source) override;
    // Reports itself, then visits every reference and the text.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Object slot i fills parameter object i (null included) and entry slot
    // i enumeration parameter i; with a text and a buffer, the buffer
    // (length characters) is preset to the empty text, receives the text and
    // becomes the parameters' text. Without either the text is left alone.
    void Get(gcEventParams* params, gcEventStackData* data, char16_t* buffer, int length) const;

    cBaseArrayT<gcDesiredObject>& GetObjects() { return m_objects; }
    cBaseArrayT<gcDesiredEnumerationEntry>& GetEntries() { return m_entries; }
    gcStringValue* GetText() const { return m_text.Get(); }
    void SetText(gcStringValue* text)
    {
        m_text.Set(text);
        if (text)
            text->SetOwner(this);
    }

private:
    cBaseArrayT<gcDesiredObject> m_objects{this};
    cBaseArrayT<gcDesiredEnumerationEntry> m_entries{this};
    cBasePtrT<gcStringValue> m_text{this};
};
