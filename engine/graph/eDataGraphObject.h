/*
 * Holds one float curve by value inside a graph object and is its owner; loading, copying and
 * reference walks do the base object's part first, then the curve's.
 */
#pragma once
// A stored float curve.
#include "engine/graph/eDataGraph.h"
#include "engine/graph/eGraphObject.h"

class eDataGraphObject : public eGraphObject
{
    C_REFLECTED_CLASS(eDataGraphObject, eGraphObject)
public:
    explicit eDataGraphObject(cBase* owner = nullptr) : eGraphObject(owner), m_graph(this) {}
    ~eDataGraphObject() override;

    bool Read(cFile& file, cMemPool* pool) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void AssignCopy(const cBase* source) override;

    eDataGraph m_graph;
};
