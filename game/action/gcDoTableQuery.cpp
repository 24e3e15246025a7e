/*
 * Resolves a table template and passes the sort arrays and the three events to its Query. Older
 * blocks fill m_oldTable instead of m_table; Convert then moves that handle into the reference, so
 * Evaluate needs to look at m_table alone.
 */
#include "game/action/gcDoTableQuery.h"

C_REFLECTED_TYPE(gcDoTableQuery, "Table Query", 0x21A, &gcDoTableQuery::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoTableQuery::s_members[] = {
    gcNodeField<&gcDoTableQuery::m_oldTable>(1, 2),
    gcNodeField<&gcDoTableQuery::m_table>(3),
    gcNodeField<&gcDoTableQuery::m_columns>(),
    gcNodeField<&gcDoTableQuery::m_directions>(),
    gcNodeField<&gcDoTableQuery::m_filter>(),
    gcNodeField<&gcDoTableQuery::m_postFilter>(),
    gcNodeField<&gcDoTableQuery::m_compare>(2),
};
// A version-1 block holds no compare event, so m_compare stays as constructed.
constinit const gcNodeDescription gcDoTableQuery::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 3), s_members, nullptr, nullptr, &gcDoTableQuery::Convert);
GC_NODE_FRAME_DEFINE(gcDoTableQuery, gcAction)

void gcDoTableQuery::Convert(cBase& node, uint32_t version)
{
    if (version >= 3)
        return;
    auto& action = static_cast<gcDoTableQuery&>(node);
    gcTakeOldTableHandle(action.m_oldTable, action.m_table);
}

float gcDoTableQuery::Evaluate() const
{
    gcTableTemplate* table = m_table.Get(true);
    if (!table)
        return 0.0f;
    // The 1.0 that follows also covers a query that selects no rows.
    table->Query(m_columns, m_directions, m_filter, m_postFilter, m_compare);
    return 1.0f;
}
