/*
 * Finds the two keys around a position on a curve and how far the right one has taken over.
 * FindLerpPoints wraps the position over the curve's length, FindPoint locates the key by halving,
 * and a position inside a loop region is folded back onto the region's first pass; the static
 * Evaluate then turns position and segment into a weight. Regions name keys by index, so AddPoint
 * and RemovePoint must adjust regions and curve types along with the key list. Loading checks the
 * stored counts before it resizes the arrays.
 */
#include "engine/graph/eGraph.h"

#include "core/cArrayEdit.h"
#include "core/cNamed.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"

#include <cmath>
#include <cstring>

C_REFLECTED_TYPE(eGraph, "Graph", 0x173F005E, &eGraph::New, nullptr, nullptr, 0)

namespace
{
// A position this close to the start of a pass counts as lying on the boundary, which absorbs
// rounding from fmod.
constexpr float kRegionEpsilon = 0.00001f;

float SmoothStep(float t)
{
    return 3.0f * t * t - 2.0f * t * t * t;
}


// Reads a u32 count and checks that count elements of elementSize bytes can
// follow; the position moves past the elements.
bool SkipCounted(cReadBlock& block, unsigned elementSize, uint32_t* count)
{
    // At the limit, 4-byte elements take 0xFFFFFFFC bytes, which still fits 32 bits, and the count
    // stays positive as an int.
    if (!block.Read(*count) || *count > 0x3FFFFFFFu || !block.CanHold(*count, elementSize))
        return false;
    cFile& file = block.GetFile();
    file.SetCurrentPos(file.GetCurrentPos() + *count * elementSize);
    return true;
}
} // namespace

eGraph::eGraph(cBase* owner) : cBase(owner) {}

eGraph::~eGraph() = default;

float eGraph::Evaluate(float x, float x0, float x1, int curveType)
{
    // This shape clamps x to the segment; the shapes below use t as it comes, so they rely on x
    // lying between x0 and x1.
    if (curveType == kCurveSmoothStep)
    {
        if (x0 == x1 || x <= x0)
            return 0.0f;
        if (x >= x1)
            return 1.0f;
        return SmoothStep((x - x0) / (x1 - x0));
    }
    // A segment of no length has no inside: its weight is that of its start.
    const float t = x1 != x0 ? (x - x0) / (x1 - x0) : 0.0f;
    switch (curveType)
    {
    case kCurveLinear:
        return t;
    case kCurveSCurve:
        // The two halves of the smooth step change places: t 0.25 gives SmoothStep(0.75) - 0.5 =
        // 0.34375, and both halves meet at 0.5.
        return t < 0.5f ? SmoothStep(t + 0.5f) - 0.5f : SmoothStep(t - 0.5f) + 0.5f;
    case kCurveEaseIn:
        // The first half of the smooth step, stretched to run from 0 to 1: t 0.5 gives 2 * 0.15625
        // = 0.3125.
        return 2.0f * SmoothStep(t * 0.5f);
    case kCurveEaseOut:
        return 2.0f * SmoothStep(0.5f + t * 0.5f) - 1.0f;
    default:
        return 0.0f;
    }
}

bool eGraph::IsUsableRegion(const eLoopRegion& r) const
{
    const int n = m_xValues.GetSize();
    // The index tests must come before Span, which reads m_xValues at both keys without a check of
    // its own.
    return r.m_nFirstKey >= 0 && r.m_nLastKey < n && r.m_nFirstKey < r.m_nLastKey && r.m_nRepeatCount >= 1 &&
           Span(r) > 0.0f;
}

float eGraph::End(const eLoopRegion& r) const
{
    // The first pass ends at the last key and each further pass adds one span: keys at 2 and 5
    // played three times end at 5 + 2 * 3 = 11.
    return m_xValues[r.m_nLastKey] + static_cast<float>(r.m_nRepeatCount - 1) * Span(r);
}

float eGraph::GetMaxXLooped() const
{
    const int n = m_xValues.GetSize();
    if (n == 0)
        return 0.0f;
    float length = m_xValues[n - 1];
    for (int i = 0; i < m_loopRegions.GetSize(); ++i)
    {
        const eLoopRegion& r = m_loopRegions[i];
        if (IsUsableRegion(r))
            length += static_cast<float>(r.m_nRepeatCount - 1) * Span(r);
    }
    return length;
}

