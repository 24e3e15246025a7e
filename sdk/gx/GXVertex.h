#pragma once
// Vertex descriptors and formats, and the layout of one vertex in a draw
// command. Both the CPU side (to size an immediate primitive) and the decoder
// (to step over and read the vertices of a draw) keep one GXVtxState.
#include "sdk/gx/GXTypes.h"

struct GXVtxAttrFmtEntry
{
    uint8_t cnt, comp, frac;
};

struct GXVtxAttrLayout
{
    uint8_t type;   // GXAttrType: GX_NONE when the attribute is absent
    uint8_t cnt, comp, frac;
    uint16_t offset; // byte offset inside the vertex
    uint16_t size;   // bytes the attribute takes
};

struct GXVtxLayout
{
    bool valid;    // false without a position, or when a format names a component
                   // type that does not exist
    uint16_t size; // bytes per vertex
    GXVtxAttrLayout attr[GX_VA_MAX_ATTR];
};

struct GXVtxState
{
    uint8_t desc[GX_VA_MAX_ATTR];
    GXVtxAttrFmtEntry fmt[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];

    // Everything cleared: no attributes, every format zero.
    void Reset();
    void ClearDesc();
    void SetDesc(uint8_t attr, uint8_t type);
    void SetFmt(uint8_t vtxFmt, uint8_t attr, uint8_t cnt, uint8_t comp, uint8_t frac);
    GXVtxLayout Layout(uint8_t vtxFmt) const;
};

// One vertex read back from a draw command. Direct values are converted to
// floats (fixed-point values scaled by their fraction bits); indexed attributes
// leave their index in `index`.
struct GXVertex
{
    uint16_t index[GX_VA_MAX_ATTR];
    uint8_t mtxIndex[9]; // position/normal matrix index, then texture matrices 0-7
    float pos[3];
    float nrm[9];
    GXColor color[2];
    float tex[8][2];
};

// Reads the vertex at `data` (layout.size bytes must be readable).
// False when the layout is not valid.
bool GXReadVertex(const GXVtxLayout& layout, const uint8_t* data, GXVertex* out);

// Bytes one value of an attribute takes when it is given directly (the size
// of an element of its array); 0 when the format names no such type.
uint16_t GXAttrValueSize(uint8_t attr, uint8_t cnt, uint8_t comp);
// Reads one value of a position, normal, colour or texture coordinate in the
// given format from `p` (GXAttrValueSize bytes) into its place in `out`.
void GXReadAttrValue(uint8_t attr, uint8_t cnt, uint8_t comp, uint8_t frac, const uint8_t* p, GXVertex* out);
