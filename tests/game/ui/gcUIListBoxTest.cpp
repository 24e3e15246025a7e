// List boxes: the window of a data source's items that the fixed rows show,
// the selection moved by navigation, keys, pointers and the wheel with
// message 29 for each changed item, confirm and back through the focused
// row, the item kept across hiding, a list restored on screen that answers
// again, and the list box's stored block.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/dcast.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "game/action/gcDoUIListBoxOp.h"
#include "game/entity/gcPlayer.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcGenericSubscriber.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcProfileSubscriber.h"
#include "game/ui/gcSaveGameSubscriber.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIListBoxInstance.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestReferences.h"
#include "tests/support/TestScript.h"
#include "tools/objectfile/UIFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace gcUIListBoxTestNs
{
using N = gcUIWidget;
using L = gcUIListBox;
using WI = gcUIWidgetInstance;
using UITemplateBuilder::Sub;

constexpr uint32_t kFocusable = N::kFlagEnabled | N::kFlagVisible | N::kFlagFocusable;
constexpr int kList = 20;
constexpr int kAbove = 30;
constexpr int kRows = 4;
constexpr int kSelectionChanged = 29;
constexpr int kAppearance = 26;
constexpr int kShown = 22;

class UIListBoxTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        ClearInput();
    }
    void TearDown() override
    {
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
        ClearInput();
        UIInstanceFixture::TearDown();
    }
    static void ClearInput()
    {
        eInputKeyboard::s_state.Reset();
        eInputKeyboard::s_state.present = false;
        eInputMouse::s_state.Reset();
        eInputMouse::s_state.present = false;
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        {
            s.Reset();
            s.present = false;
            s.pointerEnabled = false;
        }
    }

    // A dialog whose list box (flags) of four focusable rows takes a generic
    // source without slots (or with slots), below a focusable widget.
    gcUIDialog* ListDialog(uint32_t flags, int slots = 0)
    {
        gcUIDialog* t = Make<gcUIDialog>("List" + std::to_string(++m_dialogs));
        t->SetDialogFlags(0);
        gcUIWidget* above = TestNode(t, "Above", Sub(kAbove));
        above->SetFlags(kFocusable);
        above->SetNeighbor(N::kDown, Sub(kList));
        t->GetRootWidget()->AddWidget(above);
        L* list = New<L>(t);
        list->SetName("List");
        list->SetSubHandle(Sub(kList));
        list->SetFlags(kFocusable);
        list->SetNeighbor(N::kUp, Sub(kAbove));
        list->m_listFlags = flags;
        auto* source = static_cast<gcGenericSubscriber*>(gcGenericSubscriber::New(Pool(), list));
        list->m_source.Set(source);
        if (slots > 0)
        {
            UIFiles::ListSource s;
            s.slots = slots;
            auto file = Written([&](ObjectFileWriter& w) { UIFiles::ListSourceBlock(w, s); });
            EXPECT_TRUE(source->Read(*file, Pool()));
        }
        source->SetNumVisible(kRows);
        t->GetRootWidget()->AddWidget(list);
        for (int r = 0; r < kRows; ++r)
        {
            const char name[] = {'R', static_cast<char>('0' + r), '\0'};
            gcUIWidget* row = TestNode(t, name, Sub(kList + 1 + r));
            row->SetFlags(kFocusable);
            list->AddWidget(row);
        }
        Handle(list, Message(kSelectionChanged), kSelectionChanged);
        t->Reset(Pool(), true);
        return t;
    }
    // Opens the dialog and fills the list box's source with count items.
    gcUIListBoxInstance* Open(gcUIDialog* t, int count = 10)
    {
        dialog = ui.OpenDialog(t);
        EXPECT_NE(dialog, nullptr);
        auto* list = dcast<gcUIListBoxInstance*>(dialog->GetWidget(Sub(kList)));
        EXPECT_NE(list, nullptr);
        cListSubscriber* source = list->GetSource();
        EXPECT_TRUE(source && source->IsAttached()) << "shown: attached";
        for (int i = 0; i < count; ++i)
            source->OnAdded(gcListItem::FromFloat(static_cast<float>(i)));
        cTestUIRecordAction::ClearLog();
        return list;
    }
    // Row r of the list box, and the position of the focused row (-1 none).
    static WI* Row(gcUIListBoxInstance* list, int r) { return list->GetRow(r); }
    static int FocusedRow(gcUIListBoxInstance* list)
    {
        for (int r = 0; r < kRows; ++r)
            if (list->GetRow(r) == list->GetFocusedRow())
                return r;
        return -1;
    }
    // The first arguments the handlers of message logged.
    static std::vector<float> Arguments(int tag)
    {
        std::vector<float> out;
        for (int i = 0; i < cTestUIRecordAction::GetLogCount(); ++i)
            if (cTestUIRecordAction::GetLogEntry(i).tag == tag)
                out.push_back(cTestUIRecordAction::GetLogEntry(i).argument);
        return out;
    }
    static void Press(eInputKeyboard::eKey key)
    {
        eInputKeyboard::s_state.present = true;
        eInputKeyboard::s_state.keys[key].pressed = true;
    }
    static void Release()
    {
        for (eInput::eButtonState& k : eInputKeyboard::s_state.keys)
            k = eInput::eButtonState();
    }
    // The list box's own shown handler sets its source's count, as a
    // script that fills its list when it is shown does.
    void FillWhenShown(gcUIDialog* t, int count)
    {
        gcUIWidget* list = t->FindWidget(Sub(kList));
        auto* fill = static_cast<gcDoUIListBoxOp*>(gcDoUIListBoxOp::New(Pool(), nullptr));
        fill->SetOp(gcDoUIListBoxOp::kSetCount);
        fill->GetOperandA().SetValue(RefBuild::Constant(Pool(), static_cast<float>(count)));
        auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(Pool(), list));
        handler->SetMessage(Message(kShown));
        handler->SetKind(gcMessageHandler::kRunEvent);
        handler->SetEvent(ScriptBuild::Event(Pool(), {fill}));
        list->GetHandlers().InsertAt(list->GetHandlers().GetSize(), handler);
        t->Reset(Pool(), true);
    }
    // One frame of the layer: its update, then the hand-over to drawing.
    void Frame()
    {
        ui.Update(20, mOCS::Identity(), false);
        gcUI::FreeAllDestroyed();
        ui.CopyUpdateToDrawState();
    }
    // The layer's dialogs and focus ring in a save's form, and back.
    std::vector<uint8_t> SaveLayer()
    {
        std::vector<uint8_t> bytes(1 << 16);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardWrite, &out);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_TRUE(ui.MemoryCardReplicateDynamic(visitor, pass));
        ui.Write(out);
        EXPECT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    bool RestoreLayer(const std::vector<uint8_t>& bytes)
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        for (int pass = 0; pass < 2; ++pass)
            if (!ui.MemoryCardReplicateDynamic(visitor, pass))
                return false;
        return ui.Read(in);
    }
    // The rows the drawing side shows focused (in the focused colour).
    static std::vector<int> DrawnFocused(gcUIListBoxInstance* list)
    {
        std::vector<int> rows;
        for (int r = 0; r < kRows; ++r)
            if (Row(list, r)->GetStateFlags() & WI::kFlagFocused)
                rows.push_back(r);
        return rows;
    }
    void Focused(gcUIListBoxInstance* list)
    {
        dialog->FocusWidget(list);
        list->OnUpdateFocused(20, gcEventStackData()); // the frame focus arrived
        cTestUIRecordAction::ClearLog();
    }

    gcUI ui;
    gcUIDialogInstance* dialog = nullptr;
    int m_dialogs = 0;
};