float eGraph::Wrap(float x) const
{
    if (!m_bLooping || x == 0.0f)
        return x;
    const float length = GetMaxXLooped();
    // A zero length would make fmod return NaN.
    if (length == 0.0f)
        return 0.0f;
    x = std::fmod(x, length);
    // A multiple of the length maps to the end of the curve, not its start: with length 10, 20
    // becomes 10 and 23 becomes 3. Negative input keeps its sign and so falls before a first key
    // at 0.
    return x == 0.0f ? length : x;
}

float eGraph::MapIntoRegion(float x, const eLoopRegion& r) const
{
    const float first = m_xValues[r.m_nFirstKey];
    float d = x - first;
    if (std::fabs(d) > kRegionEpsilon)
    {
        const float span = Span(r);
        d = std::fmod(d, span);
        // The end of a pass belongs to the last key. For a region from 2 to 5, x 9 maps to 3, but
        // x 8 maps to 5 and not back to 2.
        if (std::fabs(d) <= kRegionEpsilon)
            d = span;
    }
    return first + d;
}

int eGraph::FindLoopRegion(float x) const
{
    const int count = m_loopRegions.GetSize();
    if (m_xValues.GetSize() == 0 || count == 0 || x < m_xValues[0])
        return -1;
    const eLoopRegion& last = m_loopRegions[count - 1];
    // The early exit takes the last region in the array to be the one that ends furthest along x.
    if (IsUsableRegion(last) && x >= End(last))
        return -1;
    for (int i = 0; i < count; ++i)
    {
        const eLoopRegion& r = m_loopRegions[i];
        // The end is excluded, so a position exactly at End already belongs to what follows the
        // region.
        if (IsUsableRegion(r) && m_xValues[r.m_nFirstKey] <= x && x < End(r))
            return i;
    }
    return -1;
}

int eGraph::FindLoopRegion(int key) const
{
    const int count = m_loopRegions.GetSize();
    if (m_xValues.GetSize() == 0 || count == 0 || key < m_loopRegions[0].m_nFirstKey ||
        key > m_loopRegions[count - 1].m_nLastKey)
        return -1;
    for (int i = 0; i < count; ++i)
    {
        const eLoopRegion& r = m_loopRegions[i];
        // Both end keys count as held; when two regions share a key, the earlier one in the array
        // wins.
        if (IsUsableRegion(r) && r.m_nFirstKey <= key && key <= r.m_nLastKey)
            return i;
    }
    return -1;
}

