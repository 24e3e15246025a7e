// Edit boxes: editing the literal text in place at the cursor, the keys and
// the navigation that drive it while focused, the blinking cursor and what
// it hands the printer, the saved state read back, and the stored block.
#include "game/ui/gcUIEditBox.h"
#include "game/ui/gcUIEditBoxInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/ref/gcStringTable.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIDialogInstance.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gcUIEditBoxTestNs
{

using K = eInputKeyboard;

// An edit box that takes down the cursor of each measuring print.
class cTestEditBox : public gcUIEditBoxInstance
{
public:
    explicit cTestEditBox(cBase* owner = nullptr) : gcUIEditBoxInstance(owner) {}
    // Opens the update-side state so a test can look into the raw text buffer, for instance at the
    // terminator behind the last character.
    gcDrawState& Update() { return m_updateState; }
    // The index starts at -1, so a -1 that comes back means the callback handed the printer no
    // cursor. This asks the update side; Drawn asks the draw side, which lags until OnUpdateState
    // has copied the state.
    eFontDraw Measure() const
    {
        eFontDraw draw;
        draw.caretIndex = -1;
        OnFontDraw(&draw);
        return draw;
    }
    eFontDraw Drawn() const
    {
        eFontDraw draw;
        draw.caretIndex = -1;
        OnFontDrawDraw(&draw);
        return draw;
    }
};

// Gives each test a template to hang edit nodes on, a string table of digits, "abc" and an empty
// text, and a cleared keyboard. The instances made by Box belong to the fixture.
class EditBoxTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        owner = Make<gcUITemplate>("Edits");
        table = Make<gcStringTable>("Strings");
        table->SetSize(3);
        table->Set(0, u"0123456789");
        table->Set(1, u"abc");
        table->Set(2, u"x");
        // The slot is filled first and emptied afterwards, so it still has a string object with a
        // sub-handle. That keeps an empty entry apart from one the table lacks.
        table->GetSubObject(2)->SetText(u"", 0); // an entry without text
        // The keyboard state is static and shared by all tests in the process, so it is saved here
        // and put back in TearDown.
        savedKeyboard = K::s_state;
        ClearKeys();
    }
    void TearDown() override
    {
        // The boxes go before the base TearDown, while the fixture that supplied their pool is
        // still up.
        K::s_state = savedKeyboard;
        for (gcUIWidgetInstance* box : boxes)
            delete box;
        UIInstanceFixture::TearDown();
    }
    // Leaves a keyboard that is present with no key down and nothing typed. A test that wants no
    // keyboard, or a typed character, must set that after this call.
    static void ClearKeys()
    {
        for (eInput::eButtonState& key : K::s_state.keys)
            key = eInput::eButtonState();
        K::s_state.lastASCIIChar = 0;
        K::s_state.present = true;
    }
    // Refers to the string by its sub-handle rather than by its slot number, which is how a table
    // entry finds its text.
    gcStringTableEntry Entry(int slot) const
    {
        return gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(slot)->GetSubHandleValue()));
    }
    // A capacity of -1 keeps the factory's value, while 0 is a real setting that gives the box no
    // storage to edit in.
    gcUIEditBox* EditNode(int capacity = -1, const gcStringTableEntry& initial = {})
    {
        gcUIEditBox* node = New<gcUIEditBox>(owner);
        if (capacity >= 0)
            node->m_textCapacity = static_cast<uint16_t>(capacity);
        node->m_textEntry = initial;
        owner->GetRootWidget()->AddWidget(node);
        return node;
    }
    // Reset loads the node's own entry and leaves the cursor at 0, so a given text has to be set
    // after it. SetText then moves the cursor to the text's end, which tests starting elsewhere
    // must undo with SetCursorPos.
    cTestEditBox* Box(const gcUIEditBox* node, const char16_t* text = nullptr)
    {
        cTestEditBox* box = cPoolNew<cTestEditBox>(Pool(), static_cast<cBase*>(nullptr));
        boxes.push_back(box);
        box->SetNode(node);
        box->Reset(Pool(), true);
        if (text)
            box->SetText(text, -1);
        return box;
    }
    // The flags go on before the focus request, so the request meets a box that is focusable,
    // enabled and visible.
    static void Focus(gcUIWidgetInstance* box)
    {
        box->SetWidgetFlag(static_cast<int>(gcUIWidgetInstance::kFlagFocusable | gcUIWidgetInstance::kFlagEnabled |
                                            gcUIWidgetInstance::kFlagVisible),
                           true);
        box->Focus(true);
    }
    // Calls the focused update directly instead of going through a dialog, so it also runs on a
    // box that was never focused. It reads whatever the shared keyboard state holds at that
    // moment.
    static void Frame(gcUIEditBoxInstance* box, int ticks = 20)
    {
        box->OnUpdateFocused(cTimeValue(ticks), gcEventStackData());
    }
    static std::u16string Text(const gcUIEditBoxInstance* box) { return box->GetText(); }

    gcUITemplate* owner = nullptr;
    gcStringTable* table = nullptr;
    K::eInputState savedKeyboard;
    std::vector<gcUIWidgetInstance*> boxes;
};

