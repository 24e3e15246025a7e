/*
 * Runs the console's HOME menu from static state shared by loading, input and drawing. Initialize
 * fills one memory pool with the menu library's files and a not-available icon, and the menu can
 * open only if all of them loaded. CheckHomeButtonPressed then either starts the icon's fade,
 * while a disable is outstanding, or enters DisplayHomeButtonMenu. That call blocks: it pauses
 * sound and motors, runs its own update and draw loop until the library reports a choice, restores
 * the game's settings and acts on the choice. Update and Draw step and paint the icon, both in
 * that loop and in the game's frames.
 */
#include "engine/platform/wii/eHomeButton.h"

#include "core/cFileHandle.h"
#include "core/cFileSystem.h"
#include "core/cUpdateOS.h"
#include "engine/audio/eAudio.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "engine/platform/wii/eMemCard.h"
#include "engine/platform/wii/eTPLReader.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eDrawContext.h"
#include "sdk/gx/GX.h"
#include "sdk/kpad/KPAD.h"
#include "sdk/mtx/MTX.h"
#include "sdk/os/OSCache.h"
#include "sdk/os/OSQuantize.h"
#include "sdk/sc/SC.h"
#include "sdk/wpad/WPAD.h"

#include <cstdio>

cStaticMemPool eHomeButton::s_homeButtonPool("HomeButton", eHomeButton::kPoolSize, 0);
HBMDataInfo eHomeButton::s_homeButtonInfo = {};
void* eHomeButton::s_pHomeButtonSounds = nullptr;
void* eHomeButton::s_pHomeButtonSoundInstance = nullptr;
bool eHomeButton::s_bHomeButtonValid = false;
uint16_t eHomeButton::s_nHomeButtonDisableCounter = 0;
cRelaxed<bool> eHomeButton::s_bHomeMenuShown = false;
bool eHomeButton::s_bShowNotAvailIcon = true;
int eHomeButton::s_state = eHomeButton::kIconHidden;
uint8_t eHomeButton::s_fadeAlpha = 255;
int eHomeButton::s_totalFrame = 0;
int eHomeButton::s_fadeFrame = 0;
void* eHomeButton::s_pNotAvailIconTexData = nullptr;
int eHomeButton::s_nIconWidth = 0;
int eHomeButton::s_nIconHeight = 0;
float eHomeButton::s_fIconXPos = 0.0f;
float eHomeButton::s_fIconYPos = 0.0f;
GXTexObj eHomeButton::s_notAvailIconTexObj = {};
// Identity, loaded by Draw as both the position and the texture matrix, so the icon's vertices are
// already in projection units.
float eHomeButton::s_matrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
eHomeButton::eControllerCallback eHomeButton::s_controllerCallback = nullptr;
eHomeButton::eUICallback eHomeButton::s_uiCallback = nullptr;
void* eHomeButton::s_pResources[4] = {};
unsigned eHomeButton::s_nResourceSizes[4] = {};
void* eHomeButton::s_pWork = nullptr;

