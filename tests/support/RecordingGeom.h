#pragma once
// A dynamic geometry that draws nothing and records the updates it gets:
// how many, the pending update bits at the last one and its two times.
#include "engine/geom/eDynamicGeom.h"

#include <cstdint>

class RecordingGeom : public eDynamicGeom
{
public:
    explicit RecordingGeom(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    void AssignCopy(const cBase* source) override
    {
        if (source && source != this && source->IsA(eDynamicGeom::Type()))
            eDynamicGeom::operator=(*static_cast<const eDynamicGeom*>(source));
    }
    void Update(cTimeValue step, cTimeValue time) override
    {
        ++updates;
        flagsAtUpdate = GetUpdateFlags();
        lastStep = step;
        lastTime = time;
        eDynamicGeom::Update(step, time);
    }

    int updates = 0;
    uint32_t flagsAtUpdate = 0;
    int lastStep = 0;
    int lastTime = 0;
};