// The capacity counts the terminator: 15 letters and the closing 0 fill all 16 places, so one more
// character is refused. A refused insert must leave text, cursor and blink timer as they were.
TEST_F(EditBoxTest, InsertingIsRefusedWholeWhenTheTextWouldNotFit)
{
    gcUIEditBox* node = EditNode();
    EXPECT_EQ(node->m_textCapacity, 16) << "the factory's capacity";
    cTestEditBox* box = Box(node, u"abcdefghijklmno");
    ASSERT_EQ(box->GetCursorPos(), 15) << "a new text puts the cursor at its end";
    // Away from the end, a cursor wrongly moved by the refused insert would show.
    box->SetCursorPos(3);
    Frame(box, 100); // into the blink's countdown
    const cTimeValue timer = box->GetBlinkTimer();
    // A position of -1 means at the cursor, here and in DeleteString.
    box->InsertString(u"x", -1);
    EXPECT_EQ(Text(box), u"abcdefghijklmno") << "the 16th character";
    EXPECT_EQ(box->GetCursorPos(), 3);
    EXPECT_EQ(static_cast<int>(box->GetBlinkTimer()), static_cast<int>(timer)) << "no blink restart";

    // Null and empty texts change nothing.
    cTestEditBox* small = Box(EditNode(), u"ab");
    small->InsertString(nullptr, 0);
    small->InsertString(u"", 0);
    EXPECT_EQ(Text(small), u"ab");
}

