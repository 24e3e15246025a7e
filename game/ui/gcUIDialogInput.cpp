// The dialog side of focus, navigation, confirm, back and pointer input.
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "game/ui/gcViewport.h"
#include "game/value/gcValControllerState.h"

namespace
{
constexpr int kMessageConfirm = 20;
constexpr int kMessageBack = 21;
constexpr int kMessageFocusChanged = 28;
constexpr int kMessagePrimaryPressed = 31;
constexpr int kMessageSecondaryPressed = 34;
constexpr int kMessageThirdPressed = 37;
constexpr int kMessageFourthPressed = 40;
constexpr int kMessagePrimaryDown = 41;
constexpr int kMessageSecondaryDown = 42;
constexpr int kMessageThirdDown = 43;
constexpr int kMessageEnter = 47;
constexpr int kMessageLeave = 48;
// How far behind a screen layer's pointer its ray starts.
constexpr float kScreenEyeDistance = 100000.0f;
// The directions tried from a widget that cannot take the focus.
constexpr int kFallbackDirections[] = {gcUIWidget::kDown, gcUIWidget::kUp, gcUIWidget::kRight, gcUIWidget::kLeft};

// OnWidgetChanged compares against the whole mask: a widget with only two of these three bits
// counts as unable to take the focus.
constexpr uint32_t kTakesFocus =
    gcUIWidgetInstance::kFlagFocusable | gcUIWidgetInstance::kFlagEnabled | gcUIWidgetInstance::kFlagVisible;

bool IsController(int id)
{
    return id >= 0 && id < eInputJoystick::kMaxControllers;
}

// Controller ids the input query reads: one controller, every one, or the
// players'.
bool NamesControllers(int id)
{
    return id >= gcValControllerState::kPlayerControllers && id < eInputJoystick::kMaxControllers;
}

bool ControllerPressed(int id, eInputJoystick::eButton button)
{
    // An id outside the readable range counts as not pressed and never reaches Evaluate.
    return NamesControllers(id) && gcValControllerState::Evaluate(gcValControllerState::kPressed, button, id) != 0.0f;
}

void ApplyGameEvent(gcGame::gcGameEvent event, const gcEventParams& params, const gcEventStackData& stackData)
{
    if (gcGame* game = gcGame::s_pGame)
        if (!game->GetEvent(event).IsEmpty())
            game->GetEvent(event).Apply(params, stackData);
}

// The three button states of a pointer message: down, pressed, released,
// double-pressed, with their message numbers from pressed (down apart).
void SendButton(gcUIDialogInstance* dialog, int pointer, const eInput::eButtonState& state, int down, int pressed)
{
    // A down number of 0 means that the button has no down message; the wheel is sent this way.
    // Each send reads m_pOver anew, because the handler of the message before may have changed it.
    if (down && state.raw != 0)
        dialog->SendMouseMessage(pointer, down, dialog->GetPointer(pointer).m_pOver, true);
    if (state.pressed)
        dialog->SendMouseMessage(pointer, pressed, dialog->GetPointer(pointer).m_pOver, true);
    // The fourth button has a pressed message only. Going on would send 40 + 1 = 41 for its
    // release, which is the primary button's down message.
    if (pressed == kMessageFourthPressed)
        return;
    // The numbers follow the pressed one: for the primary button 31 is pressed, 32 released and 33
    // double-pressed.
    if (state.released)
        dialog->SendMouseMessage(pointer, pressed + 1, dialog->GetPointer(pointer).m_pOver, true);
    if (state.doublePressed)
        dialog->SendMouseMessage(pointer, pressed + 2, dialog->GetPointer(pointer).m_pOver, true);
}
} // namespace

// The dialog in its layer.

void gcUIDialogInstance::Focus()
{
    if (m_pUI)
        m_pUI->FocusDialog(this);
}

void gcUIDialogInstance::Unfocus()
{
    // Checked first, so that a dialog without the focus cannot take it from the one that has it.
    if (m_pUI && m_pUI->GetFocusedDialog() == this)
        m_pUI->UnfocusDialog(this);
}

// Focus.

