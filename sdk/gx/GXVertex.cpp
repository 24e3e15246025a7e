/*
 * Works out how many bytes each vertex attribute takes and decodes big-endian vertex data into
 * floats, colours and indices. The descriptor and format tables are filled first; Layout then
 * joins the descriptors with one format into offsets and sizes, and GXReadVertex walks that layout
 * over the raw bytes. Sizing and reading share the same size helpers, so a change to a format must
 * keep both in step or later attributes are read from the wrong place.
 */
#include "sdk/gx/GXVertex.h"

#include "sdk/gx/GXBytes.h"

#include <cstring>

namespace
{
// Bytes of one component of a position, normal or texture coordinate; 0 when
// the type does not exist.
uint16_t ScalarSize(uint8_t comp)
{
    switch (comp)
    {
    case GX_U8:
    case GX_S8: return 1;
    case GX_U16:
    case GX_S16: return 2;
    case GX_F32: return 4;
    default: return 0;
    }
}

// Colour types reuse the numbers of the scalar types, so the attribute must pick the table: 2 is
// two bytes as GX_U16 but four as GX_RGBX8.
uint16_t ColorSize(uint8_t comp)
{
    switch (comp)
    {
    case GX_RGB565:
    case GX_RGBA4: return 2;
    case GX_RGB8:
    case GX_RGBA6: return 3;
    case GX_RGBX8:
    case GX_RGBA8: return 4;
    default: return 0;
    }
}

uint16_t ComponentCount(uint8_t attr, uint8_t cnt)
{
    if (attr == GX_VA_POS)
        return cnt == GX_POS_XY ? 2 : 3;
    // NBT and NBT3 both hold nine values when direct; they differ only in how many indices they
    // take.
    if (attr == GX_VA_NRM)
        return cnt == GX_NRM_XYZ ? 3 : 9;
    return cnt == GX_TEX_S ? 1 : 2; // texture coordinates
}

float ReadScalar(const uint8_t* p, uint8_t comp, uint8_t frac)
{
    // The mask keeps the shift below 32, where it is defined. With frac 6 the scale is 1/64, so a
    // raw 96 reads as 1.5.
    const float scale = 1.0f / static_cast<float>(1u << (frac & 31));
    switch (comp)
    {
    case GX_U8: return static_cast<float>(p[0]) * scale;
    case GX_S8: return static_cast<float>(static_cast<int8_t>(p[0])) * scale;
    case GX_U16: return static_cast<float>(gx::LoadBE16(p)) * scale;
    case GX_S16: return static_cast<float>(static_cast<int16_t>(gx::LoadBE16(p))) * scale;
    // Floats are taken bit for bit and ignore the fraction bits.
    default: return gx::BitsFloat(gx::LoadBE32(p));
    }
}

uint8_t Expand4(unsigned v) { return static_cast<uint8_t>((v << 4) | v); }
// The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 | 7 =
// 255, 16 gives 128 | 4 = 132, and 0 stays 0.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

GXColor ReadColor(const uint8_t* p, uint8_t comp)
{
    // An unknown type leaves this opaque black.
    GXColor c{0, 0, 0, 255};
    switch (comp)
    {
    case GX_RGB565:
    {
        const unsigned v = gx::LoadBE16(p);
        c = {Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255};
        break;
    }
    case GX_RGB8:
    case GX_RGBX8: c = {p[0], p[1], p[2], 255}; break;
    case GX_RGBA4:
    {
        const unsigned v = gx::LoadBE16(p);
        c = {Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15)};
        break;
    }
    case GX_RGBA6:
    {
        // Four 6-bit channels straddle the byte borders, so the three bytes are joined first, with
        // red in the top bits.
        const unsigned v = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
        c = {Expand6(v >> 18), Expand6((v >> 12) & 63), Expand6((v >> 6) & 63), Expand6(v & 63)};
        break;
    }
    case GX_RGBA8: c = {p[0], p[1], p[2], p[3]}; break;
    default: break;
    }
    return c;
}
} // namespace

void GXVtxState::Reset()
{
    std::memset(this, 0, sizeof *this);
}

void GXVtxState::ClearDesc()
{
    // The formats are kept; zero is GX_NONE, so every attribute becomes absent.
    std::memset(desc, 0, sizeof desc);
}

void GXVtxState::SetDesc(uint8_t attr, uint8_t type)
{
    // GX_VA_NBT equals GX_VA_MAX_ATTR, so it has to be mapped before the range check, which would
    // otherwise drop it.
    if (attr == GX_VA_NBT)
        attr = GX_VA_NRM;
    if (attr < GX_VA_MAX_ATTR && type <= GX_INDEX16)
        desc[attr] = type;
}

