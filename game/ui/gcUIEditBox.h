#pragma once
// The edit box widget kind: a text box whose literal text the user edits at
// a blinking cursor (gcUIEditBoxInstance). The node adds the cursor sprite,
// the blink time and the string-table entry that lists the characters
// typing may insert.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/ref/gcString.h"
#include "game/ui/gcUITextBox.h"

#include <cstdint>

class eSprite;

class gcUIEditBox : public gcUITextBox
{
    C_REFLECTED_CLASS(gcUIEditBox, gcUITextBox)
public:
    static constexpr uint32_t kOldestVersion = 5;
    static constexpr uint32_t kNewestVersion = 6;
    static constexpr int kDefaultCapacity = 16;
    static constexpr int kDefaultBlinkTime = 300; // half a second

    // An edit box holds up to 15 characters until its data says otherwise.
    explicit gcUIEditBox(cBase* owner = nullptr) : gcUITextBox(owner) { m_textCapacity = kDefaultCapacity; }

    // A block of version 5 or 6: the text box block, the blink time, the
    // cursor sprite, and from version 6 the allowed-characters table and
    // entry. Another version, data that ends early or a failing text box
    // block skip the whole block and fail the read, leaving the edit box
    // fields alone.
    bool Read(cFile& file, cMemPool* pool) override;
    // The text box copy, then the three fields.
    void AssignCopy(const cBase* source) override;
    // The text box's visit, then the cursor sprite.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // gcUIEditBoxInstance.
    const cType* GetInstanceType() const override;

    cHandleT<eSprite> m_cursorSprite;
    // How long the cursor stays shown, then hidden.
    cTimeValue m_blinkTime{kDefaultBlinkTime};
    // Its text lists the characters typing may insert; none allows all.
    gcStringTableEntry m_allowedChars;
};
