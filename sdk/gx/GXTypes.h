#pragma once
// Value types and enumerations of the graphics library stand-in.
//
// The numbering is this library's own. Only the primitive codes follow the
// layout that display lists on the disc and the immediate vertex chunks use:
// a draw command byte is the primitive code ORed with the vertex format (0-7).
#include <cstddef>
#include <cstdint>

// Primitive codes (high five bits of a draw command byte).
enum GXPrimitive : uint8_t
{
    GX_QUADS = 0x80,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0,
    GX_POINTS = 0xB8,
};

enum GXVtxFmt : uint8_t
{
    GX_VTXFMT0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3,
    GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7,
    GX_MAX_VTXFMT
};

// Vertex attributes, in the order their values follow one another in a vertex.
enum GXAttr : uint8_t
{
    GX_VA_PNMTXIDX,
    GX_VA_TEX0MTXIDX, GX_VA_TEX1MTXIDX, GX_VA_TEX2MTXIDX, GX_VA_TEX3MTXIDX,
    GX_VA_TEX4MTXIDX, GX_VA_TEX5MTXIDX, GX_VA_TEX6MTXIDX, GX_VA_TEX7MTXIDX,
    GX_VA_POS,
    GX_VA_NRM,
    GX_VA_CLR0, GX_VA_CLR1,
    GX_VA_TEX0, GX_VA_TEX1, GX_VA_TEX2, GX_VA_TEX3,
    GX_VA_TEX4, GX_VA_TEX5, GX_VA_TEX6, GX_VA_TEX7,
    GX_VA_MAX_ATTR,
    GX_VA_NBT = GX_VA_MAX_ATTR, // normal, binormal, tangent: occupies the normal's place
    GX_VA_NULL = 0xFF
};

enum GXAttrType : uint8_t { GX_NONE, GX_DIRECT, GX_INDEX8, GX_INDEX16 };

// Component counts (meaning depends on the attribute).
enum GXCompCnt : uint8_t
{
    GX_POS_XY = 0, GX_POS_XYZ = 1,
    GX_NRM_XYZ = 0, GX_NRM_NBT = 1, GX_NRM_NBT3 = 2,
    GX_CLR_RGB = 0, GX_CLR_RGBA = 1,
    GX_TEX_S = 0, GX_TEX_ST = 1,
};

// Component types: the first five for positions, normals and texture
// coordinates, the second six for colours.
enum GXCompType : uint8_t
{
    GX_U8 = 0, GX_S8 = 1, GX_U16 = 2, GX_S16 = 3, GX_F32 = 4,
    GX_RGB565 = 0, GX_RGB8 = 1, GX_RGBX8 = 2, GX_RGBA4 = 3, GX_RGBA6 = 4, GX_RGBA8 = 5,
};

enum GXCompare : uint8_t
{
    GX_NEVER, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS
};

enum GXAlphaOp : uint8_t { GX_AOP_AND, GX_AOP_OR, GX_AOP_XOR, GX_AOP_XNOR };

enum GXCullMode : uint8_t { GX_CULL_NONE, GX_CULL_FRONT, GX_CULL_BACK, GX_CULL_ALL };

enum GXBlendMode : uint8_t { GX_BM_NONE, GX_BM_BLEND, GX_BM_LOGIC, GX_BM_SUBTRACT };

enum GXBlendFactor : uint8_t
{
    GX_BL_ZERO, GX_BL_ONE, GX_BL_SRCCLR, GX_BL_INVSRCCLR,
    GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA,
    GX_BL_DSTCLR = GX_BL_SRCCLR, GX_BL_INVDSTCLR = GX_BL_INVSRCCLR
};

enum GXLogicOp : uint8_t
{
    GX_LO_CLEAR, GX_LO_AND, GX_LO_REVAND, GX_LO_COPY, GX_LO_INVAND, GX_LO_NOOP,
    GX_LO_XOR, GX_LO_OR, GX_LO_NOR, GX_LO_EQUIV, GX_LO_INV, GX_LO_REVOR,
    GX_LO_INVCOPY, GX_LO_INVOR, GX_LO_NAND, GX_LO_SET
};