bool gcUIDialogInstance::FocusWidget(gcUIWidgetInstance* widget)
{
    // Focusing the focused widget again succeeds without any message, even if it could no longer
    // take the focus. A null widget is allowed and drops the focus.
    if (widget == m_pFocusedWidget)
        return true;
    if (widget && !widget->CanTakeFocus())
        return false;
    gcUIWidgetInstance* old = m_pFocusedWidget;
    // The old value is kept because a focus handler may call FocusWidget again: the inner call
    // must not clear the flag while the outer change still runs. While it is set, OnWidgetChanged
    // ignores flag changes.
    const uint32_t wasChanging = m_nFlags & kFlagFocusChanging;
    m_nFlags |= kFlagFocusChanging;
    if (old)
    {
        // Cleared before the old widget is told, so that a widget found here afterwards can only
        // come from a handler.
        m_pFocusedWidget = nullptr;
        old->Focus(false);
    }
    // A handler of the lost focus that focused another widget wins.
    if (!m_pFocusedWidget)
    {
        m_pFocusedWidget = widget;
        if (widget)
            widget->Focus(true);
        OnFocusChanged(widget, old);
    }
    m_nFlags = (m_nFlags & ~kFlagFocusChanging) | wasChanging;
    // True also when a handler's choice replaced the requested widget, so a caller that needs to
    // know the result must read m_pFocusedWidget.
    return true;
}

void gcUIDialogInstance::OnFocusChanged(gcUIWidgetInstance* now, gcUIWidgetInstance* previous)
{
    // Called by FocusWidget after the change, also when the focus went to no widget. The dialog's
    // own handlers are asked first; a nonzero result keeps the event from the game.
    ++gcUI::s_nFocusChanges;
    gcEventParams params(this, now);
    params.m_pObjects[2] = previous;
    if (SendMessage(kMessageFocusChanged, params, gcEventStackData()) != 0.0f)
        return;
    const gcUIDialog* t = GetDialogTemplate();
    // The game is not told of focus changes made while the dialog opens or once it is closed, such
    // as the drop of the focus in OnClosed.
    if (t && !(t->GetDialogFlags() & gcUIDialog::kFlagNoDefaultFocusChange) &&
        !(m_nFlags & (kFlagOpening | kFlagClosed)))
        ApplyGameEvent(gcGame::kOnUIFocusedChanged, params, gcEventStackData());
}

bool gcUIDialogInstance::FocusNextWidget(int direction, gcUIWidgetInstance* start)
{
    if (!start)
        start = m_pFocusedWidget;
    // With no start and no focus there is nothing to walk from, so navigation gives the initial
    // focus. ApplyInitialFocus passes a start of its own when it calls back here, so the two
    // cannot call each other endlessly.
    if (!start)
        return ApplyInitialFocus();
    gcUIWidgetInstance* first = start->GetNeighbor(direction);
    if (!first)
        return false;
    // Links resolve inside first's template instance: a walk longer than
    // its table has passed some widget twice, a loop with no way out.
    const gcUITemplateInstance* instance = first->GetTemplateInstance();
    // With 5 widgets in the table the bound is 7, and the walk gives up after 8 moves.
    const int bound = (instance ? instance->GetWidgets().GetSize() : 0) + 2;
    gcUIWidgetInstance* c = first;
    // Widgets that cannot take the focus are stepped over in the same direction. Back at start,
    // the call fails and the focus stays; back at first, FocusWidget turns it down unless it
    // already has the focus.
    for (int steps = 0; !c->CanTakeFocus(); ++steps)
    {
        if (steps > bound)
            return false;
        c = c->GetNeighbor(direction);
        if (!c || c == start || c == first)
            break;
    }
    if (!c || c == start)
        return false;
    return FocusWidget(c);
}

bool gcUIDialogInstance::ApplyInitialFocus()
{
    // Tries the template's widget itself, then its neighbours down, up, right and left, each
    // followed past widgets that cannot take the focus, and last the widget's outermost focusable
    // one. False means that nothing was focused.
    const gcUIDialog* t = GetDialogTemplate();
    gcUIWidgetInstance* w = t ? GetWidget(t->GetInitialFocus()) : nullptr;
    if (!w)
        return false;
    if (w->CanTakeFocus())
        return FocusWidget(w);
    for (int direction : kFallbackDirections)
        if (FocusNextWidget(direction, w))
            return true;
    gcUIWidgetInstance* g = w->GetOuterMostFocusable();
    return g ? FocusWidget(g) : false;
}

