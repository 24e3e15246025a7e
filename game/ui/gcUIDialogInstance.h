#pragma once
// An open dialog: the run-time instance of a dialog template inside one user
// interface layer (gcUI). Besides the template instance (widgets,
// variables, timers, state machine) it holds its place in the layer's rings
// (sibling ring = update order, focus, destroyed and draw rings), its parent
// and children, the controller it listens to, its focused widget, its
// pointer records and its animation handler, and runs the open, close and
// per-frame update paths that send the dialog's system messages.
//
// Life: created by its template, owned by its layer from OnOpened on;
// closing hides and detaches it and Destroy puts it (children first) in the
// layer's destroyed ring, from which the layer frees it between frames.
#include "core/cTimeValue.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "game/ui/gcUITemplateInstance.h"
#include "math/mBox.h"
#include "math/mVec3.h"

#include <cstdint>
#include <vector>

class cInStream;
class cOutStream;
class eCamera;
class eDrawContext;
class gcMessageHandler;
class gcUI;
class gcUIDialog;
class gcUIWidgetInstance;
class gcViewport;
struct mOCS;
template <class T>
class cBaseArrayT;

class gcUIDialogInstance : public gcUITemplateInstance
{
    C_REFLECTED_CLASS(gcUIDialogInstance, gcUITemplateInstance)
public:
    using tHandlers = cBaseArrayT<gcMessageHandler>;

    // Flags.
    static constexpr uint32_t kFlagOpening = 0x1;
    static constexpr uint32_t kFlagClosed = 0x2;
    static constexpr uint32_t kFlagUpdating = 0x4;
    static constexpr uint32_t kFlagDeferredUpdate = 0x8; // attached outside its layer's update
    static constexpr uint32_t kFlagFocusChanging = 0x10;
    static constexpr uint32_t kFlagNotSaved = 0x20;
    static constexpr uint32_t kFlagWantsPointer = 0x40;
    static constexpr uint32_t kFlagClosePending = 0x80; // a close waits for its animation
    static constexpr int kNumPointers = 5;

    // One pointer's record: the mouse's first, then controllers 0 to 3.
    struct gcPointer
    {
        gcUIWidgetInstance* m_pOver = nullptr;
        gcUIWidgetInstance* m_pNextOver = nullptr;
        gcUIWidgetInstance* m_pPressed = nullptr;
        mVec3 m_hitPoint = mVec3(0.0f, 0.0f, 0.0f);
    };

    // Sets the current dialog for a scope and restores it.
    class gcSetCurrent
    {
    public:
        explicit gcSetCurrent(gcUIDialogInstance* dialog) : m_pSaved(s_pCurrent) { s_pCurrent = dialog; }
        ~gcSetCurrent() { s_pCurrent = m_pSaved; }
        gcSetCurrent(const gcSetCurrent&) = delete;
        gcSetCurrent& operator=(const gcSetCurrent&) = delete;

    private:
        gcUIDialogInstance* m_pSaved;
    };

    explicit gcUIDialogInstance(cBase* owner = nullptr);
    // Detaches, leaves the focus, draw and destroyed rings (no message),
    // cancels the queued draw commands naming it, deletes its animation
    // states, then the template instance goes.
    ~gcUIDialogInstance() override;
    gcUIDialogInstance(const gcUIDialogInstance&) = delete;

    // With full, the template instance's reset first; then no focused
    // widget, times 0, and wants-pointer from the root.
    void Reset(cMemPool* pool, bool full) override;
    // Forgets handler arrays in the pool's range, passes the reset to the
    // children, and destroys itself when its template goes.
    void OnMemPoolReset(const cMemPool* pool, unsigned mark) override;
    // Forgets the handler array (kept from the action that opened or closes
    // the dialog, which is going) here and in the children.
    void ForgetHandlers(const tHandlers* handlers);
    // Values only: the template instance's copy, flags (but the ring and
    // progress bits), controller, times, bounds, drawn byte. Never the
    // layer, parent, children, rings, handlers, pending close or animations.
    void AssignCopy(const cBase* source) override;

    // The open path, called once by gcUI::OpenDialog.
    void OnOpened(gcUI* ui, gcUIDialogInstance* parent, const tHandlers* handlers, const gcEventParams& params,
                  const gcEventStackData& stackData);
    // The close path (at most once); waits for a close animation that plays
    // on the dialog in layer 0 while events are enabled.
    void OnClosed(const tHandlers* handlers, const gcEventParams& params, const gcEventStackData& stackData);
    // Closes with no handlers, the dialog as self and empty stack data.
    void OnClosed();
    // The hidden step of a close: message 23, the handlers' 23, the
    // "OnUIHidden" game event.
    void OnHidden(const gcEventParams& params, const gcEventStackData& stackData);
    // Puts the dialog and its descendants in the destroyed ring.
    void Destroy();
    // Enter and leave the rings and counts.
    void AttachTo(gcUIDialogInstance* parent);
    void Detach();