void GXVtxState::SetFmt(uint8_t vtxFmt, uint8_t attr, uint8_t cnt, uint8_t comp, uint8_t frac)
{
    if (attr == GX_VA_NBT)
    {
        attr = GX_VA_NRM;
        // Under the NBT name a plain XYZ count would size only three values, so it is raised to
        // nine; NBT3 passes unchanged.
        if (cnt == GX_NRM_XYZ)
            cnt = GX_NRM_NBT;
    }
    if (vtxFmt < GX_MAX_VTXFMT && attr < GX_VA_MAX_ATTR)
        fmt[vtxFmt][attr] = {cnt, comp, frac};
}

// Offsets follow attribute order without padding. A direct F32 XYZ position, a direct RGBA8 colour
// and an 8-bit texture index land at 0, 12 and 16, for a size of 17.
GXVtxLayout GXVtxState::Layout(uint8_t vtxFmt) const
{
    GXVtxLayout l{};
    l.valid = vtxFmt < GX_MAX_VTXFMT;
    if (!l.valid)
        return l;
    uint16_t offset = 0;
    for (int a = 0; a < GX_VA_MAX_ATTR; ++a)
    {
        GXVtxAttrLayout& out = l.attr[a];
        out.type = desc[a];
        if (out.type == GX_NONE)
            continue;
        const GXVtxAttrFmtEntry& f = fmt[vtxFmt][a];
        out.cnt = f.cnt;
        out.comp = f.comp;
        out.frac = f.frac;
        out.offset = offset;
        if (a < GX_VA_POS)
            out.size = 1; // matrix indices are always one direct byte
        else if (out.type == GX_INDEX8 || out.type == GX_INDEX16)
        {
            const uint16_t one = out.type == GX_INDEX8 ? 1 : 2;
            // NBT3 has separate indices for normal, binormal and tangent: 3 bytes with GX_INDEX8,
            // 6 with GX_INDEX16.
            out.size = (a == GX_VA_NRM && f.cnt == GX_NRM_NBT3) ? uint16_t(3 * one) : one;
        }
        else
            out.size = GXAttrValueSize(uint8_t(a), f.cnt, f.comp);
        // Only a direct value of an unknown component type has size 0; indexed ones never look at
        // the type.
        if (out.size == 0)
            l.valid = false;
        offset = uint16_t(offset + out.size);
    }
    // Every vertex has a position; a draw without one means the vertex state
    // is not what the commands were written for.
    if (desc[GX_VA_POS] == GX_NONE)
        l.valid = false;
    l.size = offset;
    return l;
}

bool GXReadVertex(const GXVtxLayout& layout, const uint8_t* data, GXVertex* out)
{
    if (!layout.valid)
        return false;
    // Absent attributes therefore read as zero. An invalid layout returns earlier and leaves `out`
    // untouched.
    std::memset(out, 0, sizeof *out);
    for (int a = 0; a < GX_VA_MAX_ATTR; ++a)
    {
        const GXVtxAttrLayout& at = layout.attr[a];
        if (at.type == GX_NONE)
            continue;
        const uint8_t* p = data + at.offset;
        if (a < GX_VA_POS)
        {
            out->mtxIndex[a] = p[0];
            continue;
        }
        if (at.type == GX_INDEX8)
        {
            out->index[a] = p[0];
            continue;
        }
        if (at.type == GX_INDEX16)
        {
            out->index[a] = gx::LoadBE16(p);
            continue;
        }
        GXReadAttrValue(uint8_t(a), at.cnt, at.comp, at.frac, p, out);
    }
    return true;
}

uint16_t GXAttrValueSize(uint8_t attr, uint8_t cnt, uint8_t comp)
{
    if (attr < GX_VA_POS)
        return 1;
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
        return ColorSize(comp);
    if (attr >= GX_VA_MAX_ATTR)
        return 0;
    return uint16_t(ComponentCount(attr, cnt) * ScalarSize(comp));
}

void GXReadAttrValue(uint8_t a, uint8_t cnt, uint8_t comp, uint8_t frac, const uint8_t* p, GXVertex* out)
{
    if (a < GX_VA_POS || a >= GX_VA_MAX_ATTR)
        return;
    if (a == GX_VA_CLR0 || a == GX_VA_CLR1)
    {
        out->color[a - GX_VA_CLR0] = ReadColor(p, comp);
        return;
    }
    const uint16_t n = ComponentCount(a, cnt);
    const uint16_t step = ScalarSize(comp);
    float* dst = a == GX_VA_POS ? out->pos : a == GX_VA_NRM ? out->nrm : out->tex[a - GX_VA_TEX0];
    // Normals carry a fixed number of fraction bits: 6 for 8-bit, 14 for 16-bit.
    if (a == GX_VA_NRM)
        frac = comp == GX_S8 ? 6 : comp == GX_S16 ? 14 : 0;
    for (uint16_t i = 0; i < n; ++i)
        dst[i] = ReadScalar(p + i * step, comp, frac);
}
