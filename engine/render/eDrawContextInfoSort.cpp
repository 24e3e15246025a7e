// The order of one bin's records: the comparison, and the sort that puts a
// list in its order.
#include "engine/render/eDrawContextInfoSort.h"

#include "core/cSinglyLinkListSort.h"
#include "engine/geom/eGeom.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>
#include <vector>

namespace
{
using tInfo = eDrawContext::eInfo;

bool InfoAddressBefore(const void* a, const void* b)
{
    return std::less<const void*>()(a, b);
}

const void* InfoGeomTemplate(const eGeom* geom)
{
    return geom ? geom->GetTemplate() : nullptr;
}

// The criteria after the vertex format: template, material, the geom's
// template and the geom by address, then the tie-break.
inline bool AddressesAndTieBreakBefore(const tInfo& x, const tInfo& y)
{
    if (x.m_pTemplate != y.m_pTemplate)
        return InfoAddressBefore(x.m_pTemplate, y.m_pTemplate);
    if (x.m_pMaterial != y.m_pMaterial)
        return InfoAddressBefore(x.m_pMaterial, y.m_pMaterial);
    const void* const xGeomTemplate = InfoGeomTemplate(x.m_pGeom);
    const void* const yGeomTemplate = InfoGeomTemplate(y.m_pGeom);
    if (xGeomTemplate != yGeomTemplate)
        return InfoAddressBefore(xGeomTemplate, yGeomTemplate);
    if (x.m_pGeom != y.m_pGeom)
        return InfoAddressBefore(x.m_pGeom, y.m_pGeom);
    return x.m_nTieBreak < y.m_nTieBreak;
}

// A record and its leading criteria packed so that one record sorts before
// another by them exactly when its integer is smaller: the key without its
// low bits (bits 50-63), the depth of a depth-sorted record, farther first
// (bits 18-49), the key's low bits (16-17) and the vertex format (8-15).
// Keys as AddInfo makes them have 16 bits; others are not packed.
struct tPackedInfo
{
    uint64_t key;
    tInfo* info;
};

constexpr uint32_t kPackedKeyLimit = 0x10000;

// A depth as an unsigned whose order is the depths' reversed; depths that
// compare equal (0 and -0) give the same value. Not for NaN.
uint32_t FartherFirst(float depth)
{
    const uint32_t bits = std::bit_cast<uint32_t>(depth == 0.0f ? 0.0f : depth);
    const uint32_t nearerFirst = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return ~nearerFirst;
}

uint64_t PackedKey(const tInfo& r)
{
    const uint32_t key = r.m_nSortKey;
    const uint32_t depth = (key & eDrawContext::kSortByDepth) ? FartherFirst(r.m_fDepth) : 0u;
    return (uint64_t(key >> 2) << 50) | (uint64_t(depth) << 18) | (uint64_t(key & 3u) << 16) |
           (uint64_t(r.m_nVertexFormat) << 8);
}

inline bool PackedBefore(const tPackedInfo& x, const tPackedInfo& y)
{
    if (x.key != y.key) [[likely]]
        return x.key < y.key;
    return AddressesAndTieBreakBefore(*x.info, *y.info);
}

// Merges the runs [a, aEnd) and [b, bEnd), a holding the records dealt
// first: a record of b goes ahead only when it sorts before.
void MergePackedRuns(const tPackedInfo* a, const tPackedInfo* aEnd, const tPackedInfo* b, const tPackedInfo* bEnd,
                     tPackedInfo* out)
{
    while (a != aEnd && b != bEnd)
    {
        const bool later = PackedBefore(*b, *a);
        *out++ = later ? *b : *a;
        b += later;
        a += !later;
    }
    out = std::copy(a, aEnd, out);
    std::copy(b, bEnd, out);
}
} // namespace

bool eDrawContextInfoCompare::operator()(const eDrawContext::eInfo& x, const eDrawContext::eInfo& y) const
{
    const uint32_t xKey = x.m_nSortKey & ~3u;
    const uint32_t yKey = y.m_nSortKey & ~3u;
    if (xKey != yKey)
        return xKey < yKey;
    if ((x.m_nSortKey & eDrawContext::kSortByDepth) && x.m_fDepth != y.m_fDepth)
        return x.m_fDepth > y.m_fDepth;
    if ((x.m_nSortKey & 3u) != (y.m_nSortKey & 3u))
        return (x.m_nSortKey & 3u) < (y.m_nSortKey & 3u);
    if (x.m_nVertexFormat != y.m_nVertexFormat)
        return x.m_nVertexFormat < y.m_nVertexFormat;
    return AddressesAndTieBreakBefore(x, y);
}

void eDrawContextInfoSort::Sort(eDrawContext::eInfo*& head)
{
    if (!head || !head->m_pNext)
        return;
    // Kept for the thread's longest list, so that frames allocate nothing.
    thread_local std::vector<tPackedInfo> t_scratch;
    std::vector<tPackedInfo>& scratch = t_scratch;

    size_t n = 0;
    uint32_t keyBits = 0;
    bool nanDepth = false;
    for (tInfo* r = head; r; r = r->m_pNext)
    {
        if (n == scratch.size())
            scratch.resize(std::max<size_t>(256, 2 * scratch.size()));
        keyBits |= r->m_nSortKey;
        nanDepth |= (r->m_nSortKey & eDrawContext::kSortByDepth) && r->m_fDepth != r->m_fDepth;
        scratch[n++] = {PackedKey(*r), r};
    }
    // A key of more bits does not pack, and a NaN depth makes the
    // comparison no order, where only the list merge's own steps give its
    // order: the list sort then.
    if (keyBits >= kPackedKeyLimit || nanDepth)
    {
        cSinglyLinkListSort<tInfo, eDrawContextInfoCompare>::Sort(head);
        return;
    }
    if (scratch.size() < 2 * n)
        scratch.resize(2 * n);

    // The list sort's dealing: the list reversed, each pair of neighbours
    // swapped back when the count is even. Its merges of aligned runs of
    // 1, 2, 4 ... records, a shorter last run joining the one before it,
    // are a bottom-up merge of that order.
    tPackedInfo* src = scratch.data();
    tPackedInfo* dst = src + n;
    std::reverse(src, src + n);
    if (n % 2 == 0)
        for (size_t i = 0; i < n; i += 2)
            std::swap(src[i], src[i + 1]);
    for (size_t i = 0; i + 1 < n; i += 2)
        if (PackedBefore(src[i + 1], src[i]))
            std::swap(src[i], src[i + 1]);
    for (size_t width = 2; width < n; width *= 2)
    {
        for (size_t start = 0; start < n; start += 2 * width)
        {
            const size_t middle = std::min(start + width, n);
            const size_t end = std::min(start + 2 * width, n);
            MergePackedRuns(src + start, src + middle, src + middle, src + end, dst + start);
        }
        std::swap(src, dst);
    }

    for (size_t i = 0; i + 1 < n; ++i)
        src[i].info->m_pNext = src[i + 1].info;
    src[n - 1].info->m_pNext = nullptr;
    head = src[0].info;
}
