#pragma once
// The command encoding of the graphics stand-in, and its decoder.
//
// Every graphics call is written as bytes into the current CPU FIFO (or into
// the display list being built), so that copying a recorded range of a FIFO
// and replaying it replays exactly the same calls.
//
// Encoding (all multi-byte values most significant byte first):
//   0x00                      no operation (one byte; padding)
//   0x80-0xBF                 draw: primitive code | vertex format (0-7), then
//                             the vertex count (u16), then the vertices, laid
//                             out by the vertex descriptor and the format's
//                             attribute formats in force (GXVertex.h). This is
//                             the layout of display lists on the disc and of
//                             the immediate vertex chunks.
//   0xFF id args...           a stand-in command: call id (one byte, below),
//                             then its arguments in the order and sizes given by
//                             the call's argument format:
//                               b u8, h u16, w u32, f f32 (IEEE bits), p pointer (u64)
// Any other byte is not a command; the decoder stops there.
//
// Display lists hold the same bytes. Commands that carry a pointer (copies,
// texture and array loads, display-list calls) are refused inside a display
// list: a list may come from data, and its bytes must never name memory.
#include "sdk/gx/GXVertex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// X(name, argument format)
#define GX_CALL_LIST(X)                                                          \
    X(SetViewport, "ffffff")                  /* x y w h near far */           \
    X(SetViewportJitter, "ffffffw")           /* ... field */                  \
    X(SetScissor, "wwww")                     /* x y w h */                    \
    X(SetScissorBoxOffset, "ww")              /* x y (signed) */               \
    X(SetProjection, "ffffffb")               /* six terms, type */            \
    X(LoadPosMtxImm, "ffffffffffffb")         /* 3x4 row-major, slot */        \
    X(LoadNrmMtxImm, "fffffffffb")            /* 3x3 row-major, slot */        \
    X(LoadTexMtxImm, "ffffffffffffbb")        /* 3x4 (2x4 uses 8), slot, type */ \
    X(SetCurrentMtx, "b")                                                      \
    X(ClearVtxDesc, "")                                                        \
    X(SetVtxDesc, "bb")                       /* attr type */                  \
    X(SetVtxAttrFmt, "bbbbb")                 /* fmt attr cnt comp frac */     \
    X(SetArray, "bpb")                        /* attr base stride */           \
    X(InvalidateVtxCache, "")                                                  \
    X(CallDisplayList, "pw")                  /* list bytes */                 \
    X(SetNumChans, "b")                                                        \
    X(SetChanCtrl, "bbbbbbb")                 /* chan enable amb mat lights diff attn */ \
    X(SetChanMatColor, "bw")                  /* chan rgba */                  \
    X(SetChanAmbColor, "bw")                                                   \
    X(LoadLightObjImm, "wffffffffffffb")      /* rgba pos dir a k, light */    \
    X(SetNumTexGens, "b")                                                      \
    X(SetTexCoordGen, "bbbbbb")               /* dst type src mtx normalize post */ \
    X(LoadTexObj, "phhbbbbbbbbbfffb")         /* image w h fmt wrapS wrapT mip min mag biasClamp edgeLod aniso minLod maxLod bias, map */ \
    X(InvalidateTexAll, "")                                                    \
    X(SetNumTevStages, "b")                                                    \
    X(SetTevOrder, "bbbb")                    /* stage coord map chan */       \
    X(SetTevColorIn, "bbbbb")                                                  \
    X(SetTevAlphaIn, "bbbbb")                                                  \
    X(SetTevColorOp, "bbbbbb")                /* stage op bias scale clamp reg */ \
    X(SetTevAlphaOp, "bbbbbb")                                                 \
    X(SetTevColor, "bw")                      /* reg rgba */                   \
    X(SetTevColorS10, "bhhhh")                /* reg r g b a (signed) */       \
    X(SetTevKColor, "bw")                                                      \
    X(SetTevKColorSel, "bb")                                                   \
    X(SetTevKAlphaSel, "bb")                                                   \
    X(SetTevSwapMode, "bbb")                  /* stage ras tex */              \
    X(SetTevSwapModeTable, "bbbbb")           /* table r g b a */              \
    X(SetTevDirect, "b")                                                       \
    X(SetAlphaCompare, "bbbbb")               /* comp0 ref0 op comp1 ref1 */   \
    X(SetZMode, "bbb")                        /* compare func update */        \
    X(SetZCompLoc, "b")                                                        \
    X(SetZTexture, "bbw")                     /* op fmt bias */                \
    X(SetBlendMode, "bbbb")                   /* type src dst logic */         \
    X(SetColorUpdate, "b")                                                     \
    X(SetAlphaUpdate, "b")                                                     \
    X(SetDither, "b")                                                          \
    X(SetCullMode, "b")                                                        \
    X(SetFog, "bffffw")                       /* type start end near far rgba */ \
    X(SetPixelFmt, "bb")                                                       \
    X(SetFieldMode, "bb")                                                      \
    X(SetCopyClear, "ww")                     /* rgba z */                     \
    X(SetCopyClamp, "b")                                                       \
    X(SetCopyFilter, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb") /* aa, 12x2 pattern, vf, 7 taps */ \
    X(SetDispCopySrc, "hhhh")                                                  \
    X(SetDispCopyDst, "hh")                                                    \
    X(SetDispCopyYScale, "f")                                                  \
    X(SetDispCopyGamma, "b")                                                   \
    X(CopyDisp, "pb")                         /* destination clear */          \
    X(SetTexCopySrc, "hhhh")                                                   \
    X(SetTexCopyDst, "hhbb")                  /* w h fmt mip */                \
    X(CopyTex, "pb")                                                           \
    X(PixModeSync, "")                                                         \
    X(SetDrawDone, "")                                                         \
    X(SetDrawSync, "h")

enum GXCallId : uint8_t
{
    kGXCallDraw = 1,
#define GX_CALL_ENUM(name, fmt) kGXCall##name,
    GX_CALL_LIST(GX_CALL_ENUM)
#undef GX_CALL_ENUM
    kGXCallCount
};

constexpr uint8_t kGXCommandEscape = 0xFF;
constexpr int kGXMaxCallArgs = 40;

struct GXCallInfo
{
    const char* name;
    const char* format; // one letter per argument
    uint32_t size;      // encoded bytes including the two-byte header
    bool pointer;       // carries a pointer
};

// Description of a call id; null for ids that are not calls.
const GXCallInfo* GXGetCallInfo(uint8_t id);

// One decoded call. Arguments are kept as raw values: U/S/F/P read them as
// unsigned, signed (sign-extended from the argument's size), float or pointer.
struct GXCall
{
    uint8_t id;
    uint8_t depth; // 0 at the top level, 1 inside a called display list
    uint8_t argc;
    uint64_t args[kGXMaxCallArgs];
    const uint8_t* bytes; // the encoded command
    uint32_t size;        // its byte count (for a draw: header and vertices)

    // Draws: args are primitive, vertex format, vertex count.
    const uint8_t* vertices;
    GXVtxLayout layout;

    uint32_t U(int i) const { return static_cast<uint32_t>(args[i]); }
    int32_t S(int i) const;
    float F(int i) const;
    const void* P(int i) const { return reinterpret_cast<const void*>(static_cast<uintptr_t>(args[i])); }
    bool ReadVertex(int i, GXVertex* out) const;
};

enum class GXDecodeStatus
{
    Ok,          // a call was produced
    End,         // the range is exhausted
    Unknown,     // a byte that is no command
    Truncated,   // a command runs past the end of its range
    Refused,     // a pointer-carrying command inside a display list
    BadVertex,   // a draw whose vertex layout is not valid
};

// Walks a byte range call by call, following the vertex state so that draws
// can be stepped over. With expandLists, a display-list call is reported and
// then the list's own calls follow (at depth 1). No-operation bytes are skipped.
//
// A status other than Ok or End ends the walk where it was found, except in a
// called list: then ErrorWasInList() is true, the rest of the list is given up
// (with the vertex state as the list left it) and the next call to Next goes
// on after the list call, as the GP does.
class GXDecoder
{
public:
    GXDecoder(const void* data, size_t size, const GXVtxState& start, bool expandLists);

    GXDecodeStatus Next(GXCall* out);

    const GXVtxState& VtxState() const { return m_vtx; }
    // The last status other than Ok and End came from inside a called list.
    bool ErrorWasInList() const { return m_errorInList; }
    // Offset of the next top-level byte from the start of the range.
    size_t Offset() const { return static_cast<size_t>(m_stack[0].pos - m_start); }

private:
    struct Range
    {
        const uint8_t* pos;
        const uint8_t* end;
    };
    GXDecodeStatus Step(GXCall* out);
    const uint8_t* m_start;
    Range m_stack[2];
    int m_depth = 0;
    bool m_expand;
    bool m_errorInList = false;
    GXVtxState m_vtx;
};

// Convenience for tests and tools: decodes a whole range into a list.
// Returns the status that ended the walk (End when everything decoded).
GXDecodeStatus GXDecodeAll(const void* data, size_t size, const GXVtxState& start, bool expandLists,
                           std::vector<GXCall>* out);

// Encodes one stand-in command into `out` (capacity bytes). Returns the bytes
// written, 0 when the id is unknown, argc does not match or it does not fit.
uint32_t GXEncodeCall(uint8_t id, const uint64_t* args, int argc, uint8_t* out, size_t capacity);
