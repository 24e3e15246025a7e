#pragma once
// The dynamic geoms a query skips: at most 8 entries, further ones dropped.
// An entry names a geom, optionally only one of its colliders, and whether
// geoms hanging below it (its attachments) are skipped with it.
class eDynamicGeom;

class eCollisionIgnore
{
public:
    static constexpr int kMaxEntries = 8;

    struct Entry
    {
        const eDynamicGeom* geom;
        int colliderIndex; // -1: the whole geom
        bool attachments;
    };

    void AddIgnoreGeom(const eDynamicGeom* geom, bool attachments, int colliderIndex);
    // True when the geom is wholly ignored by the first entry that matches
    // it (itself, or with attachments any geom it hangs below). An entry
    // naming one collider gives that index through colliderIndex (when
    // given) and the answer false; colliderIndex is -1 otherwise.
    bool IsGeomIgnored(const eDynamicGeom* geom, int* colliderIndex) const;

    int GetCount() const { return m_count; }
    const Entry& GetEntry(int i) const { return m_entries[i]; }

private:
    Entry m_entries[kMaxEntries] = {};
    int m_count = 0;
};
