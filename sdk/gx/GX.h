#pragma once
// Graphics library stand-in: the calls the console's video and draw code make.
//
// Every call that changes the graphics pipe is encoded into the current CPU
// FIFO (or into the display list being built) as described in GXCommand.h.
// The graphics processor side of the stand-in executes a FIFO when it becomes
// the GP FIFO (GXSetGPFifo), or, while the CPU and GP FIFO are one and the same
// (after GXInit), after every command. Executing records what a frame asked
// for (display and texture copies, draw-done and draw-sync tokens); see
// GXHost.h for what a test or the host can read back.
//
// Overflow: a command that does not fit in the rest of a CPU FIFO that the GP
// does not read is refused whole and never written past the buffer; the FIFO is
// marked overflowed and refuses everything after it until its positions are
// reset (GXInitFifoPtrs / GXInitFifoBase), so the recorded stream stays a valid
// prefix of the frame. A linked FIFO (CPU = GP) is executed after each command
// and starts over at its base when a command would not fit. A display list that
// overflows its buffer makes GXEndDisplayList return 0.
//
// Threading: call from one thread (the thread that renders). Callbacks run on
// the thread whose call made the GP execute the token.
#include "sdk/gx/GXTypes.h"

// --- Start-up and FIFOs ---------------------------------------------------
// Resets the library, makes [base, base+size) the FIFO that the CPU writes
// and the GP reads, and returns its FIFO object (owned by the library).
GXFifoObj* GXInit(void* base, uint32_t size);

void GXInitFifoBase(GXFifoObj* fifo, void* base, uint32_t size);
void GXInitFifoPtrs(GXFifoObj* fifo, void* readPtr, void* writePtr);
void GXGetFifoPtrs(const GXFifoObj* fifo, void** readPtr, void** writePtr);
void* GXGetFifoBase(const GXFifoObj* fifo);
uint32_t GXGetFifoSize(const GXFifoObj* fifo);
uint32_t GXGetFifoCount(const GXFifoObj* fifo); // bytes between read and write position
bool GXIsFifoOverflowed(const GXFifoObj* fifo);
// The GP stopped executing the FIFO at bytes it could not decode, so the rest
// of its range (a frame's draw-done token with it) never ran. Cleared with the
// positions.
bool GXDidFifoEndEarly(const GXFifoObj* fifo);

// The FIFO the CPU writes into. The library keeps the object and updates its
// write position in place.
void GXSetCPUFifo(GXFifoObj* fifo);
// The FIFO the GP reads: pending commands in it (read to write position) are
// executed now.
void GXSetGPFifo(GXFifoObj* fifo);
// Copy the state of the current CPU / GP FIFO into `fifo`.
void GXGetCPUFifo(GXFifoObj* fifo);
void GXGetGPFifo(GXFifoObj* fifo);
GXFifoObj* GXGetCurrentCPUFifo();
GXFifoObj* GXGetCurrentGPFifo();

void GXFlush();
GXGPStatus GXGetGPStatus();

// --- Tokens ----------------------------------------------------------------
using GXDrawDoneCallback = void (*)();
using GXDrawSyncCallback = void (*)(uint16_t token);

// Writes the draw-done token; the callback runs when the GP executes it, as
// interrupt-context code (holding the interrupt lock of OSInterrupt.h).
void GXSetDrawDone();
// GXSetDrawDone, then wait until the GP executed it. Only a linked FIFO is
// executed while the caller waits; with separate FIFOs the token is executed
// when its FIFO becomes the GP FIFO, and this returns at once.
void GXDrawDone();
void GXWaitDrawDone();
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb);

void GXSetDrawSync(uint16_t token);
uint16_t GXReadDrawSync(); // last token the GP executed
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb);

void GXPixModeSync();

// --- Display lists -----------------------------------------------------------
// Commands go into `list` (size bytes, 32-byte aligned) until GXEndDisplayList,
// which pads with no-operation bytes to a multiple of 32 and returns the size;
// 0 when the list did not fit or a command that carries a pointer was made.
// Vertex-state commands in a list take effect, on both the CPU and the GP
// side, when the list is called. A called list that does not decode is given
// up where it breaks and the FIFO goes on after the call.
void GXBeginDisplayList(void* list, uint32_t size);
uint32_t GXEndDisplayList();
void GXCallDisplayList(const void* list, uint32_t size);

// --- Vertices ----------------------------------------------------------------
void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType comp, uint8_t frac);
void GXSetArray(GXAttr attr, const void* base, uint8_t stride);
void GXInvalidateVtxCache();

// An immediate primitive: GXBegin reserves room for `count` vertices of the
// format's current layout; the writes below fill it in attribute order; GXEnd
// closes it. Missing vertex bytes stay zero, extra writes are dropped.
void GXBegin(GXPrimitive prim, GXVtxFmt fmt, uint16_t count);
void GXEnd();
void GXMatrixIndex1x8(uint8_t index);
void GXPosition3f32(float x, float y, float z);
void GXPosition2f32(float x, float y);
void GXPosition3s16(int16_t x, int16_t y, int16_t z);
void GXPosition2s16(int16_t x, int16_t y);
void GXPosition1x16(uint16_t index);
void GXPosition1x8(uint8_t index);
void GXNormal3f32(float x, float y, float z);
void GXNormal3s16(int16_t x, int16_t y, int16_t z);
void GXNormal1x16(uint16_t index);
void GXNormal1x8(uint8_t index);
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void GXColor3u8(uint8_t r, uint8_t g, uint8_t b);
void GXColor1u32(uint32_t rgba);
void GXColor1u16(uint16_t packed);
void GXColor1x16(uint16_t index);
void GXColor1x8(uint8_t index);
void GXTexCoord2f32(float s, float t);
void GXTexCoord2s16(int16_t s, int16_t t);
void GXTexCoord1x16(uint16_t index);
void GXTexCoord1x8(uint8_t index);

