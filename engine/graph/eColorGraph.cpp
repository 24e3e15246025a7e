/*
 * Loads, copies and blends the colours that accompany a graph's keys. Read opens two nested
 * blocks, lets the base graph read its keys and then takes the colours from the inner block, so
 * the order of these calls is the stored order.
 */
#include "engine/graph/eColorGraph.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"

C_REFLECTED_TYPE(eColorGraph, "Color Graph", 0xE4F242B6, &eColorGraph::New, nullptr, nullptr, 0)

eColorGraph::eColorGraph(cBase* owner) : eGraphT(owner) {}

eColorGraph::~eColorGraph() = default;

eColor eColorGraph::Blend(eColor c0, eColor c1, float w)
{
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const float a = static_cast<float>((c0.m_color >> shift) & 0xFF);
        const float b = static_cast<float>((c1.m_color >> shift) & 0xFF);
        // Channels 10 and 15 with w 0.5 give 12.5, stored as 12. The result goes back to the byte
        // it came from, and alpha blends like the rest.
        out |= uint32_t{cSaturate<uint8_t>(a + w * (b - a))} << shift;
    }
    return eColor(out);
}

bool eColorGraph::ReadColors(cReadBlock& block, cArray<eColor>& out)
{
    uint32_t count = 0;
    // The limit keeps count positive as an int. Testing it before SetSize means a bad count never
    // resizes the array.
    if (!block.Read(count) || count > 0x3FFFFFFFu || !block.CanHold(count, 4))
        return false;
    out.SetSize(static_cast<int>(count));
    if (out.GetSize() != static_cast<int>(count))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t argb = 0;
        ok &= block.Read(argb);
        out[static_cast<int>(i)] = eColor(argb);
    }
    return ok;
}

bool eColorGraph::Read(cFile& file, cMemPool* pool)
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
        ok = inner.GetVersion() == 1 && eGraph::Read(file, pool) && ReadColors(inner, m_colors);
        if (!ok)
            inner.Skip();
    }
    if (!ok)
        outer.Skip();
    return ok;
}

void eColorGraph::AssignCopy(const cBase* source)
{
    if (!source || source->GetType() != GetType())
        return;
    eGraph::AssignCopy(source);
    m_colors = static_cast<const eColorGraph*>(source)->m_colors;
}
