/*
 * Plays THP movies through the THPSimple player and converts their YUV planes to RGB on the
 * graphics processor. Open makes one allocation, with the display planes in front and the player's
 * working memory behind them. Update decodes a frame, draws and flips it, then swaps plane
 * pointers with s_prevTextureSet, so the next decode writes to planes that are not on screen. The
 * buffer, stream details and planes are shared by the whole file, and a non-null s_pMovieBuffer is
 * what marks a movie as open. Close stops sound and loading before it frees that buffer.
 */
#include "engine/platform/wii/eMovie.h"

#include "core/cFileSystem.h"
#include "core/cPlatformMalloc.h"
#include "engine/audio/eAudio.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eTHPSimple.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "math/mOCS.h"
#include "sdk/gx/GX.h"
#include "sdk/mtx/MTX.h"
#include "sdk/os/OSTime.h"

#include <cstdio>
#include <cstring>
#include <utility>

eMovie* eMovie::s_pCurMovie = nullptr;
eMovie::DrawCallback eMovie::s_pDrawCallback = nullptr;
void* eMovie::s_pDrawCallbackContext = nullptr;
int32_t eMovie::s_nPauseCount = 0;
float eMovie::s_fVolume = 1.0f;

namespace
{
THPVideoInfo s_videoInfo{};
THPAudioInfo s_audioInfo{};
uint8_t* s_pMovieBuffer = nullptr;
// The planes on screen while the decoder writes the other set.
THPTextureSet s_prevTextureSet{};
GXTexObj s_planeObjects[3];

// Rounds up to a multiple of 32: 0 stays 0, 1 becomes 32 and 33 becomes 64.
constexpr uint32_t Round32(uint64_t n) { return static_cast<uint32_t>((n + 31) & ~uint64_t(31)); }

// The display set's bytes: Y, then U and V, each rounded up to 32 bytes.
uint64_t PlaneBytes(const THPVideoInfo& v)
{
    // A 640 x 480 movie has 307200 pixels, so Y takes 307200 bytes and U and V 76800 each, 460800
    // in all.
    const uint64_t pixels = uint64_t(v.xSize) * v.ySize;
    return Round32(pixels) + 2 * uint64_t(Round32(pixels / 4));
}

void InitPlane(GXTexObj* obj, const void* plane, uint32_t width, uint32_t height, GXTexMapID map)
{
    GXInitTexObj(obj, plane, static_cast<uint16_t>(width), static_cast<uint16_t>(height), GX_TF_I8, GX_CLAMP,
                 GX_CLAMP, false);
    GXInitTexObjLOD(obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
    GXLoadTexObj(obj, map);
}

void SetStage(GXTevStageID stage, GXTexCoordID coord, uint32_t map, GXTevColorArg a, GXTevColorArg b,
              GXTevColorArg c, GXTevColorArg d, GXTevAlphaArg aa, GXTevAlphaArg ab, GXTevAlphaArg ac,
              GXTevAlphaArg ad, GXTevOp alphaOp, GXTevScale colorScale)
{
    GXSetTevOrder(stage, coord, map, GX_COLOR_NULL);
    GXSetTevColorIn(stage, a, b, c, d);
    // The sum is left unclamped, so a negative difference, such as blue's starting offset of -114,
    // survives into the next stage.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, colorScale, false, GX_TEVPREV);
    GXSetTevAlphaIn(stage, aa, ab, ac, ad);
    GXSetTevAlphaOp(stage, alphaOp, GX_TB_ZERO, GX_CS_SCALE_1, false, GX_TEVPREV);
}

cTimeValue TicksSince(int64_t start, int64_t now)
{
    // The console's timer runs at a quarter of the bus clock. Dividing by that gives seconds, and
    // 600 ticks make a second, so 2.5 s becomes 1500; fractions of a tick are cut off.
    return cTimeValue(static_cast<int>(double(now - start) / double(OSGetBusClock() / 4) * 600.0));
}
} // namespace

eMovie::eMovie()
{
    s_pCurMovie = this;
}

eMovie::~eMovie()
{
    Close();
    // Another eMovie may have been constructed since and taken over the pointer, which is then
    // left alone.
    if (s_pCurMovie == this)
        s_pCurMovie = nullptr;
    s_nPauseCount = 0;
}

bool eMovie::Open(const char* name)
{
    // A second Open is refused until Close has released the buffer.
    if (s_pMovieBuffer || !name || !*name)
        return false;
    char path[256];
    const int length = std::snprintf(path, sizeof path, "Movies/%s.thp", name);
    // snprintf returns the length it wanted, so a cut path is caught here. Folder and extension
    // take 11 characters, which leaves 244 for the name.
    if (length < 0 || length >= int(sizeof path))
        return false;

    eHomeButton::EnableHomeButton(false, true);
    bool initialized = false, opened = false;
    // The two flags record how far Open got, so each failure undoes just the steps that succeeded,
    // in reverse order.
    auto fail = [&]() {
        if (opened)
            THPSimpleClose();
        if (initialized)
            THPSimpleQuit();
        eHomeButton::EnableHomeButton(true, true);
        return false;
    };
    initialized = THPSimpleInit(1, &eMovie::eMovieReadCallback);
    if (!initialized)
        return fail();
    opened = THPSimpleOpen(path);
    if (!opened)
        return fail();
    THPSimpleGetVideoInfo(&s_videoInfo);
    if (!THPSimpleGetAudioInfo(&s_audioInfo))
        s_audioInfo = {};
    const uint32_t need = THPSimpleCalcNeedMemory();
    // The sum is made in 64 bits so that an oversized movie is seen by the test below instead of
    // wrapping to a small allocation.
    const uint64_t total = uint64_t(Round32(need)) + PlaneBytes(s_videoInfo);
    if (need == 0 || total > UINT32_MAX)
        return fail();
    s_pMovieBuffer = static_cast<uint8_t*>(cPlatformMalloc(static_cast<unsigned long>(total), 32, false));
    if (!s_pMovieBuffer)
        return fail();
    const uint64_t planes = PlaneBytes(s_videoInfo);
    // The player's memory starts behind the display planes; their size is a multiple of 32, so it
    // keeps the allocation's 32-byte alignment.
    if (!THPSimpleSetBuffer(s_pMovieBuffer + planes) || !THPSimplePreLoad(0))
    {
        // Loading must stop before the buffer is freed, or a read could still write into it.
        THPSimpleLoadStop();
        cPlatformFree(s_pMovieBuffer, false);
        s_pMovieBuffer = nullptr;
        return fail();
    }
    THPSimpleAudioStart();
    // Scales to the player's 0 to 127 range: a movie volume of 1.0 with a master volume of 0.5
    // gives 63.
    THPSimpleSetVolume(static_cast<int>(127.0f * s_fVolume * eAudio::s_fMasterVolume), 0);

    const uint64_t pixels = uint64_t(s_videoInfo.xSize) * s_videoInfo.ySize;
    s_prevTextureSet.ytexture = s_pMovieBuffer;
    s_prevTextureSet.utexture = s_pMovieBuffer + Round32(pixels);
    s_prevTextureSet.vtexture = s_prevTextureSet.utexture + Round32(pixels / 4);
    // -1 means that no frame has been shown from these planes yet.
    s_prevTextureSet.frameNumber = -1;
    eVideo::Flush();
    return true;
}

void eMovie::GetTextureRange(bool crop, int outputWidth, float* u0, float* u1)
{
    *u0 = 0.0f;
    *u1 = 1.0f;
    // 854 is the width of a 16:9 picture 480 lines high, and half the surplus is cut from each
    // side. An output 640 wide gives u0 = 214 / 1708, about 0.125, and u1 about 0.875; an output
    // 854 wide keeps the whole frame.
    if (crop)
    {
        *u0 = static_cast<float>(854 - outputWidth) / 1708.0f;
        *u1 = 1.0f - *u0;
    }
}

bool eMovie::Update(cTimeValue* elapsed)
{
    if (!s_pMovieBuffer)
        return false;
    int32_t result = THPSimpleDecode(0);
    // A frame still on its way from the disc is waited for, not taken for
    // the end of the movie.
    if (result == kTHPDecodeNoFrame && THPSimpleIsReading())
    {
        // Waits for the read and tries once more; if that decode fails too, Update reports the
        // end.
        THPSimpleWaitRead();
        result = THPSimpleDecode(0);
    }
    if (result != kTHPDecodeOK)
        return false;

    const eConfigWii* config = eConfigWii::Get();
    int outputWidth = 640, outputHeight = 480;
    eVideo::GetOutputWidthHeight(&outputWidth, &outputHeight);
    float u0, u1;
    GetTextureRange(config && config->m_bCropWideMovies, outputWidth, &u0, &u1);

    THPTextureSet* set = THPSimpleGetTextureSet();
    if (set->frameNumber == -1)
        return false;
    {
        // This block limits the draw context's life to the scene, so it is gone before Flip.
        eDrawContext dc;
        if (eHomeButton::s_state != eHomeButton::kIconHidden)
            eHomeButton::Update();
        eVideoPlatform::BeginScene(dc);
        dc.SetViewport(nullptr, true);
        dc.SetScissor(nullptr, true);
        SetMovieRenderState(dc, set, static_cast<int>(s_videoInfo.xSize), static_cast<int>(s_videoInfo.ySize));
        GXBegin(GX_QUADS, GX_VTXFMT5, 4);
        // The positions lie in a 640 x 480 space centred on the origin, whatever the output size;
        // z = 240 takes the picture's first row and z = -240 its last.
        GXPosition3s16(-320, 0, 240);
        GXTexCoord2f32(u0, 0.0f);
        GXPosition3s16(320, 0, 240);
        GXTexCoord2f32(u1, 0.0f);
        GXPosition3s16(320, 0, -240);
        GXTexCoord2f32(u1, 1.0f);
        GXPosition3s16(-320, 0, -240);
        GXTexCoord2f32(u0, 1.0f);
        GXEnd();
        RestoreMovieRenderState(dc);
        OnDraw(dc);
        if (eHomeButton::s_state != eHomeButton::kIconHidden)
            eHomeButton::Draw();
        eVideoPlatform::EndScene(dc);
        // InitPlane loads the planes straight into the hardware, so what the texture cache
        // believes to be bound no longer holds.
        eVideoPlatform::ForgetAppliedTextures();
    }
    eVideo::Flip();

    // The planes just drawn become the display set, and the previous display set becomes the
    // decoder's next target. Swapping earlier would let the decoder write into planes still in
    // use.
    std::swap(set->ytexture, s_prevTextureSet.ytexture);
    std::swap(set->utexture, s_prevTextureSet.utexture);
    std::swap(set->vtexture, s_prevTextureSet.vtexture);
    s_prevTextureSet.frameNumber = set->frameNumber;

    // The last frame is shown but returns false: of 100 frames, number 98 returns true and 99
    // false. In that case elapsed is not written and the clock is not advanced. The signed 64-bit
    // compare keeps a total of 0 from wrapping.
    if (int64_t(set->frameNumber) < int64_t(THPSimpleGetTotalFrame()) - 1)
    {
        if (elapsed)
            *elapsed = UpdateTime();
        return true;
    }
    return false;
}

const THPTextureSet* eMovie::GetDisplayTextureSet()
{
    return s_pMovieBuffer ? &s_prevTextureSet : nullptr;
}

void eMovie::Close()
{
    if (!s_pMovieBuffer)
        return;
    THPSimpleAudioStop();
    THPSimpleLoadStop();
    THPSimpleClose();
    THPSimpleQuit();
    cPlatformFree(s_pMovieBuffer, false);
    s_pMovieBuffer = nullptr;
    // These pointers led into the freed buffer and must not outlive it.
    s_prevTextureSet = {};
    eVideo::Flush();
    eHomeButton::EnableHomeButton(true, true);
}

void eMovie::SetDrawCallback(DrawCallback callback, void* context)
{
    s_pDrawCallback = callback;
    s_pDrawCallbackContext = context;
}

void eMovie::OnDraw(eDrawContext& dc)
{
    if (s_pDrawCallback)
        s_pDrawCallback(dc, s_pDrawCallbackContext);
}

cTimeValue eMovie::ClockNow()
{
    const int64_t now = OSGetTime();
    // The first call starts the clock and so returns 0; a start time of 0 stands for a clock not
    // yet started.
    if (m_nStartTime == 0)
        m_nStartTime = now;
    return TicksSince(m_nStartTime, now);
}

cTimeValue eMovie::UpdateTime()
{
    const cTimeValue now = ClockNow();
    // Both times are measured from the same start, so the cut-off fractions do not add up over the
    // calls: 600 followed by 620 reports 20.
    const cTimeValue step = cTimeValue(int(now) - int(m_movieTime));
    m_movieTime = now;
    return step;
}

void eMovie::Pause()
{
    if (!s_pCurMovie)
        return;
    // Only the first of several nested Pauses acts, and it takes as many Resumes to undo them.
    if (++s_nPauseCount == 1)
        PlatformPause();
}

void eMovie::Resume()
{
    // A Resume without its Pause is ignored: the count never goes below
    // zero, so the next Pause still pauses.
    if (!s_pCurMovie || s_nPauseCount <= 0)
        return;
    if (--s_nPauseCount == 0)
    {
        // If the last update was at 1200 and the movie resumes at 3000, the next step counts from
        // 3000. The short time between that update and the Pause is dropped as well.
        s_pCurMovie->m_movieTime = s_pCurMovie->ClockNow();
        PlatformResume();
    }
}

void eMovie::eMovieReadCallback()
{
    const cFileSystem::cFileStatus status = cFileSystem::GetFileStatus();
    if (status != cFileSystem::kFileStatusOk && cFileSystem::s_errorNotify)
        cFileSystem::s_errorNotify(status);
}

// Saves the render state first, so each call needs a RestoreMovieRenderState after the quad is
// drawn.
void eMovie::SetMovieRenderState(eDrawContext& dc, THPTextureSet* set, int width, int height)
{
    eVideoPlatform::SaveState();
    dc.SetViewport(nullptr, true);
    MovieSetOrtho(dc, -240.0f, 240.0f, -320.0f, 320.0f);
    eVideoPlatform::SetTextures(dc, nullptr, nullptr);
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
    eVideoPlatform::SetZMode(false, false, GX_ALWAYS);
    eVideoPlatform::SetAlphaRef(false, 0);
    eVideoPlatform::EnableLighting(false);
    eVideoPlatform::SetBlendMode(eMaterialRenderState::kBlendAlpha);
    eVideoPlatform::SetAlphaBlendEnable(true);
    // Set directly after the cached alpha blend and so overrides it: source times one plus
    // destination times zero, which makes the movie replace what is behind it.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    eVideoPlatform::EnableAlphaWrite(false);
    eVideoPlatform::EnableColorWrite(true);
    GXSetFog(GX_FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, GXColor{0, 0, 0, 0});
    eVideoPlatform::s_rstate.m_bFogOn = false;
    GXSetNumChans(0);

    static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(kIdentity, GX_IDENTITY, GX_MTX2x4);
    // The vertices carry one texture coordinate, which feeds both generators. Y needs its own
    // because the hardware scales a coordinate by the size of its texture; U and V are equal in
    // size and share the second.
    GXSetNumTexGens(2);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, false, GX_PTIDENTITY);
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, false, GX_PTIDENTITY);
    // The decoder reuses the same memory for later frames, so texels cached from an earlier one
    // would be stale.
    eVideo::InvalidateTextureCache();
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatWhole);

    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    InitPlane(&s_planeObjects[0], set->ytexture, w, h, GX_TEXMAP0);
    // The colour planes have half the width and half the height of Y, a quarter of its bytes.
    InitPlane(&s_planeObjects[1], set->utexture, w / 2, h / 2, GX_TEXMAP1);
    InitPlane(&s_planeObjects[2], set->vtexture, w / 2, h / 2, GX_TEXMAP2);

    // Full-range JPEG YUV to RGB:
    //   R = Y + 1.402 (V - 128), G = Y - 0.344 (U - 128) - 0.714 (V - 128),
    //   B = Y + 1.772 (U - 128).
    // Red and blue gather (2 (k V - 90), 0, 2 (k' U - 114)) in the colour,
    // green's difference 135 - 0.345 U - 0.714 V in the alpha; Y is added to
    // both, and the last stage moves the alpha into green.
    GXSetTevColorS10(GX_TEVREG0, GXColorS10{-90, 0, -114, 135});
    // A constant of 255 stands for 1.0, so factors above 1 are stored halved: 226 is 1.772 / 2 and
    // 179 is 1.402 / 2, while 88 is 0.344 and 182 is 0.714. Neutral grey, U = V = 128, gives about
    // 113 - 114 for blue, 90 - 90 for red and 135 - 44 - 91 for green, all near zero, so only Y
    // remains.
    GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 226, 88});
    GXSetTevKColor(GX_KCOLOR1, GXColor{179, 0, 0, 182});
    GXSetTevKColor(GX_KCOLOR2, GXColor{255, 0, 255, 128});
    GXSetNumTevStages(4);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    SetStage(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_CC_ZERO, GX_CC_KONST, GX_CC_TEXC, GX_CC_C0, GX_CA_ZERO,
             GX_CA_KONST, GX_CA_TEXA, GX_CA_A0, GX_TEV_SUB, GX_CS_SCALE_1);
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K1_A);
    // The colour scale of 2 makes up for the halved red and blue factors and doubles the offsets
    // -90 and -114 with them; the alpha holds full factors and is not scaled.
    SetStage(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP2, GX_CC_ZERO, GX_CC_KONST, GX_CC_TEXC, GX_CC_CPREV, GX_CA_ZERO,
             GX_CA_KONST, GX_CA_TEXA, GX_CA_APREV, GX_TEV_SUB, GX_CS_SCALE_2);
    // The alpha inputs have no constant one as the colour inputs do, so the stage's konst alpha
    // supplies it.
    GXSetTevKAlphaSel(GX_TEVSTAGE2, GX_TEV_KASEL_1);
    SetStage(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV, GX_CA_ZERO,
             GX_CA_TEXA, GX_CA_KONST, GX_CA_APREV, GX_TEV_ADD, GX_CS_SCALE_1);
    GXSetTevKColorSel(GX_TEVSTAGE3, GX_TEV_KCSEL_K2);
    GXSetTevKAlphaSel(GX_TEVSTAGE3, GX_TEV_KASEL_K2_A);
    SetStage(GX_TEVSTAGE3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO,
             GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST, GX_TEV_ADD, GX_CS_SCALE_1);
    GXSetTevColorOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
}

