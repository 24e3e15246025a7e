#pragma once
// A user interface layer: the dialogs open on one screen area. There is one
// per viewport, the full-screen layer (s_fullscreenUI) over all of them, one
// per UI geom shown in the world, and short-lived ones built on the stack.
// Every layer is linked into one ring from s_pFirst, in construction order.
//
// A layer keeps its dialogs in four rings: the top-level dialogs in update
// order (children sit in their parent's child ring), the focus ring (the
// focused dialog first, then those that get the focus back, most recent
// first), the destroyed ring (waiting to be freed between frames) and the
// draw ring (every dialog in drawing order). The draw ring and the dialogs'
// drawn bytes are what the render thread reads: changes to them wait in a
// queue of draw-list commands until the hand-over (CopyUpdateToDrawState),
// which runs while the render thread is idle. The command nodes come from
// one static pool of 1,024 shared by all layers, so queuing never allocates.
//
// Passes over the top-level dialogs work on a copy of the ring, so scripts
// they run may open, close and reorder dialogs; dialogs are freed only by
// FreeAllDestroyed, CloseAllDialogs(true) and OnMemPoolReset, never while a
// delivery on them runs.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cRing.h"
#include "core/cTimeValue.h"
#include "engine/render/eRect.h"
#include "game/ui/gcUIDialogInstance.h"
#include "math/mOCS.h"

#include <cstdint>

class cInStream;
class cMemPool;
class cOutStream;
class gcReplicationVisitor;
class eCamera;
class eDrawContext;
class eMaterial;
class gcEvent;
class gcEventParams;
class gcEventStackData;
class gcMessageHandler;
class gcUITemplate;
template <class T>
class cBaseArrayT;

class gcUI : public cBase
{
    C_REFLECTED_CLASS(gcUI, cBase)
public:
    // A level that ramps between 0 (clear) and 1 (covered) over a time and
    // is drawn over the layer's rectangle, whole or as two letterbox bars.
    // It may hold the layer's dialogs while it runs and runs a script event
    // when it ends. The update side changes the live values; the hand-over
    // copies the drawn ones, which are all the drawing side reads.
    class gcFader
    {
    public:
        // Starts a fade toward covered (else toward clear); restart starts
        // from the far end, else the level continues from where it is. The
        // ramp is the duration less two update steps, so the end value shows
        // for about that long before the event runs. An event without
        // actions is not kept.
        void Fade(bool covered, bool restart, bool hold, cHandleT<eMaterial> material, float barHeight,
                  cTimeValue duration, const gcEvent* completion, cHandle object, float argument);
        // Advances by step; true while the fade runs. At the end the hold is
        // released, a rising fade rests covered, a falling one goes idle, and
        // the completion event (forgotten first, so it runs once) runs with
        // the object as self (null when stale) while events are enabled.
        bool Update(cTimeValue step);
        // The hand-over: the drawn values take the live ones.
        void CopyToDrawState();
        // Draws the drawn values over rect at the placement: one quad, or with
        // bars two quads flush with its top and bottom edges.
        void Draw(eDrawContext& dc, const eCamera& camera, const mOCS& placement, const eRect& rect, bool bars) const;
        // Forgets a completion event that a reset of pool under mark deletes.
        void OnMemPoolReset(const cMemPool* pool, unsigned mark);
        // Forgets the completion event when it is event.
        void ForgetEvent(const gcEvent* event)
        {
            if (m_pCompletion == event)
                m_pCompletion = nullptr;
        }
        // The saved fader: active, rising, wait one step and hold bits, ramp,
        // remaining time, level, the material's key, bar height and the event
        // object's key. The completion event and its argument are not saved;
        // Read leaves no event and argument 0.
        void Write(cOutStream& stream) const;
        void Read(cInStream& stream);