int eGraph::FindPoint(float x, bool useRegions, bool wrap) const
{
    const int n = m_xValues.GetSize();
    if (n == 0)
        return -1;
    if (wrap)
        x = Wrap(x);
    if (x < m_xValues[0])
        return -1;
    float end = m_xValues[n - 1];
    const int regions = m_loopRegions.GetSize();
    if (useRegions && regions > 0)
    {
        const eLoopRegion& last = m_loopRegions[regions - 1];
        // A region at the end of the curve plays on past the last key, so positions up to its End
        // must still be searched.
        if (IsUsableRegion(last) && End(last) > end)
            end = End(last);
    }
    if (x >= end)
        return n - 1;

    int lo = 0;
    int hi = n - 1;
    const int region = useRegions ? FindLoopRegion(x) : -1;
    if (region >= 0)
    {
        const eLoopRegion& r = m_loopRegions[region];
        // The search is limited to the region's keys. A position folded onto the last key
        // therefore yields the key before it, which keeps the region's final segment.
        x = MapIntoRegion(x, r);
        lo = r.m_nFirstKey;
        hi = r.m_nLastKey;
    }
    // Halving keeps key lo at or before x and ends when lo and hi are neighbours, so lo is the
    // left key of the segment.
    while (lo < hi - 1)
    {
        const int mid = lo + (hi - lo) / 2;
        if (x < m_xValues[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

bool eGraph::FindLerpPoints(float& x, float* x0, float* x1, int* i0, int* i1) const
{
    const int n = m_xValues.GetSize();
    if (n == 0)
        return false;
    x = Wrap(x);
    // FindPoint wraps again, which changes nothing: a wrapped x is already within the length, and
    // the length itself maps to itself.
    const int k = FindPoint(x, true, true);
    int a = 0;
    int b = 0;
    if (k < 0)
        a = b = 0;
    else if (k >= n - 1)
        a = b = k;
    else
    {
        a = k;
        b = k + 1;
    }
    *i0 = a;
    *i1 = b;
    *x0 = m_xValues[a];
    *x1 = m_xValues[b];

    const int region = FindLoopRegion(x);
    if (region >= 0)
    {
        // The keys were found from the folded position, so x must be folded the same way to fit x0
        // and x1.
        x = MapIntoRegion(x, m_loopRegions[region]);
    }
    else if (k != 0)
    {
        // The segment that leaves a region starts where its repeats end.
        const int held = FindLoopRegion(k);
        // With a region from 2 to 5 played three times and the next key at 13, x 12 lies in a
        // segment from 11 to 13 and gets t 0.5, not the 0.875 measured from 5.
        if (held >= 0)
            *x0 = End(m_loopRegions[held]);
    }
    return true;
}

int eGraph::AddPoint(float x)
{
    if (m_xValues.GetSize() == 0)
    {
        m_xValues.SetSize(1);
        if (m_xValues.GetSize() != 1)
            return -1;
        m_xValues[0] = x;
        return 0;
    }
    const int region = FindLoopRegion(x);
    if (region >= 0)
    {
        // Back into the region's first pass.
        const eLoopRegion& r = m_loopRegions[region];
        const float last = m_xValues[r.m_nLastKey];
        const float span = Span(r);
        for (int steps = 0; x > last; ++steps)
        {
            const float next = x - span;
            // When the span is too small beside x for a float to register, subtracting it changes
            // nothing; then, or after 65536 steps, one fmod does the folding.
            if (next == x || steps >= 65536)
            {
                x = MapIntoRegion(x, r);
                break;
            }
            x = next;
        }
    }
    // Without wrapping, a position past the end appends a key. Before the first key FindPoint
    // gives -1, so the new key gets index 0.
    const int j = FindPoint(x, true, false) + 1;
    if (!cArrayInsertAt(m_xValues, j, x))
        return -1;

    // The type list may be shorter than the key list. Past its end a linear type is appended;
    // otherwise the new segment copies the type before it, or is linear at index 0.
    const int types = m_curveTypes.GetSize();
    if (j > types)
        cArrayInsertAt(m_curveTypes, types < j - 1 ? types : j - 1, static_cast<unsigned char>(kCurveLinear));
    else
        cArrayInsertAt(m_curveTypes, j, static_cast<unsigned char>(j == 0 ? int{kCurveLinear} : int{m_curveTypes[j - 1]}));

    // Region indices at or after the new key move up with their keys. An
    // index read as the largest value names no key before or after, and
    // stays where it is.
    for (int i = 0; i < m_loopRegions.GetSize(); ++i)
    {
        eLoopRegion& r = m_loopRegions[i];
        if (r.m_nFirstKey >= j && r.m_nFirstKey != INT32_MAX)
            ++r.m_nFirstKey;
        if (r.m_nLastKey >= j && r.m_nLastKey != INT32_MAX)
            ++r.m_nLastKey;
    }
    return j;
}

void eGraph::RemovePoint(int i)
{
    const int n = m_xValues.GetSize();
    if (i < 0 || i >= n)
        return;
    cArrayRemoveAt(m_xValues, i);

    const int types = m_curveTypes.GetSize();
    // With one type per segment the last key has none of its own, so removing it drops the type of
    // the segment that led to it.
    if (i < types)
        cArrayRemoveAt(m_curveTypes, i);
    else if (i != 0 && i - 1 < types)
        cArrayRemoveAt(m_curveTypes, i - 1);

    // Going backwards keeps the indices still to be visited valid when a region is removed.
    for (int r = m_loopRegions.GetSize() - 1; r >= 0; --r)
    {
        eLoopRegion& region = m_loopRegions[r];
        if (region.m_nFirstKey == i || region.m_nLastKey == i)
        {
            cArrayRemoveAt(m_loopRegions, r);
            continue;
        }
        if (region.m_nFirstKey > i)
            --region.m_nFirstKey;
        if (region.m_nLastKey > i)
            --region.m_nLastKey;
    }
}

void eGraph::GetName(char* out) const
{
    out[0] = '\0';
    if (cBase* owner = GetOwner())
    {
        // The owner's own name comes first, then that of the nearest named object; the type's
        // display name serves when neither is found.
        owner->GetName(out);
        if (out[0] != '\0')
            return;
        const cBase* named = owner->IsA(cNamed::Type()) ? owner : owner->GetFirstOwner(cNamed::Type());
        if (named)
        {
            named->GetName(out);
            return;
        }
    }
    const cType* type = GetType();
    cStrCopy(out, type && type->GetDisplayName() ? type->GetDisplayName() : "");
}

void eGraph::CopyGraph(const eGraph& source)
{
    m_xValues = source.m_xValues;
    m_curveTypes = source.m_curveTypes;
    m_loopRegions = source.m_loopRegions;
    m_bLooping = source.m_bLooping;
}

void eGraph::AssignCopy(const cBase* source)
{
    // The types must match exactly, so a graph of floats is not copied from one of colours even
    // though both hold keys.
    if (!source || source->GetType() != GetType())
        return;
    cBase::AssignCopy(source);
    CopyGraph(*static_cast<const eGraph*>(source));
}

bool eGraph::ReadFloats(cReadBlock& block, cArray<float>& out)
{
    cFile& file = block.GetFile();
    const unsigned start = file.GetCurrentPos();
    uint32_t count = 0;
    if (!SkipCounted(block, 4, &count))
        return false;
    // SkipCounted left the position after the elements; this returns to the first one, just past
    // the 4-byte count.
    file.SetCurrentPos(start + 4);
    out.SetSize(static_cast<int>(count));
    if (out.GetSize() != static_cast<int>(count))
        return false;
    return block.Read(static_cast<int>(count), out.GetData());
}

bool eGraph::ReadKeys(cReadBlock& block, bool typesAsWords)
{
    // Check every count against the block before anything changes.
    cFile& file = block.GetFile();
    const unsigned start = file.GetCurrentPos();
    uint32_t keys = 0;
    uint32_t types = 0;
    uint32_t regions = 0;
    const bool fits = SkipCounted(block, 4, &keys) && SkipCounted(block, typesAsWords ? 4 : 1, &types) &&
                      SkipCounted(block, 12, &regions);
    // The trial pass only measured the three lists, so reading starts again from the first count.
    file.SetCurrentPos(start);
    if (!fits)
        return false;

    if (!ReadFloats(block, m_xValues))
        return false;

    block.Read(types);
    m_curveTypes.SetSize(static_cast<int>(types));
    if (m_curveTypes.GetSize() != static_cast<int>(types))
        return false;
    if (typesAsWords)
    {
        for (uint32_t i = 0; i < types; ++i)
        {
            uint32_t word = 0;
            block.Read(word);
            // Word-sized types are narrowed to their low byte, the form GetCurveType reads.
            m_curveTypes[static_cast<int>(i)] = static_cast<unsigned char>(word & 0xFF);
        }
    }
    else if (!block.Read(static_cast<int>(types), m_curveTypes.GetData()))
    {
        return false;
    }

    block.Read(regions);
    m_loopRegions.SetSize(static_cast<int>(regions));
    if (m_loopRegions.GetSize() != static_cast<int>(regions))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < regions; ++i)
    {
        eLoopRegion& r = m_loopRegions[static_cast<int>(i)];
        ok &= block.Read(r.m_nFirstKey);
        ok &= block.Read(r.m_nLastKey);
        ok &= block.Read(r.m_nRepeatCount);
    }
    return ok;
}

bool eGraph::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2, true);
    const uint32_t version = block.GetVersion();
    if (version != 1 && version != 2)
    {
        block.Skip();
        return false;
    }
    bool ok = ReadKeys(block, false);
    // A version 1 block has no looping flag, so m_bLooping keeps the value it had.
    if (ok && version >= 2)
        ok = block.Read(m_bLooping);
    if (!ok)
        block.Skip();
    return ok;
}