// Ten items, four rows: down at 9 stays without a message; with wrap it
// selects 0 and the window goes back to the top, and up at 0 selects 9.
TEST_F(UIListBoxTest, NavigationMovesTheSelectionOneItem)
{
    for (bool wrap : {false, true})
    {
        SCOPED_TRACE(wrap ? "wrap" : "no wrap");
        gcUIListBoxInstance* list = Open(ListDialog(L::kFlagNavigable | (wrap ? L::kFlagWrap : 0)));
        Focused(list);
        EXPECT_TRUE(list->CapturesFocus());
        list->SelectItem(9);
        EXPECT_EQ(list->GetSource()->GetFirstVisible(), 6);
        cTestUIRecordAction::ClearLog();
        Press(eInputKeyboard::kDown);
        list->OnUpdateFocused(20, gcEventStackData());
        Release();
        if (!wrap)
        {
            EXPECT_EQ(list->GetSource()->GetSelected(), 9);
            EXPECT_TRUE(Arguments(kSelectionChanged).empty());
            list->SelectItem(0);
            cTestUIRecordAction::ClearLog();
            Press(eInputKeyboard::kUp);
            list->OnUpdateFocused(20, gcEventStackData());
            Release();
            EXPECT_EQ(list->GetSource()->GetSelected(), 0) << "up at the top stays";
            // Up left the list? No: it is vertical, up moves the selection.
            EXPECT_EQ(dialog->GetFocusedWidget(), list);
        }
        else
        {
            EXPECT_EQ(list->GetSource()->GetSelected(), 0);
            EXPECT_EQ(list->GetSource()->GetFirstVisible(), 0);
            EXPECT_EQ(Arguments(kSelectionChanged), (std::vector<float>{0.0f}));
            Press(eInputKeyboard::kUp);
            list->OnUpdateFocused(20, gcEventStackData());
            Release();
            EXPECT_EQ(list->GetSource()->GetSelected(), 9);
        }
        ui.CloseAllDialogs(true);
    }
}

