#pragma once
// A reference to a table template (gcTableTemplate), resolved from the running frame, the
// explicit object or an owned relationship. Default source: parameter object 0.
// Reference block version 1.
#include "game/ref/gcTableTemplate.h"
#include "game/ref/gcDesiredObjectT.h"
#include "core/cHandle.h"

GC_DESIRED_OBJECT_CLASS(gcDesiredTableTemplate, gcTableTemplate, gcDesiredObjectHelper::kParam0, (1u << 1), false)

// Old blocks name the table by a plain handle: it becomes the reference's
// explicit object and the handle is emptied.
inline void gcTakeOldTableHandle(cHandleT<gcTableTemplate>& oldTable, gcDesiredTableTemplate& table)
{
    gcDesiredTableTemplateHelper& selection = table.GetHelper();
    selection.m_primary = gcDesiredObjectHelper::kExplicit;
    selection.m_explicit = oldTable;
    oldTable.Empty();
}
