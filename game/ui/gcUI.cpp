/*
 * Runs a layer of dialogs: it opens and closes them, passes the focus between them, updates and
 * draws them. Updating and drawing keep separate state: changes to the draw order are queued as
 * commands, and CopyUpdateToDrawState carries them out along with copying placement, flags and
 * faders. Passes that may change the dialog ring walk a snapshot of it. Destroyed dialogs wait in
 * a ring of their own until FreeDestroyed, which does nothing while the layer updates, so the
 * pointers in an update's snapshot stay usable.
 */
#include "game/ui/gcUI.h"

#include "core/cMemAllocator.h"
#include "core/cMemPool.h"
#include "core/cRing.h"
#include "core/cStr.h"
#include "engine/input/eInput.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGeom.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidgetInstance.h"

C_REFLECTED_TYPE(gcUI, "UI", 0xED, &gcUI::New, nullptr, nullptr, 0)

// The command pool comes before the full-screen layer, whose destructor
// gives its queued commands back to it.
gcUI::gcDrawCmd gcUI::s_drawCmds[gcUI::kNumDrawCmds];
gcUI::gcDrawCmd* gcUI::s_pFirstFreeDrawCmd = nullptr;
// Counts the entries of s_drawCmds ever handed out. It does not go down: returned commands go to
// the free ring, which is tried first.
int gcUI::s_nAllocatedDrawCmds = 0;
gcUI* gcUI::s_pFirst = nullptr;
gcUI* gcUI::s_pCurrent = nullptr;
int gcUI::s_nSystemModalDialogs = 0;
gcUI gcUI::s_fullscreenUI;
uint32_t gcUI::s_nDialogsOpened = 0;
uint32_t gcUI::s_nDialogsClosed = 0;
uint32_t gcUI::s_nFocusChanges = 0;


// The updating flag marks a running Update and means nothing to drawing, so the draw copy leaves
// it out here and at each hand-over.
gcUI::gcUI(cBase* owner, unsigned flags) : cBase(owner), m_nFlags(flags), m_nDrawFlags(flags & ~kFlagUpdating)
{
    gcUIRings::UI::Append(s_pFirst, this);
}

gcUI::~gcUI()
{
    while (gcDrawCmd* cmd = m_pDrawCmds)
    {
        // Unlinked before it is cleared, because clearing overwrites the ring links too.
        gcUIRings::Cmd::Unlink(m_pDrawCmds, cmd);
        *cmd = gcDrawCmd();
        gcUIRings::Cmd::Append(s_pFirstFreeDrawCmd, cmd);
    }
    gcUIRings::UI::Unlink(s_pFirst, this);
}

gcUI& gcUI::operator=(const gcUI& source)
{
    if (&source == this)
        return *this;
    for (int i = 0; i < kNumFaders; ++i)
        m_faders[i] = source.m_faders[i];
    // The updating flag stays the target's own, since it tells whether this object's Update is
    // running. The rings of dialogs, focus and commands are not copied either.
    m_nFlags = (source.m_nFlags & ~kFlagUpdating) | (m_nFlags & kFlagUpdating);
    m_placement = source.m_placement;
    m_rect = source.m_rect;
    m_safeRect = source.m_safeRect;
    m_drawPlacement = source.m_drawPlacement;
    m_fDrawDepth = source.m_fDrawDepth;
    m_fUpdateDepth = source.m_fUpdateDepth;
    m_bFullFrame = source.m_bFullFrame;
    return *this;
}

void gcUI::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcUI::Type()))
        *this = *static_cast<const gcUI*>(source);
}

void gcUI::GetName(char* out) const
{
    cStrCopy(out, "UI");
}

// Dialogs.

int gcUI::SnapshotDialogs(gcUIDialogInstance** out) const
{
    int count = 0;
    // The ring is circular, so reaching the head again ends the walk. The count test keeps the
    // writes inside an array of kMaxDialogs entries.
    for (gcUIDialogInstance* d = m_pDialogs; d && count < kMaxDialogs;)
    {
        out[count++] = d;
        d = d->m_pNext != m_pDialogs ? d->m_pNext : nullptr;
    }
    return count;
}

