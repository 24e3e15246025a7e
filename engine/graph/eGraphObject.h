#pragma once
// Stored curves: a graph object holds exactly one curve as an embedded
// member, and other objects refer to it by handle. The kinds are the float
// curve (eDataGraphObject, "DataGraphs"/"dgr") and the colour curve
// (eColorGraphObject, "ColorGraphs"/"cgr").
#include "core/cObject.h"
#include "core/cReadBlock.h"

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

// A graph object of one curve kind (Graph, an eGraphT).
template <class Graph>
class eGraphObjectT : public eGraphObject
{
public:
    explicit eGraphObjectT(cBase* owner = nullptr) : eGraphObject(owner), m_graph(this) {}

    // Version 1 holds the curve's values after the object part (the keys are
    // in it); version 2 stores the whole curve after the object part.
    bool Read(cFile& file, cMemPool* pool) override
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
            if (!Graph::ReadValues(block, m_graph.GetValues()))
            {
                block.Skip();
                return false;
            }
            return true;
        }
        // A rejected curve block leaves the curve as it was; the object loads.
        // The curve is read aside and replaces the object's only whole, so a
        // block rejected part-way never leaves new keys with old values.
        Graph read(this);
        if (read.Read(file, pool))
            m_graph.AssignCopy(&read);
        return true;
    }

    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        eGraphObject::VisitReferences(mark, from, callback, user, pass);
        // The embedded curve is owned, not stored: it is always walked (it
        // holds no references of its own).
        m_graph.VisitReferences(mark, this, callback, user, pass);
    }

    // The name and the whole curve (keys, values, looping).
    void AssignCopy(const cBase* source) override
    {
        if (!source || source->GetType() != GetType())
            return;
        eGraphObject::AssignCopy(source);
        m_graph.AssignCopy(&static_cast<const eGraphObjectT*>(source)->m_graph);
    }

    Graph m_graph;
};
