/*
 * Keeps a short list of geoms to skip and answers each lookup from the first entry that matches,
 * so the order of adding matters.
 */
#include "engine/physics/eCollisionIgnore.h"

#include "engine/geom/eDynamicGeom.h"

void eCollisionIgnore::AddIgnoreGeom(const eDynamicGeom* geom, bool attachments, int colliderIndex)
{
    if (m_count >= kMaxEntries)
        return;
    m_entries[m_count++] = Entry{geom, colliderIndex, attachments};
}

bool eCollisionIgnore::IsGeomIgnored(const eDynamicGeom* geom, int* colliderIndex) const
{
    if (colliderIndex)
        *colliderIndex = -1;
    for (int i = 0; i < m_count; ++i)
    {
        const Entry& e = m_entries[i];
        bool match = geom == e.geom;
        if (e.attachments)
            for (const eDynamicGeom* g = geom ? geom->GetParent() : nullptr; g && !match; g = g->GetParent())
                match = g == e.geom;
        if (!match)
            continue;
        // A caller that passes no pointer cannot be told of a single collider, so for it the whole
        // geom counts as ignored.
        if (e.colliderIndex == -1 || !colliderIndex)
            return true;
        *colliderIndex = e.colliderIndex;
        return false;
    }
    return false;
}