int gcUI::CountDialogs() const
{
    int count = 0;
    gcUIRings::ForEachSibling(m_pDialogs, [&](gcUIDialogInstance*) { ++count; });
    return count;
}

gcUIDialogInstance* gcUI::OpenDialog(gcUITemplate* dialogTemplate, gcUIDialogInstance* parent,
                                     const cBaseArrayT<gcMessageHandler>* handlers, gcEventParams& params,
                                     const gcEventStackData& stackData)
{
    if (!dialogTemplate || !dialogTemplate->IsA(gcUIDialog::Type()))
        return nullptr;
    const auto* dialogFlags = static_cast<const gcUIDialog*>(dialogTemplate);
    // A template with the exclusive-child flag opens only while its parent has no live child.
    if (parent && (dialogFlags->GetDialogFlags() & gcUIDialog::kFlagExclusiveChild) && parent->HasLiveChild())
        return nullptr;
    // The passes copy at most kMaxDialogs top-level dialogs: one more would
    // never be updated, closed or reset.
    if (!parent && CountDialogs() >= kMaxDialogs)
        return nullptr;
    // Set before the instance is created, so that creation and OnOpened both run with this layer
    // as the current one.
    gcSetCurrent current(this);
    gcUITemplateInstance* instance = dialogTemplate->CreateDynamicInstance(cGUID());
    if (!instance)
        return nullptr;
    // A template may create another kind of instance; that one is deleted here, as nothing else
    // holds it yet.
    if (!instance->IsA(gcUIDialogInstance::Type()))
    {
        delete instance;
        return nullptr;
    }
    auto* dialog = static_cast<gcUIDialogInstance*>(instance);
    // Overwrites the caller's first object, so that the handlers get the new dialog there.
    params.m_pObjects[0] = dialog;
    dialog->OnOpened(this, parent, handlers, params, stackData);
    ++s_nDialogsOpened;
    return dialog;
}

gcUIDialogInstance* gcUI::OpenDialog(gcUITemplate* dialogTemplate)
{
    gcEventParams params;
    return OpenDialog(dialogTemplate, nullptr, nullptr, params, gcEventStackData());
}

void gcUI::CloseDialog(gcUIDialogInstance* dialog, const cBaseArrayT<gcMessageHandler>* handlers,
                       gcEventParams& params, const gcEventStackData& stackData)
{
    if (!dialog)
        return;
    params.m_pObjects[0] = dialog;
    gcSetCurrent current(this);
    dialog->OnClosed(handlers, params, stackData);
}

void gcUI::CloseAllDialogs(bool destroyNow)
{
    // The counter is lowered for the whole pass and raised at the end. A return added in between
    // would leave it lowered for the rest of the run.
    --gcEvent::s_nEnableEvents;
    gcUIDialogInstance* snapshot[kMaxDialogs];
    const int count = SnapshotDialogs(snapshot);
    if (destroyNow)
    {
        for (int i = 0; i < count; ++i)
            snapshot[i]->Destroy();
        // Freed only after the loop, since freeing earlier could delete a dialog that the snapshot
        // still names. During an update of this layer the call does nothing and the dialogs wait
        // for a later one.
        FreeDestroyed();
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            gcEventParams params(snapshot[i]);
            gcSetCurrent current(this);
            snapshot[i]->OnClosed(nullptr, params, gcEventStackData());
        }
    }
    ++gcEvent::s_nEnableEvents;
}

gcUIDialogInstance* gcUI::FindDialog(const gcUITemplate* dialogTemplate) const
{
    if (!dialogTemplate)
        return nullptr;
    gcUIDialogInstance* found = nullptr;
    gcUIRings::ForEachSibling(m_pDialogs, [&](gcUIDialogInstance* d) {
        // The walk has no early end, so the test of found keeps the first match.
        if (!found && d->GetTemplate().Get() == dialogTemplate)
            found = d;
    });
    return found;
}

// Focus.

namespace
{
// False for null or for a dialog without a template, so FocusDialog can ask about m_pFocused when
// nothing has the focus.
bool IsSystemModal(const gcUIDialogInstance* dialog)
{
    const gcUIDialog* t = dialog ? dialog->GetDialogTemplate() : nullptr;
    return t && (t->GetDialogFlags() & gcUIDialog::kFlagSystemModal) != 0;
}
} // namespace

