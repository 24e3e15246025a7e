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

class eCamera;
class eDrawContext;
class gcMessageHandler;
class gcUI;
class gcUIDialog;
class gcUIWidgetInstance;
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
    // The layer is shown as a scene object.
    bool IsGeom() const;
    bool IsDeferredUpdate() const { return (m_nFlags & kFlagDeferredUpdate) != 0; }
    // Template resolves and may focus; open, live, no live child, no closed
    // or destroyed ancestor.
    bool IsEligibleForFocus() const;

    // Focus, navigation, confirm, back and pointers: answer "nothing
    // handled" until focus and pointer handling come.
    bool HandleMouse() { return false; }
    bool IsConfirmPressed() const { return false; }
    bool HandleConfirm() { return false; }
    bool IsBackPressed() const { return false; }
    bool HandleBack() { return false; }
    int CheckNavigation() const { return -1; }
    bool FocusNextWidget(int, gcUIWidgetInstance*) { return false; }
    // Only null is taken so far: no widget stays focused.
    void FocusWidget(gcUIWidgetInstance* widget);
    // The rule that picks a widget when the dialog opens unfocused.
    void ApplyInitialFocus() {}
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
    int GetControllerId() const { return m_nControllerId; }
    void SetControllerId(int id) { m_nControllerId = id; }
    cTimeValue GetTimeOpen() const { return m_timeOpen; }
    cTimeValue GetTimeActive() const { return m_timeActive; }
    const mBox& GetStateBounds() const { return m_stateBounds; }
    const mOCS& GetPlacement() const { return m_placement; }
    gcUIWidgetInstance* GetFocusedWidget() const { return m_pFocusedWidget; }
    gcPointer& GetMouseOver() { return m_pointers[0]; }
    gcPointer& GetMouseOver(int controller) { return m_pointers[controller + 1]; }
    gcUIAnimationHandler& GetAnimationHandler() { return m_animationHandler; }
    // The template when it resolves to a dialog template.
    const gcUIDialog* GetDialogTemplate() const;
    // A delivery on the dialog, its widgets or its layer runs: it may not
    // be freed yet.
    bool IsBusy() const;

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
