#pragma once
// The console back end of video: start-up of the graphics processor and the
// display, the two command FIFOs (A records the frame, B is executed), the two
// display frame buffers, a block of video memory for screen copies, the two
// half-height anti-aliased passes per frame (the second replays the first's
// recorded commands) and the emulated stencil pass.
//
// A frame whose commands do not fit in its FIFO is cut by the graphics
// library (nothing is written past the buffer), and one whose commands the
// graphics processor stops at (bytes that do not decode) loses the rest;
// such a frame is dropped at the flip, the last finished frame stays on
// screen, the flip signals the frame's draw done itself, and the next frame
// records from the start of the FIFO again.
//
// Graphics state goes through the cached setters below: the render-state
// cache s_rstate holds what the pipe was last given, and a setter sends a
// command only when its value changes. The cache is right only while every
// state change goes through it; code that programs the pipe directly
// brackets itself with SaveState / RestoreState or ends with ResetState.
// Used only by the thread that draws.
#include "core/cMemPool.h"
#include "core/cRemoteAllocatorT.h"
#include "engine/material/eMaterialRenderState.h"
#include "engine/platform/wii/eColor.h"
#include "math/mMatrix4.h"
#include "sdk/gx/GXTypes.h"
#include "sdk/os/OSSemaphore.h"

#include <cstdint>

class eDrawContext;
class eTexture;

class eVideoPlatform
{
public:
    using cVRAMAllocator = cRemoteAllocatorT<64>;

    // The vertex layouts of ConfigureVertexFormats (GX vertex formats 0-5).
    // Any other value selects no attributes.
    enum eVertexFormat : int32_t
    {
        kVertexFormatNone = -1,
        kVertexFormatRigid = 0,       // 16-bit positions and coordinates, 8-bit normals, all indexed
        kVertexFormatRigidFloatN = 1, // as 0 with float normals by 8-bit index
        kVertexFormatDirect = 2,      // floats with a full colour, direct (vertex chunks)
        kVertexFormatIndexed = 3,     // floats with a full colour, indexed
        kVertexFormatScreen = 4,      // 16-bit positions with 4 fraction bits, whole texel coordinates
        kVertexFormatWhole = 5,       // 16-bit whole positions, float coordinates
    };

    // The graphics state the pipe was last given.
    struct eRenderState
    {
        float m_projection[7];   // type, then the six terms
        mMatrix4 m_worldToView;  // the applied camera's
        mMatrix4 m_texMatrix[2]; // per texture slot, as given (before transposing)
        uint32_t m_texMatrixId[2];
        // The texture-stage builder: stages and coordinate generators in use,
        // and the next stage, texture map and coordinate to take.
        int32_t m_nTevStages;
        int32_t m_nTexGens;
        int32_t m_nNextTevStage;
        int32_t m_nNextTexMap;
        int32_t m_nNextTexCoord;
        float m_fFogStart;
        float m_fFogEnd;
        float m_fFogNear;
        float m_fFogFar;
        GXColor m_fogColor;
        bool m_bFogWanted; // the camera asks for fog
        bool m_bFogOn;     // fog is on for the draw
        eMaterialRenderState::eBlendMode m_eBlendMode;
        bool m_bBlendEnabled;
        eVertexFormat m_eVertexFormat;
        bool m_bZUpdate;
        bool m_bZCompare;
        uint8_t m_zFunc; // GXCompare
        eColor m_materialColor;
        eColor m_tevColor0;
        eColor m_ambientColor;
        eColor m_ambientColorVC; // light 0's colour
        // The two textures last applied; after a raw texture object, the
        // object (and no textures).
        const eTexture* m_pTextures[2];
        const GXTexObj* m_pRawTexture;
        // The texture stages on the pipe are not what the textures above
        // build (the reset programs stage 0 for itself): the next
        // SetTextures sends its stages whatever it is given.
        bool m_bStagesStale;
        // Per texture slot, how SetTevStages generates the coordinates of
        // the slot's next stage (not a record of what was sent).
        uint8_t m_texGenType[2]; // GXTexGenType
        uint8_t m_texGenMtx[2];  // matrix id
        uint8_t m_texGenSrc[2];  // GXTexGenSrc
        bool m_bAlphaTest;
        uint8_t m_nAlphaRef;
        bool m_bLighting;
        bool m_bColorUpdate;
        bool m_bAlphaUpdate;
        uint8_t m_cullMode; // GXCullMode, or another value only recorded
        // How slot 1 combines with slot 0: 0 adds register 2 x texture, 1
        // mixes by texture alpha, 2 subtracts register 2 x texture, 3
        // multiplies.
        int32_t m_nCombineMode;
    };

