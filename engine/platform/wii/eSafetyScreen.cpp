/*
 * Loads two warning images and runs a frame loop that shows them, fades them and waits for a
 * button press or a time-out. Show drives it: each pass sets up the projection, DrawWarning draws
 * the current page, DrawFade lays black over it during a fade, and AnimTick then counts the frame
 * and moves s_state on, so a change is seen one frame later. Progress lives in the statics, and
 * nothing here takes s_state back from kDone.
 */
#include "engine/platform/wii/eSafetyScreen.h"

#include "core/cLanguage.h"
#include "core/cPlatformMalloc.h"
#include "core/cUpdateOS.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eTPLReader.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "sdk/gx/GX.h"
#include "sdk/mtx/MTX.h"
#include "sdk/os/OSCache.h"
#include "sdk/sc/SC.h"

#include <cstdio>

bool eSafetyScreen::s_bLoad = true;
void* eSafetyScreen::s_pWarningTexData = nullptr;
void* eSafetyScreen::s_pWarningExtTexData = nullptr;
GXTexObj eSafetyScreen::s_warningTexObj = {};
GXTexObj eSafetyScreen::s_warningExtTexObj = {};
uint32_t eSafetyScreen::s_nWarningWidth = 0;
uint32_t eSafetyScreen::s_nWarningHeight = 0;
uint32_t eSafetyScreen::s_nWidth = 0;
uint32_t eSafetyScreen::s_nHeight = 0;
int eSafetyScreen::s_state = eSafetyScreen::kFadingIn;
uint32_t eSafetyScreen::s_totalFrame = 0;
uint32_t eSafetyScreen::s_fadeFrame = 0;
// Starts opaque because the first frame is drawn before AnimTick has computed an alpha.
uint8_t eSafetyScreen::s_fadeAlpha = 255;
bool eSafetyScreen::s_bShowExtScreen = false;
eSafetyScreen::eShowingCallback eSafetyScreen::s_showingCallback = nullptr;
float eSafetyScreen::s_matrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
float eSafetyScreen::s_projection[4][4] = {};

namespace
{
constexpr uint32_t kFadeFrames = eSafetyScreen::kFadeFrames;
constexpr uint32_t kButtonsFrom = eSafetyScreen::kButtonsFromFrame; // ticks before a press counts
// Each change takes effect one tick later, in kSwitchingPage: the main page shows first, the extra
// one after tick 166, the main one after 316 and the extra one after 466 until the end.
constexpr uint32_t kPageSwitches[] = {165, 315, 465};
constexpr uint32_t kTimeOut = eSafetyScreen::kTimeOutFrame;

// Reads one warning image (main or extra page) to the main heap.
bool LoadImage(const char* name, void** data, uint32_t* width, uint32_t* height)
{
    char path[64];
    std::snprintf(path, sizeof path, "Warning/%s_%s%s.tpl", name,
                  cLanguage::GetLanguageShortName(cLanguage::GetSystemLanguage()),
                  SCGetAspectRatio() == SC_ASPECT_RATIO_16_9 ? "_wide" : "");
    eTPLReader reader;
    if (!reader.Open(path) || reader.GetFormat() != eTPLReader::kFormatRGB5A3)
        return false;
    // Computed in 64 bits so that an oversized image is refused below instead of being cut to a
    // small 32-bit size.
    const uint64_t size = eTPLReader::RGB5A3Size(reader.GetWidth(), reader.GetHeight());
    if (size == 0 || size > UINT32_MAX)
        return false;
    void* texels = cPlatformMalloc(static_cast<unsigned long>(size), 32, false);
    if (!texels)
        return false;
    if (!reader.ReadData(texels, static_cast<uint32_t>(size)))
    {
        cPlatformFree(texels, false);
        return false;
    }
    // The graphics processor reads main memory, not the processor's data cache, so the texels are
    // written back first. The outputs are set only after this, so a failed load leaves the
    // caller's pointer as it was.
    DCStoreRangeNoSync(texels, static_cast<uint32_t>(size));
    *data = texels;
    *width = reader.GetWidth();
    *height = reader.GetHeight();
    return true;
}

// The page on screen: its texture object, texels and size.
struct Page
{
    GXTexObj* object;
    void* texels;
    uint32_t width;
    uint32_t height;
};

// Projection and quad each ask for the page separately; they agree because the page changes only
// in AnimTick, after the frame is drawn.
Page CurrentPage()
{
    using S = eSafetyScreen;
    if (S::s_bShowExtScreen)
        return Page{&S::s_warningExtTexObj, S::s_pWarningExtTexData, S::s_nWidth, S::s_nHeight};
    return Page{&S::s_warningTexObj, S::s_pWarningTexData, S::s_nWarningWidth, S::s_nWarningHeight};
}

// Draws a rectangle from the top left corner in page texels. With texture coordinates it uses
// format 7 and ignores alpha; without them it uses format 0 and sends black with that alpha. The
// data sent per vertex must match what the caller set up for that format.
void Quad(float width, float height, const float (*extra)[2], uint8_t alpha)
{
    const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    GXBegin(GX_QUADS, extra ? GX_VTXFMT7 : GX_VTXFMT0, 4);
    for (int i = 0; i < 4; ++i)
    {
        GXPosition3f32(corners[i][0], corners[i][1], 0.0f);
        if (extra)
            GXTexCoord2f32(extra[i][0], extra[i][1]);
        else
            GXColor4u8(0, 0, 0, alpha);
    }
    GXEnd();
}
} // namespace

