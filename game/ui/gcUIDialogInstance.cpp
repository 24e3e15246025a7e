/*
 * Carries a dialog instance through its life: opening in a layer or under a parent, updates,
 * drawing, closing and destruction. OnOpened attaches it and sends the shown message, and Update
 * then runs input, focus, animations and children. OnClosed ends the dialog through FinishClose,
 * at once or after an animation whose end reaches OnAnimationEvent. An attached dialog sits in its
 * parent's ring or the layer's, and a destroyed one waits in the layer's destroyed ring. The modal
 * counts and queued draw commands must follow each change of those rings.
 */
#include "game/ui/gcUIDialogInstance.h"

#include "core/cBaseArray.h"
#include "core/cInStream.h"
#include "core/cMemAllocator.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cRing.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcNetGame.h"

#include <cstdint>

C_REFLECTED_TYPE(gcUIDialogInstance, "Dialog Instance", 0x4FFA0C5B, &gcUIDialogInstance::New, nullptr, nullptr, 0)

gcUIDialogInstance* gcUIDialogInstance::s_pCurrent = nullptr;


namespace
{
using Rings = gcUIRings;

bool EventsEnabled()
{
    // Only the value 1 enables events; 0, 2 or a negative count means disabled.
    return gcEvent::s_nEnableEvents == 1;
}

cEnumerationValue SystemMessage(int n)
{
    return gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(n));
}

// Applies the game's event when it has actions.
void ApplyGameEvent(gcGame::gcGameEvent event, const gcEventParams& params, const gcEventStackData& stackData)
{
    if (gcGame* game = gcGame::s_pGame)
        if (!game->GetEvent(event).IsEmpty())
            game->GetEvent(event).Apply(params, stackData);
}

// Whether w is removed or lies inside removed: up the widget parents, and
// out of embedded template instances through the widget that shows them.
bool IsWithin(const gcUIWidgetInstance* w, const gcUIWidgetInstance* removed)
{
    // The guard ends the walk after 4096 steps if the parent links should form a loop.
    for (int guard = 0; w && guard < 4096; ++guard)
    {
        if (w == removed)
            return true;
        const gcUIWidgetInstance* parent = w->GetParent();
        if (!parent)
        {
            // The top widget of an embedded template has no parent, so the walk goes on at the
            // widget that owns its instance.
            const gcUITemplateInstance* instance = w->GetTemplateInstance();
            cBase* owner = instance ? instance->GetOwner() : nullptr;
            parent = owner && owner->IsA(gcUIWidgetInstance::Type()) ? static_cast<gcUIWidgetInstance*>(owner)
                                                                       : nullptr;
        }
        w = parent;
    }
    return false;
}

// Whether the template instance is shown inside removed.
bool IsInstanceWithin(const gcUITemplateInstance* instance, const gcUIWidgetInstance* removed)
{
    cBase* owner = instance ? instance->GetOwner() : nullptr;
    return owner && owner->IsA(gcUIWidgetInstance::Type()) &&
           IsWithin(static_cast<gcUIWidgetInstance*>(owner), removed);
}
} // namespace

gcUIDialogInstance::gcUIDialogInstance(cBase* owner) : gcUITemplateInstance(owner)
{
    // With empty bounds CalcDrawDepth(true) gives 0 and takes no depth, until UpdateState copies
    // the real bounds.
    m_stateBounds.SetEmpty();
    m_placement.MakeIdentity();
}

