#pragma once
// One dialog of the full-screen interface shown in frames of its own while a
// long operation blocks the frame loop (a cinematic skip, loading): made on
// the operation's stack, drawn now and then, closed when the scope ends.
class gcUIDialogInstance;
class gcUITemplate;

class gcUIStackDialog
{
public:
    // Opens the template's dialog in the full-screen interface, unfocused
    // and kept out of the save state. A missing template or a refused
    // opening leaves no dialog: frames are then drawn empty.
    gcUIStackDialog(gcUITemplate* dialogTemplate, bool flushAtEnd);
    // Closes the dialog in the full-screen interface, then flushes the
    // video output when asked.
    ~gcUIStackDialog();
    gcUIStackDialog(const gcUIStackDialog&) = delete;
    gcUIStackDialog& operator=(const gcUIStackDialog&) = delete;

    // One frame: cleared, the dialog's state handed over and drawn alone,
    // shown. Nothing when the frame cannot begin.
    void Draw();

    gcUIDialogInstance* GetDialog() const { return m_pDialog; }

private:
    gcUIDialogInstance* m_pDialog = nullptr;
    bool m_bFlushAtEnd = false;
};
