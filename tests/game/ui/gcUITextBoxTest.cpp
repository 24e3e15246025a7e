// Text boxes: the node's stored block, the text a box shows (buffer or
// entry), its setters, its save stream, the measurement that picks a font
// and a scale, the box it gives the size pass and what drawing hands the
// printer.
#include "game/ui/gcUITextBox.h"
#include "game/ui/gcUITextBoxInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/ref/gcStringTable.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace gcUITextBoxTestNs
{

// A text box that counts its text changes and records what it hands the
// printer. Drawing prints nothing: the hook empties the text after taking
// down what it was given.
class cRecordingBox : public gcUITextBoxInstance
{
public:
    explicit cRecordingBox(cBase* owner = nullptr) : gcUITextBoxInstance(owner) {}
    // Counts first, then hands on to the base, so the box still does its own work on a text
    // change. The tests read the counter to tell a call that notified the box from one that did
    // not.
    void OnTextChanged() override
    {
        ++changes;
        gcUITextBoxInstance::OnTextChanged();
    }
    // Runs once for a font that is measured, so the entries show which fonts were tried and in
    // what order. The draw is copied and left as it is, so the measurement goes on with the real
    // text. The lists are mutable because both hooks are const.
    void OnFontDraw(eFontDraw* draw) const override { measured.push_back(*draw); }
    void OnFontDrawDraw(eFontDraw* draw) const override
    {
        // The copied record keeps just a pointer to the text, which may change after the draw, so
        // the characters go into a string of their own. Both are taken before the text is emptied.
        drawn.push_back(*draw);
        drawnText.push_back(draw->text ? draw->text : u"");
        draw->text = u"";
    }
    // Setters and measurement write this record, and UpdateState copies it to the one drawing
    // reads. Handing out a reference lets a test check single fields and also plant values no
    // setter would give.
    gcUITextBoxInstance::gcDrawState& Update() { return m_updateState; }
    gcUITextBoxInstance::gcDrawState& Draw() { return m_drawState; }

    int changes = 0;
    mutable std::vector<eFontDraw> measured;
    mutable std::vector<eFontDraw> drawn;
    mutable std::vector<std::u16string> drawnText;
};

// Reads up to the first zero, so a filled buffer must hold a terminator. An array of size 0 gives
// an empty string without touching its data.
std::u16string Text(const cArray<char16_t>& buffer)
{
    return buffer.GetSize() > 0 ? std::u16string(buffer.GetData()) : std::u16string();
}

// Writes the box's state into a scratch block and cuts it to the bytes written. Two results can
// then be compared with == to ask whether two boxes hold the same saved state.
std::vector<uint8_t> Saved(const gcUITextBoxInstance& box)
{
    std::vector<uint8_t> bytes(64 * 1024);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    box.OnWrite(out);
    EXPECT_FALSE(out.HasBufferOverflowed());
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

// Shared ground for the text box tests: one template that holds the nodes, a table of three
// strings, and helpers for nodes, boxes, fonts and styles. The usual order is BoxNode, further
// changes to the node's fields, then Box, because the box sizes its buffers from the node when it
// is reset.
class TextBoxTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        owner = Make<gcUITemplate>("Boxes");
        table = Make<gcStringTable>("Strings");
        table->SetSize(3);
        table->Set(0, u"Hello world");
        table->Set(1, u"Second");
        table->Set(2, u"Third");
    }
    void TearDown() override
    {
        // Boxes are made without an owner, so they are deleted here, ahead of the base's
        // tear-down, while the nodes and the pool they came from are still in place.
        for (gcUIWidgetInstance* box : boxes)
            delete box;
        UIInstanceFixture::TearDown();
    }

    gcStringTableEntry Entry(int slot) const
    {
        // The entry names its string by the sub-handle of the object in the slot, not by the slot
        // number. The slot must be 0 to 2, the strings SetUp puts in the table.
        return gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(slot)->GetSubHandleValue()));
    }
    // A text box node of the template, with a literal buffer of capacity
    // characters (0: none) and the entry.
    gcUITextBox* BoxNode(uint16_t capacity, const gcStringTableEntry& entry = {})
    {
        // Fields are set straight on the node, without reading a file. The returned node belongs
        // to the template's tree; a test may go on changing it, but a box made earlier sees that
        // at its next Reset.
        gcUITextBox* node = New<gcUITextBox>(owner);
        node->m_textCapacity = capacity;
        node->m_textEntry = entry;
        owner->GetRootWidget()->AddWidget(node);
        return node;
    }
    // A recording box reset from node (none: a bare box).
    cRecordingBox* Box(const gcUITextBox* node)
    {
        cRecordingBox* box = cPoolNew<cRecordingBox>(Pool(), static_cast<cBase*>(nullptr));
        boxes.push_back(box);
        // The node has to be in place before the reset, which takes buffer sizes, colours and the
        // entry from it. With a node the reset counts as one text change; a bare box made from
        // null stays at 0, which the stream test relies on.
        box->SetNode(node);
        box->Reset(Pool(), true);
        return box;
    }
    // A font of one page whose glyphs 'a' to 'z' advance by advance and
    // '*' by 8; line height height.
    eFont* MakeFont(uint8_t advance, float height = 16.0f)
    {
        eFont* font = Make<eFont>("font");
        font->m_pages.SetSize(1);
        // Slot 0 is the mask character and slots 1 to 26 are the letters, so text in lower-case
        // letters has a width that is easy to work out: five letters at advance 20 and scale 1 are
        // 100 wide. Capitals and spaces have no glyph here.
        font->m_glyphs.SetSize(27);
        font->m_glyphs[0].code = '*';
        font->m_glyphs[0].advance = 8;
        for (int i = 0; i < 26; ++i)
        {
            font->m_glyphs[i + 1].code = static_cast<uint16_t>('a' + i);
            font->m_glyphs[i + 1].advance = advance;
        }
        font->m_fLineHeight = height;
        font->Reset(Pool(), false);
        return font;
    }
    // Entry i of the scales belongs to entry i of the fonts, so a caller that wants fonts passes
    // lists of equal length. Both lists may be empty where a test needs a style just for its
    // colours.
    eFontStyle* MakeStyle(const std::vector<eFont*>& fonts, const std::vector<float>& scales)
    {
        eFontStyle* style = Make<eFontStyle>("style");
        style->m_fonts.SetSize(static_cast<int>(fonts.size()));
        for (size_t i = 0; i < fonts.size(); ++i)
            style->m_fonts[static_cast<int>(i)] = fonts[i];
        style->m_scales.SetSize(static_cast<int>(scales.size()));
        for (size_t i = 0; i < scales.size(); ++i)
            style->m_scales[static_cast<int>(i)] = scales[i];
        return style;
    }

    gcUITemplate* owner = nullptr;
    gcStringTable* table = nullptr;
    // Owning list: Box adds to it and TearDown deletes from it, so a test must not delete a box it
    // got from Box.
    std::vector<gcUIWidgetInstance*> boxes;
};