TEST_F(EditBoxTest, TheEditTable)
{
    // One edit on a fresh box: the text and cursor before it, the edit, then the text and cursor
    // expected after it. The lambdas capture nothing, so they fit a plain function pointer.
    struct Row
    {
        const char* what;
        const char16_t* text;
        int cursor;
        void (*edit)(gcUIEditBoxInstance*);
        const char16_t* after;
        int cursorAfter;
    };
    // InsertString takes a position and DeleteString a count, then a position. An insert at or
    // before the cursor pushes it by the inserted length, 2 + 2 = 4, but an insert past the end
    // appends and leaves it at 2. The straddling deletion removes "cde" and moves the cursor back
    // by the whole count, 3 - 3 = 0. A count of 100 is cut to the four characters left.
    const Row rows[] = {
        {"insert before the cursor moves it", u"abcd", 2, [](gcUIEditBoxInstance* b) { b->InsertString(u"XY", 1); },
         u"aXYbcd", 4},
        {"insert at the cursor moves it", u"abcd", 2, [](gcUIEditBoxInstance* b) { b->InsertString(u"XY", -1); },
         u"abXYcd", 4},
        {"insert after the cursor leaves it", u"abcd", 2, [](gcUIEditBoxInstance* b) { b->InsertString(u"XY", 3); },
         u"abcXYd", 2},
        {"insert past the end appends", u"abcd", 2, [](gcUIEditBoxInstance* b) { b->InsertString(u"XY", 99); },
         u"abcdXY", 2},
        {"append with the cursor at the end moves it", u"abcd", 4, [](gcUIEditBoxInstance* b) { b->AppendString(u"e"); },
         u"abcde", 5},
        {"a deletion straddling the cursor", u"abcdef", 3, [](gcUIEditBoxInstance* b) { b->DeleteString(3, 2); },
         u"abf", 0},
        {"a deletion after the cursor", u"abcdef", 1, [](gcUIEditBoxInstance* b) { b->DeleteString(2, 3); },
         u"abcf", 1},
        {"a deletion at the cursor", u"abcdef", 2, [](gcUIEditBoxInstance* b) { b->DeleteString(100, -1); }, u"ab",
         2},
        {"a deletion at the length", u"abc", 1, [](gcUIEditBoxInstance* b) { b->DeleteString(1, 3); }, u"abc", 1},
        {"a count below 1", u"abc", 1, [](gcUIEditBoxInstance* b) { b->DeleteString(0, 0); }, u"abc", 1},
        {"backspace at 0", u"abc", 0, [](gcUIEditBoxInstance* b) { b->Backspace(); }, u"abc", 0},
        {"backspace at 2", u"abc", 2, [](gcUIEditBoxInstance* b) { b->Backspace(); }, u"ac", 1},
        {"cursor -5", u"abc", 2, [](gcUIEditBoxInstance* b) { b->SetCursorPos(-5); }, u"abc", 0},
        {"cursor 1000", u"abc", 1, [](gcUIEditBoxInstance* b) { b->SetCursorPos(1000); }, u"abc", 3},
        {"cursor delta", u"abc", 1, [](gcUIEditBoxInstance* b) { b->DeltaCursorPos(1); }, u"abc", 2},
        {"cursor delta past the start", u"abc", 1, [](gcUIEditBoxInstance* b) { b->DeltaCursorPos(-2147483647); },
         u"abc", 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // Each row gets its own box, so rows can be added or reordered freely.
        cTestEditBox* box = Box(EditNode(), r.text);
        box->SetCursorPos(r.cursor);
        r.edit(box);
        EXPECT_EQ(Text(box), r.after);
        EXPECT_EQ(box->GetCursorPos(), r.cursorAfter);
        // The index is the text's length, so this is the place directly behind the last character.
        EXPECT_EQ(box->Update().m_text[static_cast<int>(Text(box).size())], 0) << "terminated";
    }

    // A buffer of no storage ignores every edit.
    cTestEditBox* none = Box(EditNode(0, Entry(1)));
    none->InsertString(u"x", -1);
    none->AppendString(u"x");
    none->DeleteString(1, -1);
    none->Backspace();
    // The entry on show has three characters, yet the cursor stays at 0, because there is no edit
    // buffer for it to stand in.
    none->SetCursorPos(2);
    EXPECT_EQ(Text(none), u"abc") << "the entry shows";
    EXPECT_EQ(none->GetCursorPos(), 0);
}

TEST_F(EditBoxTest, ACursorPastTheTextNeverReachesOutsideIt)
{
    // A saved stream whose text is shorter than the cursor reads back with
    // the cursor clamped to it.
    cTestEditBox* shorter = Box(EditNode(), u"ab");
    std::vector<uint8_t> bytes(4096);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    shorter->OnWrite(out);
    cTestEditBox* box = Box(EditNode(), u"abcdefgh");
    ASSERT_EQ(box->GetCursorPos(), 8);
    // The input covers just the bytes written, not the whole 4096-byte buffer.
    cInStream in(bytes.data(), out.NumBytesWritten());
    ASSERT_TRUE(box->OnRead(in));
    EXPECT_EQ(Text(box), u"ab");
    EXPECT_EQ(box->GetCursorPos(), 2);
    EXPECT_TRUE(box->GetFlags() & gcUIWidgetInstance::kFlagDirtyState);

    // The edit fuzzer's seed: the longer state, then an insert at the
    // cursor, a delete at the cursor, a backspace and a cursor move.
    std::vector<uint8_t> longer(4096);
    cOutStream longerOut(longer.data(), static_cast<int>(longer.size()));
    Box(EditNode(), u"abcdefgh")->OnWrite(longerOut);
    // Cut to the written bytes before the size is used, so neither the length in front of the seed
    // nor the seed itself counts the unused tail.
    longer.resize(static_cast<size_t>(longerOut.NumBytesWritten()));
    std::vector<uint8_t> seed;
    // The state's length goes in front in two bytes, high byte first, so the edits that follow the
    // state can be found.
    seed.push_back(static_cast<uint8_t>(longer.size() >> 8));
    seed.push_back(static_cast<uint8_t>(longer.size()));
    for (uint8_t b : longer)
        seed.push_back(static_cast<uint8_t>(b));
    for (int b : {0, 2, 0, 0x78, 0, 0x79, 0xFF, 1, 1, 0xFF, 2, 3, 0xFF, 0xFE, 4, 0, 1})
        seed.push_back(static_cast<uint8_t>(b));
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_edit_box" / "edits", seed);
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "edit_box", SelectorSeed(6, longer));

    // The clamped cursor stands at the end of "ab", so this deletion finds nothing to remove. The
    // backspace after it takes the 'b' and leaves "a" with the cursor at 1.
    box->DeleteString(1, -1);
    box->Backspace();
    EXPECT_EQ(Text(box), u"a");
    EXPECT_EQ(box->GetCursorPos(), 1);
}