        bool IsActive() const { return m_bActive; }
        // Sets the live and drawn active flags alike (a fader shown as is).
        void SetActive(bool active) { m_bActive = m_bDrawnActive = active; }
        bool IsDrawnActive() const { return m_bDrawnActive; }
        bool IsHolding() const { return m_bHold; }
        bool IsRising() const { return m_bRising; }
        float GetLevel() const { return m_fLevel; }
        float GetDrawnLevel() const { return m_fDrawnLevel; }
        cTimeValue GetRamp() const { return m_ramp; }
        cTimeValue GetRemaining() const { return m_remaining; }
        const gcEvent* GetCompletionEvent() const { return m_pCompletion; }

    private:
        bool m_bActive = false;
        bool m_bRising = false;
        bool m_bWaitOneStep = false;
        bool m_bHold = false;
        cTimeValue m_ramp = 600;
        cTimeValue m_remaining = 0;
        float m_fLevel = 0.0f;
        cHandleT<eMaterial> m_material;
        float m_fBarHeight = 0.0f;
        const gcEvent* m_pCompletion = nullptr;
        cHandle m_eventObject;
        float m_fEventArgument = 0.0f;
        bool m_bDrawnActive = false;
        float m_fDrawnLevel = 1.0f;
        cHandleT<eMaterial> m_drawnMaterial;
        float m_fDrawnBarHeight = 0.0f;
    };
    // The bars fader, then the screen fader.
    static constexpr int kBarsFader = 0;
    static constexpr int kScreenFader = 1;
    static constexpr int kNumFaders = 2;

    // Flags.
    static constexpr uint32_t kFlagGeom = 0x1;            // the layer belongs to a UI geom
    static constexpr uint32_t kFlagUpdating = 0x80000000; // an Update of this layer runs
    // The most top-level dialogs a layer holds (the passes' snapshot).
    static constexpr int kMaxDialogs = 200;

    // Draw-list commands.
    enum gcDrawListCmdType : int32_t
    {
        kDrawCmdNone = 0,         // cancelled: does nothing
        kDrawCmdInsertBefore = 1, // before the relative dialog (none: at the end)
        kDrawCmdInsertAfter = 2,  // after the relative dialog (none: at the end)
        kDrawCmdShow = 3,         // drawn byte 1
        kDrawCmdHide = 4,         // drawn byte 0
    };
    struct gcDrawCmd
    {
        gcDrawListCmdType m_type = kDrawCmdNone;
        gcUIDialogInstance* m_pDialog = nullptr;
        gcUIDialogInstance* m_pRelative = nullptr;
        gcDrawCmd* m_pPrev = nullptr;
        gcDrawCmd* m_pNext = nullptr;
    };
    static constexpr int kNumDrawCmds = 1024;

    // owner: the object that shows the interface (a viewport, a UI geom),
    // null for the full-screen interface and those built on the stack.
    explicit gcUI(cBase* owner = nullptr, unsigned flags = 0);
    // Gives the queued commands back to the pool and leaves the ring of all
    // layers; dialogs are neither closed nor freed (owners close them).
    ~gcUI() override;
    gcUI(const gcUI&) = delete;
    // Values only: placement, rectangles, depths, flags but the updating
    // bit. Rings, queue, counts and faders' links stay the target's own.
    gcUI& operator=(const gcUI& source);
    void AssignCopy(const cBase* source) override;

    // "UI".
    void GetName(char* out) const override;
    // Does nothing.
    using cBase::Reset;
    void Reset() {}

