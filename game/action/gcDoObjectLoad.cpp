/*
 * Evaluate picks the operation and hands its work to the running map, if there is one. Queueing is
 * the longest path: Queue goes from the table to a row, a column and the GUID in that cell, and
 * gives up silently at the first step that fails. Since the result is 1.0 in every case, a script
 * cannot learn from it whether anything was queued.
 */
#include "game/action/gcDoObjectLoad.h"

#include "core/cSaturate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/ref/gcTableColumn.h"
#include "game/ref/gcTableTemplate.h"
#include "game/runtime/gcMap.h"

C_REFLECTED_TYPE(gcDoObjectLoad, "Object Load", 0x24A, &gcDoObjectLoad::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoObjectLoad::s_members[] = {
    gcNodeField<&gcDoObjectLoad::m_nOperation>(),
    gcNodeField<&gcDoObjectLoad::m_table>(),
    gcNodeField<&gcDoObjectLoad::m_row>(),
    gcNodeField<&gcDoObjectLoad::m_column>(),
    gcNodeField<&gcDoObjectLoad::m_group>(2),
    gcNodeField<&gcDoObjectLoad::m_entity>(3),
};
// The walk goes in declaration order: table, group, row, column, entity.
constinit const uint8_t kObjectLoadWalk[] = {0, 1, 4, 2, 3, 5};
// The walk array holds indices into s_members, whose order is that of the stored record: its third
// entry, 4, is m_group. Reordering s_members means renumbering the array.
constinit const gcNodeDescription gcDoObjectLoad::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 3), s_members, kObjectLoadWalk);
GC_NODE_FRAME_DEFINE(gcDoObjectLoad, gcAction)

gcTableTemplate* gcDoObjectLoad::GetTable() const
{
    // Fetched through the untyped base handle, because the object may be of another type; the cast
    // is made only after IsA has confirmed a table.
    cObject* object = m_table.cHandle::Get();
    return object && object->IsA(gcTableTemplate::Type()) ? static_cast<gcTableTemplate*>(object) : nullptr;
}

void gcDoObjectLoad::Queue() const
{
    const gcTableTemplate* table = GetTable();
    if (!table)
        return;
    const int32_t row = cFloatToInt(m_row.Evaluate());
    // The test sees the truncated number: with 10 rows, 9.7 becomes row 9 and passes, while 10.0
    // is refused.
    if (row < 0 || row >= table->GetNumRows())
        return;
    const gcTableColumn* column = table->GetColumn(cFloatToInt(m_column.Evaluate()));
    if (!column)
        return;
    cGUID guid;
    column->Get(row, &guid);
    gcMap* map = gcMap::s_pMap;
    // A cell holding the default GUID names no template, so nothing is queued for it.
    if (guid == cGUID() || !map)
        return;
    map->LoadObjectBackgroundAdd(cFloatToInt(m_group.Evaluate()), gcEntityTemplate::Type(), guid);
}

float gcDoObjectLoad::Evaluate() const
{
    switch (m_nOperation)
    {
    case kQueue:
        Queue();
        break;
    case kDeleteGroup:
    {
        gcEntity* entity = m_entity.Get(false);
        if (gcMap* map = gcMap::s_pMap)
            map->ScheduleDynamicallyLoadedObjectsDeletion(cFloatToInt(m_group.Evaluate()), entity);
        break;
    }
    case kBeginBatch:
    {
        gcEntity* entity = m_entity.Get(false);
        if (gcMap* map = gcMap::s_pMap)
            map->LoadObjectBackgroundBegin(entity);
        break;
    }
    case kEndBatch:
        if (gcMap* map = gcMap::s_pMap)
            map->LoadObjectBackgroundEnd();
        break;
    default:
        break;
    }
    return 1.0f;
}