void eSafetyScreen::FreeImages()
{
    cPlatformFree(s_pWarningTexData, false);
    cPlatformFree(s_pWarningExtTexData, false);
    // Cleared so that a later call does not free the same memory twice and Show can tell that
    // there are no pages.
    s_pWarningTexData = nullptr;
    s_pWarningExtTexData = nullptr;
}

bool eSafetyScreen::Initialize()
{
    FreeImages();
    if (!LoadImage("warning", &s_pWarningTexData, &s_nWarningWidth, &s_nWarningHeight) ||
        !LoadImage("warningExt", &s_pWarningExtTexData, &s_nWidth, &s_nHeight))
    {
        FreeImages();
        return false;
    }
    return true;
}

void eSafetyScreen::Show()
{
    eHomeButton::EnableHomeButton(false, false);
    // The flag is cleared before loading, so if it is set again during the reads, the loop loads
    // both images afresh. Every early return below must enable the HOME button again.
    while (s_bLoad)
    {
        s_bLoad = false;
        if (!Initialize())
        {
            eHomeButton::EnableHomeButton(true, true);
            return;
        }
    }
    if (!s_pWarningTexData || !s_pWarningExtTexData)
    {
        eHomeButton::EnableHomeButton(true, true);
        return;
    }
    // The second value is 615 + 15 = 630, the tick at which an undisturbed run reaches kDone.
    if (s_showingCallback && s_state != kDone)
        s_showingCallback(kButtonsFrom, kTimeOut + kFadeFrames);

    // A quit or restart ends the screen at the next update, as it ends
    // every other loop.
    while (s_state != kDone && cUpdateOS())
    {
        eDrawContext dc;
        if (eHomeButton::s_state != eHomeButton::kIconHidden)
            eHomeButton::Update();
        eVideoPlatform::BeginScene(dc);
        dc.SetViewport(nullptr, true);
        dc.SetScissor(nullptr, true);
        // The viewport covers the whole frame while the projection spans the page's own size, so a
        // page of any size is stretched to fill it.
        GXSetViewport(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);

        const Page page = CurrentPage();
        // Top is 0 and bottom is the page height, which makes y run downwards as in the image.
        C_MTXOrtho(s_projection, 0.0f, static_cast<float>(page.height), 0.0f, static_cast<float>(page.width), -100.0f,
                   100.0f);
        GXSetProjection(s_projection, GX_ORTHOGRAPHIC);
        GXLoadPosMtxImm(s_matrix, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GXLoadTexMtxImm(s_matrix, GX_TEXMTX0, GX_MTX2x4);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, false, GX_PTIDENTITY);
        GXSetChanMatColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
        GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, 0});
        GXSetTevColor(GX_TEVREG1, GXColor{255, 255, 255, 0});

        DrawWarning();
        if (s_state == kFadingIn || s_state == kFadingOut)
            DrawFade();
        if (eHomeButton::s_state != eHomeButton::kIconHidden)
            eHomeButton::Draw();

        eVideoPlatform::EndScene(dc);
        eVideoPlatform::ForgetAppliedTextures();
        eVideo::Flip();
        AnimTick();
    }

    {
        // Reached after a quit as well as after a normal end: the loop set graphics state
        // directly, so the video layer's own setup is put back before the images are freed.
        eDrawContext dc;
        eVideoPlatform::ResetState(dc);
        eVideoPlatform::ConfigureVertexFormats();
        eVideo::Flush();
        // The pages redefined vertex formats 7 and 0 directly.
        eVideoPlatform::ConfigureVertexFormats();
    }
    FreeImages();
    eHomeButton::EnableHomeButton(true, true);
}