// The text carries over from row to row; just the cursor and the keys are set anew. The rows
// therefore depend on their order.
TEST_F(EditBoxTest, KeysEditWhileFocused)
{
    cTestEditBox* box = Box(EditNode(), u"abcd");
    Focus(box);
    EXPECT_TRUE(box->CapturesFocus());
    struct Row
    {
        const char* what;
        int cursor;
        K::eKey key;
        bool repeatPulse;
        char typed;
        const char16_t* after;
        int cursorAfter;
    };
    // From "abcd" with the cursor at 2, backspace leaves "acd", and delete at 1 then leaves "ad"
    // for the next rows. The typing rows press Escape as a key that edits nothing, so the typed
    // character alone decides. Without a dialog the box itself answers a repeat pulse of an arrow
    // but not its first press.
    const Row rows[] = {
        {"backspace", 2, K::kBackspace, false, 0, u"acd", 1},
        {"delete", 1, K::kDelete, false, 0, u"ad", 1},
        {"home", 2, K::kHome, false, 0, u"ad", 0},
        {"end goes to the text's end", 0, K::kEnd, false, 0, u"ad", 2},
        {"typing", 1, K::kEscape, false, 'x', u"axd", 2},
        {"a control character is refused", 1, K::kEscape, false, 0x1B, u"axd", 1},
        {"backspace wins over typing", 3, K::kBackspace, false, 'q', u"ax", 2},
        {"a held left arrow without a dialog", 2, K::kLeft, true, 0, u"ax", 1},
        {"a first left press without a dialog", 2, K::kLeft, false, 0, u"ax", 2},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        box->SetCursorPos(r.cursor);
        // An update does not release the keys, so the previous row's key would act again. Clearing
        // also zeroes the typed character, which is why that is set further down.
        ClearKeys();
        if (r.repeatPulse)
            K::GetKeyState(r.key)->repeated = true;
        else
            K::GetKeyState(r.key)->pressed = true;
        K::s_state.lastASCIIChar = r.typed;
        Frame(box);
        EXPECT_EQ(Text(box), r.after);
        EXPECT_EQ(box->GetCursorPos(), r.cursorAfter);
    }
    // Without a keyboard nothing is read.
    ClearKeys();
    // Must follow ClearKeys, which marks the keyboard present. The last row left the cursor at 2,
    // so a backspace that was read would turn "ax" into "a".
    K::s_state.present = false;
    K::GetKeyState(K::kBackspace)->pressed = true;
    Frame(box);
    EXPECT_EQ(Text(box), u"ax");
}

// Two paths move the cursor: the dialog's navigation, on a press and on a repeat, and the box's
// own key handling, on a repeat alone. So a press goes from 6 to 5, a left pulse from 5 to 3, and
// a right pulse back to 5.
TEST_F(EditBoxTest, AHeldArrowMovesTwoPlacesPerRepeatPulse)
{
    cTestEditBox* box = Box(EditNode(), u"abcdefgh");
    gcUIDialogInstance* dialog = cPoolNew<gcUIDialogInstance>(Pool(), static_cast<cBase*>(nullptr));
    box->SetDialog(dialog);
    Focus(box);
    box->SetCursorPos(6);
    ClearKeys();
    K::GetKeyState(K::kLeft)->pressed = true;
    Frame(box);
    EXPECT_EQ(box->GetCursorPos(), 5) << "a press: the dialog's navigation alone";
    ClearKeys();
    K::GetKeyState(K::kLeft)->repeated = true;
    Frame(box);
    EXPECT_EQ(box->GetCursorPos(), 3) << "a repeat pulse: navigation and the key";
    ClearKeys();
    K::GetKeyState(K::kRight)->repeated = true;
    Frame(box);
    EXPECT_EQ(box->GetCursorPos(), 5);
    // The box lives until TearDown, so it has to let go of the dialog before the dialog is
    // deleted.
    box->SetDialog(nullptr);
    delete dialog;
}