void gcUI::SendFocusMessage(gcUIDialogInstance* dialog, int message)
{
    const gcEventParams params(dialog);
    dialog->SendMessage(message, params, gcEventStackData());
}

// Makes dialog the head of the focus ring, which is what m_pFocused points to. The dialogs behind
// the head are those waiting to get the focus back, the most recent holder first.
void gcUI::FocusDialog(gcUIDialogInstance* dialog)
{
    if (!dialog || dialog->m_pUI != this || dialog == m_pFocused || !dialog->IsEligibleForFocus())
        return;
    if (!IsSystemModal(dialog) && s_nSystemModalDialogs > 0 && IsSystemModal(m_pFocused))
    {
        // Queued behind the run of system-modal dialogs that hold the focus.
        gcUIDialogInstance* last = m_pFocused;
        // Stops at the first dialog that is not system-modal, or after a full circle. If A and B
        // are system-modal and C is not, a request for D in the ring A, B, C gives A, B, D, C.
        while (last->m_pFocusNext != m_pFocused && IsSystemModal(last->m_pFocusNext))
            last = last->m_pFocusNext;
        // Dialog may already wait further back, even right after last, so it is unlinked before
        // last's next pointer is read. It cannot be last itself, which is system-modal while
        // dialog is not.
        gcUIRings::Focus::Unlink(m_pFocused, dialog);
        dialog->m_pFocusPrev = last;
        dialog->m_pFocusNext = last->m_pFocusNext;
        last->m_pFocusNext->m_pFocusPrev = dialog;
        last->m_pFocusNext = dialog;
        // The draw order runs the other way: queued behind last for the focus, dialog is drawn
        // before it.
        AddDrawListCmd(kDrawCmdInsertBefore, dialog, last);
        return;
    }
    if (gcUIDialogInstance* before = m_pFocused)
    {
        SendFocusMessage(before, gcStateMessages::kFocusLost);
        // A handler of the lost message may have moved the focus itself; that newer choice stands
        // and this request ends.
        if (m_pFocused != before)
            return;
    }
    gcUIRings::Focus::Unlink(m_pFocused, dialog);
    // The end of a circular ring is the place just before the head, so moving the head there makes
    // the old holder next in line. Focusing C in the ring A, B gives C, A, B.
    gcUIRings::Focus::Append(m_pFocused, dialog);
    m_pFocused = dialog;
    dialog->MoveToLastUpdate();
    SendFocusMessage(dialog, gcStateMessages::kFocusGained);
    eInput::ResetUI();
}

void gcUI::UnfocusDialog(gcUIDialogInstance* dialog)
{
    if (!dialog || dialog->m_pUI != this)
        return;
    // Remembered first, because unlinking the head moves m_pFocused on to the next dialog in the
    // ring.
    gcUIDialogInstance* focused = m_pFocused;
    gcUIRings::Focus::Unlink(m_pFocused, dialog);
    if (dialog != focused)
        return;
    gcUIDialogInstance* next = m_pFocused;
    SendFocusMessage(dialog, gcStateMessages::kFocusLost);
    // The lost handler may change the focus or take next out of the ring. The gained message goes
    // out only if next still heads it, so next is not used otherwise.
    if (m_pFocused && m_pFocused == next)
        SendFocusMessage(next, gcStateMessages::kFocusGained);
}

// The frame.