gcUIDialogInstance::~gcUIDialogInstance()
{
    // Comes first, while the layer and the parent are still linked, so that the modal counts are
    // undone and the parent can be shown again.
    Detach();
    // Children still attached (opened under a dialog already destroyed) are
    // let go, so none keeps a parent that is gone.
    while (gcUIDialogInstance* child = m_pFirstChild)
    {
        Rings::Sibling::Unlink(m_pFirstChild, child);
        child->m_pParent = nullptr;
    }
    if (m_pUI)
    {
        // The layer's rings and its queued draw commands hold plain pointers to this dialog, so it
        // must be out of all of them before its memory goes.
        Rings::Focus::Unlink(m_pUI->m_pFocused, this);
        Rings::Draw::Unlink(m_pUI->m_pFirstDraw, this);
        m_pUI->CancelDrawCmdsOf(this);
        Rings::Destroyed::Unlink(m_pUI->m_pDestroyed, this);
    }
    m_animationHandler.DeleteAllStates();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void gcUIDialogInstance::SetFlag(uint32_t flags, bool on)
{
    if (on)
        m_nFlags |= flags;
    else
        m_nFlags &= ~flags;
}

const gcUIDialog* gcUIDialogInstance::GetDialogTemplate() const
{
    const gcUITemplate* t = GetTemplate().Get();
    // Null for a missing template or one that is no dialog template, so callers test the result
    // before they read flags.
    return t && t->IsA(gcUIDialog::Type()) ? static_cast<const gcUIDialog*>(t) : nullptr;
}

bool gcUIDialogInstance::IsGeom() const
{
    return m_pUI && (m_pUI->GetFlags() & gcUI::kFlagGeom) != 0;
}

bool gcUIDialogInstance::IsDrawnGeom() const
{
    // Reads the layer's draw flags, where IsGeom reads the update's. Drawing must use this one, so
    // that both sides of a frame keep to their own state.
    return m_pUI && (m_pUI->GetDrawFlags() & gcUI::kFlagGeom) != 0;
}

bool gcUIDialogInstance::HasLiveChild() const
{
    bool live = false;
    // A child can be destroyed and still be in the ring, so being in the ring does not make it
    // live.
    Rings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* c) { live = live || !c->IsDestroyed(); });
    return live;
}

bool gcUIDialogInstance::HasLiveHidingChild() const
{
    bool hides = false;
    Rings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* c) {
        const gcUIDialog* t = c->GetDialogTemplate();
        hides = hides || (!c->IsDestroyed() && t && (t->GetDialogFlags() & gcUIDialog::kFlagHidesParent));
    });
    return hides;
}

bool gcUIDialogInstance::IsModalNow() const
{
    const gcUIDialog* t = GetDialogTemplate();
    const uint32_t flags = t ? t->GetDialogFlags() : 0;
    // The single-player flag only narrows the modal flag and does nothing without it. With both
    // set, a second local player makes the dialog non-modal: 2 <= 1 is false. The answer can
    // change while the dialog is open.
    if (!(flags & gcUIDialog::kFlagModal))
        return false;
    if (!(flags & gcUIDialog::kFlagSinglePlayerModal))
        return true;
    const bool connected = (gcNetGame::s_nFlags & gcNetGame::kFlagNetworkGame) && gcNetGame::GetMaxConnections() > 0;
    int players = 0;
    for (int32_t id : gcPlayer::s_nLocalControllerId)
        players += id >= 0 ? 1 : 0;
    return !connected && players <= 1;
}

bool gcUIDialogInstance::IsEligibleForFocus() const
{
    const gcUIDialog* t = GetDialogTemplate();
    // Only the innermost dialog of a chain can take the focus: a live child rules its parent out,
    // and a closed or destroyed ancestor rules out all below it.
    if (!t || (t->GetDialogFlags() & gcUIDialog::kFlagNeverFocused) || IsClosed() || IsDestroyed() || HasLiveChild())
        return false;
    for (const gcUIDialogInstance* a = m_pParent; a; a = a->m_pParent)
        if (a->IsClosed() || a->IsDestroyed())
            return false;
    return true;
}

bool gcUIDialogInstance::IsBusy() const
{
    if (m_pUI && m_pUI->IsUpdating())
        return true;
    constexpr uint32_t kRunning = kFlagOpening | kFlagUpdating;
    // Looks up the ancestors and then down through the children, since a handler running anywhere
    // on that chain may still use this dialog after it returns.
    for (const gcUIDialogInstance* a = this; a; a = a->m_pParent)
        if (a->m_nDelivering > 0 || (a->m_nFlags & kRunning) || a->GetStateInfo().IsBusy())
            return true;
    bool busy = false;
    Rings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* c) { busy = busy || c->IsBusy(); });
    return busy;
}

// Messages.

float gcUIDialogInstance::SendMessage(int message, const gcEventParams& params, const gcEventStackData& stackData)
{
    // A count and not a flag, because a handler may send another message to the same dialog; the
    // inner return must not mark the outer delivery as over.
    ++m_nDelivering;
    const float result = Send(SystemMessage(message), params, stackData);
    --m_nDelivering;
    return result;
}

float gcUIDialogInstance::SendMessage(int message)
{
    const gcEventParams params(this);
    return SendMessage(message, params, gcEventStackData());
}

