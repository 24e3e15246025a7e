#include "engine/graph/eColorGraphObject.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eColorGraphObject, "Color Graph Object", 0x00000015, &eColorGraphObject::New, "ColorGraphs", "cgr", 5)

eColorGraphObject::~eColorGraphObject() = default;

bool eColorGraphObject::Read(cFile& file, cMemPool* pool)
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
        if (!eColorGraph::ReadColors(block, m_graph.m_colors))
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

void eColorGraphObject::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    eGraphObject::VisitReferences(mark, from, callback, user, pass);
    // The embedded curve is owned, not stored: it is always walked (it holds
    // no references of its own).
    m_graph.VisitReferences(mark, this, callback, user, pass);
}

void eColorGraphObject::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    eGraphObject::AssignCopy(source);
    const eColorGraph& g = static_cast<const eColorGraphObject*>(source)->m_graph;
    m_graph.m_xValues = g.m_xValues;
    m_graph.m_curveTypes = g.m_curveTypes;
    m_graph.m_loopRegions = g.m_loopRegions;
    m_graph.m_colors = g.m_colors;
    m_graph.m_bLooping = g.m_bLooping;
}
