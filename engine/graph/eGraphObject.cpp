#include "engine/graph/eGraphObject.h"

#include "core/cReadBlock.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"

C_REFLECTED_TYPE(eGraphObject, "Graph Object", 0x00000008, nullptr, "Graphs", "gr", 5)

eGraphObject::~eGraphObject() = default;

eGraph* eGraphObject::GetEmbeddedGraph()
{
    if (IsA(eDataGraphObject::Type()))
        return &static_cast<eDataGraphObject*>(this)->m_graph;
    if (IsA(eColorGraphObject::Type()))
        return &static_cast<eColorGraphObject*>(this)->m_graph;
    return nullptr;
}

bool eGraphObject::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    bool ok = (version == 1 || version == 2) && cObject::Read(file, pool);
    if (ok && version == 1)
    {
        // Old files keep the curve's keys here, with word-sized curve types
        // and no looping flag.
        if (eGraph* graph = GetEmbeddedGraph())
            ok = graph->ReadKeys(block, true);
    }
    if (!ok)
        block.Skip();
    return ok;
}

void eGraphObject::AssignCopy(const cBase* source)
{
    // The object part: its name and assigned flag (identity and
    // registration stay).
    cObject::AssignCopy(source);
}
