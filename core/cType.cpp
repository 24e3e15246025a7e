/*
 * Keeps type records in a fixed array, links each into its parent's ring of children and finds
 * them by id through a separate pointer table. Register appends to that table and marks it
 * unsorted; the next Register or Find sorts it before searching. Only pointers are sorted, so
 * record addresses stay valid.
 */
#include "core/cType.h"

#include <algorithm>

namespace
{
// Constant-initialised, so registrations from any static initialiser find it ready.
constinit cTypeRegistry s_registry;
} // namespace

cTypeRegistry& cTypeRegistry::Global()
{
    return s_registry;
}

void cType::Initialize(const char* className, const char* displayName, unsigned id, const cType* parent,
                       cFactoryFunc factory, const char* dataDirectory, const char* extension, unsigned flags)
{
    cType* up = const_cast<cType*>(parent);
    m_className = className;
    m_displayName = displayName;
    m_id = id;
    m_parent = up;
    m_factory = factory;
    // The parent's values are copied now, so its record must already be filled in.
    m_dataDirectory = dataDirectory ? dataDirectory : (up ? up->m_dataDirectory : nullptr);
    m_extension = extension ? extension : (up ? up->m_extension : nullptr);
    m_flags |= flags ? flags : (up ? up->m_flags : 0);
    m_firstChild = nullptr;
    // A ring of one: a walk over siblings ends on returning to its start, not on null.
    m_prevSibling = m_nextSibling = this;
    if (!up)
        return;
    if (!up->m_firstChild)
    {
        up->m_firstChild = this;
        return;
    }
    // Insert before the first child: at the end of the ring.
    cType* first = up->m_firstChild;
    // With children A and B, a new C gets next A and previous B; then B's next and A's previous
    // become C. A's previous link is overwritten last because it is the way to B.
    m_nextSibling = first;
    m_prevSibling = first->m_prevSibling;
    first->m_prevSibling->m_nextSibling = this;
    first->m_prevSibling = this;
}

void cTypeRegistry::Sort()
{
    if (m_isSorted)
        return;
    if (m_count >= 2)
        std::sort(m_sorted, m_sorted + m_count, [](const cType* a, const cType* b) { return a->m_id < b->m_id; });
    m_isSorted = true;
}

const cType* cTypeRegistry::Search(unsigned id) const
{
    // A match can only lie in [lo, hi). With ids 10, 20, 30, a search for 30 probes index 1, then
    // 2.
    int lo = 0;
    int hi = m_count;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const unsigned midId = m_sorted[mid]->m_id;
        if (midId == id)
            return m_sorted[mid];
        if (midId < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

const cType* cTypeRegistry::Register(const char* className, const char* displayName, unsigned id,
                                     const cType* parent, cFactoryFunc factory, const char* dataDirectory,
                                     const char* extension, unsigned flags)
{
    // The limit is tested before the id: once full, every call answers null.
    if (m_count >= cType::kMaxTypes)
        return nullptr;
    Sort();
    if (const cType* existing = Search(id))
        return existing;
    // The new pointer goes at the end, whatever its id, so the order no longer holds.
    m_isSorted = false;
    cType* record = &m_types[m_count];
    m_sorted[m_count] = record;
    ++m_count;
    record->Initialize(className, displayName, id, parent, factory, dataDirectory, extension, flags);
    return record;
}

const cType* cTypeRegistry::Find(unsigned id)
{
    Sort();
    return Search(id);
}

const cType* cType::InitializeType(const char* className, const char* displayName, unsigned id,
                                   const cType* parent, cFactoryFunc factory, const char* dataDirectory,
                                   const char* extension, unsigned flags)
{
    return s_registry.Register(className, displayName, id, parent, factory, dataDirectory, extension, flags);
}

const cType* cType::GetTypeFromId(unsigned id, bool)
{
    return s_registry.Find(id);
}

int cType::GetTypeCount()
{
    return s_registry.GetCount();
}
