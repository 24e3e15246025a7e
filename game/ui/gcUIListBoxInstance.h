#pragma once
// The list box's instance. Its rows are its own children, fixed by the
// template: row r shows the data item first visible + r of its copy of the
// template's source. While the list box holds the dialog's focus it
// captures it, and the selected item's row holds the focus inside the list
// box; navigation, keyboard paging, pointers and the mouse wheel move the
// selection, and every change of the selected item is reported with the
// list-selection-changed message. The UI core neither updates, focuses nor
// messages the rows on its own: the list box does it for them.
#include "core/cBasePtr.h"
#include "core/cListSubscriber.h"
#include "game/ui/gcUIGroupInstance.h"

#include <cstdint>

class gcUIListBox;

class gcUIListBoxInstance : public gcUIGroupInstance
{
    C_REFLECTED_CLASS(gcUIListBoxInstance, gcUIGroupInstance)
public:
    // List state: focus has just arrived; the next focused update applies
    // no navigation.
    static constexpr uint32_t kStateFocusArrived = 0x1;
    // Keyboard paging moves the selection by this many items.
    static constexpr int kPageItems = 6;

    explicit gcUIListBoxInstance(cBase* owner = nullptr) : gcUIGroupInstance(owner), m_source(this) {}
    // Detaches the source, which is deleted with the instance.
    ~gcUIListBoxInstance() override;

    // With resetBase the group part first; then, with a list-box node, the
    // source is detached and replaced by a copy of the template's prototype
    // (detached); state, remembered item and focused row are cleared.
    void Reset(cMemPool* pool, bool resetBase) override;
    // The group part, the state, a detached copy of the source and the
    // remembered item. The copy focuses none of the other instance's rows:
    // its own row gets the focus at its next SelectItem or show.
    void AssignCopy(const cBase* source) override;

    bool ShouldUpdateFocusedChildren() const override { return false; }
    bool ShouldUpdateAppearanceChildren() const override { return false; }
    bool ShouldFocusChildren() const override { return false; }
    // Re-applies the selection, updates the focused row with the selection
    // as its argument, handles the pointers and, while still focused, the
    // keys and one navigation step (none in the frame focus arrived).
    void OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData) override;
    // Each row's appearance update (0 ticks) with the index of the item it
    // shows (-1 past the end), and message 26 to the rows that handle it;
    // the focused row keeps its focus.
    void OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData) override;
    // The focused row's confirm (back) when it is visible and enabled, with
    // the selection as its argument; unhandled, message 20 (21) to the list
    // box.
    bool OnConfirm(const gcEventStackData& stackData) override;
    bool OnBack(const gcEventStackData& stackData) override;
    // The children follow their show requests; the source is attached when
    // the list box becomes visible and detached when it is hidden; the
    // remembered item is selected again when the source still lists it.
    // The first show after a restore also takes the focus from any row the
    // restored flags left focused: only the row the selection gives keeps it.
    void OnShow(bool force) override;
    // The group's saved state. A restored list box holds a new source that
    // no show has attached and that remembers nothing (none of it is
    // saved), while its flags say it is on screen: it is shown again, as
    // a show gives it, at its first update with script events running.
    bool OnRead(cInStream& stream) override;
    // The remembered row gets the focus back (or loses it); the list box
    // captures the focus while it holds it.
    void OnFocus(bool focus) override;

    // Selects the item at index (wrapped with the wrap flag, else clamped
    // by the source), focuses its row and reports a changed item with
    // message 29. True only when a new item was reported; a row whose token
    // is 0 (a generic slot holding 0.0) is an item like any other.
    bool SelectItem(int index);
    // One navigation step (gcUIWidget::gcUINeighbor): along the list's axis
    // the selection moves by one item; across it the dialog's focus leaves.
    void Scroll(int direction);
    // Moves the focus inside the list box to row, or to none; a change
    // tells the dialog.
    void FocusWidget(gcUIWidgetInstance* row);
    // The pointers of the dialog's controllers and the mouse.
    void HandleMouse();
    // One pointer (-1 the mouse, 0-3 a controller): the row under it is
    // selected on a move (or a select press); the mouse wheel moves the
    // window by one row.
    void HandleMouse(int pointer);
    // Page up and down by six items, home and end: the first of those keys
    // pressed or repeated in this update.
    void HandleKeyboard();

    cListSubscriber* GetSource() const { return m_source.Get(); }
    void* GetLastItem() const { return m_lastItem; }
    bool HasLastItem() const { return m_bHasLastItem; }
    gcUIWidgetInstance* GetFocusedRow() const { return m_focusedRow; }
    uint32_t GetListState() const { return m_listState; }
    // The child at ring position r; null outside the rows.
    gcUIWidgetInstance* GetRow(int r) const;

private:
    const gcUIListBox* GetListBox() const;
    uint32_t GetListFlags() const;
    // The row that is or contains widget; -1 when none does.
    int FindRow(const gcUIWidgetInstance* widget) const;
    float SendMessage(gcUIWidgetInstance* to, int message, const gcEventStackData& stackData);
    // The show a restored list box waits for: forced, with its own show
    // request, so that the source attaches and the shown messages to the
    // list box and its rows let their scripts fill it. Only while it is
    // visible and script events run; otherwise it keeps waiting (a show of
    // any kind ends the wait).
    void ShowRestored();

    uint32_t m_listState = 0;
    cBasePtrT<cListSubscriber> m_source;
    // The item of the row selected last, and whether there was one (the
    // token alone cannot tell: 0.0 in a generic slot is the token 0).
    void* m_lastItem = nullptr;
    bool m_bHasLastItem = false;
    gcUIWidgetInstance* m_focusedRow = nullptr;
    // Restored from a save and not shown since.
    bool m_bShowPending = false;
};