void gcUIDialogInstance::SendToHandlers(const tHandlers* handlers, int message, const gcEventParams& params,
                                        const gcEventStackData& stackData)
{
    if (!handlers)
        return;
    const cEnumerationValue wanted = SystemMessage(message);
    for (int i = 0; i < handlers->GetSize(); ++i)
    {
        const gcMessageHandler* handler = (*handlers)[i];
        if (handler && handler->GetMessage() == wanted)
        {
            handler->Process(params, stackData);
            // Only the first handler for the message runs. Returning here also means that the
            // table is not read again after a handler that may have had it released.
            return;
        }
    }
}

// Rings and counts.

void gcUIDialogInstance::AttachTo(gcUIDialogInstance* parent)
{
    // Attaching twice would count the dialog twice and leave it in its old ring.
    if (IsAttached())
        Detach();
    if (parent)
    {
        Rings::Sibling::Append(parent->m_pFirstChild, this);
        m_pParent = parent;
        // A child takes its parent's controller, so the same player drives both.
        m_nControllerId = parent->m_nControllerId;
    }
    else if (m_pUI)
    {
        Rings::Sibling::Append(m_pUI->m_pDialogs, this);
    }
    // Opened outside the layer's update, the dialog spends its first update without input, so a
    // press still showing from its opening is not taken by it.
    if (m_pUI && !m_pUI->IsUpdating())
        m_nFlags |= kFlagDeferredUpdate;
    // What is counted here is remembered, so that the detach undoes it
    // whatever the players or the network game did meanwhile.
    m_bCountedModal = m_pUI && IsModalNow();
    if (m_bCountedModal)
        ++m_pUI->m_nModalDialogs;
    const gcUIDialog* t = GetDialogTemplate();
    m_bCountedSystemModal = t && (t->GetDialogFlags() & gcUIDialog::kFlagSystemModal);
    if (m_bCountedSystemModal)
        ++gcUI::s_nSystemModalDialogs;
    // Asked after the append, so this dialog is among the children looked at.
    if (m_pUI && parent && parent->HasLiveHidingChild())
        m_pUI->AddDrawListCmd(gcUI::kDrawCmdHide, parent, nullptr);
    // Queued with the parent as the place to insert after; a top-level dialog passes null.
    if (m_pUI)
        m_pUI->AddDrawListCmd(gcUI::kDrawCmdInsertAfter, this, parent);
}

void gcUIDialogInstance::Detach()
{
    if (!IsAttached())
        return;
    // Uses what AttachTo recorded. If a second player joined meanwhile, IsModalNow would be false
    // here, and the count would stay one too high.
    if (m_bCountedSystemModal)
        --gcUI::s_nSystemModalDialogs;
    if (m_bCountedModal && m_pUI)
        --m_pUI->m_nModalDialogs;
    m_bCountedSystemModal = false;
    m_bCountedModal = false;
    gcUIDialogInstance* parent = m_pParent;
    if (parent)
    {
        Rings::Sibling::Unlink(parent->m_pFirstChild, this);
        m_pParent = nullptr;
    }
    else if (m_pUI)
    {
        Rings::Sibling::Unlink(m_pUI->m_pDialogs, this);
    }
    else
    {
        m_pPrev = m_pNext = nullptr;
    }
    // Asked after the unlink: FinishClose detaches before it destroys, so this dialog would still
    // count as a live child and keep its parent hidden.
    if (m_pUI && parent && !parent->HasLiveHidingChild())
        m_pUI->AddDrawListCmd(gcUI::kDrawCmdShow, parent, nullptr);
}

void gcUIDialogInstance::Destroy()
{
    if (IsDestroyed())
        return;
    // Children are queued before their parent. Nothing is deleted here; the dialog only joins the
    // layer's ring, and being in it makes further calls return at once.
    Rings::ForEachSibling(m_pFirstChild, [](gcUIDialogInstance* c) { c->Destroy(); });
    if (m_pUI)
        Rings::Destroyed::Append(m_pUI->m_pDestroyed, this);
}

