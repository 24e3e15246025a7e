#pragma once
// Curves that animate a material value over the material time, looped over
// the curve's keys: a data graph written as (value, 0, 0, 0), a colour graph
// written as a colour. A graph that does not resolve writes nothing.
#include "core/cHandle.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterialProperty.h"

// The graph handle and behaviour both kinds share.
template <class GraphObject>
class eMaterialPropertyGraphT : public eMaterialProperty
{
public:
    explicit eMaterialPropertyGraphT(cBase* owner = nullptr) : eMaterialProperty(owner) {}

    // Version 1: the header and the graph handle.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    void Apply(eDrawContext& dc, const eCamera& camera, bool shaderFlag, const unsigned short* slots,
               int slotCount) const override
    {
        ApplyConstants(dc, camera, shaderFlag, slots, slotCount);
    }
    // The handle's 32-bit value.
    void Set(const void* value) override { SetHandleValue(m_graph, value); }
    void Get(void* value) const override { GetHandleValue(m_graph, value); }

    cHandleT<GraphObject> m_graph;
};

class eMaterialPropertyDataGraph : public eMaterialPropertyGraphT<eDataGraphObject>
{
    C_REFLECTED_CLASS(eMaterialPropertyDataGraph, eMaterialProperty)
public:
    explicit eMaterialPropertyDataGraph(cBase* owner = nullptr) : eMaterialPropertyGraphT(owner) {}
    ~eMaterialPropertyDataGraph() override;
    int ComputeConstants(const eDrawContext& dc, const eCamera& camera, int slotCount,
                         tConstant out[kMaxConstants]) const override;
};

class eMaterialPropertyColorGraph : public eMaterialPropertyGraphT<eColorGraphObject>
{
    C_REFLECTED_CLASS(eMaterialPropertyColorGraph, eMaterialProperty)
public:
    explicit eMaterialPropertyColorGraph(cBase* owner = nullptr) : eMaterialPropertyGraphT(owner) {}
    ~eMaterialPropertyColorGraph() override;
    int ComputeConstants(const eDrawContext& dc, const eCamera& camera, int slotCount,
                         tConstant out[kMaxConstants]) const override;
};