// Selecting item 6 shows items 3-6 and focuses the fourth row; the rows'
// appearance updates carry 3, 4, 5, 6, and -1 past the end.
TEST_F(UIListBoxTest, SelectingScrollsTheWindowAndFocusesTheRow)
{
    gcUIDialog* t = ListDialog(L::kFlagNavigable);
    for (int r = 0; r < kRows; ++r)
        Handle(t->FindWidget(Sub(kList + 1 + r)), Message(kAppearance), kAppearance);
    t->Reset(Pool(), true);
    gcUIListBoxInstance* list = Open(t);
    EXPECT_TRUE(list->SelectItem(6));
    EXPECT_EQ(list->GetSource()->GetFirstVisible(), 3);
    EXPECT_EQ(FocusedRow(list), 3);
    EXPECT_TRUE(Row(list, 3)->GetFlags() & WI::kFlagFocused);
    EXPECT_EQ(Arguments(kSelectionChanged), (std::vector<float>{6.0f}));
    EXPECT_FALSE(list->SelectItem(6)) << "the same item is silent";
    list->OnUpdateAppearance(20, gcEventStackData());
    EXPECT_EQ(Arguments(kAppearance), (std::vector<float>{3.0f, 4.0f, 5.0f, 6.0f}));

    // Two items: the rows past them get -1.
    ui.CloseAllDialogs(true);
    gcUIDialog* small = ListDialog(L::kFlagNavigable);
    for (int r = 0; r < kRows; ++r)
        Handle(small->FindWidget(Sub(kList + 1 + r)), Message(kAppearance), kAppearance);
    small->Reset(Pool(), true);
    gcUIListBoxInstance* two = Open(small, 2);
    two->OnUpdateAppearance(20, gcEventStackData());
    EXPECT_EQ(Arguments(kAppearance), (std::vector<float>{0.0f, 1.0f, -1.0f, -1.0f}));
}