void gcUIDialogInstance::MoveToLastUpdate()
{
    if (!IsAttached())
        return;
    gcUIDialogInstance** head = nullptr;
    if (m_pParent)
    {
        // The parent chain moves first, so the whole branch ends up last and not just this dialog
        // among its siblings.
        m_pParent->MoveToLastUpdate();
        head = &m_pParent->m_pFirstChild;
    }
    else if (m_pUI)
    {
        head = &m_pUI->m_pDialogs;
    }
    // In these rings the head's m_pPrev is the last entry, so a dialog found there is already in
    // place.
    if (!head || !*head || (*head)->m_pPrev == this)
        return;
    Rings::Sibling::Unlink(*head, this);
    Rings::Sibling::Append(*head, this);
    // With A, B, C in the ring, moving A gives B, C, A; m_pPrev is now C, so A is drawn after C.
    if (m_pUI)
        m_pUI->AddDrawListCmd(gcUI::kDrawCmdInsertAfter, this, m_pPrev);
}

// Open and close.

void gcUIDialogInstance::OnOpened(gcUI* ui, gcUIDialogInstance* parent, const tHandlers* handlers,
                                  const gcEventParams& params, const gcEventStackData& stackData)
{
    // Held up to the end, so the dialog counts as busy while the handlers called below run.
    ++m_nDelivering;
    m_pUI = ui;
    m_nFlags = (m_nFlags | kFlagOpening) & ~kFlagClosed;
    // Only the pointer is kept, so the table must outlive the dialog or be taken back through
    // ForgetHandlers. A missing or empty table leaves the earlier one in place.
    if (handlers && handlers->GetSize() > 0)
        m_pOpenHandlers = handlers;
    AttachTo(parent);

    const gcUIDialog* t = GetDialogTemplate();
    if (t && t->GetOpenAnimation().Get())
    {
        m_animationHandler.PlayAnimation(t->GetOpenAnimation(), this, 0, 0);
        m_animationHandler.Update(0);
    }
    GetRootWidget()->OnOpened();
    // The state machine is created once; a dialog opened again with it already created keeps its
    // state.
    if (EventsEnabled() && GetTemplate().Get() && !(GetStateInfo().GetFlags() & gcStateInfo::kFlagCreated))
        GetStateInfo().Create(&GetTemplate().Get()->GetHandlers(), gcEventParams(this));
    if (m_pUI && IsEligibleForFocus())
        m_pUI->FocusDialog(this);

    // The root widget, the state machine or the focus change may have closed the dialog by now,
    // and then it must not announce itself as shown.
    if (!IsClosed())
    {
        const bool handled = SendMessage(gcStateMessages::kShown, params, stackData) != 0.0f;
        gcUIGroupInstance* root = GetRootWidget();
        root->Show((root->GetFlags() & gcUIWidgetInstance::kFlagShown) != 0, true);
        root->Enable((root->GetFlags() & gcUIWidgetInstance::kFlagEnableRequested) != 0, true);
        SendToHandlers(m_pOpenHandlers, gcStateMessages::kShown, params, stackData);
        // Read again because the handlers above may have changed the template. What the open
        // table's handlers do is not part of the handled result, so they do not hold back the
        // game's event.
        t = GetDialogTemplate();
        if (!handled && t && !(t->GetDialogFlags() & gcUIDialog::kFlagNoDefaultShown))
            ApplyGameEvent(gcGame::kOnUIShown, params, stackData);
        // A handler that has already chosen a widget keeps its choice.
        if (!m_pFocusedWidget)
            ApplyInitialFocus();
    }
    UpdateAppearance(0, gcEventStackData());
    UpdateSize();
    // Cleared only after the size is settled, so changes up to here do not set off
    // OnWidgetChanged.
    m_nFlags &= ~kFlagOpening;
    --m_nDelivering;
}

bool gcUIDialogInstance::HasOwnLayer0Animation() const
{
    const gcUIAnimationState* head = m_animationHandler.GetFirstState();
    for (const gcUIAnimationState* s = head; s;)
    {
        // Looks for animations of the dialog itself on layer 0, where its open and close
        // animations play; those of embedded templates do not count.
        if (s->m_pInstance == this && s->m_nLayer == 0)
            return true;
        // The states form a ring, so reaching the head again ends the walk.
        s = s->m_pNext != head ? s->m_pNext : nullptr;
    }
    return false;
}

void gcUIDialogInstance::WritePendingClose(const gcEventParams& params, const gcEventStackData& stackData)
{
    // A first pass measures what the writers produce: the record holds all
    // of it (raw floats, the whole text).
    cOutStream measure(nullptr, 0);
    measure.fullFloats = true;
    params.Write(measure);
    stackData.Write(measure);
    m_pendingClose.assign(static_cast<size_t>(measure.NumBytesWritten()), 0);
    cOutStream out(m_pendingClose.data(), static_cast<int>(m_pendingClose.size()));
    // Both passes here and the read in OnAnimationEvent must use the same setting and order, or
    // the measured size and the fields would not match.
    out.fullFloats = true;
    params.Write(out);
    stackData.Write(out);
}

