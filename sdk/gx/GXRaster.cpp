// The rasteriser's side of each executed call: pipeline state, vertex fetch
// (direct and from arrays), transform, lighting, coordinate generation and
// primitive assembly; and the host calls that switch it on and read it.
#include "sdk/gx/GXRaster.h"

#include "sdk/gx/GXBytes.h"
#include "sdk/gx/GXInternal.h"

#include <algorithm>
#include <iterator>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gx
{
namespace
{
float Unit(uint8_t v) { return static_cast<float>(v) * (1.0f / 255.0f); }

// Unpacks the word that Rgba builds in GXInternal.h, with red in the top byte and alpha in the
// lowest: 0x11223344 gives r 0x11, g 0x22, b 0x33, a 0x44.
GXColor Color(uint32_t rgba)
{
    return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

// Runs when the rasteriser is switched on and does nothing once the buffers exist, so turning it
// off and on again keeps the picture. The size is that of the 24-bit formats whatever format is in
// force; depth starts at 0xFFFFFF, the farthest value.
void AllocateEfb(Raster& r)
{
    if (r.efbColor.empty())
    {
        r.efbColor.assign(size_t(kEfbWidth) * kEfbHeight24, 0);
        r.efbDepth.assign(size_t(kEfbWidth) * kEfbHeight24, 0xFFFFFF);
    }
}

// Colour channel selections: COLOR0, COLOR1 set the colour of a register,
// ALPHA0, ALPHA1 its alpha, COLOR0A0, COLOR1A1 both.
struct ChannelTarget
{
    int index;   // 0 or 1; -1 for none
    bool color, alpha;
};

// Callers must test index before using it as a subscript, since a code that names no channel gives
// -1.
ChannelTarget Target(uint8_t chan)
{
    switch (chan)
    {
    case GX_COLOR0: return {0, true, false};
    case GX_COLOR1: return {1, true, false};
    case GX_ALPHA0: return {0, false, true};
    case GX_ALPHA1: return {1, false, true};
    case GX_COLOR0A0: return {0, true, true};
    case GX_COLOR1A1: return {1, true, true};
    default: return {-1, false, false};
    }
}

// Leaves the half of the register that the channel does not name. With GX_ALPHA1 and the colour
// {1, 2, 3, 4}, regs[1].a becomes 4 and its red, green and blue stay; an unknown channel changes
// nothing.
void SetRegisterColor(GXColor* regs, uint8_t chan, GXColor c)
{
    const ChannelTarget t = Target(chan);
    if (t.index < 0)
        return;
    GXColor& reg = regs[t.index];
    if (t.color)
    {
        reg.r = c.r;
        reg.g = c.g;
        reg.b = c.b;
    }
    if (t.alpha)
        reg.a = c.a;
}

// Takes arguments from 0 on, row by row, so three rows use arguments 0 to 11. There is no range
// check here: the caller must have made sure that row + rows fits in matrix memory.
void LoadRows(float (*dst)[4], int row, int rows, const GXCall& c)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < 4; ++j)
            dst[row + i][j] = c.F(i * 4 + j);
}

// --- Vertices ------------------------------------------------------------

struct Vertex
{
    GXVertex v;
    bool hasColor[2];
    bool hasPosMtx;
    bool hasTexMtx[8];
};

// Replaces an indexed attribute's index by its value from the array.
void FetchIndexed(const GXVtxAttrLayout& at, uint8_t attr, GXVertex* v)
{
    Raster& r = R();
    const uint16_t size = GXAttrValueSize(attr, at.cnt, at.comp);
    const uint8_t* base = r.arrayBase[attr];
    // The stride comes from the array setup, not from the value's size: index 5 with a stride of
    // 12 starts at byte 60.
    const size_t offset = static_cast<size_t>(v->index[attr]) * r.arrayStride[attr];
    const size_t limit = r.arrayLimit[attr];
    // The offset is compared first so that limit - offset cannot wrap below zero. With a limit of
    // 64, a 12-byte value at offset 60 has 4 bytes left and is refused; with the limit at SIZE_MAX
    // this test does not refuse a real array.
    if (!base || size == 0 || offset > limit || size > limit - offset)
    {
        Unsupported(kGXUnsupportedIndex);
        return; // the values stay zero
    }
    GXReadAttrValue(attr, at.cnt, at.comp, at.frac, base + offset, v);
}

void FetchVertex(const GXCall& c, uint32_t i, Vertex* out)
{
    // This first pass leaves the indices of indexed attributes in out->v.index, and the loop below
    // needs them to look up the values.
    c.ReadVertex(static_cast<int>(i), &out->v);
    const GXVtxLayout& l = c.layout;
    for (uint8_t a = GX_VA_POS; a < GX_VA_MAX_ATTR; ++a)
        if (l.attr[a].type == GX_INDEX8 || l.attr[a].type == GX_INDEX16)
            FetchIndexed(l.attr[a], a, &out->v);
    // These flags let Transform and TexCoords tell an attribute the vertex carries from one it
    // lacks: a missing colour becomes white, and a missing matrix index gives way to the current
    // matrix or the generator's own.
    out->hasColor[0] = l.attr[GX_VA_CLR0].type != GX_NONE;
    out->hasColor[1] = l.attr[GX_VA_CLR1].type != GX_NONE;
    out->hasPosMtx = l.attr[GX_VA_PNMTXIDX].type != GX_NONE;
    for (int t = 0; t < 8; ++t)
        out->hasTexMtx[t] = l.attr[GX_VA_TEX0MTXIDX + t].type != GX_NONE;
    // A two-component position has no z of its own, yet Transform reads all three.
    if (l.attr[GX_VA_POS].cnt == GX_POS_XY)
        out->v.pos[2] = 0.0f;
}

const float* MatrixRow(int row)
{
    return R().matrix[row];
}

// Rows of the matrix that starts at `row`, or the identity when it does not
// fit in matrix memory.
int MatrixStart(int row, int rows)
{
    // The bound takes in the three identity rows at the end, so kIdentityRow itself is a valid
    // start. The start need not be a multiple of three. A three-row matrix at kIdentityRow + 1
    // would end one row too far, so it is reported and replaced by the identity.
    if (row >= 0 && row + rows <= kIdentityRow + 3)
        return row;
    Unsupported(kGXUnsupportedMatrix);
    return kIdentityRow;
}

float Dot4(const float* row, const float v[4])
{
    return row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * v[3];
}

// One colour channel (colour or alpha control) at a vertex: the material
// colour times the ambient colour plus the lights, clamped.
void Channel(const ChanCtrl& ctl, int ch, const float vtx[4], const float eye[3], const float n[3], float out[4])
{
    const Raster& r = R();
    float mat[4], amb[4];
    // Indexing from the address of r relies on r, g, b and a lying one after another in GXColor.
    // The four components are worked out alike, and Transform picks the ones it needs.
    for (int i = 0; i < 4; ++i)
    {
        mat[i] = ctl.matSrc == GX_SRC_VTX ? vtx[i] : Unit((&r.matColor[ch].r)[i]);
        amb[i] = ctl.ambSrc == GX_SRC_VTX ? vtx[i] : Unit((&r.ambColor[ch].r)[i]);
    }
    // With lighting off the material colour passes through unchanged; ambient colour and lights
    // play no part.
    if (!ctl.enable)
    {
        std::copy(mat, mat + 4, out);
        return;
    }
    if (ctl.attnFn != GX_AF_NONE && ctl.lightMask)
        Unsupported(kGXUnsupportedLighting);
    // Ambient light is the starting sum, so a channel with lighting on and an empty light mask
    // still shows material times ambient.
    float sum[4] = {amb[0], amb[1], amb[2], amb[3]};
    for (int l = 0; l < 8; ++l)
    {
        if (!(ctl.lightMask & (1u << l)))
            continue;
        const Light& light = r.light[l];
        // Without a diffuse function each selected light adds its full colour, whatever the angle
        // or position.
        float diffuse = 1.0f;
        if (ctl.diffFn != GX_DF_NONE)
        {
            float d[3] = {light.pos[0] - eye[0], light.pos[1] - eye[1], light.pos[2] - eye[2]};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Dividing by the length normalises the direction to the light but not the normal, so
            // a longer normal gives a brighter result. A light exactly at the vertex has no
            // direction and adds nothing, which also avoids dividing by zero.
            diffuse = len > 0.0f ? (n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len : 0.0f;
            // Without this clamp a light behind the surface has a negative factor and takes light
            // away from the sum.
            if (ctl.diffFn == GX_DF_CLAMP)
                diffuse = std::max(diffuse, 0.0f);
        }
        for (int i = 0; i < 4; ++i)
            sum[i] += light.color[i] * diffuse;
    }
    // The light sum is clamped before the material is applied. Ambient 0.2 plus a light adding 0.9
    // makes 1.1, held at 1.0, so a material of 0.5 gives 0.5 and not 0.55.
    for (int i = 0; i < 4; ++i)
        out[i] = mat[i] * std::clamp(sum[i], 0.0f, 1.0f);
}

// Fills one (s, t, q) triple for each active generator. Positions and normals arrive here as the
// vertex gave them, before the position matrix, so the texture matrix has to do the whole mapping.
void TexCoords(const Vertex& in, const float pos[4], const float nrm[4], ClipVertex* out)
{
    const Raster& r = R();
    for (int i = 0; i < r.numTexGens && i < kMaxTexGens; ++i)
    {
        const TexGen& g = r.texGen[i];
        // A source that none of the branches below handles keeps this value, so the result is the
        // matrix's last column.
        float src[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (g.src == GX_TG_POS)
            std::copy(pos, pos + 4, src);
        else if (g.src == GX_TG_NRM)
            std::copy(nrm, nrm + 4, src);
        else if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7)
        {
            src[0] = in.v.tex[g.src - GX_TG_TEX0][0];
            src[1] = in.v.tex[g.src - GX_TG_TEX0][1];
            // A texture coordinate enters the matrix as (s, t, 1, 1). Through the identity, (0.25,
            // 0.5) comes out as (0.25, 0.5, 1) with two rows or three.
            src[2] = 1.0f;
        }
        float* t = out->f + ClipVertex::kTex + 3 * i;
        // Other generation types give the fixed coordinate (0, 0, 1) and leave matrix memory
        // unread.
        if (g.type != GX_TG_MTX2x4 && g.type != GX_TG_MTX3x4)
        {
            t[0] = t[1] = 0.0f;
            t[2] = 1.0f;
            continue;
        }
        const int rows = g.type == GX_TG_MTX2x4 ? 2 : 3;
        // An index carried by the vertex wins over the generator's matrix. Slot 0 of mtxIndex
        // belongs to the position, so generator i reads slot 1 + i.
        const int mtx = MatrixStart(in.hasTexMtx[i] ? in.v.mtxIndex[1 + i] : g.mtx, rows);
        t[0] = Dot4(MatrixRow(mtx), src);
        t[1] = Dot4(MatrixRow(mtx + 1), src);
        t[2] = rows == 3 ? Dot4(MatrixRow(mtx + 2), src) : 1.0f;
    }
}

void Transform(const Vertex& in, ClipVertex* out)
{
    const Raster& r = R();
    // The vertex's own matrix index, when it has one, overrides the current matrix, so one draw
    // can mix several matrices.
    const int row = MatrixStart(in.hasPosMtx ? in.v.mtxIndex[0] : r.currentMtx, 3);
    const float p[4] = {in.v.pos[0], in.v.pos[1], in.v.pos[2], 1.0f};
    const float eye[3] = {Dot4(MatrixRow(row), p), Dot4(MatrixRow(row + 1), p), Dot4(MatrixRow(row + 2), p)};
    float n[3] = {in.v.nrm[0], in.v.nrm[1], in.v.nrm[2]};
    // The normal matrix is found by the same row number as the position matrix, but normal memory
    // may end sooner. Past its end the normal goes on to lighting untransformed.
    if (row + 3 <= kNormalRows)
    {
        const float (*m)[3] = r.normal + row;
        const float x = n[0], y = n[1], z = n[2];
        for (int i = 0; i < 3; ++i)
            n[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z;
    }

    const float* pr = r.proj;
    float* clip = out->f + ClipVertex::kPos;
    // The projection comes as six numbers, not a full matrix. The second of each x and y pair is
    // an offset here, but a factor of eye z in the perspective case.
    if (r.ortho)
    {
        clip[0] = pr[0] * eye[0] + pr[1];
        clip[1] = pr[2] * eye[1] + pr[3];
        clip[3] = 1.0f;
    }
    else
    {
        clip[0] = pr[0] * eye[0] + pr[1] * eye[2];
        clip[1] = pr[2] * eye[1] + pr[3] * eye[2];
        // The eye looks along negative z, so points in front get a positive w: eye z of -10 gives
        // w of 10.
        clip[3] = -eye[2];
    }
    clip[2] = pr[4] * eye[2] + pr[5];

    for (int ch = 0; ch < 2; ++ch)
    {
        float vtx[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (in.hasColor[ch])
            for (int i = 0; i < 4; ++i)
                vtx[i] = Unit((&in.v.color[ch].r)[i]);
        float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Channels past the number switched on come out as zero in every component, even when the
        // vertex has a colour.
        if (ch < r.numChans)
        {
            float c[4], a[4];
            // Colour and alpha have separate controls, kept in slots ch and 2 + ch. Channel runs
            // once for each, and red, green and blue are taken from the first result, alpha from
            // the second.
            Channel(r.chan[ch], ch, vtx, eye, n, c);
            Channel(r.chan[2 + ch], ch, vtx, eye, n, a);
            color[0] = c[0];
            color[1] = c[1];
            color[2] = c[2];
            color[3] = a[3];
        }
        // Lighting works in 0-1; from here on colours are on the 0-255 scale.
        for (int i = 0; i < 4; ++i)
            out->f[ClipVertex::kColor + 4 * ch + i] = color[i] * 255.0f;
    }
    const float nrm[4] = {in.v.nrm[0], in.v.nrm[1], in.v.nrm[2], 1.0f};
    TexCoords(in, p, nrm, out);
}

void Draw(const GXCall& c)
{
    Raster& r = R();
    const uint32_t count = c.U(2);
    uint8_t prim = static_cast<uint8_t>(c.U(0));
    // While this is set, Unsupported gathers bits instead of counting, so a fault repeated at a
    // thousand vertices counts once for the draw. The bits are cleared before CheckDrawState,
    // whose reports belong to this draw too.
    r.inDraw = true;
    r.drawUnsupported = 0;
    CheckDrawState();
    if (prim == 0x88)
    {
        Unsupported(kGXUnsupportedPrimitive);
        prim = GX_QUADS;
    }

    // Vertices are transformed as the primitive needs them: a small window
    // keeps the ones it still refers to.
    ClipVertex first{}, window[4]{};
    Vertex in{};
    auto next = [&](uint32_t i, ClipVertex* out) {
        FetchVertex(c, i, &in);
        Transform(in, out);
    };
    switch (prim)
    {
    case GX_QUADS:
    case GX_TRIANGLES:
    {
        const uint32_t n = prim == GX_QUADS ? 4 : 3;
        // Vertices left over at the end are ignored: ten vertices drawn as quads make two quads,
        // and the last two are not fetched.
        for (uint32_t i = 0; i + n <= count; i += n)
        {
            for (uint32_t k = 0; k < n; ++k)
                next(i + k, &window[k]);
            DrawTriangle(window[0], window[1], window[2]);
            // A quad is split along the diagonal from its first to its third corner, and both
            // halves keep the quad's winding.
            if (n == 4)
                DrawTriangle(window[0], window[2], window[3]);
        }
        break;
    }
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN:
    {
        if (count < 3)
            break;
        // Two vertices are loaded ahead, so each further one completes a triangle: five vertices
        // give three.
        next(0, &window[0]);
        next(1, &window[1]);
        for (uint32_t i = 2; i < count; ++i)
        {
            next(i, &window[2]);
            if (prim == GX_TRIANGLEFAN)
            {
                DrawTriangle(window[0], window[1], window[2]);
                // A fan keeps its centre in window[0] and moves just the outer edge along.
                window[1] = window[2];
            }
            else
            {
                // Odd triangles of a strip are turned to keep the strip's winding.
                if (i % 2 == 0)
                    DrawTriangle(window[0], window[1], window[2]);
                else
                    DrawTriangle(window[1], window[0], window[2]);
                // A strip slides the window by one vertex. The swap for odd triangles is made in
                // the call above, so the window itself stays in vertex order.
                window[0] = window[1];
                window[1] = window[2];
            }
        }
        break;
    }
    case GX_LINES:
        for (uint32_t i = 0; i + 2 <= count; i += 2)
        {
            next(i, &window[0]);
            next(i + 1, &window[1]);
            DrawLine(window[0], window[1]);
        }
        break;
    case GX_LINESTRIP:
        for (uint32_t i = 0; i < count; ++i)
        {
            next(i, &window[1]);
            // The first vertex has nothing to join to, so a strip of one vertex draws no line.
            if (i > 0)
                DrawLine(window[0], window[1]);
            window[0] = window[1];
        }
        break;
    default: // points
        for (uint32_t i = 0; i < count; ++i)
        {
            next(i, &first);
            DrawPoint(first);
        }
        break;
    }

    r.inDraw = false;
    if (r.drawUnsupported)
    {
        GXHostStats& stats = S().stats;
        // Each kind of problem in the draw adds one: texture generation and TEV bits together add
        // 2, however many vertices or pixels met them.
        stats.unsupported += static_cast<uint32_t>(std::popcount(r.drawUnsupported));
        stats.unsupportedMask |= r.drawUnsupported;
    }
}

void SetTevStageIn(const GXCall& c, bool alpha)
{
    const uint32_t stage = c.U(0);
    if (stage >= kMaxTevStages)
        return;
    uint8_t* in = alpha ? R().stage[stage].alphaIn : R().stage[stage].colorIn;
    // Colour inputs have sixteen choices and alpha inputs eight, hence the different masks.
    for (int i = 0; i < 4; ++i)
        in[i] = static_cast<uint8_t>(c.U(1 + i) & (alpha ? 7 : 15));
}

void SetTevStageOp(const GXCall& c, bool alpha)
{
    const uint32_t stage = c.U(0);
    if (stage >= kMaxTevStages)
        return;
    TevStage& s = R().stage[stage];
    // The operation code is kept whole, while bias, scale and destination are cut to two bits; a
    // destination therefore stays within the four registers.
    const auto op = static_cast<uint8_t>(c.U(1));
    const auto bias = static_cast<uint8_t>(c.U(2) & 3);
    const auto scale = static_cast<uint8_t>(c.U(3) & 3);
    const bool clamp = c.U(4) != 0;
    const auto dest = static_cast<uint8_t>(c.U(5) & 3);
    if (alpha)
    {
        s.alphaOp = op;
        s.alphaBias = bias;
        s.alphaScale = scale;
        s.alphaClamp = clamp;
        s.alphaDest = dest;
    }
    else
    {
        s.colorOp = op;
        s.colorBias = bias;
        s.colorScale = scale;
        s.colorClamp = clamp;
        s.colorDest = dest;
    }
}

// NaN is the one value not equal to itself, so the first test catches it. Infinities and
// magnitudes from 1e30 up also become 0.
float Finite(float v) { return v == v && std::fabs(v) < 1e30f ? v : 0.0f; }
} // namespace

Raster& R()
{
    // The limits must start at SIZE_MAX: a zeroed limit would make FetchIndexed refuse every array
    // read.
    static Raster r = [] {
        Raster initial{};
        std::fill(std::begin(initial.arrayLimit), std::end(initial.arrayLimit), SIZE_MAX);
        return initial;
    }();
    return r;
}

void Unsupported(uint32_t what)
{
    Raster& r = R();
    // Within a draw the event is noted for Draw to count at its end; elsewhere each call counts at
    // once.
    if (r.inDraw)
    {
        r.drawUnsupported |= what;
        return;
    }
    GXHostStats& stats = S().stats;
    ++stats.unsupported;
    stats.unsupportedMask |= what;
}

uint8_t PixelFormat()
{
    return S().copy.pixelFmt;
}

// Changing the format changes how many rows are in use, not the size of the buffers.
uint32_t EfbHeight()
{
    return PixelFormat() == GX_PF_RGB565_Z16 ? kEfbHeight16 : kEfbHeight24;
}

uint32_t QuantizeColor(uint32_t c, uint8_t pixelFmt)
{
    switch (pixelFmt)
    {
    case GX_PF_RGB565_Z16:
    {
        // Keeps the top 5, 6 and 5 bits, then copies each field's high bits into the gap below so
        // that full stays 255 and zero stays 0. Red 135 becomes 16, then 128 | 4 = 132. Alpha
        // reads as opaque.
        const uint32_t r = (c >> 27) & 31, g = (c >> 18) & 63, b = (c >> 11) & 31;
        return (((r << 3) | (r >> 2)) << 24) | (((g << 2) | (g >> 4)) << 16) | (((b << 3) | (b >> 2)) << 8) | 0xFF;
    }
    case GX_PF_RGBA6_Z24:
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            // Each of the four bytes keeps its top six bits: 135 becomes 33, then 132 | 2 = 134.
            const uint32_t v = ((c >> shift) & 255) >> 2;
            out |= ((v << 2) | (v >> 4)) << shift;
        }
        return out;
    }
    default: return c | 0xFF; // no alpha is kept
    }
}

// Unlike RasterResetPipe, this also puts the host's settings back: the rasteriser off and no array
// limits. They are set first because the pipe reset carries over whatever it finds.
void RasterReset()
{
    RasterHost host{};
    std::fill(std::begin(host.arrayLimit), std::end(host.arrayLimit), SIZE_MAX);
    RasterSetHost(host);
    RasterResetPipe();
}

void RasterResetPipe()
{
    Raster& r = R();
    const RasterHost host = RasterGetHost();
    // The buffers are moved out and back so that assigning a new Raster does not free them.
    std::vector<uint32_t> color = std::move(r.efbColor);
    std::vector<uint32_t> depth = std::move(r.efbDepth);
    std::vector<RowsLeftOut> leftOut = std::move(r.leftOut);
    const bool touched = r.efbTouched;
    r = Raster{};
    r.efbColor = std::move(color);
    r.efbDepth = std::move(depth);
    r.leftOut = std::move(leftOut);
    r.leftOut.clear();
    // Comes after the buffers are back in place; with the rasteriser on it calls AllocateEfb,
    // which would otherwise find them empty and allocate again.
    RasterSetHost(host);
    // Buffers that were not marked as touched since the last reset are left alone, which saves the
    // clear.
    if (touched && !r.efbColor.empty())
    {
        // Whole-buffer copies rather than element loops: a reset comes with
        // every frame and every test.
        static const std::vector<uint32_t> farDepth(size_t(kEfbWidth) * kEfbHeight24, 0xFFFFFF);
        std::memset(r.efbColor.data(), 0, r.efbColor.size() * sizeof(uint32_t));
        std::memcpy(r.efbDepth.data(), farDepth.data(), r.efbDepth.size() * sizeof(uint32_t));
    }

    const float viewport[6] = {0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f};
    std::copy(viewport, viewport + 6, r.viewport);
    r.scissor[2] = kEfbWidth;
    r.scissor[3] = kEfbHeight24;
    for (int i = 0; i < 3; ++i)
    {
        r.matrix[kIdentityRow + i][i] = 1.0f;
        // Every three-row matrix slot starts as an identity, as does every normal matrix below, so
        // a draw before the first matrix load still has usable transforms.
        for (int row = 0; row < kIdentityRow; row += 3)
            r.matrix[row + i][i] = 1.0f;
        for (int row = 0; row + 3 <= kNormalRows; row += 3)
            r.normal[row + i][i] = 1.0f;
    }
    r.numChans = 1;
    // Lighting is off and the material comes from the vertex, so vertex colours pass straight
    // through. The stage defaults below put the rasterised colour in the last input with zeros
    // before it, which hands it on unchanged.
    for (ChanCtrl& c : r.chan)
        c = {false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE};
    r.matColor[0] = r.matColor[1] = {255, 255, 255, 255};
    r.numStages = 1;
    for (TevStage& s : r.stage)
    {
        s = {};
        s.coord = GX_TEXCOORD_NULL;
        s.map = GX_TEXMAP_NULL;
        s.chan = GX_COLOR0A0;
        const uint8_t color[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC};
        const uint8_t alpha[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA};
        std::copy(color, color + 4, s.colorIn);
        std::copy(alpha, alpha + 4, s.alphaIn);
        s.colorClamp = s.alphaClamp = true;
    }
    for (auto& t : r.swapTable)
        for (int i = 0; i < 4; ++i)
            t[i] = static_cast<uint8_t>(i);
    r.alphaComp0 = r.alphaComp1 = GX_ALWAYS;
    r.zCompare = r.zUpdate = r.zBeforeTex = true;
    r.zFunc = GX_LEQUAL;
    r.blendSrc = GX_BL_ONE;
    r.colorUpdate = r.alphaUpdate = true;
    r.cullMode = GX_CULL_BACK;
    r.copyTaps[3] = 64;
}

// Collects what must outlive a pipe reset. A new host setting has to be added both here and in
// RasterSetHost, or the reset will lose it.
RasterHost RasterGetHost()
{
    const Raster& r = R();
    RasterHost h{};
    h.enabled = r.enabled;
    std::copy(std::begin(r.arrayLimit), std::end(r.arrayLimit), h.arrayLimit);
    return h;
}

void RasterSetHost(const RasterHost& h)
{
    Raster& r = R();
    r.enabled = h.enabled;
    std::copy(std::begin(h.arrayLimit), std::end(h.arrayLimit), r.arrayLimit);
    if (r.enabled)
        AllocateEfb(r);
}

void RasterExecute(const GXCall& c)
{
    Raster& r = R();
    switch (c.id)
    {
    case kGXCallDraw:
        r.efbTouched = true;
        // leftOut is indexed by the draw's place in the range, so drawsDone must go up for each
        // draw, banded or not. An entry whose from is not below its to leaves nothing out, and the
        // draw is made whole.
        if (r.skipping && r.drawsDone < r.leftOut.size() && r.leftOut[r.drawsDone].from < r.leftOut[r.drawsDone].to)
        {
            // Each pixel depends only on what was done at it before, so the
            // draw is made in two bands around the rows a clear wipes.
            const RowsLeftOut out = r.leftOut[r.drawsDone];
            // With from 100 and to 200, the first pass covers rows 0 to 99 and the second starts
            // at 200. When from is 0 the first pass would be empty and is left out.
            r.rowsFrom = 0;
            r.rowsTo = out.from;
            if (r.rowsFrom < r.rowsTo)
                Draw(c);
            r.rowsFrom = out.to;
            r.rowsTo = INT32_MAX;
            Draw(c);
            // The second pass already left rowsTo unbounded, so resetting rowsFrom is enough to
            // give later draws every row.
            r.rowsFrom = 0;
        }
        else
            Draw(c);
        ++r.drawsDone;
        break;
    case kGXCallSetViewport:
    case kGXCallSetViewportJitter:
        for (int i = 0; i < 6; ++i)
            r.viewport[i] = Finite(c.F(i));
        break;
    case kGXCallSetScissor:
        for (int i = 0; i < 4; ++i)
            r.scissor[i] = c.U(i);
        break;
    case kGXCallSetProjection:
        for (int i = 0; i < 6; ++i)
            r.proj[i] = c.F(i);
        r.ortho = c.U(6) == GX_ORTHOGRAPHIC;
        break;
    case kGXCallLoadPosMtxImm:
    {
        const uint32_t row = c.U(12);
        // The bound stops short of the identity rows: MatrixStart falls back on them, so a load
        // must not overwrite them.
        if (row + 3 <= kIdentityRow)
            LoadRows(r.matrix, static_cast<int>(row), 3, c);
        else
            Unsupported(kGXUnsupportedMatrix);
        break;
    }
    case kGXCallLoadNrmMtxImm:
    {
        const uint32_t row = c.U(9);
        if (row + 3 > kNormalRows)
        {
            Unsupported(kGXUnsupportedMatrix);
            break;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.normal[row + i][j] = c.F(i * 3 + j);
        break;
    }
    case kGXCallLoadTexMtxImm:
    {
        const uint32_t row = c.U(12);
        // Texture matrices share memory with position matrices, so a load here can replace rows a
        // position matrix was using.
        const int rows = c.U(13) == GX_MTX2x4 ? 2 : 3;
        if (row + rows <= kIdentityRow)
            LoadRows(r.matrix, static_cast<int>(row), rows, c);
        else
            Unsupported(kGXUnsupportedMatrix);
        break;
    }
    case kGXCallSetCurrentMtx: r.currentMtx = static_cast<uint8_t>(c.U(0)); break;
    case kGXCallSetArray:
        if (c.U(0) < GX_VA_MAX_ATTR)
        {
            // Just the address is kept. The values are read when a draw fetches its vertices, so
            // the array must stay valid, and changes made before that draw are seen by it.
            r.arrayBase[c.U(0)] = static_cast<const uint8_t*>(c.P(1));
            r.arrayStride[c.U(0)] = static_cast<uint8_t>(c.U(2));
        }
        break;
    case kGXCallSetNumChans: r.numChans = static_cast<uint8_t>(std::min(c.U(0), 2u)); break;
    case kGXCallSetChanCtrl:
    {
        const ChannelTarget t = Target(static_cast<uint8_t>(c.U(0)));
        const ChanCtrl ctl{c.U(1) != 0,
                           static_cast<uint8_t>(c.U(2)),
                           static_cast<uint8_t>(c.U(3)),
                           static_cast<uint8_t>(c.U(4)),
                           static_cast<uint8_t>(c.U(5)),
                           static_cast<uint8_t>(c.U(6))};
        // Slots 0 and 1 hold colour controls, 2 and 3 alpha. GX_COLOR0A0 writes slots 0 and 2,
        // while GX_ALPHA1 writes slot 3 alone.
        if (t.index >= 0 && t.color)
            r.chan[t.index] = ctl;
        if (t.index >= 0 && t.alpha)
            r.chan[2 + t.index] = ctl;
        break;
    }
    case kGXCallSetChanMatColor: SetRegisterColor(r.matColor, static_cast<uint8_t>(c.U(0)), Color(c.U(1))); break;
    case kGXCallSetChanAmbColor: SetRegisterColor(r.ambColor, static_cast<uint8_t>(c.U(0)), Color(c.U(1))); break;
    case kGXCallLoadLightObjImm:
    {
        const uint32_t id = c.U(13) & 0xFF;
        // The light is named by a bit, so 0x04 means light 2. Zero has to be turned away, since
        // its count of trailing zeros is 32, far outside the light array.
        if (id == 0)
            break;
        Light& l = r.light[std::countr_zero(id)];
        const GXColor color = Color(c.U(0));
        for (int i = 0; i < 4; ++i)
            l.color[i] = Unit((&color.r)[i]);
        for (int i = 0; i < 3; ++i)
            l.pos[i] = c.F(1 + i);
        break;
    }
    case kGXCallSetNumTexGens: r.numTexGens = static_cast<uint8_t>(std::min<uint32_t>(c.U(0), kMaxTexGens)); break;
    case kGXCallSetTexCoordGen:
        if (c.U(0) < kMaxTexGens)
            r.texGen[c.U(0)] = {static_cast<uint8_t>(c.U(1)), static_cast<uint8_t>(c.U(2)),
                                static_cast<uint8_t>(c.U(3)), c.U(4) != 0, static_cast<uint8_t>(c.U(5))};
        break;
    case kGXCallLoadTexObj:
        if (c.U(15) < kMaxTexMaps)
            TexImageInit(&r.texMap[c.U(15)], static_cast<const uint8_t*>(c.P(0)), static_cast<uint16_t>(c.U(1)),
                         static_cast<uint16_t>(c.U(2)), static_cast<uint8_t>(c.U(3)), static_cast<uint8_t>(c.U(4)),
                         static_cast<uint8_t>(c.U(5)), c.U(6) != 0, static_cast<uint8_t>(c.U(7)),
                         static_cast<uint8_t>(c.U(8)), c.F(12), c.F(13), c.F(14));
        break;
    case kGXCallSetNumTevStages:
        // At least one stage stays active, even when zero is asked for.
        r.numStages = static_cast<uint8_t>(std::clamp<uint32_t>(c.U(0), 1, kMaxTevStages));
        break;
    case kGXCallSetTevOrder:
        if (c.U(0) < kMaxTevStages)
        {
            TevStage& s = r.stage[c.U(0)];
            s.coord = static_cast<uint8_t>(c.U(1));
            s.map = static_cast<uint8_t>(c.U(2));
            s.chan = static_cast<uint8_t>(c.U(3));
        }
        break;
    case kGXCallSetTevColorIn: SetTevStageIn(c, false); break;
    case kGXCallSetTevAlphaIn: SetTevStageIn(c, true); break;
    case kGXCallSetTevColorOp: SetTevStageOp(c, false); break;
    case kGXCallSetTevAlphaOp: SetTevStageOp(c, true); break;
    case kGXCallSetTevColor:
    {
        const GXColor col = Color(c.U(1));
        for (int i = 0; i < 4; ++i)
            r.reg[c.U(0) & 3][i] = (&col.r)[i];
        break;
    }
    case kGXCallSetTevColorS10:
        for (int i = 0; i < 4; ++i)
            r.reg[c.U(0) & 3][i] = static_cast<int16_t>(std::clamp(c.S(1 + i), -1024, 1023));
        break;
    case kGXCallSetTevKColor: r.konst[c.U(0) & 3] = Color(c.U(1)); break;
    case kGXCallSetTevKColorSel:
        if (c.U(0) < kMaxTevStages)
            r.stage[c.U(0)].kcsel = static_cast<uint8_t>(c.U(1));
        break;
    case kGXCallSetTevKAlphaSel:
        if (c.U(0) < kMaxTevStages)
            r.stage[c.U(0)].kasel = static_cast<uint8_t>(c.U(1));
        break;
    case kGXCallSetTevSwapMode:
        if (c.U(0) < kMaxTevStages)
        {
            r.stage[c.U(0)].rasSwap = static_cast<uint8_t>(c.U(1) & 3);
            r.stage[c.U(0)].texSwap = static_cast<uint8_t>(c.U(2) & 3);
        }
        break;
    case kGXCallSetTevSwapModeTable:
        for (int i = 0; i < 4; ++i)
            r.swapTable[c.U(0) & 3][i] = static_cast<uint8_t>(c.U(1 + i) & 3);
        break;
    case kGXCallSetAlphaCompare:
        r.alphaComp0 = static_cast<uint8_t>(c.U(0) & 7);
        r.alphaRef0 = static_cast<uint8_t>(c.U(1));
        r.alphaOp = static_cast<uint8_t>(c.U(2) & 3);
        r.alphaComp1 = static_cast<uint8_t>(c.U(3) & 7);
        r.alphaRef1 = static_cast<uint8_t>(c.U(4));
        break;
    case kGXCallSetZMode:
        r.zCompare = c.U(0) != 0;
        r.zFunc = static_cast<uint8_t>(c.U(1) & 7);
        r.zUpdate = c.U(2) != 0;
        break;
    case kGXCallSetZCompLoc: r.zBeforeTex = c.U(0) != 0; break;
    case kGXCallSetZTexture: r.zTexOp = static_cast<uint8_t>(c.U(0)); break;
    case kGXCallSetBlendMode:
        r.blendType = static_cast<uint8_t>(c.U(0));
        r.blendSrc = static_cast<uint8_t>(c.U(1) & 7);
        r.blendDst = static_cast<uint8_t>(c.U(2) & 7);
        r.logicOp = static_cast<uint8_t>(c.U(3));
        break;
    case kGXCallSetColorUpdate: r.colorUpdate = c.U(0) != 0; break;
    case kGXCallSetAlphaUpdate: r.alphaUpdate = c.U(0) != 0; break;
    case kGXCallSetCullMode: r.cullMode = static_cast<uint8_t>(c.U(0) & 3); break;
    case kGXCallSetFog:
        r.fogType = static_cast<uint8_t>(c.U(0));
        r.fogStart = c.F(1);
        r.fogEnd = c.F(2);
        r.fogNear = c.F(3);
        r.fogFar = c.F(4);
        r.fogColor = Color(c.U(5));
        break;
    // Takes just the depth compression. The colour format lives in the GP's copy state, where
    // PixelFormat reads it.
    case kGXCallSetPixelFmt: r.zFmt = static_cast<uint8_t>(c.U(1)); break;
    case kGXCallSetCopyFilter:
        for (int i = 0; i < 7; ++i)
            r.copyTaps[i] = static_cast<uint8_t>(c.U(26 + i));
        break;
    case kGXCallSetDispCopyGamma: r.copyGamma = static_cast<uint8_t>(c.U(0)); break;
    case kGXCallCopyDisp:
        // A frame left undrawn writes no picture; its clear still runs.
        CopyDisplay(r.skipping ? nullptr : static_cast<uint8_t*>(const_cast<void*>(c.P(0))), c.U(1) != 0);
        // Notes the address even for a frame left undrawn, so that an older picture at the same
        // address no longer answers as drawn. The oldest entry is overwritten once the ring is
        // full.
        r.pictures[r.picturesCopied++ % std::size(r.pictures)] = {c.P(0), !r.skipping};
        break;
    case kGXCallCopyTex: CopyTexture(static_cast<uint8_t*>(const_cast<void*>(c.P(0))), c.U(1) != 0); break;
    default: break;
    }
}

} // namespace gx

using gx::R;

void GXHostSetRasterize(bool on)
{
    // Reads the settings back first so that changing the switch keeps the array limits.
    gx::RasterHost h = gx::RasterGetHost();
    h.enabled = on;
    gx::RasterSetHost(h);
}

bool GXHostGetRasterize()
{
    return R().enabled;
}

void GXHostSetArrayLimit(GXAttr attr, size_t bytes)
{
    if (attr < GX_VA_MAX_ATTR)
        R().arrayLimit[attr] = bytes;
}

bool GXHostPictureDrawn(const void* frameBuffer)
{
    const gx::Raster& r = R();
    // Until the ring has filled once, just the entries written so far are searched.
    const uint32_t n = r.picturesCopied < std::size(r.pictures) ? r.picturesCopied : uint32_t(std::size(r.pictures));
    for (uint32_t i = 1; i <= n; ++i)
    {
        // Goes from the newest copy back, so the latest one to an address decides. After three
        // copies in a longer ring it looks at entries 2, 1 and 0.
        const gx::Raster::Picture& p = r.pictures[(r.picturesCopied - i) % std::size(r.pictures)];
        if (p.dest == frameBuffer)
            return p.written;
    }
    return false;
}

bool GXHostPeekEfb(uint32_t x, uint32_t y, GXColor* color, uint32_t* depth)
{
    const gx::Raster& r = R();
    // The buffers stay empty until the rasteriser is first switched on. Either output pointer may
    // be null when that value is not wanted.
    if (r.efbColor.empty() || x >= gx::kEfbWidth || y >= gx::EfbHeight())
        return false;
    const size_t i = size_t(y) * gx::kEfbWidth + x;
    if (color)
        *color = gx::Color(r.efbColor[i]);
    if (depth)
        *depth = r.efbDepth[i];
    return true;
}