// Pointers: moving over the second row with the window at 5 selects item
// 6; with select-on-press only a press does. The wheel moves the window by
// one row.
TEST_F(UIListBoxTest, PointersAndTheWheelSelectRows)
{
    for (uint32_t extra : {0u, L::kFlagSelectOnPress})
    {
        SCOPED_TRACE(extra);
        gcUIListBoxInstance* list = Open(ListDialog(L::kFlagNavigable | extra));
        list->SelectItem(8);
        list->SelectItem(5);
        ASSERT_EQ(list->GetSource()->GetFirstVisible(), 5);
        list->SetWidgetFlag(WI::kFlagPointerOver, true);
        eInputMouse::s_state.present = true;
        dialog->GetPointer(-1).m_pOver = Row(list, 1);
        eInputMouse::s_state.moved = true;
        list->HandleMouse();
        EXPECT_EQ(list->GetSource()->GetSelected(), extra ? 5 : 6);
        eInputMouse::s_state.moved = false;
        eInputMouse::GetButtonState(eInputMouse::kButtonPrimary)->pressed = true;
        list->HandleMouse();
        EXPECT_EQ(list->GetSource()->GetSelected(), 6);
        eInputMouse::GetButtonState(eInputMouse::kButtonPrimary)->pressed = false;
        // Over the list box itself: nothing.
        dialog->GetPointer(-1).m_pOver = list;
        eInputMouse::s_state.moved = true;
        list->HandleMouse();
        EXPECT_EQ(list->GetSource()->GetSelected(), 6);
        dialog->GetPointer(-1).m_pOver = nullptr;
        eInputMouse::s_state.Reset();
        eInputMouse::s_state.present = false;
        ui.CloseAllDialogs(true);
    }

    struct Wheel
    {
        uint32_t flags;
        int firstVisible;
        float wheel;
        int selected;
    };
    const Wheel wheels[] = {
        {0, 0, 1.0f, 0},
        {L::kFlagWrap, 0, 1.0f, 9},
        {0, 2, -1.0f, 6},
        {L::kFlagNoWheel, 2, -1.0f, 2},
    };
    for (const Wheel& c : wheels)
    {
        SCOPED_TRACE(c.flags);
        gcUIListBoxInstance* list = Open(ListDialog(c.flags));
        list->SelectItem(c.firstVisible + 3);
        list->SelectItem(c.firstVisible);
        ASSERT_EQ(list->GetSource()->GetFirstVisible(), c.firstVisible);
        list->SetWidgetFlag(WI::kFlagPointerOver, true);
        eInputMouse::s_state.present = true;
        dialog->GetPointer(-1).m_pOver = Row(list, 0);
        eInputMouse::GetButtonState(eInputMouse::kButtonWheel)->value = c.wheel;
        list->HandleMouse();
        EXPECT_EQ(list->GetSource()->GetSelected(), c.selected);
        if (c.selected == 6)
        {
            EXPECT_EQ(list->GetSource()->GetFirstVisible(), 3) << "the window moved one row";
        }
        dialog->GetPointer(-1).m_pOver = nullptr;
        eInputMouse::s_state.Reset();
        eInputMouse::s_state.present = false;
        ui.CloseAllDialogs(true);
    }
}