    // The per-frame update.
    void Update(cTimeValue step);
    // Whether the dialog takes input and runs its scripts' update now.
    bool CanUpdate() const;
    // The hand-over of the dialog and its children.
    void UpdateState() override;
    // Makes the dialog and its ancestors the last of their siblings.
    void MoveToLastUpdate();
    // Starts an animation on instance (of this dialog) in a layer.
    void PlayAnimation(cHandleT<gcUIAnimation> animation, gcUITemplateInstance* instance, int layer, int blend);
    // An event of a playing animation; finished or looped in layer 0
    // completes a waiting close.
    void OnAnimationEvent(cHandleT<gcUIAnimation> animation, int layer, const cEnumerationValue& message) override;
    // The dialog's depth in its layer's stack: for drawing or the update.
    float CalcDrawDepth(bool drawing) const;
    // The layer is shown as a scene object; IsDrawnGeom answers from the
    // layer's hand-over copy, for the draw side.
    bool IsGeom() const;
    bool IsDrawnGeom() const;
    bool IsDeferredUpdate() const { return (m_nFlags & kFlagDeferredUpdate) != 0; }
    // Template resolves and may focus; open, live, no live child, no closed
    // or destroyed ancestor.
    bool IsEligibleForFocus() const;

    // Focus of the dialog in its layer: forwarded to the layer (Unfocus
    // only when the dialog has the layer's focus).
    void Focus();
    void Unfocus();
    // Moves the focus from start (null: the focused widget) along the
    // neighbour links in a direction (gcUIWidget::gcUINeighbor), passing
    // over widgets that cannot take it; with nothing focused, the
    // initial-focus rule. True when a widget was focused.
    bool FocusNextWidget(int direction, gcUIWidgetInstance* start);
    // Makes widget (or nothing) the focused widget: false only when the
    // widget cannot take focus. Handlers of the lost focus may focus another
    // widget, which then wins.
    bool FocusWidget(gcUIWidgetInstance* widget);
    // Message 28 with the new and the previous widget; unhandled, the game's
    // "OnUIFocusedChanged" unless the template turns it off.
    void OnFocusChanged(gcUIWidgetInstance* now, gcUIWidgetInstance* previous);
    // Keeps the focus on a widget that can take it when a widget of the
    // dialog changes its focusable, enabled or visible flags.
    void OnWidgetChanged(gcUIWidgetInstance* widget, unsigned oldFlags, unsigned newFlags) override;
    // The template's initial-focus widget, else its neighbours (down, up,
    // right, left), else its outermost focusable ancestor.
    bool ApplyInitialFocus();

    // The controllers the dialog listens to: 0-3 one controller, -1 every
    // controller (while there is no default controller), -2 the players'
    // local controllers; -1 as set is the default controller. Any other
    // value names no controller.
    int GetControllerId() const;
    bool IsConfirmPressed() const;
    bool IsBackPressed() const;
    // The direction pressed (gcUIWidget::gcUINeighbor), -1 for none; the
    // controllers' directions only while the dialog is not pointer driven.
    int CheckNavigation() const;
    // Confirm and back travel from the focused widget up to the dialog and
    // then to the game's default event. True when handled.
    bool HandleConfirm();
    bool HandleBack();

