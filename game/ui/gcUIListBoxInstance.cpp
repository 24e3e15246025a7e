/*
 * Drives a window of row widgets over a data source. Keys, pointers, the wheel and navigation all
 * end in SelectItem, which lets the source settle the index, focuses the matching row and sends a
 * message when the item differs from the remembered one. The focused update repeats that selection
 * before it takes input, so changes in the source are noticed too. Showing attaches the source and
 * hiding detaches it; after a restore, the first update that can run scripts performs the show
 * again.
 */
#include "game/ui/gcUIListBoxInstance.h"

#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEventDisable.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcListItem.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIListBox.h"
#include "game/ui/gcUIWidget.h"

C_REFLECTED_TYPE(gcUIListBoxInstance, "UI ListBox Instance", 0x9313D8A8, &gcUIListBoxInstance::New, nullptr,
                 nullptr, 0)

namespace
{
constexpr int kMessageConfirm = 20;
constexpr int kMessageBack = 21;
constexpr int kMessageListSelectionChanged = 29;

// Tokens are compared by their bits, not by what they may point to.
bool SameItem(const void* a, const void* b)
{
    return gcListItem::Bits(a) == gcListItem::Bits(b);
}
} // namespace

gcUIListBoxInstance::~gcUIListBoxInstance()
{
    if (cListSubscriber* source = m_source.Get())
        source->Detach();
}

const gcUIListBox* gcUIListBoxInstance::GetListBox() const
{
    return m_node && m_node->IsA(gcUIListBox::Type()) ? static_cast<const gcUIListBox*>(m_node) : nullptr;
}

uint32_t gcUIListBoxInstance::GetListFlags() const
{
    const gcUIListBox* t = GetListBox();
    return t ? t->m_listFlags : 0;
}

void gcUIListBoxInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUIGroupInstance::Reset(pool, resetBase);
    const gcUIListBox* t = GetListBox();
    if (!t)
        return;
    // The old source leaves its list before the prototype's copy replaces it.
    if (cListSubscriber* source = m_source.Get())
        source->Detach();
    m_source = t->m_source;
    m_listState = 0;
    m_lastItem = nullptr;
    m_bHasLastItem = false;
    m_focusedRow = nullptr;
    m_bShowPending = false;
}

void gcUIListBoxInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIListBoxInstance::Type()))
        return;
    gcUIGroupInstance::AssignCopy(source);
    const gcUIListBoxInstance& other = *static_cast<const gcUIListBoxInstance*>(source);
    m_listState = other.m_listState;
    if (cListSubscriber* own = m_source.Get())
        own->Detach();
    m_source = other.m_source;
    // The copy joined no list: it starts detached and attaches when shown.
    if (cListSubscriber* own = m_source.Get())
        own->Detach();
    m_lastItem = other.m_lastItem;
    m_bHasLastItem = other.m_bHasLastItem;
    m_focusedRow = nullptr;
}

gcUIWidgetInstance* gcUIListBoxInstance::GetRow(int r) const
{
    if (r < 0)
        return nullptr;
    gcUIWidgetInstance* c = m_firstChild;
    // The ring is cut at the first child, so with three rows GetRow(3) steps past the third and
    // gives null.
    for (int i = 0; c && i < r; ++i)
        c = c->GetNextSibling() != m_firstChild ? c->GetNextSibling() : nullptr;
    return c;
}

int gcUIListBoxInstance::FindRow(const gcUIWidgetInstance* widget) const
{
    const gcUIWidgetInstance* w = widget;
    // The pointer may be over something nested in a row, so the walk climbs to the direct child of
    // this list box. The list box itself, or a widget outside it, climbs to null and gives -1.
    while (w && w->GetParent() != this)
        w = w->GetParent();
    if (!w)
        return -1;
    int r = 0;
    for (const gcUIWidgetInstance* c = m_firstChild; c && c != w; ++r)
        c = c->GetNextSibling() != m_firstChild ? c->GetNextSibling() : nullptr;
    return r;
}

// The result is the handler's answer; OnConfirm and OnBack take anything but zero as handled.
float gcUIListBoxInstance::SendMessage(gcUIWidgetInstance* to, int message, const gcEventStackData& stackData)
{
    const cEnumerationValue value =
        gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(message));
    const gcEventParams params(to);
    return to->Send(value, params, stackData);
}