TEST_F(EditBoxTest, AllowedCharacters)
{
    gcUIEditBox* digits = EditNode();
    digits->m_allowedChars = Entry(0);
    cTestEditBox* box = Box(digits);
    EXPECT_TRUE(box->IsCharacterAllowed(u'7'));
    EXPECT_FALSE(box->IsCharacterAllowed(u'a'));
    EXPECT_FALSE(box->IsCharacterAllowed(u'\n'));
    EXPECT_FALSE(box->IsCharacterAllowed(0));

    cTestEditBox* any = Box(EditNode());
    // Space is 0x20, the first character accepted without a list; 0x1F, just below it, is refused
    // as a control character. Characters beyond ASCII pass.
    EXPECT_TRUE(any->IsCharacterAllowed(u' '));
    EXPECT_TRUE(any->IsCharacterAllowed(u'\u00E9'));
    EXPECT_FALSE(any->IsCharacterAllowed(0x1F));
    // A table without such an entry allows everything; an empty entry
    // allows nothing.
    gcUIEditBox* missing = EditNode();
    // The table is set but has no string under this sub-handle, unlike the default entry of the
    // box above, which names no table.
    missing->m_allowedChars = gcStringTableEntry(table, cSubHandleT<gcString>(0xFFFFu));
    EXPECT_TRUE(Box(missing)->IsCharacterAllowed(u'a'));
    gcUIEditBox* empty = EditNode();
    empty->m_allowedChars = gcStringTableEntry(table, cSubHandleT<gcString>(table->GetSubObject(2)->GetSubHandleValue()));
    EXPECT_FALSE(Box(empty)->IsCharacterAllowed(u'a'));
}

TEST_F(EditBoxTest, TheCursorBlinksWhileFocused)
{
    gcUIEditBox* node = EditNode(16, Entry(1));
    // Against frames of 20 ticks, a blink time of 30 makes each phase last two frames.
    node->m_blinkTime = 30;
    eSpriteSimple* sprite = Make<eSpriteSimple>("cursor");
    node->m_cursorSprite = sprite;
    cTestEditBox* box = Box(node);
    EXPECT_EQ(Text(box), u"abc");
    EXPECT_EQ(box->GetCursorPos(), 0) << "Reset leaves it before the first character";
    EXPECT_EQ(box->GetCursorSprite().Get(), sprite);
    // Unfocused: no cursor, even in the shown phase.
    EXPECT_TRUE(box->IsCursorShown());
    EXPECT_EQ(box->Measure().caretIndex, -1);

    Focus(box);
    ClearKeys();
    std::vector<bool> shown;
    // The first frame leaves 10 of the 30 ticks and the cursor shown. The second runs the timer
    // out, which flips the phase and starts again at the full 30 without carrying the overrun.
    // Flips therefore fall on frames 2, 4 and 6.
    for (int i = 0; i < 6; ++i)
    {
        Frame(box);
        shown.push_back(box->IsCursorShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true, false}));
    // An edit in an update restarts the timer before that update's step.
    ASSERT_FALSE(box->IsCursorShown());
    // The cursor is hidden after the sixth frame. Typing shows it again and sets the timer to 30,
    // and the same update then takes its 20 ticks, leaving 10.
    K::s_state.lastASCIIChar = 'z';
    Frame(box);
    EXPECT_EQ(Text(box), u"zabc");
    EXPECT_TRUE(box->IsCursorShown());
    EXPECT_EQ(static_cast<int>(box->GetBlinkTimer()), 10);
    // Otherwise the next Frame would type the 'z' again.
    ClearKeys();

    // While focused and shown the cursor goes to the printer; the draw side
    // reads its copies.
    const eFontDraw measured = box->Measure();
    EXPECT_EQ(measured.caretIndex, 1);
    EXPECT_EQ(measured.caretSprite.Get(), sprite);
    EXPECT_EQ(box->Drawn().caretIndex, -1) << "not copied yet";
    box->OnUpdateState();
    EXPECT_EQ(box->Drawn().caretIndex, 1);
    // The 10 ticks left are fewer than the frame's 20, so the cursor goes into its hidden phase.
    Frame(box);
    ASSERT_FALSE(box->IsCursorShown());
    EXPECT_EQ(box->Measure().caretIndex, -1);

    // A text set from outside puts the cursor after its last character.
    box->SetText(u"hello", -1);
    EXPECT_EQ(box->GetCursorPos(), 5);
    // Losing focus stops capturing and shows the cursor, but none is drawn.
    box->Focus(false);
    EXPECT_FALSE(box->CapturesFocus());
    EXPECT_TRUE(box->IsCursorShown());
    EXPECT_EQ(box->Measure().caretIndex, -1);

    // A blink time of 0 never counts down.
    node->m_blinkTime = 0;
    Focus(box);
    for (int i = 0; i < 4; ++i)
        Frame(box);
    EXPECT_TRUE(box->IsCursorShown());
}

