/*
 * Takes a material value from a curve, evaluated at the material time in the draw context. The
 * template handles reading, copying and reference visiting for the graph handle, and the two
 * concrete kinds differ in how they turn the evaluated result into one constant.
 */
#include "engine/material/eMaterialPropertyGraph.h"

#include "core/cReadBlock.h"
#include "engine/render/eDrawContext.h"

C_REFLECTED_TYPE(eMaterialPropertyDataGraph, "Data Graph", 0x2972FEE0, &eMaterialPropertyDataGraph::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(eMaterialPropertyColorGraph, "Color Graph", 0xF0EC85B0, &eMaterialPropertyColorGraph::New, nullptr,
                 nullptr, 0)

template <class GraphObject>
bool eMaterialPropertyGraphT<GraphObject>::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    // The handle is read only once the header has succeeded; a failure of either ends in Fail.
    if (!ReadHeader(block, file, 0) || !block.Read(m_graph))
        return Fail(block);
    return true;
}

template <class GraphObject>
void eMaterialPropertyGraphT<GraphObject>::AssignCopy(const cBase* source)
{
    // GetType gives the concrete kind, as the template has no reflected type, so a data graph is
    // not copied into a colour graph.
    if (!source || !source->IsA(this->GetType()))
        return;
    const auto* from = static_cast<const eMaterialPropertyGraphT*>(source);
    CopyHeader(*from);
    m_graph = from->m_graph;
}

template <class GraphObject>
void eMaterialPropertyGraphT<GraphObject>::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback,
                                                           void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // The property passes itself, not from, as the holder of the graph.
    cObject::VisitReference(m_graph.Get(), mark, this, callback, user, pass);
}

// The template's members are defined in this source file, so another graph kind needs its own
// instantiation here.
template class eMaterialPropertyGraphT<eDataGraphObject>;
template class eMaterialPropertyGraphT<eColorGraphObject>;

eMaterialPropertyDataGraph::~eMaterialPropertyDataGraph() = default;
eMaterialPropertyColorGraph::~eMaterialPropertyColorGraph() = default;

int eMaterialPropertyDataGraph::ComputeConstants(const eDrawContext& dc, const eCamera&, int,
                                                 tConstant out[kMaxConstants]) const
{
    const eDataGraphObject* object = m_graph.Get();
    // Returning 0 leaves out untouched.
    if (!object)
        return 0;
    // A curve value of 0.5 is written as (0.5, 0, 0, 0).
    out[0][0] = object->m_graph.EvaluateLooped(dc.m_materialConstant.x);
    out[0][1] = out[0][2] = out[0][3] = 0.0f;
    return 1;
}

int eMaterialPropertyColorGraph::ComputeConstants(const eDrawContext& dc, const eCamera&, int,
                                                  tConstant out[kMaxConstants]) const
{
    const eColorGraphObject* object = m_graph.Get();
    if (!object)
        return 0;
    object->m_graph.EvaluateLooped(dc.m_materialConstant.x).GetRGBA(out[0]);
    return 1;
}