void eMovie::MovieSetOrtho(eDrawContext&, float top, float bottom, float left, float right)
{
    mMatrix4& view = eVideoPlatform::s_rstate.m_worldToView;
    view.row[0].Set(1.0f, 0.0f, 0.0f, 0.0f);
    view.row[1].Set(0.0f, 0.0f, 1.0f, 0.0f);
    view.row[2].Set(0.0f, -1.0f, 0.0f, 0.0f);
    view.row[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
    eVideoPlatform::SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
    float projection[4][4];
    C_MTXOrtho(projection, top, bottom, left, right, 0.0f, 1.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    // Reads the packed projection back so that the cached state agrees with the hardware.
    GXGetProjectionv(eVideoPlatform::s_rstate.m_projection);
}

void eMovie::RestoreMovieRenderState(eDrawContext& dc)
{
    // Turns the colour channel back on that SetMovieRenderState switched off.
    GXSetNumChans(1);
    eVideoPlatform::RestoreState(dc);
    GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, 0});
    // Register and cached copy are cleared together; if they differed, a later change could be
    // taken for already applied.
    eVideoPlatform::s_rstate.m_tevColor0 = eColor(0, 0, 0, 0);
    for (GXTevKColorID k : {GX_KCOLOR0, GX_KCOLOR1, GX_KCOLOR2})
        GXSetTevKColor(k, GXColor{255, 255, 255, 255});
    // Covers the four stages the movie used, so none still refers to a plane's texture or to the
    // conversion constants.
    for (GXTevStageID stage : {GX_TEVSTAGE0, GX_TEVSTAGE1, GX_TEVSTAGE2, GX_TEVSTAGE3})
    {
        GXSetTevOrder(stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
        GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
        GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
        GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    }
}