// --- Transforms --------------------------------------------------------------
// `mtx` is a 4x4 row-major projection matrix.
void GXSetProjection(const float mtx[4][4], GXProjectionType type);
// v[0] is the type, v[1..6] the six terms.
void GXSetProjectionv(const float v[7]);
void GXGetProjectionv(float v[7]);
void GXLoadPosMtxImm(const float mtx[3][4], uint32_t id);
void GXLoadNrmMtxImm(const float mtx[3][4], uint32_t id); // upper 3x3 is used
// 2x4 matrices read two rows, 3x4 three.
void GXLoadTexMtxImm(const float mtx[][4], uint32_t id, GXTexMtxType type);
void GXSetCurrentMtx(uint32_t id);
void GXSetViewport(float x, float y, float w, float h, float nearZ, float farZ);
void GXSetViewportJitter(float x, float y, float w, float h, float nearZ, float farZ, uint32_t field);
void GXSetScissor(uint32_t x, uint32_t y, uint32_t w, uint32_t h);
void GXSetScissorBoxOffset(int32_t x, int32_t y);

// --- Lighting and channels ---------------------------------------------------
void GXSetNumChans(uint8_t n);
void GXSetChanCtrl(GXChannelID chan, bool enable, GXColorSrc ambSrc, GXColorSrc matSrc,
                   uint32_t lightMask, GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanMatColor(GXChannelID chan, GXColor color);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXInitLightColor(GXLightObj* light, GXColor color);
void GXInitLightPos(GXLightObj* light, float x, float y, float z);
void GXInitLightDir(GXLightObj* light, float x, float y, float z);
void GXInitLightAttn(GXLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2);
void GXInitLightAttnA(GXLightObj* light, float a0, float a1, float a2);
void GXInitLightAttnK(GXLightObj* light, float k0, float k1, float k2);
void GXLoadLightObjImm(const GXLightObj* light, GXLightID id);

// --- Textures ----------------------------------------------------------------
void GXInitTexObj(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool mipmap);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilter, GXTexFilter magFilter, float minLod,
                     float maxLod, float lodBias, bool biasClamp, bool edgeLod, GXAnisotropy maxAniso);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID map);
// Bytes of a texture image as the sampler reads it: the levels 0 to maxLod
// (level 0 alone without mipmap), each padded to whole tiles; 0 for an
// unknown format.
uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, bool mipmap, uint8_t maxLod);
void GXInvalidateTexAll();
void GXSetNumTexGens(uint8_t n);
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, uint32_t mtx,
                       bool normalize, uint32_t postMtx);
void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType type, GXTexGenSrc src, uint32_t mtx);

// --- Texture environment -------------------------------------------------------
void GXSetNumTevStages(uint8_t n);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, uint32_t map, GXChannelID chan);
// A preset: sends the inputs and operations of the mode.
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out);
void GXSetTevColor(GXTevRegID reg, GXColor color);
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, uint8_t sel);
void GXSetTevKAlphaSel(GXTevStageID stage, uint8_t sel);
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel ras, GXTevSwapSel tex);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan r, GXTevColorChan g, GXTevColorChan b,
                           GXTevColorChan a);
void GXSetTevDirect(GXTevStageID stage);

// --- Pixel pipe ----------------------------------------------------------------
void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1);
void GXSetZMode(bool compare, GXCompare func, bool update);
void GXSetZCompLoc(bool beforeTexture);
void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, uint32_t bias);
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op);
void GXSetColorUpdate(bool enable);
void GXSetAlphaUpdate(bool enable);
void GXSetDither(bool enable);
void GXSetCullMode(GXCullMode mode);
void GXSetFog(GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor color);
void GXSetPixelFmt(GXPixelFmt pixelFmt, GXZFmt16 zFmt);
void GXSetFieldMode(bool fieldMode, bool halfAspect);

// --- Copies out of the embedded frame buffer --------------------------------------
void GXSetCopyClear(GXColor color, uint32_t clearZ);
void GXSetCopyClamp(uint8_t clamp); // GXFBClamp bits
void GXSetCopyFilter(bool antiAlias, const uint8_t samplePattern[12][2], bool verticalFilter,
                     const uint8_t vfilter[7]);
void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetDispCopyDst(uint16_t width, uint16_t height);
// Returns the number of external-frame-buffer lines the copy source gives.
uint32_t GXSetDispCopyYScale(float yScale);
void GXSetDispCopyGamma(uint8_t gamma);
void GXCopyDisp(void* dest, bool clear);
void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, bool mipmap);
void GXCopyTex(void* dest, bool clear);

// Vertical scale from embedded to external frame-buffer height, and the line
// count that scale gives.
float GXGetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight);
uint16_t GXGetNumXfbLines(uint16_t efbHeight, float yScale);

// --- Render modes ----------------------------------------------------------------
// The two anti-aliased NTSC 480-line modes. Callers may change fields in place.
extern GXRenderModeObj GXNtsc480IntAa;
extern GXRenderModeObj GXNtsc480ProgAa;