TEST_F(TextBoxTest, ABoxShowsItsBufferOrItsEntry)
{
    // Without a buffer the entry shows and literal text is refused.
    cRecordingBox* bare = Box(BoxNode(0, Entry(0)));
    EXPECT_EQ(std::u16string(bare->GetText()), u"Hello world");
    EXPECT_EQ(bare->changes, 1) << "Reset ends in the text-change hook";
    // The last argument chooses the target: -1 is the box's own text, 0 and up a string parameter.
    // The refused call returns false and leaves the change count at 1.
    EXPECT_FALSE(bare->SetText(u"x", -1));
    EXPECT_EQ(std::u16string(bare->GetText()), u"Hello world");
    EXPECT_EQ(bare->changes, 1);

    // A buffer of 8 takes the 11-character entry cut to 7, and the entry goes.
    cRecordingBox* box = Box(BoxNode(8, Entry(0)));
    ASSERT_EQ(box->Update().m_text.GetSize(), 8);
    EXPECT_EQ(Text(box->Update().m_text), u"Hello w");
    // The terminator counts against the capacity: of the 8 slots, 0 to 6 hold characters and slot
    // 7 holds the zero.
    EXPECT_EQ(box->Update().m_text[7], 0);
    EXPECT_EQ(box->GetEntry(), gcStringTableEntry());
    EXPECT_EQ(box->GetDrawState().m_text.GetSize(), 8) << "both records get the buffer";
    // A later entry is copied into the buffer.
    EXPECT_TRUE(box->SetText(Entry(1), 0, -1));
    EXPECT_EQ(std::u16string(box->GetText()), u"Second");
    EXPECT_EQ(box->GetEntry(), gcStringTableEntry());

    // The same text again changes nothing and tells nobody; the compare
    // stops where the buffer does.
    const int before = box->changes;
    EXPECT_TRUE(box->SetText(u"Samexyz", -1));
    EXPECT_FALSE(box->SetText(u"Samexyz", -1));
    // The buffer holds "Samexyz" and its terminator, so the first seven characters are as much of
    // the longer text as could be stored. They match, which makes this call a repeat: three calls,
    // one change.
    EXPECT_FALSE(box->SetText(u"Samexyz and more", -1));
    EXPECT_EQ(box->changes, before + 1);
    // A shorter text leaves zeros behind it.
    EXPECT_TRUE(box->SetText(u"ab", -1));
    // Before this the buffer held "Samexyz". If just "ab" and one zero were written, slots 3 to 6
    // would still hold e, x, y and z, and the state saved from the box would carry them along.
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(box->Update().m_text[i], 0) << i;

    // A null text empties a full buffer, and then changes nothing.
    EXPECT_TRUE(box->SetText(static_cast<const char16_t*>(nullptr), -1));
    EXPECT_EQ(std::u16string(box->GetText()), u"");
    EXPECT_FALSE(box->SetText(static_cast<const char16_t*>(nullptr), -1));

    // An offset past the table's end: the buffer is cleared; without a
    // buffer the table stays with sub-handle 0 and shows "???".
    EXPECT_TRUE(box->SetText(u"full", -1));
    // The buffer holds "full" at this point, so clearing it is a real change and the call returns
    // true. On a buffer that was already empty the same call would prove nothing.
    EXPECT_TRUE(box->SetText(Entry(0), 5, -1));
    EXPECT_EQ(std::u16string(box->GetText()), u"");
    // The offset counts slots from the entry's own: slot 0 plus 2 is slot 2, the last of the
    // three. Offset 5 below lands past the end.
    EXPECT_TRUE(bare->SetText(Entry(0), 2, -1));
    EXPECT_EQ(std::u16string(bare->GetText()), u"Third");
    EXPECT_TRUE(bare->SetText(Entry(0), 5, -1));
    EXPECT_EQ(bare->GetEntry().Get(), table);
    EXPECT_EQ(uint32_t{bare->GetEntry().GetSubHandle()}, 0u);
    EXPECT_EQ(std::u16string(bare->GetText()), u"???");
    // Offsets 5 and 7 are different arguments, but both lie past the three slots and come down to
    // the same entry, the table with sub-handle 0. The comparison is made on that result, so
    // nothing has changed.
    EXPECT_FALSE(bare->SetText(Entry(0), 7, -1)) << "the same entry again";
    // No table shows nothing.
    EXPECT_TRUE(bare->SetText(gcStringTableEntry(), 0, -1));
    EXPECT_EQ(std::u16string(bare->GetText()), u"");

    // The tag bit follows the text.
    EXPECT_TRUE(box->SetText(u"{nbsp}x", -1));
    EXPECT_EQ(box->Update().m_flags & gcUITextBoxInstance::kFlagHasTags, gcUITextBoxInstance::kFlagHasTags);
    EXPECT_TRUE(box->SetText(u"plain", -1));
    EXPECT_EQ(box->Update().m_flags & gcUITextBoxInstance::kFlagHasTags, 0);
}

