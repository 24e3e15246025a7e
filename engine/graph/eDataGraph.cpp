/*
 * Loads and copies the float values of a graph and works out the curve's slope at a position.
 * EvaluateDeriv uses the same key search as ordinary evaluation, then applies the derivative of
 * the segment's weight formula.
 */
#include "engine/graph/eDataGraph.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eDataGraph, "Data Graph", 0x4EB3AE7D, &eDataGraph::New, nullptr, nullptr, 0)

eDataGraph::eDataGraph(cBase* owner) : eGraphT(owner) {}

eDataGraph::~eDataGraph() = default;

bool eDataGraph::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 1, true);
    if (outer.GetVersion() != 1)
    {
        outer.Skip();
        return false;
    }
    bool ok = false;
    {
        cReadBlock inner(file, 1, true);
        ok = inner.GetVersion() == 1 && eGraph::Read(file, pool) && ReadFloats(inner, m_values);
        if (!ok)
            inner.Skip();
    }
    if (!ok)
        outer.Skip();
    return ok;
}

void eDataGraph::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    eGraph::AssignCopy(source);
    m_values = static_cast<const eDataGraph*>(source)->m_values;
}

float eDataGraph::EvaluateDeriv(float x) const
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    int i0 = 0;
    int i1 = 0;
    if (!FindLerpPoints(x, &x0, &x1, &i0, &i1) || i0 == i1)
        return 0.0f;
    // There may be fewer values than keys, and equal key positions would divide by zero below.
    if (i0 >= m_values.GetSize() || i1 >= m_values.GetSize() || x1 == x0)
        return 0.0f;
    const float t = (x - x0) / (x1 - x0);
    const float delta = m_values[i1] - m_values[i0];
    switch (GetCurveType(i0))
    {
    case kCurveLinear:
        // Keys at x 0 and 4 with values 2 and 10 give 8 / 4, a slope of 2.
        return delta / (x1 - x0);
    case kCurveSmoothStep:
        return 6.0f * t * (1.0f - t) * delta;
    case kCurveSCurve:
    {
        // The same shift as in eGraph::Evaluate: s is 0 at t 0.5, where the slope vanishes, and
        // 0.5 at both ends, where it is 1.5 delta.
        const float s = t < 0.5f ? t + 0.5f : t - 0.5f;
        return 6.0f * s * (1.0f - s) * delta;
    }
    case kCurveEaseIn:
    {
        const float s = t * 0.5f;
        // The weight is twice the smooth step, differentiated by s and not by t; at t 1, s is 0.5
        // and the result is 3 delta.
        return 12.0f * s * (1.0f - s) * delta;
    }
    case kCurveEaseOut:
    {
        const float s = 0.5f + t * 0.5f;
        return 12.0f * s * (1.0f - s) * delta;
    }
    default:
        return 0.0f;
    }
}