    static constexpr uint32_t kPoolSize = 0x584400;
    static constexpr uint32_t kFifoSize = 0x100000;
    static constexpr uint32_t kVRAMSize = 0x258000;
    static constexpr uint32_t kFrameBlockSize = 640 * 480 * 2;
    static constexpr uint32_t kHalfOffset = kFrameBlockSize / 2;
    static constexpr int kHalfHeight = 240;
    static constexpr int kBottomOffset = 238; // scissor shift of the bottom pass
    static constexpr uint32_t kScratchSize = 640 * 2 * 4;

    // First video step at start-up: FIFOs, display mode, frame buffers, VRAM,
    // draw-done signalling, vertex formats, two empty frames. Always true.
    static bool Preinitialize();
    // eVideo::Initialize, then one empty frame shown after a black screen.
    static bool Initialize();
    // Detaches the FIFOs from the graphics library, then frees them, their
    // objects, the frame buffers and the VRAM block.
    static void Uninitialize();
    // Chooses progressive or interlaced anti-aliased NTSC and configures the
    // display and the copy path.
    static void SetVideoMode();

    static void BeginScene(eDrawContext& dc);
    static void EndScene(eDrawContext& dc);
    static void BeginStencil();
    static void EndStencil(eDrawContext& dc);
    // Copies one half of the embedded frame buffer to the display buffer or
    // into the VRAM block.
    static void CopyEFB(bool top, bool clearDepth, bool toDisplay, cVRAMAllocator::cTag* block);
    // Replays [start, end) of the CPU FIFO at its write position. Nothing is
    // replayed when the FIFO cannot take the whole range.
    static void AppendCmdBuffer(void* start, void* end);
    static void RestoreCopyBuffer(eDrawContext& dc, GXTexObj* colour, GXTexObj* depth);
    static void DrawQuad(eDrawContext& dc, GXTexObj* texture, int x, int y, int w, int h,
                         eMaterialRenderState::eBlendMode blendMode);
    static void DrawDoneCallback();

    // The default graphics state of a frame start: the copy path, then the
    // cache cleared and every cached item sent with its default, the
    // texture stages set to register 0 x the rasterised colour.
    static void ResetState(eDrawContext& dc);
    // Defines vertex formats 0-5.
    static void ConfigureVertexFormats();

    // Cached setters: each sends only when its value differs from the
    // cache, then records it.
    // On: the blend mode's equation; off: replace.
    static void SetAlphaBlendEnable(bool enable);
    // The mode's equation while blending is on, else replace; the mode is
    // recorded either way.
    static void SetBlendMode(eMaterialRenderState::eBlendMode mode);
    static void SetZMode(bool update, bool compare, GXCompare func);
    // On: alpha at least ref passes, and depth is tested after texturing.
    static void SetAlphaRef(bool enable, uint8_t ref);
    static void EnableColorWrite(bool enable);
    static void EnableAlphaWrite(bool enable);
    // On: light 0 lights the material colour over the ambient register.
    // Off: the vertex colour plus light 0's colour, times the material
    // colour.
    static void EnableLighting(bool enable);
    // Light 0's colour (with lighting off it is added to the vertex colour).
    static void SetAmbientColorVC(eColor color);
    static void SetMaterialColor(eColor color);
    // Values other than none, front and back are only recorded.
    static void SetCullMode(GXCullMode mode, bool force);
    static void SetVertexFormat(eVertexFormat format);

    // Not cached: the object's matrix times the cached world-to-view
    // matrix, loaded as position and normal matrix 0; a scale other than
    // (1, 1, 1) scales the position matrix's object axes only.
    static void SetLocalToWorld(const mOCS& localToWorld, const mVec3& scale);
    // Loads the matrix transposed (two or three rows) and records it for
    // the slot.
    static void SetTextureMatrix(int slot, const mMatrix4& matrix, uint32_t id, GXTexMtxType type);