void gcUI::Update(cTimeValue step, const mOCS& placement, bool paused)
{
    // Saved and put back at the end, so that an Update nested in another does not clear the outer
    // one's mark, on which FreeDestroyed relies.
    const uint32_t wasUpdating = m_nFlags & kFlagUpdating;
    m_nFlags |= kFlagUpdating;
    m_placement = placement;
    m_fUpdateDepth = 0.0f;
    gcSetCurrent current(this);
    for (gcFader& fader : m_faders)
        fader.Update(step);
    // A fader changes its look without queuing a draw command, so the geom has to be told here.
    if (m_faders[0].IsActive() || m_faders[1].IsActive())
        NotifyGeom();
    // A holding fader keeps the dialogs where they are.
    const bool held = m_faders[0].IsHolding() || m_faders[1].IsHolding();
    gcUIDialogInstance* snapshot[kMaxDialogs];
    // Only the dialogs stand still. The faders were updated above even while holding, so a hold
    // can run out.
    const int count = held ? 0 : SnapshotDialogs(snapshot);
    for (int i = 0; i < count; ++i)
    {
        // An earlier dialog's update may have destroyed this one. Its memory is still there,
        // because FreeDestroyed returns early while the updating flag is set.
        gcUIDialogInstance* dialog = snapshot[i];
        if (!dialog->GetTemplate().Get())
            continue;
        const gcUIDialog* t = dialog->GetDialogTemplate();
        if (paused && t && (t->GetDialogFlags() & gcUIDialog::kFlagRunsOnlyUnpaused))
            continue;
        dialog->Update(step);
    }
    m_nFlags = (m_nFlags & ~kFlagUpdating) | wasUpdating;
}

void gcUI::CopyUpdateToDrawState()
{
    gcSetCurrent current(this);
    // Commands come first, so that the draw ring and the drawn marks are up to date before the
    // dialogs and faders copy their own state.
    HandleDrawListCmds();
    m_drawPlacement = m_placement;
    m_nDrawFlags = m_nFlags & ~kFlagUpdating;
    gcUIRings::ForEachSibling(m_pDialogs, [](gcUIDialogInstance* d) { d->UpdateState(); });
    for (gcFader& fader : m_faders)
        fader.CopyToDrawState();
}

void gcUI::DeleteDialog(gcUIDialogInstance* dialog)
{
    // The dialog's memory block goes with it (cObject's delete).
    delete dialog;
}

void gcUI::FreeDestroyed()
{
    // An update of the layer holds a copy of its rings.
    if (IsUpdating())
        return;
    // Each deletion is followed by a new search from the head, because deleting a dialog could
    // take others out of the ring and leave a kept next pointer dangling. The loop ends when only
    // busy dialogs are left, or none.
    for (;;)
    {
        gcUIDialogInstance* victim = nullptr;
        for (gcUIDialogInstance* d = m_pDestroyed; d && !victim;)
        {
            if (!d->IsBusy())
                victim = d;
            d = d->m_pDestroyedNext != m_pDestroyed ? d->m_pDestroyedNext : nullptr;
        }
        if (!victim)
            return;
        DeleteDialog(victim);
    }
}

void gcUI::FreeAllDestroyed()
{
    for (gcUI* ui = s_pFirst; ui; ui = ui->GetNext())
        ui->FreeDestroyed();
    gcUITemplateInstance::FreeAllDestroyed();
}

void gcUI::OnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    for (gcFader& fader : m_faders)
        fader.OnMemPoolReset(pool, mark);
    gcUIDialogInstance* snapshot[kMaxDialogs];
    // A reset may take dialogs out of the ring, so a copy is walked and the freeing waits until
    // after the loop.
    const int count = SnapshotDialogs(snapshot);
    for (int i = 0; i < count; ++i)
        snapshot[i]->OnMemPoolReset(pool, mark);
    FreeDestroyed();
}

void gcUI::ForgetHandlers(const cBaseArrayT<gcMessageHandler>* handlers)
{
    for (gcUI* ui = s_pFirst; ui; ui = ui->GetNext())
    {
        gcUIRings::ForEachSibling(ui->m_pDialogs, [&](gcUIDialogInstance* d) { d->ForgetHandlers(handlers); });
        // Destroyed dialogs can linger while busy, so they must drop the handlers as well.
        for (gcUIDialogInstance* d = ui->m_pDestroyed; d;)
        {
            d->ForgetHandlers(handlers);
            d = d->m_pDestroyedNext != ui->m_pDestroyed ? d->m_pDestroyedNext : nullptr;
        }
    }
}

void gcUI::ForgetEvent(const gcEvent* event)
{
    for (gcUI* ui = s_pFirst; ui; ui = ui->GetNext())
        for (gcFader& fader : ui->m_faders)
            fader.ForgetEvent(event);
}

bool gcUI::IsPausing() const
{
    return m_nModalDialogs > 0 || m_faders[0].IsHolding() || m_faders[1].IsHolding();
}

