#pragma once
// A curve of floats: one value per key.
#include "engine/graph/eGraph.h"

class eDataGraph : public eGraphT<float, eDataGraph>
{
    C_REFLECTED_CLASS(eDataGraph, eGraph)
public:
    explicit eDataGraph(cBase* owner = nullptr);
    ~eDataGraph() override;

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The slope of the segment at x: per unit of x for a linear segment, per
    // unit of the smooth step's own parameter for the smooth shapes; 0
    // without keys, at a single key and for a constant segment.
    float EvaluateDeriv(float x) const;

    const cArray<float>& GetValues() const { return m_values; }
    static float Blend(float y0, float y1, float w) { return y0 + w * (y1 - y0); }

    cArray<float> m_values;

private:
    friend class eDataGraphObject;
};