void gcUIDialogInstance::OnClosed(const tHandlers* handlers, const gcEventParams& params,
                                  const gcEventStackData& stackData)
{
    // A second close during the animation changes nothing: the first caller's parameters and
    // handlers stay.
    if (IsClosed())
        return;
    ++m_nDelivering;
    m_nFlags = (m_nFlags | kFlagClosed) & ~kFlagOpening;
    if (handlers && handlers->GetSize() > 0)
        m_pCloseHandlers = handlers;
    // Comes after the closed flag, so the dialog's handlers hear of the lost focus but the game's
    // event stays quiet.
    FocusWidget(nullptr);
    const gcUIDialog* t = GetDialogTemplate();
    const bool wasAttached = IsAttached();
    if (t && t->GetCloseAnimation().Get())
    {
        m_animationHandler.PlayAnimation(t->GetCloseAnimation(), this, 0, 6);
        m_animationHandler.Update(0);
    }
    // The first update may already have ended the animation and the close.
    if (wasAttached && !IsAttached())
    {
        --m_nDelivering;
        return;
    }
    // Waits for a layer 0 animation of the dialog, be it the close animation or one that was
    // already running. With events disabled the close does not wait for one.
    if (EventsEnabled() && HasOwnLayer0Animation())
    {
        WritePendingClose(params, stackData);
        m_nFlags |= kFlagClosePending;
    }
    else
    {
        FinishClose(params, stackData);
    }
    --m_nDelivering;
}

void gcUIDialogInstance::OnClosed()
{
    const gcEventParams params(this);
    OnClosed(nullptr, params, gcEventStackData());
}

void gcUIDialogInstance::FinishClose(const gcEventParams& params, const gcEventStackData& stackData)
{
    // The hidden handlers run first, while the dialog still has its parent and its place in the
    // ring. Detaching before UnfocusDialog matters as well: the parent no longer has this dialog
    // as a live child and may be eligible for the focus again.
    OnHidden(params, stackData);
    GetRootWidget()->OnClosed();
    Detach();
    Destroy();
    if (m_pUI)
        m_pUI->UnfocusDialog(this);
    ++gcUI::s_nDialogsClosed;
}

void gcUIDialogInstance::OnHidden(const gcEventParams& params, const gcEventStackData& stackData)
{
    ++m_nDelivering;
    const tHandlers* openHandlers = m_pOpenHandlers;
    const tHandlers* closeHandlers = m_pCloseHandlers;
    // Taken out of the members before anything is sent, so a nested call cannot run the same
    // handlers twice.
    m_pOpenHandlers = nullptr;
    m_pCloseHandlers = nullptr;
    GetRootWidget()->Show(false, false);
    const bool handled = SendMessage(gcStateMessages::kHidden, params, stackData) != 0.0f;
    // Both tables get the hidden message, the open one first, but only the dialog's own result
    // decides whether the game's event follows.
    SendToHandlers(openHandlers, gcStateMessages::kHidden, params, stackData);
    SendToHandlers(closeHandlers, gcStateMessages::kHidden, params, stackData);
    const gcUIDialog* t = GetDialogTemplate();
    if (!handled && t && !(t->GetDialogFlags() & gcUIDialog::kFlagNoDefaultHidden))
        ApplyGameEvent(gcGame::kOnUIHidden, params, stackData);
    --m_nDelivering;
}

