#pragma once
// What the table values share: version-1 blocks name the table by a plain
// handle, which becomes the reference's explicit object.
#include "core/cHandle.h"
#include "game/ref/gcDesiredTableTemplate.h"

inline void gcValTakeOldTable(cHandleT<gcTableTemplate>& oldTable, gcDesiredTableTemplate& table)
{
    gcDesiredTableTemplateHelper& selection = table.GetHelper();
    selection.m_primary = gcDesiredObjectHelper::kExplicit;
    selection.m_explicit = oldTable;
    oldTable.Empty();
}
