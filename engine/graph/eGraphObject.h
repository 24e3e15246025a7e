#pragma once
// Stored curves: a graph object holds exactly one curve as an embedded
// member, and other objects refer to it by handle. The kinds are the float
// curve (eDataGraphObject, "DataGraphs"/"dgr") and the colour curve
// (eColorGraphObject, "ColorGraphs"/"cgr").
#include "core/cObject.h"

class eGraph;

class eGraphObject : public cObject
{
    C_REFLECTED_CLASS(eGraphObject, cObject)
public:
    explicit eGraphObject(cBase* owner = nullptr) : cObject(owner) {}
    ~eGraphObject() override;

    // The object part; in the old (version 1) layout it also carries the
    // embedded curve's keys.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

protected:
    // The embedded curve of a data or colour graph object; null otherwise.
    eGraph* GetEmbeddedGraph();
};