    // Pointers: the records settle what the last walk found, with enter and
    // leave messages, and turn the buttons into messages. HandleMouse()
    // handles the mouse, then each live controller pointer; true when one
    // confirmed. Pointer -1 is the mouse, 0-3 a controller's.
    bool HandleMouse();
    bool HandleMouse(int pointer);
    // Message 48 from old up to the nearest ancestor it shares with now
    // (returned; null when none).
    gcUIWidgetInstance* HandleMouseExit(int pointer, gcUIWidgetInstance* old, gcUIWidgetInstance* now);
    // Message 47 to now and its ancestors below stop, outermost first.
    void HandleMouseEnter(int pointer, gcUIWidgetInstance* now, gcUIWidgetInstance* stop);
    // Another pointer is over the widget already.
    bool IsNextMouseOver(const gcUIWidgetInstance* widget, int pointer) const;
    // A pointer message with the record's hit point and the pointer index:
    // to the dialog (widget null), to the widget, or up from it.
    void SendMouseMessage(int pointer, int message, gcUIWidgetInstance* widget, bool passUp);
    // A controller of the dialog's set has its pointer on.
    bool IsPointerDriven() const;
    // Writes the controllers of the dialog's set (0-3, at most 8) in
    // controller order (player order for -2) and answers their count.
    static constexpr int kMaxControllerSet = 8;
    int GetControllerSet(int (&out)[kMaxControllerSet]) const;
    // The controller pointer is present and on.
    static bool IsPointerLive(int controller);
    // What the walk tests each pointer with: its viewport (null: not tested
    // this frame), its point and the eye its ray starts from.
    struct gcPointerProbe
    {
        const gcViewport* viewport = nullptr;
        mVec3 point = mVec3(0.0f, 0.0f, 0.0f);
        mVec3 eye = mVec3(0.0f, 0.0f, 0.0f);
    };
    // Sets the probes of the mouse and of the live controller pointers of the
    // dialog's set from the pointers' viewports; the others test nothing.
    void PreparePointerProbes();
    const gcPointerProbe& GetPointerProbe(int pointer) const { return m_probes[pointer + 1]; }
    // Where a pointer's ray starts: the viewport camera's position for a
    // layer shown in the world; for a screen layer, straight behind the
    // point (the screen is seen orthographically along +Y).
    static mVec3 GetPointerEye(const mVec3& point, const gcViewport& viewport, bool world);
    bool WantsMouse() const { return (m_nFlags & kFlagWantsPointer) != 0; }

    // A widget of the dialog left its tree (taken out or deleted): the
    // focus and the pointer records forget it and its subtree, and the
    // animation states of template instances inside it go.
    virtual void OnWidgetRemoved(gcUIWidgetInstance* widget);

    // Draws the dialog alone: a full-buffer orthographic camera, the whole
    // buffer as the viewport, the identity placement, opacity 1.
    void Draw(eDrawContext& dc);
    // Draws a shown dialog in its own depth slab of its layer (the layer's
    // draw depth advances past it), then its root and subtree with the
    // camera, the placement and the opacity. A hidden dialog takes no depth.
    virtual void Draw(eDrawContext& dc, const eCamera& camera, const mOCS& placement, float opacity);
    // Whether the frame references the textures of its root widget: drawn,
    // and the root's draw state visible and not kept out.
    bool RefsTextures() const;

    // State.
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlag(uint32_t flags, bool on);
    bool IsClosed() const { return (m_nFlags & kFlagClosed) != 0; }
    bool IsDestroyed() const { return m_pDestroyedPrev && m_pDestroyedNext; }
    bool IsAttached() const { return m_pPrev && m_pNext; }
    bool IsInFocusRing() const { return m_pFocusPrev && m_pFocusNext; }
    bool IsInDrawRing() const { return m_pDrawPrev && m_pDrawNext; }
    // The user interface the dialog is open in; null when none.
    gcUI* GetUI() const { return m_pUI; }
    gcUIDialogInstance* GetParentDialog() const { return m_pParent; }
    gcUIDialogInstance* GetFirstChild() const { return m_pFirstChild; }
    gcUIDialogInstance* GetNext() const { return m_pNext; }
    gcUIDialogInstance* GetFocusNext() const { return m_pFocusNext; }
    // The next dialog of its interface's draw ring (the ring's head again
    // after the last).
    gcUIDialogInstance* GetDrawNext() const { return m_pDrawNext; }
    bool IsDrawn() const { return m_bDrawn != 0; }
    void SetControllerId(int id) { m_nControllerId = id; }
    // The controller id as set (-1: any controller), before GetControllerId
    // turns -1 into the default controller.
    int GetStoredControllerId() const { return m_nControllerId; }
    cTimeValue GetTimeOpen() const { return m_timeOpen; }
    cTimeValue GetTimeActive() const { return m_timeActive; }
    const mBox& GetStateBounds() const { return m_stateBounds; }
    const mOCS& GetPlacement() const { return m_placement; }
    gcUIWidgetInstance* GetFocusedWidget() const { return m_pFocusedWidget; }
    gcPointer& GetMouseOver() { return m_pointers[0]; }
    gcPointer& GetMouseOver(int controller) { return m_pointers[controller + 1]; }
    // The record of pointer -1 (the mouse) to 3.
    gcPointer& GetPointer(int pointer) { return m_pointers[pointer + 1]; }
    const gcPointer& GetPointer(int pointer) const { return m_pointers[pointer + 1]; }
    gcUIAnimationHandler& GetAnimationHandler() { return m_animationHandler; }
    // The template when it resolves to a dialog template.
    const gcUIDialog* GetDialogTemplate() const;
    // A delivery on the dialog, its widgets or its layer runs: it may not
    // be freed yet.
    bool IsBusy() const;