// Page up at 2 selects 0, end selects 9; with page up and end both down
// only page up acts; the no-paging flag turns the keys off.
TEST_F(UIListBoxTest, KeysPageAndJump)
{
    struct Case
    {
        uint32_t flags;
        std::vector<eInputKeyboard::eKey> keys;
        int selected;
    };
    const Case cases[] = {
        {L::kFlagNavigable, {eInputKeyboard::kPageUp}, 0},
        {L::kFlagNavigable, {eInputKeyboard::kEnd}, 9},
        {L::kFlagNavigable, {eInputKeyboard::kPageDown}, 8},
        {L::kFlagNavigable, {eInputKeyboard::kHome}, 0},
        {L::kFlagNavigable, {eInputKeyboard::kEnd, eInputKeyboard::kPageUp}, 0},
        {L::kFlagNavigable | L::kFlagWrap, {eInputKeyboard::kPageUp}, 9},
        {L::kFlagNavigable | L::kFlagNoPaging, {eInputKeyboard::kEnd}, 2},
        {0, {eInputKeyboard::kEnd}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        gcUIListBoxInstance* list = Open(ListDialog(c.flags));
        list->SelectItem(2);
        for (eInputKeyboard::eKey key : c.keys)
            Press(key);
        list->HandleKeyboard();
        Release();
        EXPECT_EQ(list->GetSource()->GetSelected(), c.selected);
        eInputKeyboard::s_state.present = false;
        ui.CloseAllDialogs(true);
    }
}

// A horizontal list leaves through its up neighbour and moves on right;
// focus arriving with a press does not scroll in that frame.
TEST_F(UIListBoxTest, AHorizontalListLeavesAcrossItsAxis)
{
    gcUIListBoxInstance* list = Open(ListDialog(L::kFlagNavigable | L::kFlagHorizontal));
    dialog->FocusWidget(list);
    EXPECT_TRUE(list->GetListState() & gcUIListBoxInstance::kStateFocusArrived);
    Press(eInputKeyboard::kRight);
    list->OnUpdateFocused(20, gcEventStackData());
    EXPECT_EQ(list->GetSource()->GetSelected(), 0) << "the press that brought focus";
    list->OnUpdateFocused(20, gcEventStackData());
    EXPECT_EQ(list->GetSource()->GetSelected(), 1);
    Release();
    Press(eInputKeyboard::kUp);
    list->OnUpdateFocused(20, gcEventStackData());
    Release();
    EXPECT_EQ(list->GetSource()->GetSelected(), 1);
    EXPECT_EQ(dialog->GetFocusedWidget(), dialog->GetWidget(Sub(kAbove)));
    EXPECT_FALSE(list->CapturesFocus());
    EXPECT_EQ(list->GetFocusedRow(), nullptr) << "no row keeps the focus";
}

// Confirm goes to the focused row first: a row that handles it stops the
// list box's message 20; a disabled row lets it through.
TEST_F(UIListBoxTest, ConfirmGoesToTheFocusedRowFirst)
{
    gcUIDialog* t = ListDialog(L::kFlagNavigable);
    Handle(t->FindWidget(Sub(kList + 1)), Message(20), 1, 1.0f);
    Handle(t->FindWidget(Sub(kList)), Message(20), 2, 1.0f);
    t->Reset(Pool(), true);
    gcUIListBoxInstance* list = Open(t);
    list->SelectItem(0);
    cTestUIRecordAction::ClearLog();
    EXPECT_TRUE(list->OnConfirm(gcEventStackData(5.0f)));
    EXPECT_EQ(Logged(), "1");
    cTestUIRecordAction::ClearLog();
    Row(list, 0)->Enable(false, false);
    EXPECT_TRUE(list->OnConfirm(gcEventStackData(5.0f)));
    EXPECT_EQ(Logged(), "2");
    EXPECT_EQ(Arguments(2), (std::vector<float>{5.0f})) << "the caller's arguments";
}

// Hidden and shown again, a list box keeps its item selected even when the
// source was refilled in another order meanwhile; the item is unchanged, so
// nothing is reported.
TEST_F(UIListBoxTest, ShowingAgainKeepsTheItem)
{
    gcUIListBoxInstance* list = Open(ListDialog(L::kFlagNavigable, 10), 0);
    cListSubscriber* source = list->GetSource();
    for (float v : {10.0f, 11.0f, 12.0f, 13.0f, 14.0f})
        source->OnAdded(gcListItem::FromFloat(v));
    list->SelectItem(3);
    list->Show(false, false);
    EXPECT_FALSE(source->IsAttached());
    EXPECT_EQ(source->GetCount(), 0);
    EXPECT_EQ(list->GetFocusedRow(), nullptr);
    // A script refills the list while it is hidden (scripts attach first).
    source->Attach();
    source->OnCleared();
    for (float v : {13.0f, 10.0f, 11.0f, 12.0f, 14.0f})
        source->OnAdded(gcListItem::FromFloat(v));
    cTestUIRecordAction::ClearLog();
    list->Show(true, false);
    EXPECT_EQ(source->GetSelected(), 0) << "13 now stands first";
    EXPECT_EQ(FocusedRow(list), 0);
    EXPECT_TRUE(Arguments(kSelectionChanged).empty());
}

// A dialog captured with its list focused on screen and restored: the list
// box's source is a new copy that no show has attached and that remembers
// no item, yet the list is on screen. Its first update shows it as a show
// gives it, so its shown script fills it again and the selection starts
// where it starts when the dialog opens (the first item); the row the saved
// flags left focused gives up the focus, so the row drawn focused is the
// selected one; and down moves the selection and that row by one. Nothing
// runs while the restore itself reads the records.
TEST_F(UIListBoxTest, ARestoredListAnswersItsNavigationFromAFreshSelection)
{
    for (int captured : {0, 2})
    {
        SCOPED_TRACE(captured);
        gcUIDialog* t = ListDialog(L::kFlagNavigable);
        FillWhenShown(t, 10);
        t->AddFlags(cObject::kFlagLoaded); // a save names it by its key
        dialog = ui.OpenDialog(t);
        ASSERT_NE(dialog, nullptr);
        auto* list = static_cast<gcUIListBoxInstance*>(dialog->GetWidget(Sub(kList)));
        ASSERT_EQ(list->GetSource()->GetCount(), 10) << "filled when shown";
        dialog->FocusWidget(list);
        Frame();
        Frame();
        list->SelectItem(captured);
        Frame();
        ASSERT_EQ(DrawnFocused(list), (std::vector<int>{captured}));
        const std::vector<uint8_t> saved = SaveLayer();

        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
        cTestUIRecordAction::ClearLog();
        ASSERT_TRUE(RestoreLayer(saved));
        dialog = ui.GetFirstDialog();
        ASSERT_NE(dialog, nullptr);
        list = dcast<gcUIListBoxInstance*>(dialog->GetWidget(Sub(kList)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(dialog->GetFocusedWidget(), list);
        EXPECT_TRUE(list->CapturesFocus());
        EXPECT_FALSE(list->GetSource()->IsAttached()) << "the restore runs nothing";
        EXPECT_EQ(Logged(), "");

        const uint32_t focusChanges = gcUI::s_nFocusChanges;
        Frame();
        cListSubscriber* source = list->GetSource();
        EXPECT_TRUE(source->IsAttached());
        EXPECT_EQ(source->GetCount(), 10) << "the shown script filled it again";
        EXPECT_EQ(source->GetSelected(), 0);
        EXPECT_EQ(FocusedRow(list), 0);
        EXPECT_EQ(DrawnFocused(list), (std::vector<int>{0})) << "only the selected row is drawn focused";
        EXPECT_EQ(Arguments(kSelectionChanged), (std::vector<float>{0.0f}));
        EXPECT_EQ(gcUI::s_nFocusChanges - focusChanges, 1u) << "the first row takes the focus";

        Press(eInputKeyboard::kDown);
        Frame();
        Release();
        eInputKeyboard::s_state.present = false;
        EXPECT_EQ(source->GetSelected(), 1);
        EXPECT_EQ(FocusedRow(list), 1);
        EXPECT_EQ(DrawnFocused(list), (std::vector<int>{1}));
        EXPECT_EQ(Arguments(kSelectionChanged), (std::vector<float>{0.0f, 1.0f}));
        EXPECT_EQ(gcUI::s_nFocusChanges - focusChanges, 2u);
        EXPECT_EQ(dialog->GetFocusedWidget(), list) << "down moved the selection, not the dialog's focus";

        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
    }
}

// A slot holding 0.0 gives the token 0 (the float's bits), yet its row is an
// item like any other: after Reset, selecting row 0 of such a list reports
// it, and once reported it is not reported again.
TEST_F(UIListBoxTest, RowZeroHoldingZeroIsAnItem)
{
    gcUIListBoxInstance* list = Open(ListDialog(L::kFlagNavigable, 4), 0);
    for (int i = 0; i < 3; ++i)
        list->GetSource()->OnAdded(gcListItem::FromFloat(static_cast<float>(i)));
    EXPECT_TRUE(list->SelectItem(0));
    EXPECT_EQ(Arguments(kSelectionChanged), (std::vector<float>{0.0f}));
    EXPECT_TRUE(list->HasLastItem());
    EXPECT_FALSE(list->SelectItem(0)) << "the same item";
    EXPECT_TRUE(list->SelectItem(1));
    EXPECT_TRUE(list->SelectItem(0));
}

// The stored block: version 3 only; the source kept only when it is a list
// subscriber; the rows give the visible count. Blocks with each source kind
// are seeds of the widgets' fuzz target.
TEST_F(UIListBoxTest, TheListBoxReadsItsBlock)
{
    UIFiles::Node node;
    node.typeId = UIFiles::kListBoxTypeId;
    node.name = "List";
    node.size[0] = 100.0f;
    node.size[1] = 80.0f;
    for (int r = 0; r < 3; ++r)
    {
        UIFiles::Node row;
        row.name = std::string(1, 'R') + static_cast<char>('0' + r);
        row.subHandle = Sub(40 + r);
        node.children.push_back(row);
    }
    struct Case
    {
        const char* name;
        UIFiles::ListBox box;
        bool ok;
        const cType* source;
    };
    auto box = [](uint32_t typeId, uint32_t version = 3) {
        UIFiles::ListBox b;
        b.version = version;
        b.flags = L::kFlagNavigable | L::kFlagWrap;
        b.source.typeId = typeId;
        b.source.version = typeId == UIFiles::kProfileSubscriberTypeId ? 1 : 2;
        b.source.slots = 5;
        return b;
    };
    UIFiles::ListBox foreign = box(UIFiles::kGroupTypeId);
    foreign.foreignSource = true;
    UIFiles::ListBox none = box(UIFiles::kNoType);
    UIFiles::ListBox huge = box(UIFiles::kGenericSubscriberTypeId);
    huge.source.slots = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"list_box_generic", box(UIFiles::kGenericSubscriberTypeId), true, gcGenericSubscriber::Type()},
        {"list_box_profiles", box(UIFiles::kProfileSubscriberTypeId), true, gcProfileSubscriber::Type()},
        {"list_box_save_games", box(UIFiles::kSaveGameSubscriberTypeId), true, gcSaveGameSubscriber::Type()},
        {"foreign source", foreign, true, nullptr},
        {"no source", none, true, nullptr},
        {"huge slot count", huge, true, nullptr},
        {"version 2", box(UIFiles::kGenericSubscriberTypeId, 2), false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        node.listBox = c.box;
        if (c.ok && std::string(c.name).rfind("list_box_", 0) == 0)
        {
            ObjectFileWriter w;
            w.BeginBlock(1);
            UIFiles::Widget(w, node);
            w.EndBlock();
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / c.name, w.Finish());
        }
        L* list = New<L>(nullptr);
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::ListBoxBlock(w, node, c.box); });
        EXPECT_EQ(list->Read(*file, Pool()), c.ok);
        EXPECT_EQ(ReadMarker(*file), kMarker) << "the reader ends after the block";
        cListSubscriber* source = list->m_source.Get();
        EXPECT_EQ(source ? source->GetType() : nullptr, c.source);
        if (c.ok)
        {
            EXPECT_EQ(list->m_listFlags, L::kFlagNavigable | L::kFlagWrap);
            EXPECT_EQ(list->GetNumRows(), 3);
            if (source)
            {
                EXPECT_EQ(source->GetNumVisible(), 3);
            }
        }
        delete list;
    }
}

} // namespace gcUIListBoxTestNs