TEST_F(EditBoxTest, TheStoredBlock)
{
    eSpriteSimple* sprite = Make<eSpriteSimple>("cursor");
    UIFiles::Node n = UITemplateBuilder::Widget("Edit", 1);
    n.typeId = UIFiles::kEditBoxTypeId;
    UIFiles::TextBox t;
    t.capacity = 24;
    UIFiles::EditBox e;
    e.blinkTime = 45;
    e.cursorSprite = RefTo(sprite);
    e.allowedTable = RefTo(table);
    e.allowedSubHandle = Entry(0).GetSubHandle();
    // Writes the block, reads it into the box and checks that the reader stands at the marker
    // behind the block. This holds for refused blocks too, so whatever follows a bad block can
    // still be read.
    auto read = [&](gcUIEditBox* box, const UIFiles::EditBox& stored) {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::EditBoxBlock(w, n, t, stored); });
        const bool ok = box->Read(*file, Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    };
    gcUIEditBox* box = New<gcUIEditBox>();
    // The default differs from the stored 45, so the value checked after the read must come from
    // the block.
    EXPECT_EQ(static_cast<int>(box->m_blinkTime), 300);
    ASSERT_TRUE(read(box, e));
    EXPECT_EQ(box->m_textCapacity, 24);
    EXPECT_EQ(static_cast<int>(box->m_blinkTime), 45);
    EXPECT_EQ(box->m_cursorSprite.Get(), sprite);
    EXPECT_EQ(box->m_allowedChars, Entry(0));
    EXPECT_EQ(box->GetInstanceType(), gcUIEditBoxInstance::Type());

    // A version 5 block brings the cursor sprite but no allowed characters; those come with
    // version 6. The entry stays at its default even though the values given here name one.
    UIFiles::EditBox v5 = e;
    v5.version = 5;
    gcUIEditBox* old = New<gcUIEditBox>();
    ASSERT_TRUE(read(old, v5));
    EXPECT_EQ(old->m_cursorSprite.Get(), sprite);
    EXPECT_EQ(old->m_allowedChars, gcStringTableEntry());

    gcUIEditBox* copy = New<gcUIEditBox>();
    copy->AssignCopy(box);
    EXPECT_EQ(copy->m_allowedChars, Entry(0));
    EXPECT_EQ(copy->m_textCapacity, 24);
    std::vector<cBase*> visited;
    // The callback captures nothing, so the list it fills travels through the user pointer.
    copy->VisitReferences(0, nullptr,
                          [](cBase*, cBase* target, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(target); },
                          &visited, 0);
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(visited.back(), sprite) << "the cursor sprite last";

    for (uint32_t version : {5u, 6u})
    {
        UIFiles::EditBox stored; // no references: the seed stands alone
        stored.version = version;
        stored.blinkTime = 45;
        ObjectFileWriter w;
        // Unlike the bare block the read helper writes, a seed wraps it in an outer block led by
        // the type id.
        w.BeginBlock(1);
        w.TypeId(UIFiles::kEditBoxTypeId);
        UIFiles::EditBoxBlock(w, n, t, stored);
        w.EndBlock();
        CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / (version == 5 ? "edit_box_v5" : "edit_box"), w.Finish());
    }

    // The versions directly outside the accepted 5 and 6. The stored capacity is 24, so a 16
    // afterwards shows that the refused block changed nothing there.
    for (uint32_t version : {4u, 7u})
    {
        SCOPED_TRACE(version);
        UIFiles::EditBox other = e;
        other.version = version;
        gcUIEditBox* refused = New<gcUIEditBox>();
        EXPECT_FALSE(read(refused, other));
        EXPECT_EQ(refused->m_textCapacity, 16);
        EXPECT_EQ(refused->m_cursorSprite.Get(), nullptr);
    }
}

} // namespace gcUIEditBoxTestNs
