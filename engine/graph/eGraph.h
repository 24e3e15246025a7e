#pragma once
// The key structure of every curve: key positions along x (ascending), one
// curve type per segment (how the value moves from key i to key i + 1) and
// loop regions that play a run of keys several times. The float and colour
// curves add one value per key (eGraphT).
//
// Stored graphs are read as they are; the evaluation never reads outside the
// arrays whatever they hold: a region whose keys are not in the key list,
// that does not span a positive length or that plays fewer than once counts
// as no region, and a segment without a stored curve type is linear.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cReadBlock.h"

#include <cmath>
#include <cstdint>

class eGraph : public cBase
{
    C_REFLECTED_CLASS(eGraph, cBase)
public:
    enum eCurveType : uint8_t
    {
        kCurveConstant = 0,
        kCurveLinear = 1,
        kCurveSmoothStep = 2,
        kCurveSCurve = 3,  // fast at both ends, flat in the middle
        kCurveEaseIn = 4,
        kCurveEaseOut = 5,
    };

    // A run of keys that plays m_nRepeatCount times.
    struct eLoopRegion
    {
        int32_t m_nFirstKey = 0;
        int32_t m_nLastKey = 0;
        int32_t m_nRepeatCount = 1;
    };

    explicit eGraph(cBase* owner = nullptr);
    ~eGraph() override;

    bool Read(cFile& file, cMemPool* pool) override;
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;

    // The weight of the right key at x in a segment [x0, x1] of a curve type.
    static float Evaluate(float x, float x0, float x1, int curveType);

    // Maps x onto the curve (looping, loop regions) and gives the two keys
    // around it; x is written back as the position to evaluate at. False
    // when the graph has no keys.
    bool FindLerpPoints(float& x, float* x0, float* x1, int* i0, int* i1) const;
    // The last key at or before x, n - 1 past the end, -1 before the first
    // key or without keys.
    int FindPoint(float x, bool useRegions, bool wrap) const;
    // The first region that covers x / holds the key; -1 when none.
    int FindLoopRegion(float x) const;
    int FindLoopRegion(int key) const;
    // The curve's length with every region played out.
    float GetMaxXLooped() const;

    // Inserts a key at x (inside a region: at its first pass) and returns its
    // index; the new segment takes the shape of the one it splits. -1 when
    // the pool has no room.
    int AddPoint(float x);
    // Removes key i (ignored outside 0..n-1) with its segment's type and any
    // region that starts or ends at it.
    void RemovePoint(int i);

    int GetNumKeys() const { return m_xValues.GetSize(); }
    // The curve type of segment i (linear where none is stored).
    int GetCurveType(int i) const
    {
        return i >= 0 && i < m_curveTypes.GetSize() ? int{m_curveTypes[i]} : int{kCurveLinear};
    }

    cArray<float> m_xValues;
    cArray<unsigned char> m_curveTypes;
    cArray<eLoopRegion> m_loopRegions;
    bool m_bLooping = false;

    // A u32 count then that many f32. The count is checked against the
    // block first; false leaves the array unchanged.
    static bool ReadFloats(cReadBlock& block, cArray<float>& out);

protected:
    // The graph's block, and the key form of old graph-object files.
    bool ReadKeys(cReadBlock& block, bool typesAsWords);
    void CopyGraph(const eGraph& source);

private:
    friend class eGraphObject;

    // Regions that the evaluation may use.
    bool IsUsableRegion(const eLoopRegion& r) const;
    float Span(const eLoopRegion& r) const { return m_xValues[r.m_nLastKey] - m_xValues[r.m_nFirstKey]; }
    float End(const eLoopRegion& r) const;
    float Wrap(float x) const;
    float MapIntoRegion(float x, const eLoopRegion& r) const;
};

// A curve with one value of type T per key. Derived holds the values
// (GetValues), blends two of them (Blend) and reads them from a block
// (ReadValues).
template <class T, class Derived>
class eGraphT : public eGraph
{
public:
    explicit eGraphT(cBase* owner = nullptr) : eGraph(owner) {}

    // An outer and an inner block (both version 1) around the key block; the
    // values follow the keys in the inner block. A rejected block is skipped.
    bool Read(cFile& file, cMemPool* pool) override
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
            ok = inner.GetVersion() == 1 && eGraph::Read(file, pool) && Derived::ReadValues(inner, Values());
            if (!ok)
                inner.Skip();
        }
        if (!ok)
            outer.Skip();
        return ok;
    }

    void AssignCopy(const cBase* source) override
    {
        if (!source || source->GetType() != GetType())
            return;
        eGraph::AssignCopy(source);
        Values() = static_cast<const Derived*>(source)->GetValues();
    }

    // The value at x: the left key's value blended towards the right key's by
    // the segment's weight. No keys give T's zero value.
    T Evaluate(float x) const
    {
        const cArray<T>& values = static_cast<const Derived*>(this)->GetValues();
        float x0 = 0.0f;
        float x1 = 0.0f;
        int i0 = 0;
        int i1 = 0;
        if (!FindLerpPoints(x, &x0, &x1, &i0, &i1))
            return T();
        const int count = values.GetSize();
        if (i0 >= count)
            return T();
        if (i0 == i1 || i1 >= count)
            return values[i0];
        const float w = eGraph::Evaluate(x, x0, x1, GetCurveType(i0));
        return Derived::Blend(values[i0], values[i1], w);
    }

    // The value at time t with the curve looped over the time of its last
    // key; a curve that ends at 0 gives its value there.
    T EvaluateLooped(float t) const
    {
        const int keys = GetNumKeys();
        const float period = keys > 0 ? m_xValues[keys - 1] : 0.0f;
        return Evaluate(period != 0.0f ? std::fmod(t, period) : period);
    }

private:
    cArray<T>& Values() { return static_cast<Derived*>(this)->GetValues(); }
};
