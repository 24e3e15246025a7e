#pragma once
// A stored, shared arrangement of placeable things ("PrefabTemplates",
// "pft"; a file of its own): the ordered entries, each naming an entity,
// static-model or light template and its frame relative to the origin.
// Prefabs place it; the template itself places nothing.
#include "core/cBaseArray.h"
#include "core/cObject.h"
#include "game/runtime/gcPrefabEntry.h"
#include "game/script/gcGroupT.h"

class gcPrefabTemplate : public cObject
{
    C_REFLECTED_CLASS(gcPrefabTemplate, cObject)
public:
    static constexpr unsigned kVersion = 1;

    explicit gcPrefabTemplate(cBase* owner = nullptr) : cObject(owner), m_entries(this) {}
    ~gcPrefabTemplate() override { m_entries.RemoveAll(); }

    // The cObject part and the entries; then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and copies of the source's entries.
    void AssignCopy(const cBase* source) override;
    // The cObject part, then each entry.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    const cBaseArrayT<gcPrefabEntry>& GetEntries() const { return m_entries; }
    cBaseArrayT<gcPrefabEntry>& GetEntries() { return m_entries; }

private:
    cBaseArrayT<gcPrefabEntry> m_entries;
};

GC_GROUP_CLASS(gcPrefabTemplateGroup, gcPrefabTemplate)