enum GXPixelFmt : uint8_t
{
    GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16, GX_PF_Z24,
    GX_PF_Y8, GX_PF_U8, GX_PF_V8, GX_PF_YUV420
};

enum GXZFmt16 : uint8_t { GX_ZC_LINEAR, GX_ZC_NEAR, GX_ZC_MID, GX_ZC_FAR };

// Copy clamp bits.
enum GXFBClamp : uint8_t { GX_CLAMP_NONE = 0, GX_CLAMP_TOP = 1, GX_CLAMP_BOTTOM = 2 };

enum GXFogType : uint8_t
{
    GX_FOG_NONE, GX_FOG_LIN, GX_FOG_EXP, GX_FOG_EXP2, GX_FOG_REVEXP, GX_FOG_REVEXP2,
    GX_FOG_ORTHO_LIN, GX_FOG_ORTHO_EXP, GX_FOG_ORTHO_EXP2, GX_FOG_ORTHO_REVEXP, GX_FOG_ORTHO_REVEXP2
};

enum GXProjectionType : uint8_t { GX_PERSPECTIVE, GX_ORTHOGRAPHIC };

// Matrix slots: position/normal matrices 0-9 (ids 0, 3, ..., 27), texture
// matrices 0-9 (ids 30, 33, ..., 57), identity 60.
enum GXPosNrmMtx : uint8_t
{
    GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX2 = 6, GX_PNMTX3 = 9, GX_PNMTX4 = 12,
    GX_PNMTX5 = 15, GX_PNMTX6 = 18, GX_PNMTX7 = 21, GX_PNMTX8 = 24, GX_PNMTX9 = 27
};
enum GXTexMtx : uint8_t
{
    GX_TEXMTX0 = 30, GX_TEXMTX1 = 33, GX_TEXMTX2 = 36, GX_TEXMTX3 = 39, GX_TEXMTX4 = 42,
    GX_TEXMTX5 = 45, GX_TEXMTX6 = 48, GX_TEXMTX7 = 51, GX_TEXMTX8 = 54, GX_TEXMTX9 = 57,
    GX_IDENTITY = 60
};
enum GXPTTexMtx : uint8_t { GX_PTTEXMTX0 = 64, GX_PTIDENTITY = 125 };
enum GXTexMtxType : uint8_t { GX_MTX3x4, GX_MTX2x4 };

enum GXTexCoordID : uint8_t
{
    GX_TEXCOORD0, GX_TEXCOORD1, GX_TEXCOORD2, GX_TEXCOORD3,
    GX_TEXCOORD4, GX_TEXCOORD5, GX_TEXCOORD6, GX_TEXCOORD7,
    GX_TEXCOORD_NULL = 0xFF
};
enum GXTexGenType : uint8_t { GX_TG_MTX3x4, GX_TG_MTX2x4, GX_TG_BUMP0, GX_TG_SRTG = 10 };
enum GXTexGenSrc : uint8_t
{
    GX_TG_POS, GX_TG_NRM, GX_TG_BINRM, GX_TG_TANGENT,
    GX_TG_TEX0, GX_TG_TEX1, GX_TG_TEX2, GX_TG_TEX3, GX_TG_TEX4, GX_TG_TEX5, GX_TG_TEX6, GX_TG_TEX7,
    GX_TG_COLOR0 = 20, GX_TG_COLOR1
};

enum GXTexMapID : uint8_t
{
    GX_TEXMAP0, GX_TEXMAP1, GX_TEXMAP2, GX_TEXMAP3,
    GX_TEXMAP4, GX_TEXMAP5, GX_TEXMAP6, GX_TEXMAP7,
    GX_TEXMAP_NULL = 0xFF
};