void gcUIDialogInstance::OnAnimationEvent(cHandleT<gcUIAnimation>, int layer, const cEnumerationValue& message)
{
    ++m_nDelivering;
    {
        const gcEventParams self(this);
        Send(message, self, gcEventStackData(static_cast<float>(layer)));
    }
    // A loop counts as an end too, so a looping close animation closes the dialog at the end of
    // its first round.
    const bool ends = message == SystemMessage(gcStateMessages::kAnimationFinished) ||
                      message == SystemMessage(gcStateMessages::kAnimationLooped);
    // Tested after the message above, whose handler may itself have finished or destroyed the
    // dialog.
    if (IsClosed() && !IsDestroyed() && IsAttached() && layer == 0 && ends)
    {
        // Declared out here because the parameters point into both until FinishClose returns.
        mOCS transform;
        std::vector<char16_t> text;
        gcEventParams params(this);
        gcEventStackData stackData;
        // The flag is missing when the animation ended inside the first update of OnClosed, before
        // a record was written; the close then uses plain parameters for this dialog.
        if (m_nFlags & kFlagClosePending)
        {
            // The record holds at most one 16-bit character per two bytes.
            text.assign(m_pendingClose.size() / 2 + 1, 0);
            params.m_pTransform = &transform;
            params.m_pText = text.data();
            cInStream in(m_pendingClose.data(), static_cast<int>(m_pendingClose.size()));
            in.fullFloats = true;
            params.Read(in, static_cast<int>(text.size()));
            stackData.Read(in);
            params.m_pObjects[0] = this;
        }
        m_nFlags &= ~kFlagClosePending;
        m_pendingClose.clear();
        FinishClose(params, stackData);
    }
    --m_nDelivering;
}

void gcUIDialogInstance::PlayAnimation(cHandleT<gcUIAnimation> animation, gcUITemplateInstance* instance, int layer,
                                       int blend)
{
    if (!animation.Get())
        return;
    m_animationHandler.PlayAnimation(animation, instance, layer, blend);
    m_animationHandler.Update(0);
}

// The frame.

bool gcUIDialogInstance::CanUpdate() const
{
    if (!m_pUI)
        return false;
    // A pausing fullscreen layer stops input in each layer but itself.
    const gcUI& fullscreen = gcUI::s_fullscreenUI;
    if (m_pUI != &fullscreen && fullscreen.IsPausing())
        return false;
    if (m_pUI->m_pFocused != this || IsClosed() || IsDestroyed() || HasLiveChild())
        return false;
    // The count is shared by all layers, so one system-modal dialog anywhere shuts out the others
    // that are not.
    if (gcUI::s_nSystemModalDialogs > 0)
    {
        const gcUIDialog* t = GetDialogTemplate();
        return t && (t->GetDialogFlags() & gcUIDialog::kFlagSystemModal);
    }
    return true;
}

void gcUIDialogInstance::Update(cTimeValue step)
{
    m_nFlags |= kFlagUpdating;
    gcSetCurrent current(this);
    // The children of this update: those opened during it wait for the
    // next one. The buffer is kept and grows; a nested update of the same
    // dialog works above the outer one's part.
    const size_t first = m_childSnapshot.size();
    // With two children the outer update owns entries 0 and 1, and a nested one starts at 2.
    Rings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* c) { m_childSnapshot.push_back(c); });
    const size_t last = m_childSnapshot.size();

    if (NeedsInitialUpdate())
    {
        // Cleared before the message, so an update nested in its handler does not send it again.
        SetTemplateFlag(kFlagNeedsInitialUpdate, false);
        SendMessage(gcStateMessages::kInitialUpdate);
    }
    bool fullUpdate = false;
    if (m_nFlags & kFlagDeferredUpdate)
    {
        // This one update takes no input at all, not even the pointer's; appearance, animations
        // and children still run.
        m_nFlags &= ~kFlagDeferredUpdate;
    }
    else if (!CanUpdate())
    {
        // A dialog that may not take input still tracks its pointers, so enter, leave and button
        // messages go on, but a confirm is dropped.
        HandleMouse();
    }
    else
    {
        // Each step may go on when the one before handled nothing or the
        // dialog can still update; a skipped step handled nothing.
        const bool pointerConfirmed = HandleMouse();
        bool handled = false;
        if (pointerConfirmed || IsConfirmPressed())
            handled = HandleConfirm();
        bool goOn = !handled || CanUpdate();
        handled = goOn && IsBackPressed() ? HandleBack() : false;
        goOn = !handled || CanUpdate();
        handled = false;
        // A widget that captures the focus keeps the directions for itself.
        if (goOn && (!m_pFocusedWidget || !m_pFocusedWidget->HasFlags(gcUIWidgetInstance::kFlagCapturesFocus)))
        {
            const int direction = CheckNavigation();
            if (direction >= 0)
                handled = FocusNextWidget(direction, nullptr);
        }
        goOn = !handled || CanUpdate();
        bool widgetTook = false;
        if (m_pFocusedWidget && goOn)
            widgetTook = m_pFocusedWidget->UpdateFocused(step, gcEventStackData());
        // Sent as well when a widget took the update, provided the dialog can still update
        // afterwards.
        if (!widgetTook || CanUpdate())
            SendMessage(gcStateMessages::kUpdateFocused);
        if (StateMachineNeedsUpdate() && CanUpdate())
            UpdateStateMachine(step, gcEventStackData());
        fullUpdate = true;
    }
    UpdateAppearance(step, gcEventStackData());
    m_animationHandler.Update(step);
    // Counts only time in which the dialog had its full turn at input, while m_timeOpen below
    // counts each update.
    if (fullUpdate)
        m_timeActive += step;
    m_timeOpen += step;
    UpdateSize();
    // Call this once per update: it takes a slice of the layer's depth each time. It runs before
    // the children, so they get the slices after this dialog's.
    const float depth = CalcDrawDepth(false);
    m_placement.MakeIdentity();
    m_placement.position.y = depth;
    if (WantsMouse() && gcViewport::IsMouseAvailable() && m_pUI)
    {
        mOCS world;
        world.Xform(m_placement, m_pUI->GetPlacement());
        // The probes must be ready before the widgets are tested. HandleMouse has already run in
        // this update, so what is hit here can only count in a later one.
        PreparePointerProbes();
        GetRootWidget()->UpdateMouse(world, 1.0f);
    }
    // Read by index, because a nested update may grow the buffer and move it, which would break
    // iterators.
    for (size_t i = first; i < last; ++i)
        m_childSnapshot[i]->Update(step);
    // Removes this update's own part and leaves the outer one's as it was.
    m_childSnapshot.resize(first);
    m_nFlags &= ~kFlagUpdating;
}

