#pragma once
// A user interface: the dialogs open on one screen area. The full-screen
// user interface (s_fullscreenUI) shows the front end and the dialogs of
// the wait loops; every user interface is linked in one list from s_pFirst.
// So far what the frame loops and the game ask of them; dialogs, focus
// handling, drawing and pausing come with the user interface.
#include "core/cTimeValue.h"

class cMemPool;
class gcUIDialogInstance;
class gcUITemplate;

class gcUI
{
public:
    gcUI();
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
    // Deletes the dialogs closed during the frame.
    void DeleteDestroyedDialogs() {}
    // Lets go of what a reset of pool under mark deletes.
    void OnMemPoolReset(const cMemPool*, unsigned) {}

    gcUI* GetNext() const { return m_pNext; }

    // Some user interface shows a dialog or fader that pauses the game.
    static bool IsPausingUIUp();
    // Frees the user interfaces destroyed since the last call.
    static void FreeAllDestroyed() {}
    // Every user interface deletes its destroyed dialogs.
    static void DeleteAllDestroyedDialogs();

    static gcUI* s_pFirst;
    static gcUI* s_pCurrent;
    static gcUI s_fullscreenUI;

private:
    gcUI* m_pNext = nullptr;
    gcUIDialogInstance* m_pFocused = nullptr;
    int m_nPausingDialogs = 0;
};