void gcUIDialogInstance::OnWidgetChanged(gcUIWidgetInstance* widget, unsigned oldFlags, unsigned newFlags)
{
    // While opening, OnOpened chooses the focus itself at the end; a closed dialog has given it
    // up; and during a focus change the flags move because of that change.
    if (!widget || (m_nFlags & (kFlagOpening | kFlagClosed | kFlagFocusChanging)))
        return;
    const bool was = (oldFlags & kTakesFocus) == kTakesFocus;
    const bool is = (newFlags & kTakesFocus) == kTakesFocus;
    if (was && !is && widget == m_pFocusedWidget)
    {
        // Dropped first, so that the focus does not stay on a widget that cannot hold it when no
        // replacement is found. The walks below then need the widget as their start, since
        // m_pFocusedWidget is null.
        FocusWidget(nullptr);
        for (int direction : kFallbackDirections)
            if (FocusNextWidget(direction, widget))
                return;
        if (gcUIWidgetInstance* g = widget->GetOuterMostFocusable())
            FocusWidget(g);
    }
    else if (!was && is && !m_pFocusedWidget)
    {
        // A dialog without focus takes the first widget that becomes able to hold it. If there is
        // no outermost focusable widget, null meets null in FocusWidget and nothing happens.
        FocusWidget(widget->GetOuterMostFocusable());
    }
}

// Controllers and keys.

int gcUIDialogInstance::GetControllerId() const
{
    // An id of -1 stands for the first local player's controller and is looked up at each call, so
    // it follows a change of that player's controller.
    return m_nControllerId == -1 ? gcPlayer::s_nLocalControllerId[0] : m_nControllerId;
}

int gcUIDialogInstance::GetControllerSet(int (&out)[kMaxControllerSet]) const
{
    // Turns the dialog's id into real controller indices and returns how many were written;
    // entries past that count are not set. An id that fits none of the cases gives 0, and player
    // slots without a valid controller are left out.
    const int id = GetControllerId();
    int n = 0;
    if (IsController(id))
        out[n++] = id;
    else if (id == gcValControllerState::kAllControllers)
        for (int c = 0; c < eInputJoystick::kMaxControllers; ++c)
            out[n++] = c;
    else if (id == gcValControllerState::kPlayerControllers)
        for (int32_t c : gcPlayer::s_nLocalControllerId)
            if (IsController(c) && n < kMaxControllerSet)
                out[n++] = c;
    return n;
}

bool gcUIDialogInstance::IsPointerLive(int controller)
{
    if (!IsController(controller))
        return false;
    const eInputJoystick::eInputState& state = eInputJoystick::s_state[controller];
    return state.present && state.pointerEnabled.Load();
}

bool gcUIDialogInstance::IsConfirmPressed() const
{
    // The keyboard confirms for a dialog of any controller id, so the id limits controllers only.
    return ControllerPressed(GetControllerId(), eInputJoystick::kConfirm) ||
           eInputKeyboard::GetKeyState(eInputKeyboard::kConfirm)->pressed;
}

bool gcUIDialogInstance::IsBackPressed() const
{
    return ControllerPressed(GetControllerId(), eInputJoystick::kBack) ||
           eInputKeyboard::GetKeyState(eInputKeyboard::kBack)->pressed;
}

int gcUIDialogInstance::CheckNavigation() const
{
    // A dialog driven by a live controller pointer takes no directions from controller buttons,
    // but the arrow keys below still work.
    if (!IsPointerDriven())
    {
        // The index found is returned as the direction for GetNeighbor, so both tables must keep
        // the order of the neighbour numbers. The first match wins: with left and down pressed
        // together, left is returned.
        static constexpr eInputJoystick::eButton kButtons[] = {eInputJoystick::kNavigateLeft,
                                                               eInputJoystick::kNavigateRight,
                                                               eInputJoystick::kNavigateUp,
                                                               eInputJoystick::kNavigateDown};
        const int id = GetControllerId();
        for (int d = 0; d < gcUIWidget::kNumNeighbors; ++d)
            if (ControllerPressed(id, kButtons[d]))
                return d;
    }
    if (eInputKeyboard::IsPresent())
    {
        static constexpr eInputKeyboard::eKey kKeys[] = {eInputKeyboard::kLeft, eInputKeyboard::kRight,
                                                         eInputKeyboard::kUp, eInputKeyboard::kDown};
        // Keys use the repeat state, so a held arrow key can go on moving the focus, while
        // controller buttons above count only when pressed.
        for (int d = 0; d < gcUIWidget::kNumNeighbors; ++d)
            if (eInputKeyboard::IsKeyRepeated(kKeys[d]))
                return d;
    }
    return -1;
}