    // Opens a dialog of the template under parent (null: top level), with
    // the extra handlers, params (its self slot becomes the dialog) and
    // stack data. Null, with nothing changed, for a null or non-dialog
    // template, an exclusive template under a parent with a live child, a
    // layer already holding kMaxDialogs top-level dialogs, or a failed
    // instance.
    gcUIDialogInstance* OpenDialog(gcUITemplate* dialogTemplate, gcUIDialogInstance* parent,
                                   const cBaseArrayT<gcMessageHandler>* handlers, gcEventParams& params,
                                   const gcEventStackData& stackData);
    // The same at the top level with no handlers and empty parameters.
    gcUIDialogInstance* OpenDialog(gcUITemplate* dialogTemplate);
    // Closes the dialog (null is ignored) with the handlers and parameters.
    void CloseDialog(gcUIDialogInstance* dialog, const cBaseArrayT<gcMessageHandler>* handlers,
                     gcEventParams& params, const gcEventStackData& stackData);
    // Closes every top-level dialog with scripts suspended: with destroyNow
    // they are destroyed and freed at once (those a running delivery holds
    // wait in the destroyed ring), else each follows its close path.
    void CloseAllDialogs(bool destroyNow);
    // The first top-level dialog made from the template; null when none.
    gcUIDialogInstance* FindDialog(const gcUITemplate* dialogTemplate) const;
    // Gives the dialog the focus (messages 25 and 24), or queues it behind
    // the system-modal dialogs that hold it.
    void FocusDialog(gcUIDialogInstance* dialog);
    // Takes the dialog out of the focus order; when it had the focus, it
    // hears 25 and the next one 24.
    void UnfocusDialog(gcUIDialogInstance* dialog);

    // Advances the faders and the top-level dialogs (while paused not those
    // that run only unpaused) with this as the current layer.
    void Update(cTimeValue step, const mOCS& placement, bool paused);
    // The hand-over: the queued commands, the draw placement, the dialogs'
    // draw states, the faders' drawn values.
    void CopyUpdateToDrawState();
    // Every layer frees its destroyed dialogs (those a running delivery
    // holds wait), then the widgets taken out of template instances.
    static void FreeAllDestroyed();
    // This layer's share of FreeAllDestroyed.
    void FreeDestroyed();
    // Forgets what a reset of pool under mark takes away: each dialog hears
    // it (one whose template goes is destroyed), then the destroyed dialogs
    // are freed.
    void OnMemPoolReset(const cMemPool* pool, unsigned mark) override;
    // A script action that gave a dialog its handlers, or a fader its
    // completion event, is going: every layer's dialogs (the destroyed ones
    // too) and faders forget them, so nothing runs them afterwards.
    static void ForgetHandlers(const cBaseArrayT<gcMessageHandler>* handlers);
    static void ForgetEvent(const gcEvent* event);
    // Destroys each top-level dialog whose template lies in the pool's
    // active memory (a disabled pool holds none); they wait on the
    // destroyed ring.
    void DestroyDialogsFromPool(const cMemPool* pool);

    // Queues a draw-ring change; a repeat of the last queued command is
    // merged. When the pool is empty the command is lost and the next
    // hand-over rebuilds the draw ring from the dialog rings.
    void AddDrawListCmd(gcDrawListCmdType type, gcUIDialogInstance* dialog, gcUIDialogInstance* relative);
    // Applies and empties the queue.
    void HandleDrawListCmds();

    gcUI* GetNext() const { return m_pNextUI != s_pFirst ? m_pNextUI : nullptr; }
    uint32_t GetFlags() const { return m_nFlags; }
    // The flags as the last hand-over copied them (the updating bit never):
    // the draw side reads these while Update writes the live word.
    uint32_t GetDrawFlags() const { return m_nDrawFlags; }
    bool IsUpdating() const { return (m_nFlags & kFlagUpdating) != 0; }

    gcUIDialogInstance* GetFirstDialog() const { return m_pDialogs; }
    gcUIDialogInstance* GetFirstDestroyed() const { return m_pDestroyed; }
    // The dialog that has the focus; null when none.
    gcUIDialogInstance* GetFocusedDialog() const { return m_pFocused; }
    bool HasFocusedDialog() const { return m_pFocused != nullptr; }
    // How many attached dialogs pause the game.
    int GetModalCount() const { return m_nModalDialogs; }
    // A dialog or a fader holds the game.
    bool IsPausing() const;
    // The draw ring's first dialog; null when empty.
    gcUIDialogInstance* GetFirstDrawDialog() const { return m_pFirstDraw; }
    gcDrawCmd* GetFirstDrawCmd() const { return m_pDrawCmds; }
    // Calls visit with each dialog of the draw ring, in ring order.
    template <class Visit>
    void ForEachDrawDialog(Visit visit) const;

