#include "engine/graph/eDataGraphObject.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eDataGraphObject, "Data Graph Object", 0x0000000D, &eDataGraphObject::New, "DataGraphs", "dgr", 5)

eDataGraphObject::~eDataGraphObject() = default;

bool eDataGraphObject::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    if ((version != 1 && version != 2) || !eGraphObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    if (version == 1)
    {
        if (!eGraph::ReadFloats(block, m_graph.m_values))
        {
            block.Skip();
            return false;
        }
        return true;
    }
    // A rejected curve block leaves the curve as it was; the object loads.
    m_graph.Read(file, pool);
    return true;
}

void eDataGraphObject::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    eGraphObject::VisitReferences(mark, from, callback, user, pass);
    // The embedded curve is owned, not stored: it is always walked (it holds
    // no references of its own).
    m_graph.VisitReferences(mark, this, callback, user, pass);
}

void eDataGraphObject::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    eGraphObject::AssignCopy(source);
    const eDataGraph& g = static_cast<const eDataGraphObject*>(source)->m_graph;
    m_graph.m_xValues = g.m_xValues;
    m_graph.m_curveTypes = g.m_curveTypes;
    m_graph.m_loopRegions = g.m_loopRegions;
    m_graph.m_values = g.m_values;
    m_graph.m_bLooping = g.m_bLooping;
}
