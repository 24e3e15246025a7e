#pragma once
// Test doubles of dynamic scene objects: a geom whose sub-objects are nodes
// with scripted frames (relative to the geom, as a model's nodes are), which
// counts the owner notifications it gets and copies itself as derived
// classes do.
#include "engine/geom/eDynamicGeom.h"

#include <vector>

class NodeGeom : public eDynamicGeom
{
public:
    explicit NodeGeom(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    // Its children go while its node frames still answer, as a derived
    // class whose sub-objects are not its own frame must do.
    ~NodeGeom() override
    {
        while (GetFirstChild())
            GetFirstChild()->Detach();
    }

    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    void AssignCopy(const cBase* source) override
    {
        if (source && source != this && source->IsA(eDynamicGeom::Type()))
            eDynamicGeom::operator=(*static_cast<const eDynamicGeom*>(source));
    }
    void Update(cTimeValue step, cTimeValue time) override { eDynamicGeom::Update(step, time); }

    // A node's world frame: its scripted frame carried by the geom's own;
    // an index without a node answers the geom's frame.
    void GetSubObjectToWorld(int index, mOCS* frame) const override
    {
        if (index < 0 || index >= static_cast<int>(nodes.size()))
        {
            eDynamicGeom::GetSubObjectToWorld(index, frame);
            return;
        }
        mOCS own;
        eDynamicGeom::GetSubObjectToWorld(index, &own);
        frame->Xform(nodes[static_cast<size_t>(index)], own);
    }

    // The notification that counts its calls on the geom it is given.
    static void Count(eDynamicGeom* geom) { ++static_cast<NodeGeom*>(geom)->notifications; }
    // Update with no time, then the transforms of the whole tree: the geom
    // has no pending work afterwards.
    void Settle()
    {
        Update(cTimeValue(), cTimeValue());
        UpdateLocalToWorldRecurse();
    }

    std::vector<mOCS> nodes;
    int notifications = 0;
};