// The setters in this test answer true for a change and false both for a repeated value and for an
// index out of range, so many checks call the same setter twice in a row.
TEST_F(TextBoxTest, ParametersColoursAndStyles)
{
    gcUITextBox* node = BoxNode(0);
    // Two numbers, one string of 4 characters with its terminator, and one sprite slot. These are
    // set before Box, whose reset gives the update record arrays of these sizes.
    node->m_numberParamCount = 2;
    node->m_stringParamCapacities.SetSize(1);
    node->m_stringParamCapacities[0] = 4;
    eSpriteSimple* sprite = Make<eSpriteSimple>("sprite");
    node->m_textSprites.SetSize(1);
    cRecordingBox* box = Box(node);
    ASSERT_EQ(box->Update().m_numberParams.GetSize(), 2);
    ASSERT_EQ(box->Update().m_spriteParams.GetSize(), 1);

    struct Row
    {
        const char* what;
        int index;
        float value;
        bool changes;
    };
    // The rows run in this order on one box, and "same value" is refused because the row before it
    // stored 1.5. With two numbers the valid indices are 0 and 1, so 2 is the first one past the
    // end.
    for (const Row& r : {Row{"index = count", 2, 1.0f, false}, Row{"negative", -1, 1.0f, false},
                         Row{"new value", 0, 1.5f, true}, Row{"same value", 0, 1.5f, false},
                         Row{"second", 1, -3.0f, true}})
        EXPECT_EQ(box->SetTextParam(r.index, r.value), r.changes) << r.what;
    EXPECT_EQ(box->Update().m_numberParams[1], -3.0f);
    EXPECT_TRUE(box->SetTextSprite(0, sprite));
    EXPECT_FALSE(box->SetTextSprite(0, sprite));
    EXPECT_FALSE(box->SetTextSprite(1, sprite));
    // Index 0 names the string parameter, which takes text although the box has no buffer for a
    // text of its own. Its 4 slots keep three characters and a zero. Index 1 is past the single
    // parameter and is refused.
    EXPECT_TRUE(box->SetText(u"Longer", 0));
    EXPECT_EQ(std::u16string(box->GetStringParam(0)), u"Lon") << "cut to the parameter's buffer";
    EXPECT_FALSE(box->SetText(u"x", 1));

    // Colour slots: 0-4 only; nothing else is touched for another slot.
    EXPECT_TRUE(box->SetTextColor(eFontStyle::kYellow, eColor(0xFF123456u)));
    EXPECT_FALSE(box->SetTextColor(eFontStyle::kYellow, eColor(0xFF123456u)));
    // A full copy of the record from before the bad calls, so the loops can compare against it.
    // Slot 5 is the first past the five colours; a missing range check would write beyond the
    // array.
    const gcUITextBoxInstance::gcDrawState before = box->Update();
    for (int slot : {5, -1, 1000})
        EXPECT_FALSE(box->SetTextColor(static_cast<eFontStyle::eFontColor>(slot), eColor(0xFF000001u))) << slot;
    for (int i = 0; i < eFontStyle::kNumColors; ++i)
        EXPECT_EQ(box->Update().m_colors[i], before.m_colors[i]) << i;
    EXPECT_EQ(box->Update().m_localSize, before.m_localSize);

    // A style brings all five colours; one that does not resolve keeps them.
    eFontStyle* style = MakeStyle({}, {});
    // Five different values, so a style colour that lands in the wrong slot shows up in the loop
    // below.
    const uint32_t colours[] = {0xFF000010u, 0xFF000011u, 0xFF000012u, 0xFF000013u, 0xFF000014u};
    for (int i = 0; i < eFontStyle::kNumColors; ++i)
        style->m_colors[i] = eColor(colours[i]);
    EXPECT_TRUE(box->SetFontStyle(style));
    EXPECT_FALSE(box->SetFontStyle(style));
    for (int i = 0; i < eFontStyle::kNumColors; ++i)
        EXPECT_EQ(box->Update().m_colors[i].GetARGB(), colours[i]) << i;
    // Giving up the style is a change of style, hence true, but there are no new colours to take.
    // Yellow is slot 2 and still has the value the style brought, not the one set by hand earlier.
    EXPECT_TRUE(box->SetFontStyle(cHandleT<eFontStyle>()));
    EXPECT_EQ(box->Update().m_colors[eFontStyle::kYellow].GetARGB(), colours[2]);

    // Reset takes the style's colours, or white without one.
    node->m_fontStyle = style;
    box->Reset(Pool(), false);
    EXPECT_EQ(box->Update().m_colors[4].GetARGB(), colours[4]);
    node->m_fontStyle = cHandleT<eFontStyle>();
    box->Reset(Pool(), false);
    EXPECT_EQ(box->Update().m_colors[4].GetARGB(), 0xFFFFFFFFu);
    // The -3.0 was set before the two resets. The node still asks for two numbers, so the array is
    // not resized and its contents stay, unlike the colours, which were taken anew each time.
    EXPECT_EQ(box->Update().m_numberParams[1], -3.0f) << "a buffer of the same size keeps its values";

    // Flags and the local size.
    EXPECT_TRUE(box->SetTextBoxFlag(0x1, true));
    EXPECT_FALSE(box->SetTextBoxFlag(0x1, true));
    EXPECT_TRUE(box->SetLocalSize(mVec2(3.0f, 4.0f)));
    EXPECT_FALSE(box->SetLocalSize(mVec2(3.0f, 4.0f)));
    EXPECT_EQ(box->GetLocalSize(), mVec2(3.0f, 4.0f));
}

// What the save stream restores; the counts of the record can be chosen.
struct Counts
{
    // The defaults describe a small record the reader accepts. Each refused row below changes one
    // of the four counts, so the refusal can be put down to that count.
    int text = 3;
    int numbers = 1;
    int strings = 1;
    int sprites = 1;
};
// Writes a record by hand in the order the box reads it, so that counts can be chosen which a real
// box would not save. For a negative count the count itself is written and the element loop does
// not run.
std::vector<uint8_t> Record(const Counts& c)
{
    std::vector<uint8_t> bytes(64 * 1024);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.Write(1u, 16, true);
    out.Write(0u, 8, true);
    for (int i = 0; i < 3; ++i)
        out.Write(0u, 32, true); // style, table, sub-handle
    // A buffer is its length followed by that many characters. It writes no terminator, which is
    // what the checks on the accepted record need.
    auto buffer = [&](int n) {
        out.Write(n, 32, true);
        for (int i = 0; i < n; ++i)
            out.Write(static_cast<unsigned>('a'), 16, true);
    };
    buffer(c.text);
    out.Write(c.numbers, 32, true);
    for (int i = 0; i < c.numbers; ++i)
        out.Write(2.0f, true);
    out.Write(c.strings, 32, true);
    for (int i = 0; i < c.strings; ++i)
        buffer(2);
    out.Write(c.sprites, 32, true);
    for (int i = 0; i < c.sprites; ++i)
        out.Write(0u, 32, true);
    for (int i = 0; i < 5; ++i)
        out.Write(0xFF00FF00u, 32, true);
    const uint8_t raw[8] = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0};
    // Raw bytes pass through as they stand. The first of the four blocks is the local size, which
    // the test later reads back as 1.0, 2.0.
    for (int i = 0; i < 4; ++i)
        out.WriteRaw(8, raw);
    out.Write(1, 32, true);
    for (int i = 0; i < 4; ++i)
        out.Write(0u, 16, true);
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

