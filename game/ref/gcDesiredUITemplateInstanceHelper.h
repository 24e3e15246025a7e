#pragma once
// The selection of a UI template instance or dialog instance: an object from
// the running frame (or the explicit instance, source 7; the numbering of
// gcDesiredObjectHelper::gcPrimary) and whether to take the found instance's
// parent instead.
//
// Stored form: a nested block of any version; from version 4 an 8-bit
// source and an 8-bit parent value, below 4 a 32-bit source whose low byte
// is kept (the parent value stays); then the explicit instance as a stored
// handle.
#include "core/cHandle.h"

#include <cstdint>

class cBase;
class cReadBlock;
class gcUIDialogInstance;
class gcUITemplateInstance;

struct gcDesiredUITemplateInstanceHelper
{
    int8_t m_source = 1;
    // 1: the found instance's parent; any other value: the instance itself.
    int8_t m_parent = 0;
    cHandle m_explicit;

    // False, with the selection unchanged, when the data ends early.
    bool Read(cReadBlock& block);
    // A template instance found as the object of the source (the instance
    // that owns a widget found there), with the parent rule: a dialog's
    // parent is the dialog it is attached to, an instance shown by a template
    // widget the instance owning that widget; others stay. Null when none.
    gcUITemplateInstance* Get(bool flag) const;
    // As Get, but for a widget the dialog that shows it; only a dialog
    // instance is answered.
    gcUIDialogInstance* GetDialog(bool flag) const;

private:
    cBase* GetStart() const;
};