bool gcUI::IsPausingUIUp()
{
    for (const gcUI* ui = s_pFirst; ui; ui = ui->GetNext())
        if (ui->IsPausing())
            return true;
    return false;
}

// Draw-list commands.

void gcUI::NotifyGeom() const
{
    cBase* owner = GetOwner();
    // A layer with any other owner, or none, has nobody to tell.
    if (owner && owner->IsA(gcUIGeom::Type()))
        static_cast<gcUIGeom*>(owner)->AddToStateChangedList();
}

void gcUI::AddDrawListCmd(gcDrawListCmdType type, gcUIDialogInstance* dialog, gcUIDialogInstance* relative)
{
    if (m_pDrawCmds)
    {
        // The head's previous entry is the last one queued. Only that one is compared, since order
        // matters: in show, hide, show for one dialog the third must stay.
        const gcDrawCmd* last = m_pDrawCmds->m_pPrev;
        if (last->m_type == type && last->m_pDialog == dialog && last->m_pRelative == relative)
            return;
    }
    gcDrawCmd* cmd = s_pFirstFreeDrawCmd;
    if (cmd)
        gcUIRings::Cmd::Unlink(s_pFirstFreeDrawCmd, cmd);
    else if (s_nAllocatedDrawCmds < kNumDrawCmds)
        cmd = &s_drawCmds[s_nAllocatedDrawCmds++];
    if (!cmd)
    {
        // Lost: the hand-over makes the draw ring again from the rings.
        m_bDrawRingLost = true;
        // Still needed without a command, because the rebuild takes place only in the hand-over.
        NotifyGeom();
        return;
    }
    cmd->m_type = type;
    cmd->m_pDialog = dialog;
    cmd->m_pRelative = relative;
    gcUIRings::Cmd::Append(m_pDrawCmds, cmd);
    NotifyGeom();
}

// Carries out the queued commands in the order they came and gives each back to the shared pool,
// which leaves the queue empty.
void gcUI::HandleDrawListCmds()
{
    using Draw = gcUIRings::Draw;
    while (gcDrawCmd* cmd = m_pDrawCmds)
    {
        gcUIDialogInstance* dialog = cmd->m_pDialog;
        gcUIDialogInstance* relative = cmd->m_pRelative;
        switch (cmd->m_type)
        {
        case kDrawCmdInsertBefore:
        case kDrawCmdInsertAfter:
            // Comes before the neighbours are read, as dialog may itself stand next to relative.
            Draw::Unlink(m_pFirstDraw, dialog);
            // A relative in no draw ring (of this layer) puts the dialog at
            // the end.
            if (relative && relative != dialog && relative->m_pUI == this && relative->IsInDrawRing())
            {
                // Both kinds become an insertion after some dialog. Before the head, that dialog
                // is the last of the ring.
                gcUIDialogInstance* after = cmd->m_type == kDrawCmdInsertAfter ? relative : relative->m_pDrawPrev;
                dialog->m_pDrawPrev = after;
                dialog->m_pDrawNext = after->m_pDrawNext;
                after->m_pDrawNext->m_pDrawPrev = dialog;
                after->m_pDrawNext = dialog;
                // Linking before the head and at the end give the same circle; only the head tells
                // them apart. Putting C before A in the ring A, B links it after B, and moving the
                // head gives C, A, B.
                if (cmd->m_type == kDrawCmdInsertBefore && relative == m_pFirstDraw)
                    m_pFirstDraw = dialog;
            }
            else
            {
                Draw::Append(m_pFirstDraw, dialog);
            }
            break;
        case kDrawCmdShow:
            dialog->m_bDrawn = 1;
            break;
        case kDrawCmdHide:
            dialog->m_bDrawn = 0;
            break;
        // Commands emptied by CancelDrawCmdsOf come through here and only go back to the pool.
        default:
            break;
        }
        gcUIRings::Cmd::Unlink(m_pDrawCmds, cmd);
        *cmd = gcDrawCmd();
        gcUIRings::Cmd::Append(s_pFirstFreeDrawCmd, cmd);
    }
    // Done after the queue is empty, since the rebuild replaces whatever order the commands made.
    if (m_bDrawRingLost)
        RebuildDrawRing();
}