namespace
{
using ePlatform = eInputJoystickPlatform;

constexpr const char* kDirectory = "HomeButton";
constexpr int kFadeFrames = 15;
// Compared with s_totalFrame, which counts from the press and so includes the fade-in: full
// opacity ends about 60 frames after the 15 fade frames.
constexpr int kIconShownUntil = 75;
// Per frame of a held D-pad direction, in cursor units (-1..1).
constexpr float kCursorStep = 0.03515625f;
// Each axis gets 0.03515625 * 0.7071, about 0.02486, so a diagonal covers the same distance per
// frame as a straight move.
constexpr float kCursorDiagonal = kCursorStep * 0.7071f;
// A Classic Controller stick moves the cursor by its reading over this.
constexpr float kStickDivisor = 28.444445f;

// Indexes into s_pResources and s_nResourceSizes; the order must match kFiles in Initialize, which
// fills both arrays by position.
enum eResource
{
    kLayout,
    kSpeakerSounds,
    kMessages,
    kConfig,
};

// Maps the console language to the layout archive's file name suffix. Language 0 has an empty
// suffix, and a code past the table, 7 or more, falls back to "_ENG".
const char* LanguageSuffix(uint8_t language)
{
    static const char* const kSuffixes[] = {"", "_ENG", "_GER", "_FRA", "_SPA", "_ITA", "_NED"};
    return language < sizeof kSuffixes / sizeof kSuffixes[0] ? kSuffixes[language] : "_ENG";
}

// The alignment of 32 is the cache line size, which disc reads and texture memory on this console
// require.
void* PoolAlloc(uint32_t size)
{
    return eHomeButton::s_homeButtonPool.GetAllocator()->Malloc(size, 32, nullptr, -1);
}

// Takes the pointer by reference and clears it, so a second call on the same variable does nothing
// and no freed address stays in the static fields.
void PoolFree(void*& p)
{
    if (p)
        cMemPool::FreePtr(p);
    p = nullptr;
}

float Clamp1(float v)
{
    return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}

bool IsWide()
{
    return eVideo::IsWidescreen();
}

// The cursor a controller hands the menu this frame.
void MoveCursor(const KPADStatus& kpad, bool classic, Vec2* cursor)
{
    // Sources in order of priority: D-pad, then left stick, then the pointer. The pointer is taken
    // only if nothing else moved the cursor; with no valid source the cursor stays where it was
    // last frame.
    bool moved = false;
    if (classic)
    {
        moved = eHomeButton::CalcDigitalCursorPos(kpad.classic.hold, cursor);
        if (!moved)
        {
            // A full deflection of 1.0 gives 1 / 28.444445 = 0.03515625, the same speed as a held
            // D-pad direction.
            const float x = Clamp1(kpad.classic.leftStick.x / kStickDivisor);
            const float y = Clamp1(kpad.classic.leftStick.y / kStickDivisor);
            if (x != 0.0f || y != 0.0f)
            {
                cursor->x = Clamp1(cursor->x + x);
                // Stick up is positive but the cursor's y grows downward, hence the subtraction.
                cursor->y = Clamp1(cursor->y - y);
                moved = true;
            }
        }
    }
    if (!moved && kpad.dpdValid)
    {
        cursor->x = kpad.pos.x;
        cursor->y = kpad.pos.y;
    }
}

// One frame of the menu: the library draws over a cleared state, then the
// icon, then the flip.
void DrawMenuFrame()
{
    // The icon is stepped before the scene opens and drawn after the menu, so it lies on top of
    // it.
    eDrawContext dc;
    if (eHomeButton::s_state != eHomeButton::kIconHidden)
        eHomeButton::Update();
    eVideoPlatform::BeginScene(dc);
    dc.SetViewport(nullptr, true);
    dc.SetScissor(nullptr, true);
    Mtx44 projection;
    if (IsWide())
        C_MTXOrtho(projection, 246.0f, -246.0f, -448.7f, 448.7f, 0.0f, 500.0f);
    else
        C_MTXOrtho(projection, 240.0f, -240.0f, -322.6f, 322.6f, 0.0f, 500.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    HBMDraw();
    // HBMDraw sets up the graphics hardware by itself, so the renderer's own state and vertex
    // formats must be put back before anything else is drawn.
    eVideoPlatform::ResetState(dc);
    eVideoPlatform::ConfigureVertexFormats();
    if (eHomeButton::s_state != eHomeButton::kIconHidden)
        eHomeButton::Draw();
    eVideoPlatform::EndScene(dc);
    eVideoPlatform::ForgetAppliedTextures();
    eVideo::Flip();
}
} // namespace

bool eHomeButton::Initialize()
{
    const char* suffix = LanguageSuffix(SCGetLanguage());
    // Only the first format uses the suffix; the others receive it as a surplus argument, which
    // snprintf ignores.
    static const char* const kFiles[] = {"%s/homeBtn%s.arc", "%s/SpeakerSe.arc", "%s/home.csv", "%s/config.txt"};
    char path[64];
    s_bHomeButtonValid = true;
    // A missing file doesn't stop the loop. The flag collects the result, and everything that did
    // load is released together below.
    for (int i = 0; i < 4; ++i)
    {
        std::snprintf(path, sizeof path, kFiles[i], kDirectory, suffix);
        s_pResources[i] = LoadHomeButtonResource(path, s_nResourceSizes[i]);
        if (!s_pResources[i])
            s_bHomeButtonValid = false;
    }
    unsigned soundSize = 0;
    std::snprintf(path, sizeof path, "%s/HomeButtonSe.arc", kDirectory);
    s_pHomeButtonSounds = LoadHomeButtonResource(path, soundSize);
    if (!s_pHomeButtonSounds)
        s_bHomeButtonValid = false;
    if (!LoadHomeButtonNotAvailIcon())
        s_bHomeButtonValid = false;

    // Checked before the large work buffers are taken, so a game without menu files gives its pool
    // memory back and still starts normally.
    if (!s_bHomeButtonValid)
    {
        Uninitialize();
        return true;
    }

    s_pWork = PoolAlloc(kWorkSize);
    s_pHomeButtonSoundInstance = PoolAlloc(kSoundSize);
    if (!s_pWork || !s_pHomeButtonSoundInstance)
    {
        s_bHomeButtonValid = false;
        return false;
    }

    // The info record only points at the pool's buffers, so it is valid just as long as they are.
    // Uninitialize clears it after freeing them.
    HBMDataInfo& info = s_homeButtonInfo;
    info = HBMDataInfo{};
    info.layout = s_pResources[kLayout];
    info.speakerSounds = s_pResources[kSpeakerSounds];
    info.messages = s_pResources[kMessages];
    info.config = s_pResources[kConfig];
    info.work = s_pWork;
    info.option0 = 0;
    info.option1 = 1;
    info.language = SCGetLanguage();
    info.option3 = 0;
    info.option4 = 0;
    info.configSize = s_nResourceSizes[kConfig];
    info.workSize = kWorkSize;
    const eConfigBase* config = eConfigBase::s_pInstance;
    // The library is told how far to advance per call: 2 for update rate setting 0 or when there
    // is no configuration, otherwise 1.
    info.frameStep = !config || config->m_eUpdateRate == 0 ? 2.0f : 1.0f;
    info.adjust = Vec2{IsWide() ? 1.3684211f : 1.0f, 1.0f};
    info.allocator = nullptr;
    OSSetGQR(2, 0x40004);
    OSSetGQR(3, 0x50005);
    OSSetGQR(4, 0x60006);
    OSSetGQR(5, 0x70007);
    return true;
}

// Copes with partly loaded state, since PoolFree skips null pointers; Initialize relies on this
// when a resource is missing.
void eHomeButton::Uninitialize()
{
    for (void*& p : s_pResources)
        PoolFree(p);
    for (unsigned& size : s_nResourceSizes)
        size = 0;
    PoolFree(s_pHomeButtonSounds);
    PoolFree(s_pHomeButtonSoundInstance);
    PoolFree(s_pWork);
    PoolFree(s_pNotAvailIconTexData);
    s_nIconWidth = s_nIconHeight = 0;
    s_homeButtonInfo = HBMDataInfo{};
    // Everything in the pool was this menu's: its bump cursor goes back.
    s_homeButtonPool.GetAllocator()->Reset();
}

void* eHomeButton::LoadHomeButtonResource(const char* path, unsigned& size)
{
    // The size is cleared first, so every failure path returns null together with a size of 0.
    size = 0;
    if (!cFileSystem::Exists(path))
        return nullptr;
    cFileHandle file;
    if (!file.Open(path, cFileHandle::kFlagDoubleBuffered))
        return nullptr;
    const unsigned length = file.GetSize();
    // An empty file leaves data null and is treated like a missing one. A short read also fails,
    // because the library needs the complete archive.
    void* data = length ? PoolAlloc(length) : nullptr;
    if (!data || file.Read(data, length) != length)
    {
        PoolFree(data);
        return nullptr;
    }
    size = length;
    return data;
}

bool eHomeButton::LoadHomeButtonNotAvailIcon()
{
    // An icon from an earlier load is released first, and its dimensions are cleared so they never
    // describe freed texels.
    PoolFree(s_pNotAvailIconTexData);
    s_nIconWidth = s_nIconHeight = 0;
    char path[64];
    std::snprintf(path, sizeof path, "%s/homeBtnNotAvailIcon.tpl", kDirectory);
    eTPLReader reader;
    if (!reader.Open(path) || reader.GetFormat() != eTPLReader::kFormatRGB5A3)
        return false;
    // The size is computed in 64 bits and checked against the pool size before it is narrowed to
    // 32 bits, so huge header dimensions can't wrap into a small allocation.
    const uint64_t size = eTPLReader::RGB5A3Size(reader.GetWidth(), reader.GetHeight());
    if (size == 0 || size > kPoolSize)
        return false;
    void* texels = PoolAlloc(static_cast<uint32_t>(size));
    if (!texels || !reader.ReadData(texels, static_cast<uint32_t>(size)))
    {
        PoolFree(texels);
        return false;
    }
    // The graphics processor reads main memory, not the CPU cache, so the texels just read must be
    // written back before the icon is drawn.
    DCStoreRangeNoSync(texels, static_cast<uint32_t>(size));
    s_pNotAvailIconTexData = texels;
    s_nIconWidth = static_cast<int>(reader.GetWidth());
    s_nIconHeight = static_cast<int>(reader.GetHeight());
    return true;
}

// Counts outstanding disables, stopping at 0 and at 65535. After two disables one enable leaves
// the count at 1, so the menu remains unavailable until the second.
void eHomeButton::EnableHomeButton(bool enable, bool showIcon)
{
    if (enable)
    {
        if (s_nHomeButtonDisableCounter > 0)
            --s_nHomeButtonDisableCounter;
    }
    else if (s_nHomeButtonDisableCounter < UINT16_MAX)
        ++s_nHomeButtonDisableCounter;

    // The last enable also cuts off an icon that is still on the screen and allows it again for
    // later disables. While the count is above 0, showIcon can turn the icon off but not back on.
    if (s_nHomeButtonDisableCounter == 0)
    {
        s_fadeAlpha = 0;
        s_state = kIconHidden;
        s_bShowNotAvailIcon = true;
    }
    else if (s_bShowNotAvailIcon)
        s_bShowNotAvailIcon = showIcon;
}

void eHomeButton::CheckHomeButtonPressed()
{
    // Guards against re-entry: the menu's loop runs input updates, and these call this method
    // again while the menu is open.
    static bool s_bDisplaying = false;
    if (s_state != kIconHidden || !(s_bHomeButtonValid || s_bDisplaying))
        return;
    bool pressed = false;
    for (int i = 0; i < kControllers; ++i)
        if (const eInput::eButtonState* home = eInputJoystick::GetButtonState(i, eInputJoystick::kHome))
            pressed = pressed || home->pressed;
    if (!pressed || s_bDisplaying)
        return;

    if (s_nHomeButtonDisableCounter != 0)
    {
        if (s_bShowNotAvailIcon)
        {
            // The icon's top left corner in Draw's projection, whose origin is the screen centre
            // with y up. In 4:3 that is x = -270.08, y = 193.92; in widescreen x = -278.4, y =
            // 208.8.
            s_fIconXPos = -320.0f * (IsWide() ? 0.87f : 0.844f);
            s_fIconYPos = 240.0f * (IsWide() ? 0.87f : 0.808f);
            s_state = kIconFadingIn;
            s_totalFrame = 0;
            s_fadeFrame = 0;
        }
        return;
    }
    s_bDisplaying = true;
    DisplayHomeButtonMenu();
    s_bDisplaying = false;
}

void eHomeButton::DisplayHomeButtonMenu()
{
    // The menu doesn't open over a disc error or while the memory card has status 3; the press is
    // then simply dropped.
    if (!s_bHomeButtonValid || cFileSystem::GetFileStatus() != cFileSystem::kFileStatusOk || eMemCard::s_status == 3)
        return;

    if (s_uiCallback)
        s_uiCallback(1);
    HBMCreate(&s_homeButtonInfo);
    HBMCreateSound(s_pHomeButtonSounds, s_pHomeButtonSoundInstance, kSoundSize);
    HBMInit();
    HBMSetAdjustFlag(IsWide() ? 1 : 0);
    HBMSetBlackOutColor(0, 0, 0);

    eAudio::PauseAllSounds();
    for (int i = 0; i < kControllers; ++i)
    {
        // The recorded motor state is cleared along with the hardware, so the rumble code doesn't
        // believe a motor is still running when the game resumes.
        ePlatform::eController& c = ePlatform::s_controllers[i];
        if (c.motor)
        {
            WPADControlMotor(i, WPAD_MOTOR_STOP);
            c.motor = 0;
        }
        WPADControlSpeaker(i, WPAD_SPEAKER_OFF, nullptr);
        ePlatform::SetSpeakerReady(i, false);
        // The menu needs the pointer on every channel. pointerEnabled itself is left alone,
        // because it tells the code after the loop which pointers to switch off again.
        if (!eInputJoystick::s_state[i].pointerEnabled)
            KPADEnableDPD(i);
    }

    s_bHomeMenuShown = true;
    // The game's reset handler is detached while the menu handles reset and power itself, and is
    // put back after the loop.
    const cResetNotifyFunc notify = cSetResetNotify(nullptr);

    const eConfigWii* wii = eConfigWii::Get();
    const bool classic = wii && wii->m_bClassicControllerSupport;
    const cTimeValue step = eConfigBase::GetUpdateTime();
    // Kept across frames, because D-pad and stick moves are added to the previous position.
    Vec2 cursor[kControllers] = {};
    bool requestSeen = false;
    for (;;)
    {
        cUpdateOS();
        eAudio::Update(step, 0, nullptr, nullptr);
        eInput::Update(step, true, true);

        // Cleared each frame, so a channel with no remote keeps a null kpad.
        HBMControllerData data{};
        for (int i = 0; i < kControllers; ++i)
        {
            HBMKPadData& pad = data.pad[i];
            uint32_t device = 0;
            if (WPADProbe(i, &device) == WPAD_ERR_NO_DEVICE)
                continue;
            const KPADStatus& kpad = ePlatform::s_controllers[i].sample;
            MoveCursor(kpad, classic, &cursor[i]);
            pad.kpad = &kpad;
            pad.pos = cursor[i];
            // Without Classic Controller support in the configuration the extension is reported as
            // 0, the code of a plain remote, to match MoveCursor ignoring its sticks.
            pad.devType = device == WPAD_DEVICE_CLASSIC && !classic ? 0 : device;
        }

        HBMUpdateSound();
        // A result of 0 or more ends the loop, but only after this last frame has been drawn.
        bool done = HBMCalc(&data) >= 0;
        // A reset request is handled once. Power shuts down at once; reset starts a blackout, and
        // the loop keeps running until HBMCalc reports the end.
        if (!requestSeen && cCheckResetState())
        {
            requestSeen = true;
            if (cCheckPowerButton())
            {
                cForceShutdown();
                break;
            }
            HBMStartBlackOut();
        }
        DrawMenuFrame();
        if (done)
            break;
    }

    cSetResetNotify(notify);
    s_bHomeMenuShown = false;

    // The choice is read before HBMDelete takes the menu down. Any button other than these two
    // returns to the game.
    switch (HBMGetSelectBtnNum())
    {
    case HBM_SELECT_BTN1:
        cForceSysMenu();
        break;
    case HBM_SELECT_BTN2:
        cForceRestart();
        break;
    default:
        break;
    }
    cCheckResetState();

    HBMDeleteSound();
    HBMDelete();
    if (s_uiCallback)
        s_uiCallback(0);
    eVideo::Flush();

    // Each connected controller is reported as if it had just connected, with result 0, and a
    // pointer that was switched on only for the menu goes off again.
    for (int i = 0; i < kControllers; ++i)
    {
        if (!ePlatform::s_controllers[i].connected)
            continue;
        if (s_controllerCallback)
            s_controllerCallback(i, 0);
        if (!eInputJoystick::s_state[i].pointerEnabled)
            KPADDisableDPD(i);
    }
    eAudio::ResumeAllSounds();
}

bool eHomeButton::CalcDigitalCursorPos(unsigned long buttons, Vec2* pos)
{
    constexpr unsigned long kUp = WPAD_CLASSIC_UP;       // 0x0001
    constexpr unsigned long kLeft = WPAD_CLASSIC_LEFT;   // 0x0002
    constexpr unsigned long kDown = WPAD_CLASSIC_DOWN;   // 0x4000
    constexpr unsigned long kRight = WPAD_CLASSIC_RIGHT; // 0x8000
    float dx = 0.0f;
    float dy = 0.0f;
    // Matches the exact combination, so opposite directions or three at once fall to the default
    // and return false, which lets MoveCursor try the stick.
    switch (buttons & (kUp | kLeft | kDown | kRight))
    {
    case kUp:
        dy = -kCursorStep;
        break;
    case kDown:
        dy = kCursorStep;
        break;
    case kLeft:
        dx = -kCursorStep;
        break;
    case kRight:
        dx = kCursorStep;
        break;
    case kUp | kLeft:
        dx = dy = -kCursorDiagonal;
        break;
    case kDown | kLeft:
        dy = kCursorDiagonal;
        dx = -kCursorDiagonal;
        break;
    case kUp | kRight:
        dy = -kCursorDiagonal;
        dx = kCursorDiagonal;
        break;
    case kDown | kRight:
        dx = dy = kCursorDiagonal;
        break;
    default:
        return false;
    }
    // Clamped at the edge: x = 0.99 plus a step to the right would be 1.025 and becomes 1.0.
    pos->x = Clamp1(pos->x + dx);
    pos->y = Clamp1(pos->y + dy);
    return true;
}

void eHomeButton::Update()
{
    // A fatal disc error hides the icon at once.
    if (cFileSystem::GetFileStatus() == cFileSystem::kFileStatusFatal)
    {
        s_fadeAlpha = 255;
        s_state = kIconHidden;
        ++s_totalFrame;
        return;
    }
    switch (s_state)
    {
    case kIconFadingIn:
        ++s_fadeFrame;
        // The value is transparency, so it falls while fading in: the first update gives 14 * 255
        // / 15 = 238, the fifteenth 0.
        s_fadeAlpha = static_cast<uint8_t>((kFadeFrames - s_fadeFrame) * 255 / kFadeFrames);
        if (s_fadeFrame >= kFadeFrames)
        {
            s_state = kIconShown;
            // Restarted here because the fade-out counts with the same field.
            s_fadeFrame = 0;
        }
        break;
    case kIconShown:
        if (s_totalFrame >= kIconShownUntil)
            s_state = kIconFadingOut;
        break;
    case kIconFadingOut:
        ++s_fadeFrame;
        // The reverse ramp: 17 on the first update and 255, invisible, on the fifteenth.
        s_fadeAlpha = static_cast<uint8_t>(s_fadeFrame * 255 / kFadeFrames);
        if (s_fadeFrame >= kFadeFrames)
            s_state = kIconHidden;
        break;
    default:
        break;
    }
    ++s_totalFrame;
}

void eHomeButton::Draw()
{
    if (s_state == kIconHidden || !s_pNotAvailIconTexData)
        return;
    Mtx44 projection;
    const float halfWidth = IsWide() ? 427.0f : 320.0f;
    // One unit is one line vertically, and the wider half width of 427 keeps the icon's
    // proportions on a widescreen picture.
    C_MTXOrtho(projection, 240.0f, -240.0f, -halfWidth, halfWidth, 0.0f, 1.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXLoadPosMtxImm(s_matrix, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXLoadTexMtxImm(s_matrix, GX_TEXMTX0, GX_MTX2x4);

    eVideoPlatform::LoadDirectTexture(&s_notAvailIconTexObj, s_pNotAvailIconTexData,
                                      static_cast<uint16_t>(s_nIconWidth), static_cast<uint16_t>(s_nIconHeight),
                                      GX_TF_RGB5A3);

    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, false, GX_PTIDENTITY);
    // Alpha: the texture's, times the icon's opacity held in register 0.
    GXSetTevColor(GX_TEVREG0, GXColor{255, 255, 255, static_cast<uint8_t>(255 - s_fadeAlpha)});
    eVideoPlatform::SetDirectTextureStage(GX_CA_ZERO, GX_CA_TEXA, GX_CA_A0, GX_CA_ZERO, true);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    eVideoPlatform::SetDirectVertexFormat(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32);
    const float x = s_fIconXPos;
    const float y = s_fIconYPos;
    const float w = static_cast<float>(s_nIconWidth);
    const float h = static_cast<float>(s_nIconHeight);
    // Exactly four vertices must follow, each a position and then a texture coordinate. The quad
    // hangs down from (x, y), and t = 1 goes to the bottom edge so the image stands upright.
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    GXPosition3f32(x, y - h, 0.0f);
    GXTexCoord2f32(0.0f, 1.0f);
    GXPosition3f32(x + w, y - h, 0.0f);
    GXTexCoord2f32(1.0f, 1.0f);
    GXPosition3f32(x + w, y, 0.0f);
    GXTexCoord2f32(1.0f, 0.0f);
    GXPosition3f32(x, y, 0.0f);
    GXTexCoord2f32(0.0f, 0.0f);
    GXEnd();

    // The direct texture, blend and vertex settings above would otherwise leak into whatever the
    // renderer draws next.
    eDrawContext dc;
    eVideoPlatform::ResetState(dc);
    eVideoPlatform::ConfigureVertexFormats();
}
