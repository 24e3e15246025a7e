#pragma once
// A dialog open on a user interface. So far what the wait loops and the
// game's error handling call; its widgets, state, drawing and closing
// handlers come with the user interface.
#include "core/cTimeValue.h"

class eDrawContext;

class gcUIDialogInstance
{
public:
    void Update(cTimeValue) {}
    // The dialog's own state update, once a frame after the exit test.
    virtual void UpdateState() {}
    void Draw(eDrawContext&) {}
    // The closing path: the dialog closes itself and runs its closing
    // handlers (none are given by the runtime).
    void OnClosed() {}
    virtual ~gcUIDialogInstance() = default;
};