namespace
{
// Appends dialog and its descendants, depth first, to the draw ring; each
// is drawn unless a live child hides it.
template <class Draw>
void AppendTree(gcUIDialogInstance*& head, gcUIDialogInstance* dialog)
{
    Draw::Append(head, dialog);
    // Children follow their parent and precede its next sibling: A with children B and C, where B
    // has a child D, gives A, B, D, C.
    gcUIRings::ForEachSibling(dialog->GetFirstChild(), [&](gcUIDialogInstance* c) { AppendTree<Draw>(head, c); });
}
} // namespace

// Makes the draw ring from the dialog tree alone. The order is that of the dialog ring, so places
// given by earlier insert commands are not kept.
void gcUI::RebuildDrawRing()
{
    using Draw = gcUIRings::Draw;
    while (m_pFirstDraw)
        Draw::Unlink(m_pFirstDraw, m_pFirstDraw);
    gcUIRings::ForEachSibling(m_pDialogs, [&](gcUIDialogInstance* d) { AppendTree<Draw>(m_pFirstDraw, d); });
    ForEachDrawDialog([](gcUIDialogInstance* d) { d->m_bDrawn = d->HasLiveHidingChild() ? 0 : 1; });
    m_bDrawRingLost = false;
}

void gcUI::CancelDrawCmdsOf(const gcUIDialogInstance* dialog)
{
    bool cancelled = false;
    for (gcDrawCmd* cmd = m_pDrawCmds; cmd;)
    {
        if (cmd->m_pDialog == dialog || cmd->m_pRelative == dialog)
        {
            // Emptied in place and left in the queue, which keeps the ring whole for the walk. A
            // command is dropped even if dialog is only its relative, since the pointer would be
            // followed at the hand-over.
            cmd->m_type = kDrawCmdNone;
            cmd->m_pDialog = nullptr;
            cmd->m_pRelative = nullptr;
            cancelled = true;
        }
        cmd = cmd->m_pNext != m_pDrawCmds ? cmd->m_pNext : nullptr;
    }
    // The emptied commands return to the pool only in a hand-over, so one is asked for.
    if (cancelled)
        NotifyGeom();
}

// Drawing.

bool gcUI::HasDrawContent() const
{
    return m_pFirstDraw || m_faders[0].IsDrawnActive() || m_faders[1].IsDrawnActive();
}

void gcUI::DrawContent(eDrawContext& dc, const eCamera& camera, const mOCS& placement, float opacity)
{
    m_fDrawDepth = 0.0f;
    ForEachDrawDialog([&](gcUIDialogInstance* dialog) { dialog->Draw(dc, camera, placement, opacity); });
    // The faders come after all the dialogs, the bars before the screen fader, so that a screen
    // fade also covers the bars.
    m_faders[kBarsFader].Draw(dc, camera, placement, m_rect, true);
    m_faders[kScreenFader].Draw(dc, camera, placement, m_rect, false);
}

void gcUI::RefDrawDialogTextures(eDrawContext& dc, bool ref) const
{
    // Walks the draw ring, so this covers child dialogs as well as top-level ones.
    ForEachDrawDialog([&](gcUIDialogInstance* dialog) {
        if (dialog->RefsTextures())
            if (gcUIWidgetInstance* root = dialog->GetRootWidget())
                root->OnRefTextures(dc, ref);
    });
}

// Dialogs of a pool's content.

void gcUI::DestroyDialogsFromPool(const cMemPool* pool)
{
    const cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    if (!allocator)
        return;
    gcUIDialogInstance* snapshot[kMaxDialogs];
    const int count = SnapshotDialogs(snapshot);
    for (int i = 0; i < count; ++i)
    {
        const gcUITemplate* dialogTemplate = snapshot[i]->GetTemplate().Get();
        // Whether a template belongs to the pool is told by its address lying in the allocator's
        // memory. The dialogs are destroyed here but not freed; that is left to FreeDestroyed.
        if (dialogTemplate && allocator->HoldsAddress(reinterpret_cast<uintptr_t>(dialogTemplate)))
            snapshot[i]->Destroy();
    }
}
