#pragma once
// A user interface: the dialogs open on one screen area. The full-screen
// user interface (s_fullscreenUI) shows the front end and the dialogs of
// the wait loops; every user interface is linked in one list from s_pFirst.
// So far what the frame loops and the game ask of them; dialogs, focus
// handling, drawing and pausing come with the user interface.
#include "core/cTimeValue.h"
#include "engine/render/eRect.h"
#include "game/ui/gcUIDialogInstance.h"
#include "math/mOCS.h"

class cBase;
class cMemPool;
class eCamera;
class eDrawContext;
class gcUIDialogInstance;
class gcUITemplate;

class gcUI
{
public:
    // A full-screen fade over the interface's area.
    class gcFader
    {
    public:
        bool IsActive() const { return m_bActive; }
        void SetActive(bool active) { m_bActive = active; }
        // Draws the fade; its colour and timing come with the faders.
        void Draw(eDrawContext&, const eCamera&, const mOCS&, const eRect&, bool) {}

    private:
        bool m_bActive = false;
    };
    static constexpr int kNumFaders = 2;

    // owner: the object that shows the interface (a viewport, a UI geom),
    // null for the full-screen interface and those built on the stack.
    explicit gcUI(cBase* owner = nullptr);
    ~gcUI();
    gcUI(const gcUI&) = delete;
    gcUI& operator=(const gcUI&) = delete;

    // Opens a dialog of the template; the new dialog, or null when none
    // could be made (a template without content makes none).
    gcUIDialogInstance* OpenDialog(gcUITemplate* dialogTemplate);
    // The dialog that has the focus; null when none.
    gcUIDialogInstance* GetFocusedDialog() const { return m_pFocused; }
    bool HasFocusedDialog() const { return m_pFocused != nullptr; }
    void SetFocusedDialog(gcUIDialogInstance* dialog) { m_pFocused = dialog; }
    // How many open dialogs pause the game.
    int GetPausingDialogCount() const { return m_nPausingDialogs; }
    void SetPausingDialogCount(int count) { m_nPausingDialogs = count; }
    // A dialog that pauses the game is open (faders come with the user
    // interface's content).
    bool IsPausing() const { return m_nPausingDialogs > 0; }

    // Applies the queued draw-list commands (the draw state).
    void CopyUpdateToDrawState() {}
    // Advances the dialogs and faders by the step under the transform; the
    // dialogs' update comes with the user interface.
    void Update(cTimeValue, const mOCS&, bool) {}
    // Runs the draw-list commands queued during the update (with this as
    // the current user interface); they come with the user interface.
    void HandleDrawListCmds() {}
    // Deletes the dialogs closed during the frame.
    void DeleteDestroyedDialogs() {}
    // Lets go of what a reset of pool under mark deletes.
    void OnMemPoolReset(const cMemPool*, unsigned) {}

    gcUI* GetNext() const { return m_pNext; }
    cBase* GetOwner() const { return m_pOwner; }
    void SetOwner(cBase* owner) { m_pOwner = owner; }

    // The draw ring: the dialogs the render thread draws, in order; the
    // copy step builds it. Null when empty.
    gcUIDialogInstance* GetFirstDrawDialog() const { return m_pFirstDraw; }
    // Makes dialog (in no ring) the last of the draw ring.
    void AddToDrawRing(gcUIDialogInstance* dialog);
    void ClearDrawRing() { m_pFirstDraw = nullptr; }
    // Calls visit with each dialog of the draw ring, in ring order.
    template <class Visit>
    void ForEachDrawDialog(Visit visit) const;

    gcFader& GetFader(int i) { return m_faders[i]; }
    const gcFader& GetFader(int i) const { return m_faders[i]; }
    const mOCS& GetPlacement() const { return m_placement; }
    const eRect& GetRect() const { return m_rect; }
    void SetRect(const eRect& rect) { m_rect = rect; }
    // The part of the rectangle that every display shows.
    const eRect& GetSafeRect() const { return m_safeRect; }
    void SetSafeRect(const eRect& rect) { m_safeRect = rect; }
    // The interface uses its whole rectangle as its safe rectangle.
    bool IsFullFrame() const { return m_bFullFrame; }
    void SetFullFrame(bool on) { m_bFullFrame = on; }
    // Something to draw: a dialog in the draw ring or an active fader.
    bool HasDrawContent() const;
    // Each dialog of the draw ring that is drawn with its textures has its
    // root widget reference them (ref) or release them.
    void RefDrawDialogTextures(eDrawContext& dc, bool ref) const;
    // The depth the dialogs draw at, advanced as each one draws.
    float GetDepth() const { return m_fDepth; }
    void SetDepth(float depth) { m_fDepth = depth; }

    // Some user interface shows a dialog or fader that pauses the game.
    static bool IsPausingUIUp();
    // Frees what was destroyed during the update once drawing is done: the
    // widgets taken out of template instances (the destroyed dialogs come
    // with the dialogs).
    static void FreeAllDestroyed();
    // Every user interface deletes its destroyed dialogs.
    static void DeleteAllDestroyedDialogs();

    static gcUI* s_pFirst;
    static gcUI* s_pCurrent;
    static gcUI s_fullscreenUI;

private:
    cBase* m_pOwner = nullptr;
    gcUI* m_pNext = nullptr;
    gcUIDialogInstance* m_pFocused = nullptr;
    int m_nPausingDialogs = 0;
    gcUIDialogInstance* m_pFirstDraw = nullptr;
    gcFader m_faders[kNumFaders];
    mOCS m_placement = mOCS::Identity();
    eRect m_rect;
    float m_fDepth = 0.0f;
    eRect m_safeRect;
    bool m_bFullFrame = false;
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
