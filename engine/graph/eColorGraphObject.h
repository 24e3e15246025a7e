/*
 * Holds one colour curve by value inside a graph object and passes itself as the curve's owner, so
 * the curve's own name lookup starts at this object.
 */
#pragma once
// A stored colour curve.
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eGraphObject.h"

class eColorGraphObject : public eGraphObject
{
    C_REFLECTED_CLASS(eColorGraphObject, eGraphObject)
public:
    explicit eColorGraphObject(cBase* owner = nullptr) : eGraphObject(owner), m_graph(this) {}
    ~eColorGraphObject() override;

    bool Read(cFile& file, cMemPool* pool) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    void AssignCopy(const cBase* source) override;

    eColorGraph m_graph;
};
