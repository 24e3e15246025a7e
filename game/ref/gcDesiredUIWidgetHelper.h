#pragma once
// The selection of a widget instance: either a named widget of a UI template
// (source 7: the template and the widget's sub-handle, 0x7FFFFFFF for the
// root widget), looked up in a given template instance, or the widget an
// object of the running frame gives (the numbering of
// gcDesiredObjectHelper::gcPrimary), then optionally a widget related to it:
//
//   0 "<Self>"  1 "<Parent>"  2 "<Template>" (always none)  3 "<Container>"
//   4 "<FirstChild>"  5 "<PrevSibling>"  6 "<NextSibling>"  other "???"
//
// Stored form: a nested block of any version; below version 2 a 32-bit
// source whose low byte is kept (relation 0), from version 2 an 8-bit source
// and an 8-bit relation; then the template as a stored handle and the 32-bit
// widget sub-handle.
#include "core/cHandle.h"

#include <cstdint>

class cReadBlock;
class cType;
class gcUITemplateInstance;
class gcUIWidgetInstance;

struct gcDesiredUIWidgetHelper
{
    int8_t m_source = 1;
    int8_t m_relation = 0;
    cHandle m_template;
    uint32_t m_widget = 0;

    // False, with the selection unchanged, when the data ends early.
    bool Read(cReadBlock& block);
    // The selected widget instance when its class is type or derives from
    // it, else null. instance is used only for a named widget, which needs
    // an instance of exactly the named template. The flag changes nothing.
    gcUIWidgetInstance* Get(gcUITemplateInstance* instance, const cType* type, bool flag) const;

    // The script text of a relation.
    static const char* GetRelationText(int relation);
};