    gcFader& GetFader(int i) { return m_faders[i]; }
    const gcFader& GetFader(int i) const { return m_faders[i]; }
    const mOCS& GetPlacement() const { return m_placement; }
    const mOCS& GetDrawPlacement() const { return m_drawPlacement; }
    const eRect& GetRect() const { return m_rect; }
    void SetRect(const eRect& rect) { m_rect = rect; }
    // The part of the rectangle that every display shows.
    const eRect& GetSafeRect() const { return m_safeRect; }
    void SetSafeRect(const eRect& rect) { m_safeRect = rect; }
    // The interface uses its whole rectangle as its safe rectangle.
    bool IsFullFrame() const { return m_bFullFrame; }
    void SetFullFrame(bool on) { m_bFullFrame = on; }
    // Something to draw: a dialog in the draw ring or a fader drawn active.
    bool HasDrawContent() const;
    // Draws the layer's drawn state at the placement: the draw depth starts
    // at 0, each dialog of the draw ring draws with the opacity, then the
    // bars fader and the screen fader over the rectangle.
    void DrawContent(eDrawContext& dc, const eCamera& camera, const mOCS& placement, float opacity = 1.0f);
    // Each dialog of the draw ring that is drawn with its textures has its
    // root widget reference them (ref) or release them.
    void RefDrawDialogTextures(eDrawContext& dc, bool ref) const;
    // The depth the dialogs draw at, advanced as each one draws.
    float GetDepth() const { return m_fDrawDepth; }
    void SetDepth(float depth) { m_fDrawDepth = depth; }
    float GetUpdateDepth() const { return m_fUpdateDepth; }

    // Some user interface shows a dialog or fader that pauses the game.
    static bool IsPausingUIUp();

    // The layer's part of the game's save, by the visitor's mode. Pass 0
    // (structure): for each saved top-level dialog bit 1 and its structure
    // record, then bit 0; restoring closes and frees every dialog first and
    // rebuilds the trees. Pass 1 (state): for each saved top-level dialog
    // bit 1, its key and its state record, then bit 0. Scripts are
    // suspended while a restore runs. A restore stops at the first record it
    // cannot take (the stream cannot be followed past it) and answers false;
    // a dialog whose state record was cut short is destroyed with its
    // children, so none is left half read.
    using cBase::Read;
    bool MemoryCardReplicateDynamic(gcReplicationVisitor& visitor, int pass);
    // The layer's record: for each saved dialog of the focus ring, from the
    // focused one on, bit 1 and its key, then bit 0; the bars fader, then the
    // screen fader.
    void Write(cOutStream& stream) const;
    // Restores the record with scripts suspended: each named dialog of this
    // layer not yet in the focus ring is appended to it (the first into an
    // empty ring takes the focus); the faders are taken only when both read
    // whole. False when the stream ran out or more than kMaxSavedFocus
    // entries followed.
    bool Read(cInStream& stream);
    static constexpr int kMaxSavedFocus = 1024;

    // Main-thread counts since start-up, for reports: dialogs opened by
    // OpenDialog, dialogs whose close completed, and focus moves between
    // the widgets of a dialog.
    static uint32_t s_nDialogsOpened;
    static uint32_t s_nDialogsClosed;
    static uint32_t s_nFocusChanges;

    static gcUI* s_pFirst;
    static gcUI* s_pCurrent;
    static int s_nSystemModalDialogs;
    static gcUI s_fullscreenUI;
    static gcDrawCmd s_drawCmds[kNumDrawCmds];
    static gcDrawCmd* s_pFirstFreeDrawCmd;
    static int s_nAllocatedDrawCmds;

private:
    friend class gcUIDialogInstance;
    friend struct gcUIRings;

