#pragma once
// A dialog: a UI template instance shown on screen on its own, which may be
// attached to another dialog. So far the attachment and what the wait loops
// and the game's error handling call; its widgets, state, drawing and
// closing handlers come with the user interface.
#include "core/cTimeValue.h"
#include "game/ui/gcUITemplateInstance.h"

class eDrawContext;

class gcUIDialogInstance : public gcUITemplateInstance
{
    C_REFLECTED_CLASS(gcUIDialogInstance, gcUITemplateInstance)
public:
    explicit gcUIDialogInstance(cBase* owner = nullptr) : gcUITemplateInstance(owner) {}

    // The dialog this one is attached to; null when it is not attached.
    gcUIDialogInstance* GetParentDialog() const { return m_parent; }
    void AttachTo(gcUIDialogInstance* parent) { m_parent = parent; }
    void Detach() { m_parent = nullptr; }

    void Update(cTimeValue) {}
    // The dialog's own state update, once a frame after the exit test.
    virtual void UpdateState() {}
    void Draw(eDrawContext&) {}
    // The closing path: the dialog closes itself and runs its closing
    // handlers (none are given by the runtime).
    void OnClosed() {}

private:
    gcUIDialogInstance* m_parent = nullptr;
};