// The round trip goes from node to box, to saved bytes, to a second box that has no node. Whatever
// sizes and values the second box ends up with must therefore have come from the stream. Its good
// state is then the baseline for records that are refused or cut short.
TEST_F(TextBoxTest, TheSaveStreamRestoresTheUpdateRecordWhole)
{
    gcUITextBox* node = BoxNode(8, Entry(0));
    node->m_numberParamCount = 2;
    node->m_stringParamCapacities.SetSize(2);
    node->m_stringParamCapacities[0] = 6;
    node->m_stringParamCapacities[1] = 3;
    node->m_textSprites.SetSize(2);
    node->m_textSprites[1] = Make<eSpriteSimple>("sprite");
    node->m_localSize = mVec2(12.5f, -3.0f);
    node->m_maxSize = mVec2(100.0f, 0.0f);
    eFontStyle* style = MakeStyle({}, {});
    node->m_fontStyle = style;
    // Streams find loaded objects only.
    style->AddFlags(cObject::kFlagLoaded);
    node->m_textSprites[1]->AddFlags(cObject::kFlagLoaded);
    cRecordingBox* box = Box(node);
    box->SetText(u"ab", -1);
    box->SetText(u"xyz", 0);
    box->SetTextParam(0, 0.25f);
    box->SetTextParam(1, 1.0f);
    box->SetTextColor(eFontStyle::kCyan, eColor(0x80FEDCBAu));
    box->SetTextBoxFlag(0x100, true);
    // The font index, the scale and the text measurements are normally results of measuring. They
    // are planted here so the stream carries values that differ from one another and from a fresh
    // record; 65535 is the largest a 16-bit count can hold.
    box->Update().m_fontIndex = 2;
    box->Update().m_textScale = mVec2(0.5f, 2.0f);
    box->Update().m_textInfo = {120.0f, 20.0f, 3, {1, 2, 3, 65535}};
    const std::vector<uint8_t> saved = Saved(*box);
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "text_box", SelectorSeed(0, saved));

    // The raw blocks are big-endian images: the local size right after the
    // colours is 12.5, -3.0.
    cRecordingBox* copy = Box(nullptr);
    // Taken after the reset inside Box, which may set widget flags itself, so the comparison below
    // covers just what reading does.
    const uint32_t flagsBefore = copy->GetFlags();
    cInStream in(saved.data(), static_cast<int>(saved.size()));
    ASSERT_TRUE(copy->OnRead(in));
    EXPECT_EQ(copy->changes, 0);
    EXPECT_EQ(copy->GetFlags(), flagsBefore) << "nothing is marked";
    const gcUITextBoxInstance::gcDrawState& a = box->Update();
    const gcUITextBoxInstance::gcDrawState& b = copy->Update();
    EXPECT_EQ(b.m_flags, a.m_flags);
    EXPECT_EQ(b.m_fontIndex, 2);
    EXPECT_EQ(b.m_fontStyle.Get(), style);
    EXPECT_EQ(b.m_textEntry, a.m_textEntry);
    ASSERT_EQ(b.m_text.GetSize(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.m_text[i], a.m_text[i]) << i;
    ASSERT_EQ(b.m_numberParams.GetSize(), 2);
    EXPECT_EQ(b.m_numberParams[0], 0.25f);
    EXPECT_EQ(b.m_numberParams[1], 1.0f);
    ASSERT_EQ(b.m_stringParams.GetSize(), 2);
    ASSERT_EQ(b.m_stringParams[0].GetSize(), 6);
    ASSERT_EQ(b.m_stringParams[1].GetSize(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.m_stringParams[0][i], a.m_stringParams[0][i]) << i;
    ASSERT_EQ(b.m_spriteParams.GetSize(), 2);
    // The node left slot 0 without a sprite. The empty reference keeps its place in the array, so
    // the real sprite comes back in slot 1 and not in slot 0.
    EXPECT_EQ(b.m_spriteParams[0].Get(), nullptr);
    EXPECT_EQ(b.m_spriteParams[1], a.m_spriteParams[1]);
    for (int i = 0; i < eFontStyle::kNumColors; ++i)
        EXPECT_EQ(b.m_colors[i], a.m_colors[i]) << i;
    EXPECT_EQ(b.m_localSize, a.m_localSize);
    EXPECT_EQ(b.m_maxSize, a.m_maxSize);
    EXPECT_EQ(b.m_textScale, a.m_textScale);
    EXPECT_EQ(b.m_textInfo.width, 120.0f);
    EXPECT_EQ(b.m_textInfo.height, 20.0f);
    EXPECT_EQ(b.m_textInfo.lineCount, 3);
    EXPECT_EQ(b.m_textInfo.pageGlyphCounts[3], 65535);
    // Saving the second box again compares the whole stream at once and so covers saved fields the
    // checks above do not name.
    EXPECT_EQ(Saved(*copy), saved);

    // A record the reader refuses changes nothing.
    struct Row
    {
        const char* what;
        Counts counts;
    };
    const Row rows[] = {
        {"text of 70,000", {70000, 1, 1, 1}},  {"text of -1", {-1, 1, 1, 1}},
        {"256 numbers", {3, 256, 1, 1}},       {"-1 numbers", {3, -1, 1, 1}},
        {"-1 strings", {3, 1, -1, 1}},         {"70,000 sprites", {3, 1, 1, 70000}},
        {"-1 sprites", {3, 1, 1, -1}},
    };
    // The rows share one box. A reader that stored fields before it had checked the counts would
    // leave a mixed state, and the comparison of saved bytes would show it in the row that caused
    // it.
    for (const Row& r : rows)
    {
        const std::vector<uint8_t> bytes = Record(r.counts);
        cInStream bad(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_FALSE(copy->OnRead(bad)) << r.what;
        EXPECT_EQ(Saved(*copy), saved) << r.what;
    }
    const std::vector<uint8_t> fine = Record({});
    cInStream good(fine.data(), static_cast<int>(fine.size()));
    EXPECT_TRUE(copy->OnRead(good)) << "the bytes the rows change read whole";
    EXPECT_EQ(copy->Update().m_localSize, mVec2(1.0f, 2.0f));
    // Those buffers hold no terminator: each ends at its last slot, so no
    // reader of the text runs past it.
    ASSERT_EQ(copy->Update().m_text.GetSize(), 3);
    // The record brought three times 'a' for three slots. The reader gives up the last character
    // for a zero, so "aaa" becomes "aa"; the string parameter of two slots keeps one character in
    // the same way.
    EXPECT_EQ(copy->Update().m_text[2], 0);
    EXPECT_EQ(Text(copy->Update().m_text), u"aa");
    ASSERT_EQ(copy->Update().m_stringParams.GetSize(), 1);
    EXPECT_EQ(copy->Update().m_stringParams[0][1], 0);
    // Puts the first state back, because the accepted record has just replaced it and the checks
    // below compare with saved again. The stream object lives until the end of this statement,
    // which is long enough for the read.
    copy->OnRead(*std::make_unique<cInStream>(saved.data(), static_cast<int>(saved.size())));
    // A stream cut anywhere fails.
    for (size_t cut : {saved.size() - 1, saved.size() / 2, size_t{1}})
    {
        // One byte short, half the stream, and a single byte: the read breaks off at the very end,
        // in the middle and at the start. In each case the box must keep its previous state, so
        // fields read before the cut may not show.
        cInStream shortStream(saved.data(), static_cast<int>(cut));
        EXPECT_FALSE(copy->OnRead(shortStream)) << cut;
        EXPECT_EQ(Saved(*copy), saved) << cut;
    }
}

// Adds measuring to the text box fixture. The fonts from MakeFont have one advance for the
// letters, so the expected widths are letters times advance times scale.
class TextBoxLayoutTest : public TextBoxTest
{
protected:
    // A shrinking box with a node of the style and the limits.
    cRecordingBox* Sized(eFontStyle* style, const char16_t* text, mVec2 maxSize, uint16_t flags = 0)
    {
        // The fit mode stays at the node's default, which is the one that shrinks. The buffer of
        // 64 leaves room for the longest text used here, 26 letters and the terminator.
        gcUITextBox* node = BoxNode(64);
        node->m_fontStyle = style;
        node->m_maxSize = maxSize;
        node->m_textBoxFlags = flags;
        cRecordingBox* box = Box(node);
        box->SetText(text, -1);
        // Drops whatever was recorded while the box was reset and given its text, so the entries
        // come from the one call below and their number is the number of fonts tried.
        box->measured.clear();
        box->UpdateTextSize();
        return box;
    }
};

TEST_F(TextBoxLayoutTest, FontsAreTriedInOrderUntilOneFits)
{
    // "abcde" is 100, 50 and 20 wide at scale 1.
    eFontStyle* style = MakeStyle({MakeFont(20), MakeFont(10), MakeFont(4)}, {1.0f, 0.75f, 0.5f});
    // With the scales applied the widths are 5 x 20 x 1 = 100, 5 x 10 x 0.75 = 37.5 and 5 x 4 x
    // 0.5 = 10. The limit is 30, so the first two are too wide and the third, index 2, is taken
    // without shrinking.
    cRecordingBox* box = Sized(style, u"abcde", mVec2(30.0f, 0.0f));
    ASSERT_EQ(box->measured.size(), 3u);
    for (const eFontDraw& d : box->measured)
    {
        EXPECT_EQ(d.scale.y, 1.0f) << "every y scale is the first font's";
        EXPECT_NE(d.flags & eFontDraw::kMeasureOnly, 0u);
        EXPECT_EQ(d.wrapWidth, 30.0f);
        EXPECT_EQ(d.color.GetARGB(), 0xFFFFFFFFu);
        EXPECT_EQ(d.anchor, eSprite::kOriginMiddleLeft);
    }
    EXPECT_EQ(box->measured[1].scale.x, 0.75f);
    EXPECT_EQ(box->Update().m_fontIndex, 2);
    EXPECT_EQ(box->Update().m_textScale, mVec2(0.5f, 1.0f));
    EXPECT_EQ(box->Update().m_textInfo.width, 10.0f);

    // No limit: the first font after one print, nothing shrunk.
    box = Sized(style, u"abcde", mVec2(0.0f, 0.0f));
    // A width limit of 0 stands for no limit, so the first font fits at once and the others are
    // not measured.
    EXPECT_EQ(box->measured.size(), 1u);
    EXPECT_EQ(box->Update().m_fontIndex, 0);
    EXPECT_EQ(box->Update().m_textInfo.width, 100.0f);

    // None fits: the last font measured stays, then the scale shrinks it.
    box = Sized(style, u"abcdefghijklmnopqrstuvwxyz", mVec2(13.0f, 0.0f));
    // The 26 letters are 520, 195 and 52 wide in the three fonts, all above 13. The last font is
    // kept and its x scale is multiplied by 13 / 52 = 0.25, which takes 0.5 down to 0.125.
    EXPECT_EQ(box->measured.size(), 3u);
    EXPECT_EQ(box->Update().m_fontIndex, 2);
    EXPECT_FLOAT_EQ(box->Update().m_textInfo.width, 13.0f);
    EXPECT_FLOAT_EQ(box->Update().m_textScale.x, 0.125f);

    // A font that does not resolve is passed over.
    eFont* gone = MakeFont(1);
    eFontStyle* holes = MakeStyle({gone, MakeFont(10)}, {1.0f, 1.0f});
    // Removed after the style was built, so slot 0 still exists but its handle finds no font. The
    // index reported below is 1 because it counts slots in the style, not fonts that could be
    // used.
    Remove(gone);
    box = Sized(holes, u"abcde", mVec2(0.0f, 0.0f));
    EXPECT_EQ(box->measured.size(), 1u);
    EXPECT_EQ(box->Update().m_fontIndex, 1);
}

TEST_F(TextBoxLayoutTest, ShrinkingAndTheUniformScale)
{
    // Ten characters of 20 at scale 1: 200 wide, 16 high.
    eFontStyle* style = MakeStyle({MakeFont(20)}, {1.0f});
    // The text is 200 wide and may be 100, so x is scaled by 0.5. Without the uniform flag y stays
    // at 1 and the height at 16; with it, y follows x and the height halves to 8.
    cRecordingBox* box = Sized(style, u"abcdefghij", mVec2(100.0f, 0.0f));
    EXPECT_EQ(box->Update().m_textScale, mVec2(0.5f, 1.0f));
    EXPECT_EQ(box->Update().m_textInfo.width, 100.0f);
    EXPECT_EQ(box->Update().m_textInfo.height, 16.0f);
    box = Sized(style, u"abcdefghij", mVec2(100.0f, 0.0f), gcUITextBox::kFlagUniformScale);
    EXPECT_EQ(box->Update().m_textScale, mVec2(0.5f, 0.5f));
    EXPECT_EQ(box->Update().m_textInfo.height, 8.0f);
    // The uniform bit also measures every font at its own y scale.
    eFontStyle* two = MakeStyle({MakeFont(20), MakeFont(20)}, {1.0f, 0.25f});
    box = Sized(two, u"abcdefghij", mVec2(60.0f, 0.0f), gcUITextBox::kFlagUniformScale);
    // The first font gives 200 against a limit of 60. The second gives 10 x 20 x 0.25 = 50 and
    // fits, so no shrinking follows. Its height is 16 x 0.25 = 4; without the flag it would be
    // measured at the first font's y scale of 1.
    ASSERT_EQ(box->measured.size(), 2u);
    EXPECT_EQ(box->measured[1].scale, mVec2(0.25f, 0.25f));
    EXPECT_EQ(box->Update().m_textInfo.height, 4.0f);
    // Wrapping and cutting modes do not shrink.
    gcUITextBox* node = BoxNode(64);
    // Built by hand because Sized has no argument for the fit mode. The mode must be on the node
    // before Box resets the box from it.
    node->m_fontStyle = style;
    node->m_maxSize = mVec2(100.0f, 0.0f);
    node->m_fitMode = gcUITextBox::kFitTruncate;
    box = Box(node);
    box->SetText(u"abcdefghij", -1);
    box->UpdateTextSize();
    EXPECT_EQ(box->Update().m_textScale, mVec2(1.0f, 1.0f));
    EXPECT_NE(box->measured.back().flags & eFontDraw::kTruncate, 0u);
    // The width is kept within the limit by cutting the text, since the scale is still 1. The
    // check is an upper bound because the result depends on where the text is cut.
    EXPECT_LE(box->Update().m_textInfo.width, 100.0f);

    // Without a style or fonts: nothing measured, scale 1.
    box = Sized(nullptr, u"abc", mVec2(0.0f, 0.0f));
    EXPECT_TRUE(box->measured.empty());
    EXPECT_EQ(box->Update().m_textScale, mVec2(1.0f, 1.0f));
    EXPECT_EQ(box->Update().m_textInfo.width, 0.0f);
}

TEST_F(TextBoxLayoutTest, TheBoxIsNeverSmallerThanItsLocalSize)
{
    // Six characters of 20 on lines of 20: a block of 120 x 20.
    eFontStyle* style = MakeStyle({MakeFont(20, 20.0f)}, {1.0f});
    gcUITextBox* node = BoxNode(64);
    node->m_fontStyle = style;
    node->m_localSize = mVec2(300.0f, 40.0f);
    cRecordingBox* box = Box(node);
    box->SetText(u"abcdef", -1);
    box->UpdateSize(true);
    // Each axis takes the larger of the text block and the local size, here 300 over 120 and 40
    // over 20, and the box is centred: half of each on either side. Width runs along x and height
    // along z, with y at 0.
    EXPECT_EQ(box->GetBounds().min, mVec3(-150.0f, 0.0f, -20.0f));
    EXPECT_EQ(box->GetBounds().max, mVec3(150.0f, 0.0f, 20.0f));
    box->SetLocalSize(mVec2(10.0f, 10.0f));
    box->UpdateSize(true);
    // Now the text is the larger one on both axes, 120 over 10 and 20 over 10, so the halves are
    // 60 and 10.
    EXPECT_EQ(box->GetBounds().max, mVec3(60.0f, 0.0f, 10.0f));

    // A password measures one mask character per character; the text stays.
    node->m_textBoxFlags = gcUITextBox::kFlagPassword;
    // The flag was changed on the node after the box was made, so the box is reset to pick it up.
    box->Reset(Pool(), false);
    box->SetText(u"abcdef", -1);
    box->UpdateTextSize();
    // Six mask characters of advance 8 make 48; the letters themselves would make 120. The stored
    // text is compared as well, since the mask must affect the measurement and not the buffer.
    EXPECT_EQ(box->Update().m_textInfo.width, 48.0f);
    EXPECT_NE(box->measured.back().flags & eFontDraw::kPassword, 0u);
    EXPECT_EQ(std::u16string(box->GetText()), u"abcdef");
}

// Follows the two records through a frame: setters change the update record, UpdateState copies
// it, and OnDraw reads the copy. The loop picks the text colour from the widget flags, and the
// checks after it look at the rest of the last draw.
TEST_F(TextBoxLayoutTest, DrawingReadsTheDrawRecordInTheColourOfTheState)
{
    eFontStyle* style = MakeStyle({MakeFont(20, 20.0f)}, {1.0f});
    style->m_nStyleFlags = eFontStyle::kFlagDropShadow;
    style->m_fShadowOffset = 1.5f;
    // The low byte of a colour is its slot number, so a drawn colour tells directly which slot was
    // chosen.
    for (int i = 0; i < eFontStyle::kNumColors; ++i)
        style->m_colors[i] = eColor(0xFF000000u + static_cast<uint32_t>(i));
    gcUITextBox* node = BoxNode(64);
    node->m_fontStyle = style;
    node->m_localSize = mVec2(300.0f, 40.0f);
    node->m_textOrigin = eSprite::kOriginBottomRight;
    node->m_fitMode = gcUITextBox::kFitWrap;
    node->m_maxSize = mVec2(1000.0f, 0.0f);
    cRecordingBox* box = Box(node);
    box->SetText(u"abcdef", -1);
    box->UpdateSize(true);
    box->UpdateState();
    box->SetText(u"changed", -1); // not yet copied
    eCamera camera;
    eDrawContext dc;
    mOCS world;
    world.MakeIdentity();
    world.position = mVec3(5.0f, 0.0f, 7.0f);

    struct Row
    {
        const char* what;
        uint32_t set;
        uint32_t clear;
        uint32_t slot;
    };
    const uint32_t enabled = gcUIWidgetInstance::kFlagEnabled | gcUIWidgetInstance::kFlagEnableRequested;
    // The last column is the colour slot expected. The last row sets focus and clears both enable
    // bits, and expects slot 1: being disabled outranks being focused.
    const Row rows[] = {
        {"normal", 0, 0, 0},
        {"pointer over", gcUIWidgetInstance::kFlagPointerOver, 0, 2},
        {"focused", gcUIWidgetInstance::kFlagFocused, 0, 3},
        {"disabled and focused", gcUIWidgetInstance::kFlagFocused, enabled, 1},
    };
    for (const Row& r : rows)
    {
        // Brings the widget back to the same start for each row, enabled with neither focus nor
        // pointer, before the row's own flags are applied. Otherwise the flags of one row would
        // carry over into the next.
        box->SetWidgetFlag(static_cast<int>(gcUIWidgetInstance::kFlagPointerOver | gcUIWidgetInstance::kFlagFocused),
                           false);
        box->SetWidgetFlag(static_cast<int>(enabled), true);
        box->SetWidgetFlag(static_cast<int>(r.set), true);
        box->SetWidgetFlag(static_cast<int>(r.clear), false);
        // The previous row changed the first letter to 'C' in the update record, so the text is
        // set again before it is copied.
        box->SetText(u"changed", -1);
        box->SetDirtyState();
        box->UpdateState();
        // Changes the update record after the copy was made. If drawing read that record, the text
        // taken down would be "Changed" instead of "changed".
        box->Update().m_text[0] = u'C'; // the update side moves on
        box->drawn.clear();
        box->drawnText.clear();
        box->OnDraw(dc, camera, world, 0.5f);
        ASSERT_EQ(box->drawn.size(), 1u) << r.what;
        const eFontDraw& d = box->drawn[0];
        EXPECT_EQ(d.color.GetARGB(), 0xFF000000u + r.slot) << r.what;
        EXPECT_EQ(d.shadowColor.GetARGB(), 0xFF000004u);
        EXPECT_EQ(box->drawnText[0], u"changed") << "the text of the last state copy";
    }
    // This refers to an element inside the drawn list, so it must not be used once the list is
    // cleared further down.
    const eFontDraw& d = box->drawn[0];
    // Compared for equality, not by mask: wrapping comes from the node's fit mode, the shadow from
    // the style, and no other bit, such as the one for measuring, may be set.
    EXPECT_EQ(d.flags, eFontDraw::kWrap | eFontDraw::kDropShadow);
    EXPECT_EQ(d.anchor, eSprite::kOriginBottomRight);
    // The rectangle starts at the corner and has the full size: 300 x 40 centred on zero begins at
    // -150, -20. The local size decides it because the text's block is smaller on both axes.
    EXPECT_EQ(d.rect.x, -150.0f);
    EXPECT_EQ(d.rect.y, -20.0f);
    EXPECT_EQ(d.rect.w, 300.0f);
    EXPECT_EQ(d.rect.h, 40.0f);
    EXPECT_EQ(d.opacity, 0.5f);
    EXPECT_EQ(d.frame.position, world.position);
    EXPECT_EQ(d.shadowOffset, 1.5f);
    EXPECT_EQ(d.scale, mVec2(1.0f, 1.0f));
    EXPECT_EQ(d.caretIndex, -1);

    // A chosen font that no longer resolves draws nothing.
    Remove(style->m_fonts[0].Get());
    box->drawn.clear();
    box->OnDraw(dc, camera, world, 1.0f);
    EXPECT_TRUE(box->drawn.empty());
}

// Covers the node's stored form: a block that reads whole, a copy of the node, empty arrays, and
// blocks that are refused. The nodes have no template around them, so the test deletes them
// itself.
TEST_F(TextBoxTest, TheStoredBlock)
{
    eFontStyle* style = MakeStyle({}, {});
    eSpriteSimple* sprite = Make<eSpriteSimple>("sprite");
    UIFiles::Node n = UITemplateBuilder::Widget("Box", 1);
    n.typeId = UIFiles::kTextBoxTypeId;
    UIFiles::TextBox t;
    t.flags = 3;
    t.origin = 9;
    t.fontStyle = RefTo(style);
    t.table = RefTo(table);
    t.subHandle = Entry(1).GetSubHandle();
    t.capacity = 40;
    t.numberParams = 2;
    t.fitMode = 1;
    t.stringCapacities = {8, 0};
    t.sprites = {RefTo(sprite), {UIFiles::kSpriteTypeId, cGUID()}};
    t.localSize[0] = 100.0f;
    t.localSize[1] = 20.0f;
    t.maxSize[0] = 200.0f;
    n.textBox = t;

    // The result is kept while the marker behind the block is read. That check runs for accepted
    // and refused blocks alike and shows that the reader ends exactly at the end of the block, so
    // whatever follows in a file can still be read. The node passed in must have its textBox set.
    auto read = [&](gcUITextBox* box, const UIFiles::Node& node) {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::TextBoxBlock(w, node, *node.textBox); });
        const bool ok = box->Read(*file, Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    };
    // Nodes outside any template.
    gcUITextBox* box = New<gcUITextBox>();
    ASSERT_TRUE(read(box, n));
    EXPECT_STREQ(box->GetName(), "Box");
    EXPECT_EQ(box->m_textBoxFlags, 3);
    EXPECT_TRUE(box->IsPassword());
    EXPECT_EQ(box->m_textOrigin, 9);
    EXPECT_EQ(box->m_fontStyle.Get(), style);
    EXPECT_EQ(box->m_textEntry, Entry(1));
    EXPECT_EQ(box->m_textCapacity, 40);
    EXPECT_EQ(box->m_numberParamCount, 2);
    EXPECT_EQ(box->m_fitMode, 1);
    ASSERT_EQ(box->m_stringParamCapacities.GetSize(), 2);
    EXPECT_EQ(box->m_stringParamCapacities[0], 8);
    ASSERT_EQ(box->m_textSprites.GetSize(), 2);
    EXPECT_EQ(box->m_textSprites[0].Get(), sprite);
    // A reference that resolves to nothing keeps its slot as null, so sprite indices do not shift.
    EXPECT_EQ(box->m_textSprites[1].Get(), nullptr);
    EXPECT_EQ(box->m_localSize, mVec2(100.0f, 20.0f));
    EXPECT_EQ(box->m_maxSize, mVec2(200.0f, 0.0f));
    EXPECT_EQ(box->GetInstanceType(), gcUITextBoxInstance::Type());

    // A copy, and the references it visits after the node's.
    gcUITextBox* copy = New<gcUITextBox>();
    copy->AssignCopy(box);
    EXPECT_EQ(copy->m_textEntry, box->m_textEntry);
    EXPECT_EQ(copy->m_textSprites[0].Get(), sprite);
    EXPECT_EQ(copy->m_localSize, box->m_localSize);
    std::vector<cBase*> visited;
    // The callback captures nothing and gets the list through the user pointer, adding the targets
    // in the order they are visited.
    copy->VisitReferences(0, nullptr,
                          [](cBase*, cBase* target, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(target); },
                          &visited, 0);
    // Gives the position of the first visit, or the size of the list for an object that was not
    // visited. That is why the last comparison is against the size: it shows the sprite was
    // reached, and with the two before it, the table and the style as well.
    auto at = [&](cBase* object) { return std::find(visited.begin(), visited.end(), object) - visited.begin(); };
    EXPECT_LT(at(table), at(style));
    EXPECT_LT(at(style), at(sprite));
    EXPECT_LT(at(sprite), static_cast<long>(visited.size()));

    // Counts below 1 empty their arrays.
    UIFiles::Node empty = n;
    empty.textBox->stringCount = -5;
    empty.textBox->stringCapacities.clear();
    empty.textBox->spriteCount = 0;
    empty.textBox->sprites.clear();
    gcUITextBox* emptied = New<gcUITextBox>();
    // Filled from the first box beforehand, so both arrays have two elements and the zeros below
    // show that reading emptied them.
    emptied->AssignCopy(box);
    ASSERT_TRUE(read(emptied, empty));
    EXPECT_EQ(emptied->m_stringParamCapacities.GetSize(), 0);
    EXPECT_EQ(emptied->m_textSprites.GetSize(), 0);

    // Refused blocks are passed over whole and change no field.
    struct Row
    {
        const char* what;
        uint32_t version;
        std::optional<int32_t> spriteCount;
        std::optional<int32_t> stringCount;
    };
    // The versions on either side of 3 are refused. The count rows claim more elements than the
    // two that are stored. With 2^30 elements of four bytes or more the byte size no longer fits
    // in 32 bits, so a bound worked out by a plain 32-bit multiplication could wrap round and let
    // the count pass.
    for (const Row& r : {Row{"version 2", 2, {}, {}}, Row{"version 4", 4, {}, {}},
                         Row{"sprites past the block", 3, 3, {}}, Row{"sprites 2^30", 3, 1 << 30, {}},
                         Row{"capacities past the block", 3, {}, 1000}})
    {
        UIFiles::Node bad = n;
        bad.textBox->version = r.version;
        bad.textBox->spriteCount = r.spriteCount;
        bad.textBox->stringCount = r.stringCount;
        gcUITextBox* refused = New<gcUITextBox>();
        // A value the block does not hold, since its capacity is 40. Finding 7 after the read
        // shows the field was not written.
        refused->m_textCapacity = 7;
        EXPECT_FALSE(read(refused, bad)) << r.what;
        EXPECT_EQ(refused->m_textCapacity, 7) << r.what;
        EXPECT_EQ(refused->m_fontStyle.Get(), nullptr) << r.what;
        EXPECT_EQ(refused->m_textSprites.GetSize(), 0) << r.what;
        delete refused;
    }
    // A string-parameter capacity above 65,535 characters is refused too: a
    // box's saved state holds its buffers only up to that size, so such a
    // box would save a state that never restores.
    for (int32_t capacity : {0xFFFF, 0x10000, std::numeric_limits<int32_t>::max()})
    {
        SCOPED_TRACE(capacity);
        UIFiles::Node wide = n;
        wide.textBox->stringCapacities = {8, capacity};
        gcUITextBox* b = New<gcUITextBox>();
        b->m_textCapacity = 7;
        EXPECT_EQ(read(b, wide), capacity <= 0xFFFF);
        // 65,535 is the last capacity accepted and 65,536 the first refused. An accepted block
        // brings its text capacity of 40, a refused one leaves the 7, so one bad string capacity
        // keeps back the other fields too.
        EXPECT_EQ(b->m_textCapacity, capacity <= 0xFFFF ? 40 : 7);
        delete b;
    }
    delete emptied;
    delete copy;
    delete box;
}

// Goes the whole way from a template's file form to live boxes: the children are stored as text
// boxes, the template is read, and its instance must hold a text box instance with buffers of the
// stored sizes.
TEST_F(TextBoxTest, TemplatesMakeTextBoxInstancesFromTheirFile)
{
    UIFiles::Template t = UITemplateBuilder::Chain(2);
    UIFiles::TextBox box;
    box.capacity = 16;
    box.numberParams = 1;
    box.stringCapacities = {4};
    box.localSize[0] = 50.0f;
    box.localSize[1] = 10.0f;
    for (UIFiles::Node& child : t.root.children)
    {
        child.typeId = UIFiles::kTextBoxTypeId;
        child.textBox = box;
    }
    // Just the second child gets another fit mode, so the stored template holds two boxes that
    // differ. The checks below look at the first.
    t.root.children[1].textBox->fitMode = 2;
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / "template_text_boxes",
                     SelectorSeed(0, [&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, t); }));
    gcUITemplate* made = Make<gcUITemplate>("Texts");
    ASSERT_TRUE(ReadTemplate(made, t));
    gcUITemplateInstance* instance = Instance(made);
    gcUIWidgetInstance* w = W(instance, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsA(gcUITextBoxInstance::Type()));
    auto* text = static_cast<gcUITextBoxInstance*>(w);
    EXPECT_EQ(text->GetUpdateState().m_text.GetSize(), 16);
    EXPECT_EQ(text->GetUpdateState().m_stringParams.GetSize(), 1);
    instance->UpdateSize();
    // The box has no text or style, so its size is the local size alone: 50 x 10, half of it on
    // either side of the centre.
    EXPECT_EQ(text->GetBounds().max, mVec3(25.0f, 0.0f, 5.0f));
    delete instance;
}

} // namespace gcUITextBoxTestNs