bool gcUIListBoxInstance::SelectItem(int index)
{
    cListSubscriber* source = m_source.Get();
    if (!GetListBox() || !source)
        return false;
    // Wrapping goes to the far end and does not carry the excess: with 10 items, index 10 becomes
    // 0, and paging up from item 2 asks for -4 and gets 9. An empty list turns -1 into -1 again.
    if (GetListFlags() & gcUIListBox::kFlagWrap)
    {
        if (index < 0)
            index = source->GetCount() - 1;
        else if (index >= source->GetCount())
            index = 0;
    }
    source->Select(index);
    // The selection is read back because the source may have changed the index. Selecting can also
    // move the window, so the first visible item is read after it: item 12 with first visible 10
    // is row 2.
    const int selected = source->GetSelected();
    FocusWidget(selected >= 0 ? GetRow(selected - source->GetFirstVisible()) : nullptr);
    // Whether a row is selected is kept apart from the item's token: a slot
    // holding 0.0 gives the token 0, and that row is still an item.
    const bool has = selected >= 0;
    void* item = has ? source->GetItem(selected) : nullptr;
    // Unchanged means no item before and now, or the same token in both. This lets the focused
    // update call in each frame without repeating the message.
    if (has == m_bHasLastItem && (!has || SameItem(item, m_lastItem)))
        return false;
    // Recorded before the message goes out, so a handler that selects the same item again does not
    // report it twice.
    m_lastItem = item;
    m_bHasLastItem = has;
    SendMessage(this, kMessageListSelectionChanged, gcEventStackData(static_cast<float>(selected)));
    return true;
}

void gcUIListBoxInstance::FocusWidget(gcUIWidgetInstance* row)
{
    // A row that lost its focus flag by another route is forgotten here. Otherwise asking for that
    // same row would return early and never focus it again.
    if (m_focusedRow && !(m_focusedRow->GetFlags() & kFlagFocused))
        m_focusedRow = nullptr;
    if (row == m_focusedRow)
        return;
    gcUIWidgetInstance* const previous = m_focusedRow;
    // The record is empty while the old row loses its focus, and names the new row before that one
    // gains it, so code run by either call never finds the old row recorded.
    m_focusedRow = nullptr;
    if (previous)
        previous->Focus(false);
    m_focusedRow = row;
    if (row)
        row->Focus(true);
    // The dialog hears of a new row once it really holds the focus flag; a row that did not take
    // the focus is not announced.
    if (!row || (row->GetFlags() & kFlagFocused))
        if (gcUIDialogInstance* dialog = GetDialog())
            dialog->OnFocusChanged(row, previous);
}

void gcUIListBoxInstance::Scroll(int direction)
{
    if (!GetListBox())
        return;
    const cListSubscriber* source = m_source.Get();
    // With no selection this is -1, so a step forward asks for item 0.
    const int selected = source ? source->GetSelected() : -1;
    const bool horizontal = (GetListFlags() & gcUIListBox::kFlagHorizontal) != 0;
    const bool along = horizontal ? (direction == gcUIWidget::kLeft || direction == gcUIWidget::kRight)
                                  : (direction == gcUIWidget::kUp || direction == gcUIWidget::kDown);
    if (along)
    {
        const bool back = direction == gcUIWidget::kLeft || direction == gcUIWidget::kUp;
        SelectItem(back ? selected - 1 : selected + 1);
    }
    else if (direction >= 0 && direction < gcUIWidget::kNumNeighbors)
    {
        if (gcUIDialogInstance* dialog = GetDialog())
            dialog->FocusNextWidget(direction, nullptr);
    }
}

void gcUIListBoxInstance::HandleKeyboard()
{
    const cListSubscriber* source = m_source.Get();
    const uint32_t flags = GetListFlags();
    if (!eInputKeyboard::IsPresent() || !(flags & gcUIListBox::kFlagNavigable) ||
        (flags & gcUIListBox::kFlagNoPaging) || !source)
        return;
    const int selected = source->GetSelected();
    // The chain handles one key per update, in this order, even when several are down.
    if (eInputKeyboard::IsKeyRepeated(eInputKeyboard::kPageUp))
        SelectItem(selected - kPageItems);
    else if (eInputKeyboard::IsKeyRepeated(eInputKeyboard::kPageDown))
        SelectItem(selected + kPageItems);
    else if (eInputKeyboard::IsKeyRepeated(eInputKeyboard::kHome))
        SelectItem(0);
    else if (eInputKeyboard::IsKeyRepeated(eInputKeyboard::kEnd))
        SelectItem(source->GetCount() - 1);
}

