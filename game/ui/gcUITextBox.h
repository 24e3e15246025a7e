#pragma once
// The text box widget kind: a node that shows one block of text in a font
// style. The text comes from a string-table entry, or from a literal-text
// buffer of fixed capacity when the node gives one; number, string and
// sprite parameters feed the font's tags. The node holds what each of its
// instances (gcUITextBoxInstance) starts from, and how the text is fitted
// to the box.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "game/ref/gcString.h"
#include "game/ui/gcUIWidget.h"
#include "math/mVec2.h"

#include <cstdint>

class eFontStyle;
class eSprite;

class gcUITextBox : public gcUIWidget
{
    C_REFLECTED_CLASS(gcUITextBox, gcUIWidget)
public:
    static constexpr uint32_t kVersion = 3;
    // m_textBoxFlags.
    static constexpr uint16_t kFlagPassword = 0x1;     // every character shows as the font's password character
    static constexpr uint16_t kFlagUniformScale = 0x2; // x and y glyph scales stay equal
    // m_fitMode.
    static constexpr uint8_t kFitShrink = 0;   // the glyphs shrink until the block fits m_maxSize
    static constexpr uint8_t kFitWrap = 1;     // words wrap at the width limit
    static constexpr uint8_t kFitTruncate = 2; // three dots end the text where it passes the width limit

    // The largest capacity of a string parameter: a saved state holds its
    // buffers up to this size.
    static constexpr int kMaxStringParamCapacity = 0xFFFF;

    explicit gcUITextBox(cBase* owner = nullptr) : gcUIWidget(owner) {}

    // A block of version 3: the node block, then the fields in the order
    // below. A count below 1 empties its array; a count the rest of the
    // block cannot hold, a string-parameter capacity above
    // kMaxStringParamCapacity (its state would save but never restore),
    // data that ends early, another version or a failing node block skip
    // the whole block, leave the fields as they were and fail the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The node copy (children included), then every field.
    void AssignCopy(const cBase* source) override;
    // The node's visit, then the string table, the font style and each text
    // sprite.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // gcUITextBoxInstance.
    const cType* GetInstanceType() const override;

    bool IsPassword() const { return (m_textBoxFlags & kFlagPassword) != 0; }

    uint16_t m_textBoxFlags = 0;
    uint8_t m_textOrigin = 4; // eSprite::eOrigin of the text in its box
    cHandleT<eFontStyle> m_fontStyle;
    gcStringTableEntry m_textEntry;
    // Characters of the literal-text buffer, terminator included; 0: none,
    // the entry is shown.
    uint16_t m_textCapacity = 0;
    uint8_t m_numberParamCount = 0;
    uint8_t m_fitMode = kFitShrink;
    // One capacity per string parameter, terminator included.
    cArray<int> m_stringParamCapacities;
    cArray<cHandleT<eSprite>> m_textSprites;
    // The box is never smaller than this.
    mVec2 m_localSize{0.0f, 0.0f};
    // The limit of the text block; x is also the width limit of wrapping
    // and cutting; 0 is no limit on that axis.
    mVec2 m_maxSize{0.0f, 0.0f};
};