    // Sets s_pCurrent for a scope and restores it.
    class gcSetCurrent
    {
    public:
        explicit gcSetCurrent(gcUI* ui) : m_pSaved(s_pCurrent) { s_pCurrent = ui; }
        ~gcSetCurrent() { s_pCurrent = m_pSaved; }
        gcSetCurrent(const gcSetCurrent&) = delete;
        gcSetCurrent& operator=(const gcSetCurrent&) = delete;

    private:
        gcUI* m_pSaved;
    };

    // Copies the top-level ring into out (at most kMaxDialogs); the count.
    int SnapshotDialogs(gcUIDialogInstance** out) const;
    int CountDialogs() const;
    // Message 24 or 25 to the dialog, self the dialog, cleared stack data.
    static void SendFocusMessage(gcUIDialogInstance* dialog, int message);
    // The dialog is deleted inside a block scope over its own memory.
    static void DeleteDialog(gcUIDialogInstance* dialog);
    // The draw ring made again from the dialog rings, the drawn bytes from
    // the live children that hide their parents.
    void RebuildDrawRing();
    void CancelDrawCmdsOf(const gcUIDialogInstance* dialog);
    // Puts the owning UI geom on its world's state-changed list.
    void NotifyGeom() const;
    // The two passes of a restore from stream.
    bool RestoreDynamic(cInStream& stream, int pass);

    gcFader m_faders[kNumFaders];
    uint32_t m_nFlags = 0;
    mOCS m_placement = mOCS::Identity();
    gcUI* m_pPrevUI = nullptr;
    gcUI* m_pNextUI = nullptr;
    gcUIDialogInstance* m_pDialogs = nullptr;
    gcUIDialogInstance* m_pDestroyed = nullptr;
    gcUIDialogInstance* m_pFocused = nullptr;
    int m_nModalDialogs = 0;
    eRect m_rect;
    eRect m_safeRect;
    mOCS m_drawPlacement = mOCS::Identity();
    uint32_t m_nDrawFlags = 0;
    float m_fDrawDepth = 0.0f;
    gcUIDialogInstance* m_pFirstDraw = nullptr;
    gcDrawCmd* m_pDrawCmds = nullptr;
    float m_fUpdateDepth = 0.0f;
    // A command was lost to an empty pool: the next hand-over rebuilds.
    bool m_bDrawRingLost = false;
    bool m_bFullFrame = false;
};

// The rings of the dialogs and the command queue, by the links each uses.
struct gcUIRings
{
    using UI = cRing<gcUI, &gcUI::m_pNextUI, &gcUI::m_pPrevUI>;
    using Sibling = cRing<gcUIDialogInstance, &gcUIDialogInstance::m_pNext, &gcUIDialogInstance::m_pPrev>;
    using Focus = cRing<gcUIDialogInstance, &gcUIDialogInstance::m_pFocusNext, &gcUIDialogInstance::m_pFocusPrev>;
    using Destroyed =
        cRing<gcUIDialogInstance, &gcUIDialogInstance::m_pDestroyedNext, &gcUIDialogInstance::m_pDestroyedPrev>;
    using Draw = cRing<gcUIDialogInstance, &gcUIDialogInstance::m_pDrawNext, &gcUIDialogInstance::m_pDrawPrev>;
    using Cmd = cRing<gcUI::gcDrawCmd, &gcUI::gcDrawCmd::m_pNext, &gcUI::gcDrawCmd::m_pPrev>;

    // Calls f with each member of the sibling ring from head, in ring
    // order; f may unlink the member it is given.
    template <class F>
    static void ForEachSibling(gcUIDialogInstance* head, F f)
    {
        for (gcUIDialogInstance* d = head; d;)
        {
            gcUIDialogInstance* next = d->m_pNext != head ? d->m_pNext : nullptr;
            f(d);
            d = next;
        }
    }
};

template <class Visit>
void gcUI::ForEachDrawDialog(Visit visit) const
{
    for (gcUIDialogInstance* dialog = m_pFirstDraw; dialog;)
    {
        gcUIDialogInstance* next = dialog->GetDrawNext();
        visit(dialog);
        dialog = next != m_pFirstDraw ? next : nullptr;
    }
}