float gcUIDialogInstance::CalcDrawDepth(bool drawing) const
{
    const mBox& bounds = drawing ? m_stateBounds : GetRootWidget()->GetBounds();
    // An empty dialog takes no depth, so it leaves no gap between its neighbours.
    if (bounds.IsEmpty())
        return 0.0f;
    float scratch = 0.0f;
    float& accumulator = !m_pUI ? scratch : drawing ? m_pUI->m_fDrawDepth : m_pUI->m_fUpdateDepth;
    const float a = accumulator;
    // The slice is widened to contain 0. From an accumulator of 0, bounds of -1 to 3 return -3 and
    // leave -4, so the dialog fills -4 to 0; the next with the same bounds returns -7 and fills -8
    // to -4.
    const float top = bounds.max.y > 0.0f ? bounds.max.y : 0.0f;
    const float bottom = bounds.min.y < 0.0f ? bounds.min.y : 0.0f;
    accumulator = a - (top - bottom);
    // In a geometry layer one more unit is left between dialogs.
    if (drawing ? IsDrawnGeom() : IsGeom())
        accumulator -= 1.0f;
    return a - top;
}

void gcUIDialogInstance::Draw(eDrawContext& dc, const eCamera& camera, const mOCS& placement, float opacity)
{
    // Returns before the depth is worked out, so a dialog that is not drawn takes no slice.
    if (!m_bDrawn)
        return;
    const float depth = CalcDrawDepth(true);
    mOCS moved = placement;
    // Moved along the placement's own forward axis, so a turned layer still stacks its dialogs
    // along its own depth.
    if (depth != 0.0f)
        moved.position.AddScaled(placement.basis.forward, depth);
    GetRootWidget()->DrawUnder(dc, camera, moved, opacity);
}

void gcUIDialogInstance::Draw(eDrawContext& dc)
{
    // Drawn alone, with an orthographic camera made here and no viewport or layer placement.
    eCamera camera;
    camera.SetFlags(eCamera::kFlagOutputPixels, 0);
    camera.MakeOrtho(nullptr);
    dc.SetViewport(nullptr, false);
    Draw(dc, camera, mOCS::Identity(), 1.0f);
}

void gcUIDialogInstance::UpdateState()
{
    UpdateSize();
    // Drawing reads this copy while updates go on changing the root's bounds. The size is brought
    // up to date first, or the copy would be a step behind.
    m_stateBounds = GetRootWidget()->GetBounds();
    gcUITemplateInstance::UpdateState();
    Rings::ForEachSibling(m_pFirstChild, [](gcUIDialogInstance* c) { c->UpdateState(); });
}

// Widgets.