    // Builds the texture stages: t0 on slot 0, then t1 on slot 1 (either may
    // be null). Nothing is sent when the two are the ones last applied.
    static void SetTextures(eDrawContext& dc, const eTexture* t0, const eTexture* t1);
    // One raw texture object on slot 0. Always applied: the caller's
    // object may hold another image at the same address.
    static void SetTextures(const GXTexObj* texture, bool useTextureAlpha);
    // Appends the stage of one texture for a slot (textures call these from
    // Apply). A stage past the pipe's limits is dropped.
    static void SetTevStages(int slot, const GXTexObj* texture, bool useTextureAlpha);
    // A colour stage (when colour is given) and an alpha stage (when alpha
    // is given) that multiplies the alpha by the alpha texture's green,
    // or, with alphaFromSwap2, its alpha as colour and green as alpha.
    static void SetTevStages(int slot, const GXTexObj* colour, const GXTexObj* alpha, bool alphaFromSwap2,
                             bool useTextureAlpha);

    // Direct programming for screens drawn outside the cache (the system
    // font, the start-up screens, the HOME-button icon); their callers
    // restore or reset the cache afterwards.
    // The image as texture map 0: clamped, no mipmaps, linear filtering.
    static void LoadDirectTexture(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format);
    // One stage of texture coordinate 0 on map 0 without a colour channel:
    // the texture's colour, and the alpha of the four alpha inputs.
    static void SetDirectTextureStage(GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d, bool clamp);
    // Float positions (x, y, z) and one more attribute, both direct.
    static void SetDirectVertexFormat(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type);

    // s_prevState = s_rstate.
    static void SaveState();
    // After drawing that loaded textures directly: the cache keeps no
    // record of the two textures last applied.
    static void ForgetAppliedTextures();
    // Sends the saved value of every item that differs from the cache
    // (blend, vertex format, depth, material colour, register 0, light 0,
    // ambient colour, alpha test, lighting, writes, cull, textures,
    // projection).
    static void RestoreState(eDrawContext& dc);
    // RestoreState from a copy of the cache.
    static void RestoreState(eDrawContext& dc, const eRenderState& saved);
    // Fog for the draws that follow: on with the cached range and colour,
    // or off; recorded in the cache.
    static void SetFog(bool on);
    // The smallest change of each of red, green and blue that the frame
    // buffer's format keeps (8, 4, 8 for RGB565; 4 for RGBA6; else 1).
    static void GetColorStep(int step[3]);
    // The graphics library's 3 x 4 form of a row-vector matrix: row i is
    // column i of the upper 3 x 3 block and element i of the fourth row.
    static void OCSTo34Matrix(const mMatrix4& m, float out[3][4]);

    static eRenderState s_rstate;
    static eRenderState s_prevState;
    // Non-zero while SetTextures applies textures.
    static int s_nInsideApplyTex;

    // True when the frame being recorded no longer fits in its FIFO.
    static bool IsFrameCut();

    static cDynamicMemPool s_pool;
    static void* s_pFifoA;
    static void* s_pFifoB;
    static GXFifoObj* s_pFifoObjA;
    static GXFifoObj* s_pFifoObjB;
    static GXRenderModeObj* s_pRenderMode;
    static void* s_pBuffer[2];
    static int s_nCurBuffer;
    static void* s_pVRAM;
    static cVRAMAllocator s_vramAllocator;
    static cVRAMAllocator::cTag* s_pFrameBuffer;
    static cVRAMAllocator::cTag* s_pStencilBuffer;
    static void* s_pFifoBegin;
    static void* s_pFifo3DStart;
    static void* s_pFifo3DEnd;
    static void* s_pFifoStencilStart;
    static void* s_pFifoStencilEnd;
    static bool s_bStencilUsed;
    static bool s_bRenderTarget;
    // The frame buffer's pixel format (GXPixelFmt) last set.
    static uint8_t s_pixelFmt;
    static OSSemaphore s_drawDoneSema;
    // Frames dropped because their commands did not fit.
    static uint32_t s_nDroppedFrames;

private:
    friend class eVideo;
    // ResetState without the copy path: the cache cleared and every cached
    // item sent with its default.
    static void ResetPipeState(eDrawContext& dc);
    // The depth mode (compare and update both on or both off) and colour
    // and alpha writes of a frame-buffer copy, sent whatever the cache
    // holds and recorded: a replayed range may have changed them behind it.
    static void SetCopyState(bool depth, GXCompare func);
    // The full-screen quad of the stencil composite, bracketed by a copy
    // of the cache that is restored after it.
    static void DrawTexturedQuad(eDrawContext& dc, const GXTexObj* texture, const GXTexObj* depth,
                                 eMaterialRenderState::eBlendMode blend);
    static bool s_bSwitchToProgressive;
};