bool gcUIDialogInstance::HandleConfirm()
{
    // The confirm goes to the focused widget, then to the dialog's handlers, then to the game's
    // event, and stops at the first that handles it.
    if (m_pFocusedWidget && m_pFocusedWidget->Confirm(gcEventStackData(), true))
        return true;
    if (SendMessage(kMessageConfirm) != 0.0f)
        return true;
    const gcUIDialog* t = GetDialogTemplate();
    if (!t || (t->GetDialogFlags() & gcUIDialog::kFlagNoDefaultConfirm))
        return false;
    // Counts as handled even when the game's event has no actions, so Update then asks CanUpdate
    // before it looks at back.
    ApplyGameEvent(gcGame::kOnUIConfirm, gcEventParams(this), gcEventStackData());
    return true;
}

bool gcUIDialogInstance::HandleBack()
{
    // The same order as for a confirm, with a template flag of its own, so a template can refuse
    // one default and keep the other.
    if (m_pFocusedWidget && m_pFocusedWidget->Back(gcEventStackData(), true))
        return true;
    if (SendMessage(kMessageBack) != 0.0f)
        return true;
    const gcUIDialog* t = GetDialogTemplate();
    if (!t || (t->GetDialogFlags() & gcUIDialog::kFlagNoDefaultBack))
        return false;
    ApplyGameEvent(gcGame::kOnUIBack, gcEventParams(this), gcEventStackData());
    return true;
}

// Pointers.

bool gcUIDialogInstance::IsPointerDriven() const
{
    if (!WantsMouse())
        return false;
    // One live pointer in the set is enough. The mouse does not count here.
    int set[kMaxControllerSet];
    const int n = GetControllerSet(set);
    for (int i = 0; i < n; ++i)
        if (IsPointerLive(set[i]))
            return true;
    return false;
}

mVec3 gcUIDialogInstance::GetPointerEye(const mVec3& point, const gcViewport& viewport, bool world)
{
    if (world)
        return viewport.GetCamera().GetCamera().GetCameraToWorld().position;
    // The eye is moved along y only, so the ray meets the layer at a right angle: a point (3, 0,
    // 4) gives the eye (3, -100000, 4).
    return mVec3(point.x, point.y - kScreenEyeDistance, point.z);
}

void gcUIDialogInstance::PreparePointerProbes()
{
    // All probes are cleared first, so that a pointer passed over below, with no viewport or
    // switched off, keeps nothing of its last probe.
    for (gcPointerProbe& probe : m_probes)
        probe = gcPointerProbe();
    const bool world = IsGeom();
    auto set = [&](int pointer, const gcViewport* viewport, const mVec2& screen, const mVec3& worldPoint) {
        // Pointer -1 is the mouse and uses slot 0; controller 2 uses slot 3.
        gcPointerProbe& probe = m_probes[pointer + 1];
        probe.viewport = viewport;
        if (world)
        {
            probe.point = worldPoint;
        }
        else
        {
            // A screen layer lies in the x-z plane, so the vertical viewport coordinate becomes z:
            // (3, 4) becomes (3, 0, 4).
            const mVec2 local = viewport->ToViewport(screen);
            probe.point = mVec3(local.x, 0.0f, local.y);
        }
        probe.eye = GetPointerEye(probe.point, *viewport, world);
    };
    if (const gcViewport* viewport = gcViewport::s_pMouseViewport)
        set(-1, viewport,
            mVec2(static_cast<float>(eInputMouse::s_state.x), static_cast<float>(eInputMouse::s_state.y)),
            gcViewport::s_mousePosWorld);
    int controllers[kMaxControllerSet];
    const int n = GetControllerSet(controllers);
    for (int i = 0; i < n; ++i)
    {
        const int c = controllers[i];
        // Each controller has its own viewport, so several pointers can be probed in different
        // viewports in one update.
        const gcViewport* viewport = gcViewport::s_pMouseViewportJoystick[c];
        if (!viewport || !IsPointerLive(c))
            continue;
        const eInputJoystick::eInputState& pad = eInputJoystick::s_state[c];
        set(c, viewport,
            mVec2(pad.buttons[eInputJoystick::kPointerScreenX].value, pad.buttons[eInputJoystick::kPointerScreenY].value),
            gcViewport::s_mousePosWorldJoystick[c]);
    }
}