void gcUIDialogInstance::OnWidgetRemoved(gcUIWidgetInstance* widget)
{
    if (!widget)
        return;
    // Clears the slots directly and not through FocusWidget, so no focus message goes to a widget
    // that is being removed. Anything inside the widget counts, embedded templates included.
    auto forget = [widget](gcUIWidgetInstance*& slot) {
        if (slot && IsWithin(slot, widget))
            slot = nullptr;
    };
    forget(m_pFocusedWidget);
    for (gcPointer& pointer : m_pointers)
    {
        forget(pointer.m_pOver);
        forget(pointer.m_pNextOver);
        forget(pointer.m_pPressed);
    }
    // The animations of template instances shown inside the widget go with
    // them.
    for (bool again = true; again;)
    {
        again = false;
        const gcUIAnimationState* head = m_animationHandler.GetFirstState();
        for (const gcUIAnimationState* s = head; s;)
        {
            if (IsInstanceWithin(s->m_pInstance, widget))
            {
                m_animationHandler.DeleteStatesOf(s->m_pInstance);
                again = true;
                // The deletion has changed the ring, so s and head can no longer be followed; the
                // search starts over until a whole round finds nothing.
                break;
            }
            s = s->m_pNext != head ? s->m_pNext : nullptr;
        }
    }
}

bool gcUIDialogInstance::RefsTextures() const
{
    const uint32_t state = GetRootWidget()->GetStateFlags();
    return m_bDrawn && (state & gcUIWidgetInstance::kFlagVisible) && !(state & gcUIWidgetInstance::kFlagNotDrawn);
}

// Object.

void gcUIDialogInstance::Reset(cMemPool* pool, bool full)
{
    if (full)
        gcUITemplateInstance::Reset(pool, true);
    m_pFocusedWidget = nullptr;
    m_timeOpen = 0;
    m_timeActive = 0;
    const gcUIGroupInstance* root = GetRootWidget();
    const gcUIWidget* node = root->GetNode();
    // Pointers are wanted if the root takes them itself or a widget below it does; without this
    // flag HandleMouse and the probes are skipped.
    const bool wants = (node && (node->GetFlags() & gcUIWidget::kFlagPointerInput)) ||
                       (root->GetFlags() & gcUIWidgetInstance::kFlagPointerInputBelow);
    SetFlag(kFlagWantsPointer, wants);
}

void gcUIDialogInstance::OnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    if (pool)
    {
        if (const cMemAllocator* allocator = pool->GetAllocator())
        {
            // A handler table inside the pool's memory goes with the pool, so the pointer is
            // dropped before anything can send to it.
            if (m_pOpenHandlers && allocator->HoldsAddress(reinterpret_cast<uintptr_t>(m_pOpenHandlers)))
                m_pOpenHandlers = nullptr;
            if (m_pCloseHandlers && allocator->HoldsAddress(reinterpret_cast<uintptr_t>(m_pCloseHandlers)))
                m_pCloseHandlers = nullptr;
        }
    }
    Rings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* c) { c->OnMemPoolReset(pool, mark); });
    const gcUITemplate* t = GetTemplate().Get();
    // A dialog cannot outlast its template, so it is destroyed when that is missing or about to be
    // deleted.
    if (!t || cObject::WillBeDeleted(t, pool, mark))
        Destroy();
}

void gcUIDialogInstance::ForgetHandlers(const tHandlers* handlers)
{
    if (m_pOpenHandlers == handlers)
        m_pOpenHandlers = nullptr;
    if (m_pCloseHandlers == handlers)
        m_pCloseHandlers = nullptr;
    // Children may hold the same table, so the whole branch must let go of it before it is
    // released.
    Rings::ForEachSibling(m_pFirstChild, [&](gcUIDialogInstance* c) { c->ForgetHandlers(handlers); });
}

void gcUIDialogInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIDialogInstance::Type()))
        return;
    gcUITemplateInstance::AssignCopy(source);
    const auto& other = *static_cast<const gcUIDialogInstance*>(source);
    constexpr uint32_t kValues = kFlagNotSaved | kFlagWantsPointer;
    // Only these two flags are values. Those for opening, closed or updating describe what this
    // instance is doing, so it keeps its own, as it does its rings, counts, focus and handler
    // tables.
    m_nFlags = (m_nFlags & ~kValues) | (other.m_nFlags & kValues);
    m_nControllerId = other.m_nControllerId;
    m_timeOpen = other.m_timeOpen;
    m_timeActive = other.m_timeActive;
    m_stateBounds = other.m_stateBounds;
    m_bDrawn = other.m_bDrawn;
    m_placement = other.m_placement;
}