enum GXChannelID : uint8_t
{
    GX_COLOR0, GX_COLOR1, GX_ALPHA0, GX_ALPHA1, GX_COLOR0A0, GX_COLOR1A1,
    GX_COLOR_ZERO, GX_ALPHA_BUMP, GX_ALPHA_BUMPN, GX_COLOR_NULL = 0xFF
};
enum GXColorSrc : uint8_t { GX_SRC_REG, GX_SRC_VTX };
enum GXDiffuseFn : uint8_t { GX_DF_NONE, GX_DF_SIGN, GX_DF_CLAMP };
enum GXAttnFn : uint8_t { GX_AF_SPEC, GX_AF_SPOT, GX_AF_NONE };
enum GXLightID : uint8_t
{
    GX_LIGHT_NULL = 0, GX_LIGHT0 = 1, GX_LIGHT1 = 2, GX_LIGHT2 = 4, GX_LIGHT3 = 8,
    GX_LIGHT4 = 16, GX_LIGHT5 = 32, GX_LIGHT6 = 64, GX_LIGHT7 = 128
};

enum GXTevStageID : uint8_t
{
    GX_TEVSTAGE0, GX_TEVSTAGE1, GX_TEVSTAGE2, GX_TEVSTAGE3,
    GX_TEVSTAGE4, GX_TEVSTAGE5, GX_TEVSTAGE6, GX_TEVSTAGE7,
    GX_TEVSTAGE8, GX_TEVSTAGE9, GX_TEVSTAGE10, GX_TEVSTAGE11,
    GX_TEVSTAGE12, GX_TEVSTAGE13, GX_TEVSTAGE14, GX_TEVSTAGE15,
    GX_MAX_TEVSTAGE
};
enum GXTevMode : uint8_t { GX_MODULATE, GX_DECAL, GX_BLEND, GX_REPLACE, GX_PASSCLR };
enum GXTevColorArg : uint8_t
{
    GX_CC_CPREV, GX_CC_APREV, GX_CC_C0, GX_CC_A0, GX_CC_C1, GX_CC_A1, GX_CC_C2, GX_CC_A2,
    GX_CC_TEXC, GX_CC_TEXA, GX_CC_RASC, GX_CC_RASA, GX_CC_ONE, GX_CC_HALF, GX_CC_KONST, GX_CC_ZERO
};
enum GXTevAlphaArg : uint8_t
{
    GX_CA_APREV, GX_CA_A0, GX_CA_A1, GX_CA_A2, GX_CA_TEXA, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO
};
enum GXTevOp : uint8_t { GX_TEV_ADD, GX_TEV_SUB };
enum GXTevBias : uint8_t { GX_TB_ZERO, GX_TB_ADDHALF, GX_TB_SUBHALF };
enum GXTevScale : uint8_t { GX_CS_SCALE_1, GX_CS_SCALE_2, GX_CS_SCALE_4, GX_CS_DIVIDE_2 };
enum GXTevRegID : uint8_t { GX_TEVPREV, GX_TEVREG0, GX_TEVREG1, GX_TEVREG2 };
enum GXTevKColorID : uint8_t { GX_KCOLOR0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3 };
// Constant selections: fractions 8/8 .. 1/8 are 0-7; then constant colours
// 0-3 as RGB (12-15), each channel of each constant (16-31).
enum GXTevKColorSel : uint8_t { GX_TEV_KCSEL_1 = 0, GX_TEV_KCSEL_K0 = 12, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K2, GX_TEV_KCSEL_K3 };
enum GXTevKAlphaSel : uint8_t { GX_TEV_KASEL_1 = 0, GX_TEV_KASEL_K0_A = 28, GX_TEV_KASEL_K1_A, GX_TEV_KASEL_K2_A, GX_TEV_KASEL_K3_A };
enum GXTevSwapSel : uint8_t { GX_TEV_SWAP0, GX_TEV_SWAP1, GX_TEV_SWAP2, GX_TEV_SWAP3 };
enum GXTevColorChan : uint8_t { GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA };

enum GXTexFmt : uint8_t
{
    GX_TF_I4, GX_TF_I8, GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8,
    GX_TF_CMPR = 14, GX_TF_Z8 = 0x11, GX_TF_Z16 = 0x13, GX_TF_Z24X8 = 0x16
};
enum GXTexWrapMode : uint8_t { GX_CLAMP, GX_REPEAT, GX_MIRROR };
enum GXTexFilter : uint8_t
{
    GX_NEAR, GX_LINEAR, GX_NEAR_MIP_NEAR, GX_LIN_MIP_NEAR, GX_NEAR_MIP_LIN, GX_LIN_MIP_LIN
};
enum GXAnisotropy : uint8_t { GX_ANISO_1, GX_ANISO_2, GX_ANISO_4 };
enum GXZTexOp : uint8_t { GX_ZT_DISABLE, GX_ZT_ADD, GX_ZT_REPLACE };

// Colour as the four bytes the graphics processor takes: red, green, blue, alpha.
struct GXColor
{
    uint8_t r, g, b, a;
};
struct GXColorS10
{
    int16_t r, g, b, a;
};

// A texture object: everything the sampler needs about one image. Filled on
// the CPU by GXInitTexObj / GXInitTexObjLOD, sent whole by GXLoadTexObj.
struct GXTexObj
{
    const void* image;
    uint16_t width, height;
    uint8_t format;
    uint8_t wrapS, wrapT;
    uint8_t mipmap;
    uint8_t minFilter, magFilter;
    uint8_t biasClamp, edgeLod, maxAniso;
    float minLod, maxLod, lodBias;
};

// A light: colour, position, direction and attenuation factors.
struct GXLightObj
{
    GXColor color;
    float pos[3];
    float dir[3];
    float a[3];
    float k[3];
};

// A command FIFO: a caller-owned buffer with its read and write positions.
// The caller gives it GX_FIFO_OBJ_SIZE bytes (32-byte aligned); the stand-in
// keeps its bookkeeping inside.
constexpr size_t GX_FIFO_OBJ_SIZE = 128;
struct alignas(32) GXFifoObj
{
    uint8_t* base;
    uint8_t* end;
    uint8_t* readPtr;
    uint8_t* writePtr;
    uint32_t size;
    uint32_t refused;   // commands refused since the write position was last reset
    uint8_t overflowed; // set by the first refused command, cleared with the positions
    uint8_t endedEarly; // the GP stopped at bytes it could not decode; cleared with the positions
    uint8_t pad[GX_FIFO_OBJ_SIZE - 4 * sizeof(uint8_t*) - 2 * sizeof(uint32_t) - 2];
};
static_assert(sizeof(GXFifoObj) == GX_FIFO_OBJ_SIZE);

// The render-mode record: how the frame is rendered and scanned out.
enum VITVMode : uint8_t
{
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_NTSC_DS = 1,
    VI_TVMODE_NTSC_PROG = 2,
};
enum VIXFBMode : uint8_t { VI_XFBMODE_SF, VI_XFBMODE_DF };

struct GXRenderModeObj
{
    uint32_t viTVmode;
    uint16_t fbWidth;   // embedded frame buffer width
    uint16_t efbHeight; // embedded frame buffer height
    uint16_t xfbHeight; // external frame buffer lines
    uint16_t viXOrigin, viYOrigin;
    uint16_t viWidth, viHeight;
    uint32_t xFBmode;
    uint8_t field_rendering;
    uint8_t aa;
    uint8_t sample_pattern[12][2];
    uint8_t vfilter[7];
};

// Command-processor status as GXGetGPStatus reports it.
struct GXGPStatus
{
    bool overhi, underlow, readIdle, cmdIdle, breakpoint;
};