bool gcUIDialogInstance::IsNextMouseOver(const gcUIWidgetInstance* widget, int pointer) const
{
    // HandleMouse() takes the mouse before the controllers, so by a controller's turn the mouse's
    // new widget is already in m_pOver, while a controller still to be handled has its own in
    // m_pNextOver. A widget found here gets no enter or leave, since another pointer covers it.
    if (pointer >= 0 && m_pointers[0].m_pOver == widget)
        return true;
    for (int k = 0; k < eInputJoystick::kMaxControllers; ++k)
        if (k != pointer && m_pointers[k + 1].m_pNextOver == widget)
            return true;
    return false;
}

void gcUIDialogInstance::SendMouseMessage(int pointer, int message, gcUIWidgetInstance* widget, bool passUp)
{
    gcEventStackData stackData;
    const mVec3& hit = GetPointer(pointer).m_hitPoint;
    // Handlers get the hit point in arguments 0 to 2 and the pointer in argument 3, where the
    // mouse is -1.
    stackData.m_fArguments[0] = hit.x;
    stackData.m_fArguments[1] = hit.y;
    stackData.m_fArguments[2] = hit.z;
    stackData.m_fArguments[3] = static_cast<float>(pointer);
    // With no widget under the pointer, the dialog itself gets the message.
    if (!widget)
    {
        SendMessage(message, gcEventParams(this), stackData);
        return;
    }
    const cEnumerationValue value =
        gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(message));
    gcEventParams params(widget);
    // Counted here because this path goes around SendMessage: IsBusy must be true while a widget's
    // handler runs.
    ++m_nDelivering;
    if (passUp)
        widget->SendRecursive(value, params, stackData);
    else
        widget->Send(value, params, stackData);
    --m_nDelivering;
}

gcUIWidgetInstance* gcUIDialogInstance::HandleMouseExit(int pointer, gcUIWidgetInstance* old, gcUIWidgetInstance* now)
{
    // Walks up from the old widget and sends a leave to each one the pointer has really left. If X
    // holds A and B and the pointer goes from A to B, A gets the leave, X is found to be an
    // ancestor of B, and X is returned so that HandleMouseEnter stops below it.
    for (gcUIWidgetInstance* w = old; w;)
    {
        gcUIWidgetInstance* stop = nullptr;
        for (gcUIWidgetInstance* a = now ? now->GetParent() : nullptr; a && !stop; a = a->GetParent())
            stop = a == w ? w : nullptr;
        // The pointer moved out to an ancestor, which it was already over: that widget gets no
        // leave, and as the stop it gets no enter.
        if (w == now)
            return w;
        // A widget without pointer input is passed over silently, but the walk goes on to its
        // parents.
        if (w != stop && w->GetNode() && (w->GetNode()->GetFlags() & gcUIWidget::kFlagPointerInput) &&
            !IsNextMouseOver(w, pointer))
            SendMouseMessage(pointer, kMessageLeave, w, false);
        if (stop || !w->GetParent())
            return stop;
        w = w->GetParent();
    }
    return nullptr;
}