// Input is updated first, so the press tested below belongs to this tick. A missing button state
// counts as not pressed.
void eSafetyScreen::AnimTick()
{
    eInput::Update(cTimeValue(0), true, true);
    ++s_totalFrame;
    const eInput::eButtonState* any = eInputJoystick::GetButtonState(0, eInputJoystick::kAnyButton);
    const bool pressed = any && any->pressed;

    switch (s_state)
    {
    case kFadingIn:
        ++s_fadeFrame;
        // Falls from 238 at the first tick (14 * 255 / 15) to 0 at the fifteenth.
        s_fadeAlpha = static_cast<uint8_t>((kFadeFrames - s_fadeFrame) * 255 / kFadeFrames);
        if (s_fadeFrame >= kFadeFrames)
        {
            s_state = kHolding;
            // The fade-out counts with the same variable and needs it to start from 0.
            s_fadeFrame = 0;
        }
        break;
    case kHolding:
        // An exact match is enough because holding starts at tick 15, well before 60, and the
        // count rises by one per tick.
        if (s_totalFrame == kButtonsFrom)
            s_state = kWaiting;
        break;
    case kWaiting:
    {
        if (pressed)
            s_state = kFadingOut;
        bool switchPage = false;
        for (uint32_t tick : kPageSwitches)
            switchPage = switchPage || s_totalFrame == tick;
        if (switchPage)
            s_state = kSwitchingPage;
        else if (s_totalFrame == kTimeOut)
            s_state = kFadingOut;
        break;
    }
    case kSwitchingPage:
        s_bShowExtScreen = !s_bShowExtScreen;
        s_state = kWaiting;
        break;
    case kFadingOut:
        ++s_fadeFrame;
        // Rises from 17 to 255, but the last value is never drawn: the same tick sets kDone and
        // ends the loop, so the darkest frame shown has 238.
        s_fadeAlpha = static_cast<uint8_t>(s_fadeFrame * 255 / kFadeFrames);
        if (s_fadeFrame >= kFadeFrames)
            s_state = kDone;
        break;
    default:
        break;
    }
}

void eSafetyScreen::DrawWarning()
{
    const Page page = CurrentPage();
    eVideoPlatform::LoadDirectTexture(page.object, page.texels, static_cast<uint16_t>(page.width),
                                      static_cast<uint16_t>(page.height), GX_TF_RGB5A3);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    eVideoPlatform::SetDirectTextureStage(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA, false);
    // Factors one and zero replace what is in the frame buffer, whatever the texel's alpha.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    eVideoPlatform::SetDirectVertexFormat(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32);
    static const float kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    Quad(static_cast<float>(page.width), static_cast<float>(page.height), kTexCoords, 0);
}

void eSafetyScreen::DrawFade()
{
    const Page page = CurrentPage();
    GXSetNumChans(1);
    // Colour comes from the material register, which Show set to black; only alpha is taken from
    // the vertices.
    GXSetChanCtrl(GX_COLOR0, false, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, false, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    // The page keeps the share the veil leaves: at alpha 238 that is 17/255 of its brightness.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);

    eVideoPlatform::SetDirectVertexFormat(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8);
    Quad(static_cast<float>(page.width), static_cast<float>(page.height), nullptr, s_fadeAlpha);
}
