#pragma once
// A curve of colours: one colour per key, blended channel by channel.
#include "engine/graph/eGraph.h"
#include "engine/platform/wii/eColor.h"

class eColorGraph : public eGraphT<eColor, eColorGraph>
{
    C_REFLECTED_CLASS(eColorGraph, eGraph)
public:
    explicit eColorGraph(cBase* owner = nullptr);
    ~eColorGraph() override;

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    const cArray<eColor>& GetValues() const { return m_colors; }
    // Each channel c0 + w (c1 - c0), truncated toward zero to 8 bits.
    static eColor Blend(eColor c0, eColor c1, float w);

    // A u32 count, then 4-byte colours (alpha, red, green, blue); false,
    // unchanged, when the count cannot be there.
    static bool ReadColors(cReadBlock& block, cArray<eColor>& out);

    cArray<eColor> m_colors;
};