void gcUIListBoxInstance::HandleMouse()
{
    if (!(GetFlags() & kFlagPointerOver) || !m_source.Get())
        return;
    if (eInputMouse::s_state.present)
        HandleMouse(-1);
    const gcUIDialogInstance* dialog = GetDialog();
    if (!dialog)
        return;
    // An id of 0 or more names one controller, -1 goes through all controller slots, and -2 goes
    // through the local players' controllers. The last two pass on live pointers alone.
    const int id = dialog->GetControllerId();
    if (id >= 0)
        HandleMouse(id);
    else if (id == -1)
    {
        for (int c = 0; c < eInputJoystick::kMaxControllers; ++c)
            if (gcUIDialogInstance::IsPointerLive(c))
                HandleMouse(c);
    }
    else if (id == -2)
    {
        for (int32_t c : gcPlayer::s_nLocalControllerId)
            if (gcUIDialogInstance::IsPointerLive(c))
                HandleMouse(c);
    }
}

void gcUIListBoxInstance::HandleMouse(int pointer)
{
    gcUIDialogInstance* dialog = GetDialog();
    if (!dialog || pointer < -1 || pointer >= eInputJoystick::kMaxControllers)
        return;
    const gcUIWidgetInstance* over = dialog->GetPointer(pointer).m_pOver;
    if (!over)
        return;
    const bool mouse = pointer < 0;
    // With the select-on-press flag a button press is needed; otherwise movement is enough. A
    // resting pointer therefore does not pull the selection back after keys have moved it.
    bool trigger = false;
    if (GetListFlags() & gcUIListBox::kFlagSelectOnPress)
        trigger = mouse ? eInputMouse::GetButtonState(eInputMouse::kButtonPrimary)->pressed
                        : eInputJoystick::GetButtonState(pointer, eInputJoystick::kA)->pressed;
    else
        trigger = mouse ? eInputMouse::s_state.moved : eInputJoystick::s_state[pointer].pointerMoved;
    if (trigger)
    {
        const int row = FindRow(over);
        if (row >= 0 && m_source.Get())
            SelectItem(m_source->GetFirstVisible() + row);
    }
    if (mouse && !(GetListFlags() & gcUIListBox::kFlagNoWheel) && m_source.Get())
    {
        const float wheel = eInputMouse::GetButtonState(eInputMouse::kButtonWheel)->value;
        // The wheel asks for the item just outside the window, which makes the source scroll by
        // one. With first visible 5 and 4 rows, up selects item 4 and down selects item 9. With
        // the wrap flag, going past an end lands on the other.
        if (wheel > 0.0f)
            SelectItem(m_source->GetFirstVisible() - 1);
        else if (wheel < 0.0f)
            SelectItem(m_source->GetFirstVisible() + m_source->GetNumVisible());
    }
}

void gcUIListBoxInstance::OnUpdateFocused(cTimeValue step, const gcEventStackData&)
{
    ShowRestored();
    // Selecting the current index again catches an item replaced in place and gives its row the
    // focus back if it was lost.
    if (cListSubscriber* source = m_source.Get())
        SelectItem(source->GetSelected());
    if (m_focusedRow && (m_focusedRow->GetFlags() & kFlagFocused))
    {
        const cListSubscriber* source = m_source.Get();
        const gcEventStackData rowStack(source ? static_cast<float>(source->GetSelected()) : 0.0f);
        m_focusedRow->UpdateFocused(step, rowStack);
    }
    HandleMouse();
    // The row's update and the pointers can move the focus elsewhere, so it is tested again before
    // keys are read.
    if (!(GetFlags() & kFlagFocused))
        return;
    HandleKeyboard();
    if (!(GetListFlags() & gcUIListBox::kFlagNavigable) || !m_source.Get())
        return;
    // The navigation step that brought the focus here may still be reported in this update;
    // skipping once keeps it from also moving the selection.
    if (m_listState & kStateFocusArrived)
    {
        m_listState &= ~kStateFocusArrived;
        return;
    }
    if (const gcUIDialogInstance* dialog = GetDialog())
    {
        const int direction = dialog->CheckNavigation();
        if (direction >= 0 && direction < gcUIWidget::kNumNeighbors)
            Scroll(direction);
    }
}

void gcUIListBoxInstance::OnUpdateAppearance(cTimeValue, const gcEventStackData&)
{
    ShowRestored();
    const cListSubscriber* source = m_source.Get();
    if (!source)
        return;
    int position = 0;
    for (gcUIWidgetInstance* row = m_firstChild; row; ++position)
    {
        // The next row is fetched before this row's handlers run, so the walk does not depend on
        // the row's links afterwards.
        gcUIWidgetInstance* next = row->GetNextSibling() != m_firstChild ? row->GetNextSibling() : nullptr;
        const int item = source->GetFirstVisible() + position;
        // With 10 items and first visible 8, the rows get 8, 9, then -1 for each row past the end.
        const gcEventStackData rowStack(item < source->GetCount() ? static_cast<float>(item) : -1.0f);
        row->OnUpdateAppearance(cTimeValue(0), rowStack);
        if (row->GetFlags() & kFlagHasUpdateAppearance)
            SendMessage(row, gcStateMessages::kUpdateAppearance, rowStack);
        row = next;
    }
    // This comes after the row handlers, so a focus change they made to this row is undone.
    if (m_focusedRow)
        m_focusedRow->Focus(true);
}