    // Save state. A dialog is saved when its template resolves and it is
    // not marked kFlagNotSaved.
    bool IsSaved() const;
    // The structure record: the template's key, the dialog's key, then for
    // every child (saved or not) bit 1 and its structure record; bit 0.
    void WriteDynamic(cOutStream& stream) const;
    // Rebuilds a dialog from its structure record under parent (null: top
    // level of ui), and its children under it. A live dialog of ui under the
    // same parent with the saved key is kept as it is; otherwise, unless
    // some other object holds the key, a dialog of the template is made with
    // the GUID (key, 0) and attached, neither opened nor focused. The
    // children of a dialog that could not be had are read and not made.
    // False when the stream ran out or passed a bound (kMaxSavedChildren
    // children of one dialog, kMaxSavedDepth levels, a full layer).
    static bool ReadDynamic(cInStream& stream, gcUI* ui, gcUIDialogInstance* parent);
    // The state record: the template instance's record, the opening, closed
    // and deferred-update flags, the times, the focused widget's sub-handle,
    // the pending close, the animation states, then for each saved child bit
    // 1, its key and its state record; bit 0.
    using gcUITemplateInstance::Read;
    void Write(cOutStream& stream) const;
    // Reads what Write wrote; the opening flag stays clear (no open runs
    // after a restore). A child's key must name a live child of this
    // dialog. False when the stream ran out, a record was refused, a key
    // named no such child or more than kMaxSavedChildren followed.
    bool Read(cInStream& stream);
    static constexpr int kMaxSavedChildren = 1024;
    static constexpr int kMaxSavedDepth = 64;

    // The dialog whose Update runs; null outside.
    static gcUIDialogInstance* s_pCurrent;

private:
    friend class gcUI;
    friend struct gcUIRings;

    // Message n to the dialog (self the dialog unless params are given).
    float SendMessage(int message, const gcEventParams& params, const gcEventStackData& stackData);
    float SendMessage(int message);
    // The first handler of handlers taking message n runs.
    static void SendToHandlers(const tHandlers* handlers, int message, const gcEventParams& params,
                               const gcEventStackData& stackData);
    // The template satisfies the modal rule now.
    bool IsModalNow() const;
    bool HasLiveChild() const;
    // Some live child of this dialog hides its parent.
    bool HasLiveHidingChild() const;
    // The end of a close: hidden, closed widgets, detached, destroyed,
    // unfocused.
    void FinishClose(const gcEventParams& params, const gcEventStackData& stackData);
    // The animation handler holds a state of this instance in layer 0.
    bool HasOwnLayer0Animation() const;
    void WritePendingClose(const gcEventParams& params, const gcEventStackData& stackData);
    static bool ReadDynamicRecord(cInStream& stream, gcUI* ui, gcUIDialogInstance* parent, bool make, int depth);

    uint32_t m_nFlags = 0;
    gcUI* m_pUI = nullptr;
    gcUIDialogInstance* m_pParent = nullptr;
    gcUIDialogInstance* m_pFirstChild = nullptr;
    gcUIDialogInstance* m_pPrev = nullptr;
    gcUIDialogInstance* m_pNext = nullptr;
    gcUIDialogInstance* m_pFocusPrev = nullptr;
    gcUIDialogInstance* m_pFocusNext = nullptr;
    gcUIDialogInstance* m_pDestroyedPrev = nullptr;
    gcUIDialogInstance* m_pDestroyedNext = nullptr;
    gcUIDialogInstance* m_pDrawPrev = nullptr;
    gcUIDialogInstance* m_pDrawNext = nullptr;
    int m_nControllerId = -1;
    cTimeValue m_timeOpen = 0;
    cTimeValue m_timeActive = 0;
    gcUIAnimationHandler m_animationHandler;
    mBox m_stateBounds;
    uint8_t m_bDrawn = 1;
    gcUIWidgetInstance* m_pFocusedWidget = nullptr;
    const tHandlers* m_pOpenHandlers = nullptr;
    const tHandlers* m_pCloseHandlers = nullptr;
    // The parameters and stack data of a close waiting for its animation,
    // as the bit stream their writers produce; sized from the writers.
    std::vector<uint8_t> m_pendingClose;
    gcPointer m_pointers[kNumPointers];
    gcPointerProbe m_probes[kNumPointers];
    // The placement of the last update (the dialog's slab in the stack).
    mOCS m_placement;
    // Whether the attach counted the dialog in its layer's modal count and
    // in the system-modal count: the detach undoes exactly that.
    bool m_bCountedModal = false;
    bool m_bCountedSystemModal = false;
    // Deliveries on the dialog in progress (open, close, messages).
    int m_nDelivering = 0;
    // The children an update walks; kept and grown as needed.
    std::vector<gcUIDialogInstance*> m_childSnapshot;
};