void gcUIDialogInstance::HandleMouseEnter(int pointer, gcUIWidgetInstance* now, gcUIWidgetInstance* stop)
{
    if (!now || now == stop)
        return;
    gcUIWidgetInstance* parent = now->GetParent();
    // The parents come first, so enters arrive from the outside in, while leaves arrive from the
    // inside out.
    if (parent && parent != stop)
        HandleMouseEnter(pointer, parent, stop);
    if (now->GetNode() && (now->GetNode()->GetFlags() & gcUIWidget::kFlagPointerInput) &&
        !IsNextMouseOver(now, pointer))
        SendMouseMessage(pointer, kMessageEnter, now, false);
}

bool gcUIDialogInstance::HandleMouse(int pointer)
{
    if (pointer < -1 || pointer >= eInputJoystick::kMaxControllers)
        return false;
    // Handlers may focus, open or close dialogs: the record is read again
    // after each step.
    gcPointer& r = GetPointer(pointer);
    // The pressed widget counts too: a press that began on a widget must still see its release
    // after the pointer has left everything.
    if (!r.m_pNextOver && !r.m_pOver && !r.m_pPressed)
        return false;
    if (r.m_pNextOver == r.m_pOver)
    {
        // The next widget is used up in both branches, so an old hit is not taken for a new one if
        // nothing is probed before the next call.
        r.m_pNextOver = nullptr;
    }
    else
    {
        gcUIWidgetInstance* stop = nullptr;
        if (r.m_pOver)
        {
            stop = HandleMouseExit(pointer, r.m_pOver, r.m_pNextOver);
            r.m_pOver = nullptr;
        }
        if (r.m_pNextOver)
        {
            HandleMouseEnter(pointer, r.m_pNextOver, stop);
            r.m_pOver = r.m_pNextOver;
            r.m_pNextOver = nullptr;
        }
    }
    const bool mouse = pointer < 0;
    const eInput::eButtonState& primary = mouse ? *eInputMouse::GetButtonState(eInputMouse::kButtonPrimary)
                                                : *eInputJoystick::GetButtonState(pointer, eInputJoystick::kConfirm);
    const eInput::eButtonState& secondary = mouse ? *eInputMouse::GetButtonState(eInputMouse::kButtonSecondary)
                                                  : *eInputJoystick::GetButtonState(pointer, eInputJoystick::kBack);
    bool confirmed = false;
    if (primary.pressed)
    {
        // A controller confirms on the press, over a widget that reports the pointer. The mouse
        // only remembers the widget here and confirms on the release.
        r.m_pPressed = r.m_pOver;
        if (!mouse)
            confirmed = r.m_pOver && r.m_pOver->IsMouseOver();
        // A press also moves the focus, and over a widget with no focusable one around it the
        // focus is dropped.
        if (r.m_pOver)
            FocusWidget(r.m_pOver->GetOuterMostFocusable());
    }
    else if (primary.released)
    {
        // Pressing on A, moving to B and releasing there confirms nothing; going back to A before
        // the release does confirm.
        if (mouse)
            confirmed = r.m_pPressed && r.m_pPressed == r.m_pOver && r.m_pPressed->IsMouseOver();
        r.m_pPressed = nullptr;
    }
    // Sent after the confirm has been decided, so a button handler that changes the record cannot
    // alter the result.
    SendButton(this, pointer, primary, kMessagePrimaryDown, kMessagePrimaryPressed);
    SendButton(this, pointer, secondary, kMessageSecondaryDown, kMessageSecondaryPressed);
    if (mouse)
    {
        SendButton(this, pointer, *eInputMouse::GetButtonState(eInputMouse::kButtonThird), kMessageThirdDown,
                   kMessageThirdPressed);
        SendButton(this, pointer, *eInputMouse::GetButtonState(eInputMouse::kButtonWheel), 0, kMessageFourthPressed);
    }
    return confirmed;
}

bool gcUIDialogInstance::HandleMouse()
{
    if (!WantsMouse() || !gcViewport::IsMouseAvailable())
        return false;
    bool confirmed = false;
    if (eInputMouse::s_state.present)
        confirmed = HandleMouse(-1);
    int controllers[kMaxControllerSet];
    const int n = GetControllerSet(controllers);
    // The call stands before the ||, so each live controller is handled even when an earlier
    // pointer has already confirmed.
    for (int i = 0; i < n; ++i)
        if (IsPointerLive(controllers[i]))
            confirmed = HandleMouse(controllers[i]) || confirmed;
    return confirmed;
}