bool gcUIListBoxInstance::OnConfirm(const gcEventStackData& stackData)
{
    const cListSubscriber* source = m_source.Get();
    // The focused row is asked first, and the list box's own message goes out if the row is
    // hidden, disabled or leaves the request unhandled.
    if (m_focusedRow && (m_focusedRow->GetFlags() & kFlagFocused))
    {
        const gcEventStackData rowStack(source ? static_cast<float>(source->GetSelected()) : 0.0f);
        if (m_focusedRow->HasFlags(kFlagVisible | kFlagEnabled) && m_focusedRow->OnConfirm(rowStack))
            return true;
    }
    return SendMessage(this, kMessageConfirm, stackData) != 0.0f;
}

bool gcUIListBoxInstance::OnBack(const gcEventStackData& stackData)
{
    const cListSubscriber* source = m_source.Get();
    if (m_focusedRow && (m_focusedRow->GetFlags() & kFlagFocused))
    {
        const gcEventStackData rowStack(source ? static_cast<float>(source->GetSelected()) : 0.0f);
        if (m_focusedRow->HasFlags(kFlagVisible | kFlagEnabled) && m_focusedRow->OnBack(rowStack))
            return true;
    }
    return SendMessage(this, kMessageBack, stackData) != 0.0f;
}

void gcUIListBoxInstance::OnShow(bool force)
{
    if (m_bShowPending)
    {
        m_bShowPending = false;
        // The restore gave the rows their saved flags, but which row holds
        // the focus is this list box's own record, which starts empty: a
        // row the flags left focused loses it as quietly as the restore
        // gave it, and the selection focuses its row again.
        gcEventDisable quiet;
        for (gcUIWidgetInstance* row = m_firstChild; row;)
        {
            gcUIWidgetInstance* next = row->GetNextSibling() != m_firstChild ? row->GetNextSibling() : nullptr;
            if (row != m_focusedRow && (row->GetFlags() & kFlagFocused))
                row->Focus(false);
            row = next;
        }
    }
    gcUIGroupInstance::OnShow(force);
    if (cListSubscriber* source = m_source.Get())
    {
        // Visibility is read after the group's show, so the source follows the state which that
        // show leaves. The attached test keeps a repeated show from attaching twice.
        const bool visible = (GetFlags() & kFlagVisible) != 0;
        if (visible && !source->IsAttached())
            source->Attach();
        else if (!visible && source->IsAttached())
            source->Detach();
    }
    // Dropping the focused row first makes the selection below focus its row anew, even if it is
    // the same one.
    FocusWidget(nullptr);
    if (cListSubscriber* source = m_source.Get(); source && source->IsAttached() && m_bHasLastItem)
    {
        // The item is looked up by token, so the selection follows it to a new index if the list
        // changed while hidden. If it is gone, no row is focused here.
        const int index = source->GetIndex(m_lastItem);
        if (index >= 0)
            SelectItem(index);
    }
}

bool gcUIListBoxInstance::OnRead(cInStream& stream)
{
    if (!gcUIGroupInstance::OnRead(stream))
        return false;
    // Nothing is shown during the read; the mark leaves that to ShowRestored, which both updates
    // call first.
    m_bShowPending = true;
    return true;
}

void gcUIListBoxInstance::ShowRestored()
{
    if (!m_bShowPending || gcEvent::s_nEnableEvents != 1 || !(GetFlags() & kFlagVisible))
        return;
    Show((GetFlags() & kFlagShown) != 0, true);
}

void gcUIListBoxInstance::OnFocus(bool focus)
{
    // The argument is taken before FocusWidget drops a stale record, so a remembered row without
    // its flag is focused again. Losing the focus empties the record, and the next focused update
    // finds the row through the selection.
    FocusWidget(focus ? m_focusedRow : nullptr);
    if (!focus)
        SetWidgetFlag(kFlagCapturesFocus, false);
    else if (GetFlags() & kFlagFocused)
        SetWidgetFlag(kFlagCapturesFocus, true);
    m_listState |= kStateFocusArrived;
}
