// The controllers' console half: the remotes and their extensions through the
// remote libraries, into the raw bytes and values of eInputJoystick::s_state.
#include "engine/input/eInputJoystick.h"

#include "core/cPlatformMalloc.h"
#include "core/cSaturate.h"
#include "engine/config/eConfigBase.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eHomeButton.h"
#include "engine/platform/wii/eInputJoystickPlatform.h"
#include "math/mMath.h"
#include "sdk/kpad/KPAD.h"
#include "sdk/wpad/WPAD.h"

#include <algorithm>

namespace
{
using ePlatform = eInputJoystickPlatform;
using eController = eInputJoystickPlatform::eController;

constexpr int32_t kDeviceNunchuk = 1;
constexpr int32_t kDeviceClassic = 2;

// Pairs one bit of a library button word with the entry of the button array it sets.
struct BitToButton
{
    uint32_t bit;
    eInputJoystick::eButton button;
};

const BitToButton kRemoteButtons[] = {
    {WPAD_BUTTON_A, eInputJoystick::kA},          {WPAD_BUTTON_B, eInputJoystick::kB},
    {WPAD_BUTTON_C, eInputJoystick::kC},          {WPAD_BUTTON_Z, eInputJoystick::kZ},
    {WPAD_BUTTON_1, eInputJoystick::k1},          {WPAD_BUTTON_2, eInputJoystick::k2},
    {WPAD_BUTTON_UP, eInputJoystick::kPadUp},     {WPAD_BUTTON_DOWN, eInputJoystick::kPadDown},
    {WPAD_BUTTON_LEFT, eInputJoystick::kPadLeft}, {WPAD_BUTTON_RIGHT, eInputJoystick::kPadRight},
    {WPAD_BUTTON_PLUS, eInputJoystick::kPlus},    {WPAD_BUTTON_MINUS, eInputJoystick::kMinus},
    {WPAD_BUTTON_HOME, eInputJoystick::kHome},
};

// The Classic Controller's face buttons take the places of A, B, C and Z.
const BitToButton kClassicButtons[] = {
    {WPAD_CLASSIC_UP, eInputJoystick::kPadUp},
    {WPAD_CLASSIC_DOWN, eInputJoystick::kPadDown},
    {WPAD_CLASSIC_LEFT, eInputJoystick::kPadLeft},
    {WPAD_CLASSIC_RIGHT, eInputJoystick::kPadRight},
    {WPAD_CLASSIC_ZL, eInputJoystick::kLeftTriggerDigital},
    {WPAD_CLASSIC_ZR, eInputJoystick::kRightTriggerDigital},
    {WPAD_CLASSIC_A, eInputJoystick::kA},
    {WPAD_CLASSIC_B, eInputJoystick::kB},
    {WPAD_CLASSIC_Y, eInputJoystick::kC},
    {WPAD_CLASSIC_X, eInputJoystick::kZ},
    {WPAD_CLASSIC_PLUS, eInputJoystick::kPlus},
    {WPAD_CLASSIC_MINUS, eInputJoystick::kMinus},
    {WPAD_CLASSIC_HOME, eInputJoystick::kHome},
};

// Only writes the buttons that are held; a clear bit leaves its entry as it was, so released
// buttons must already be zero when this is called.
template <size_t N>
void WriteButtons(eInput::eButtonState* buttons, uint32_t word, const BitToButton (&table)[N])
{
    for (const BitToButton& e : table)
        if (word & e.bit)
            buttons[e.button] = 255;
}

// Values outside the byte range are clamped: a trigger of 1.2 scaled by 255 gives 306 and becomes
// 255.
uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(cFloatToInt(value), 0, 255));
}

// A stick position -1..1 as a raw byte centred on 127: 127 + (int)(v * 127).
uint8_t StickByte(float value)
{
    // -1 gives 0, 0 gives 127 and 1 gives 254. The clamp runs to 128 so that readings slightly
    // past 1 end at 255 instead of wrapping to 0.
    return static_cast<uint8_t>(std::clamp(cFloatToInt(value * 127.0f), -127, 128) + 127);
}

// Device codes for which PlatformUpdate reads the Motion Plus data.
bool IsMplsDevice(int32_t device)
{
    return device == 5 || device == 6 || device == 250;
}

bool ClassicSupported()
{
    // A missing configuration counts as no support.
    const eConfigWii* config = eConfigWii::Get();
    return config && config->m_bClassicControllerSupport;
}

float UpdateSeconds()
{
    return eConfigBase::GetUpdateTime().GetSeconds();
}

// The engine's axes (right, forward, up) from a remote's.
mVec3 EngineAxes(const KPADVec3& v)
{
    // Swaps the last two axes and negates both: a remote vector of (0, -1, 0) becomes (0, 0, 1).
    return mVec3(v.x, -v.z, -v.y);
}

void AddScaled(KPADVec3& sum, const KPADVec3& v, float w)
{
    sum.x += v.x * w;
    sum.y += v.y * w;
    sum.z += v.z * w;
}

// The newest sample into the record, with the accelerations and their lengths
// averaged over the read and the speeds summed; the samples, newest first, into
// the trackers' buffers.
void TakeSamples(eController& c, const KPADStatus* samples, int n)
{
    // n must be at least 1, and c.device must already be current, since it decides whether the
    // extension's samples are taken. PlatformPreUpdate sees to both.
    c.sample = samples[0];
    KPADStatus& s = c.sample;
    const float w = 1.0f / static_cast<float>(n);
    // The copied fields are cleared to start the sums. Nothing is lost, because the loop below
    // reads all samples, the newest included, from the array.
    s.acc = s.nunchuk.acc = KPADVec3{0.0f, 0.0f, 0.0f};
    s.accValue = s.nunchuk.accValue = 0.0f;
    s.accSpeed = s.nunchuk.accSpeed = s.distSpeed = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const KPADStatus& k = samples[i];
        AddScaled(s.acc, k.acc, w);
        // Accelerations use the weight 1 / n, 0.25 each for four samples. The speeds below are
        // added unweighted, so they cover the whole time since the last read.
        s.accValue += k.accValue * w;
        AddScaled(s.nunchuk.acc, k.nunchuk.acc, w);
        s.nunchuk.accValue += k.nunchuk.accValue * w;
        s.accSpeed += k.accSpeed;
        s.nunchuk.accSpeed += k.nunchuk.accSpeed;
        s.distSpeed += k.distSpeed;
        c.remoteTracker.AddAccelSample(EngineAxes(k.acc));
        if (c.device == kDeviceNunchuk)
            c.extensionTracker.AddAccelSample(EngineAxes(k.nunchuk.acc));
    }
}

// Fills four consecutive entries: the components and then the length.
void WriteVector(eInput::eButtonState* b, const mVec3& v)
{
    b[0].value = v.x;
    b[1].value = v.y;
    b[2].value = v.z;
    b[3].value = v.Length();
}

// The eighteen motion values of one tracker, from b on.
void WriteMotion(eInput::eButtonState* b, const eMotionTrackingState& t)
{
    // Four groups of four values and two angles, so the button enumeration must keep these
    // eighteen entries together and in this order for both trackers.
    WriteVector(b, t.AverageRawAcceleration());
    WriteVector(b + 4, t.AverageRelativeAcceleration());
    WriteVector(b + 8, t.RelativeVelocity());
    WriteVector(b + 12, t.RelativePosition());
    const mVec3& g = t.Gravity();
    // The clamp matters because rounding can push a unit vector's component just past 1, where the
    // arcsine has no value. Gravity of (0, 0, -1) makes both angles 0.
    b[16].value = -mASin(mClamp(g.y, -1.0f, 1.0f));
    b[17].value = -mATan2(-g.x, -g.z);
}

// Record and hardware change together; the rumble logic decides from the record alone whether a
// command is needed.
void SetMotor(int channel, int32_t on)
{
    ePlatform::s_controllers[channel].motor = on;
    WPADControlMotor(channel, on ? WPAD_MOTOR_RUMBLE : WPAD_MOTOR_STOP);
}

void FreeMplsWork()
{
    if (!ePlatform::s_pMplsWork)
        return;
    // The library must let go of the work area before its memory is freed.
    KPADSetMplsWorkarea(nullptr);
    cPlatformFree(ePlatform::s_pMplsWork, false);
    ePlatform::s_pMplsWork = nullptr;
}
} // namespace

bool eInputJoystick::PlatformInitialize()
{
    // Registered before KPADInit, which starts the remote library that allocates through these
    // functions.
    WPADRegisterAllocator(&ePlatform::WPADAlloc, &ePlatform::WPADFree);
    KPADInit();
    // Frees the area of an earlier initialization, so calling this twice doesn't leak it.
    FreeMplsWork();
    ePlatform::s_pMplsWork = cPlatformMalloc(KPADGetMplsWorkSize(), 32, false);
    if (!ePlatform::s_pMplsWork)
        return false;
    KPADSetMplsWorkarea(ePlatform::s_pMplsWork);
    KPADReset();
    for (int i = 0; i < ePlatform::kMaxChannels; ++i)
    {
        eController& c = ePlatform::s_controllers[i];
        // The record is reset before its callback is registered, so a connection report can't be
        // wiped out by the reset.
        c = eController{};
        c.remoteTracker.Clear();
        c.extensionTracker.Clear();
        // Both start at -1, which no update treats as a change; the first real device code then
        // differs and raises presenceChanged.
        c.device = c.previousDevice = -1;
        KPADSetConnectCallback(i, &ePlatform::ConnectCallback);
    }
    // The HOME menu reports the controllers through the same callback when it closes.
    eHomeButton::s_controllerCallback = &ePlatform::ConnectCallback;
    return true;
}

void eInputJoystick::PlatformUninitialize()
{
    // Every channel is stopped, connected or not, so no motor keeps running after the game lets go
    // of the remotes.
    for (int i = 0; i < ePlatform::kMaxChannels; ++i)
        SetMotor(i, 0);
    FreeMplsWork();
}

void eInputJoystick::PlatformPreUpdate()
{
    // Comes first because it may run the whole menu before it returns; the reads below then fetch
    // samples from after the menu.
    eHomeButton::CheckHomeButtonPressed();
    KPADStatus samples[ePlatform::kMaxSamplesRead];
    // The loop ends at the first channel that isn't read, so the read channels are a run starting
    // at 0.
    for (int i = 0; i < ePlatform::kMaxChannels && ePlatform::IsChannelRead(i); ++i)
    {
        const int n = KPADRead(i, samples, ePlatform::kMaxSamplesRead);
        // With no new samples, or a failed newest one, the record keeps its last sample and
        // connection state, and PlatformUpdate works from those.
        if (n <= 0 || samples[0].error != WPAD_ERR_OK)
            continue;
        eController& c = ePlatform::s_controllers[i];
        uint32_t device = 0;
        const bool connected = WPADProbe(i, &device) != WPAD_ERR_NO_DEVICE;
        // Saved before the field is overwritten, since both a loss and a new connection are told
        // from the change.
        const bool wasConnected = c.connected != 0;
        c.connected = connected ? 1 : 0;
        if (!connected)
        {
            // Lost: the sample is marked failed and stays so until a
            // reconnection (the samples that came are not taken).
            if (wasConnected)
                c.sample.error = WPAD_ERR_NO_DEVICE;
            continue;
        }
        // The probe's code as it stands; only a new connection puts 255 for
        // a remote without a usable extension.
        if (wasConnected)
            c.device = static_cast<int32_t>(device);
        else
            ePlatform::SetUpConnection(i, static_cast<int32_t>(device));
        // Follows the device update, because TakeSamples looks at c.device.
        TakeSamples(c, samples, n);
    }
}

bool eInputJoystick::PlatformControllerPresent(int controller)
{
    if (!ValidController(controller))
        return false;
    // A busy channel still has a remote on it, so it counts as present.
    const int32_t probe = WPADProbe(controller, nullptr);
    return probe == WPAD_ERR_OK || probe == WPAD_ERR_BUSY;
}

void eInputJoystick::PlatformUpdate(int controller)
{
    if (!ValidController(controller) || !ePlatform::IsChannelRead(controller))
        return;
    eController& c = ePlatform::s_controllers[controller];
    // A channel whose sample is marked failed keeps the values already in s_state.
    if (c.sample.error != WPAD_ERR_OK)
        return;
    eInputState& s = s_state[controller];
    eInput::eButtonState* b = s.buttons;
    // The flag is only raised here, never cleared, so a change lasts until its reader takes it.
    if (c.device != c.previousDevice)
    {
        c.previousDevice = c.device;
        s.presenceChanged = true;
    }
    const KPADStatus& k = c.sample;

    // A Classic Controller without support in the configuration goes to the other branch and acts
    // as a plain remote with its sticks centred.
    if (c.device == kDeviceClassic && ClassicSupported())
    {
        b[kLeftStickX] = StickByte(k.classic.leftStick.x);
        b[kLeftStickY] = StickByte(k.classic.leftStick.y);
        b[kRightStickX] = StickByte(k.classic.rightStick.x);
        b[kRightStickY] = StickByte(k.classic.rightStick.y);
        b[kLeftTrigger] = ToByte(k.classic.leftTrigger * 255.0f);
        b[kRightTrigger] = ToByte(k.classic.rightTrigger * 255.0f);
        // The Classic Controller has no 1 and 2 buttons, so these are held at zero.
        b[k1] = 0;
        b[k2] = 0;
        WriteButtons(b, k.classic.hold, kClassicButtons);
        // Copied after the triggers are written: the shoulders carry the analog trigger here, but
        // the 1 and 2 buttons on a remote.
        b[kShoulderLeft] = static_cast<unsigned char>(b[kLeftTrigger]);
        b[kShoulderRight] = static_cast<unsigned char>(b[kRightTrigger]);
    }
    else
    {
        if (c.device == kDeviceNunchuk)
        {
            b[kLeftStickX] = StickByte(k.nunchuk.stick.x);
            b[kLeftStickY] = StickByte(k.nunchuk.stick.y);
        }
        else
        {
            // Without a Nunchuk the stick is put at its centre value; zero would read as a full
            // push to the left and down.
            b[kLeftStickX] = 127;
            b[kLeftStickY] = 127;
        }
        b[kRightStickX] = 127;
        for (int t = kLeftTrigger; t <= kRightTriggerDigital; ++t)
            b[t] = 0;
        WriteButtons(b, k.hold, kRemoteButtons);
        b[kShoulderLeft] = static_cast<unsigned char>(b[k1]);
        b[kShoulderRight] = static_cast<unsigned char>(b[k2]);
    }

    // The menu buttons are copies of physical ones, so they must come after either branch has
    // written the buttons.
    b[kConfirm] = b[kA];
    b[kBack] = b[kB];
    b[kStart] = b[kPlus];
    b[kPause] = b[kPlus];
    if (b[kA].raw > 128 || b[kPlus].raw > 128)
        b[kAccept] = 255;

    // The stick counts as a direction below 96 or above 160, around the centre of 127, which is
    // roughly a quarter of its travel. A larger y byte is up.
    if (b[kPadLeft].raw != 0 || b[kLeftStickX].raw < 96)
        b[kNavigateLeft] = 255;
    if (b[kPadRight].raw != 0 || b[kLeftStickX].raw > 160)
        b[kNavigateRight] = 255;
    if (b[kPadUp].raw != 0 || b[kLeftStickY].raw > 160)
        b[kNavigateUp] = 255;
    if (b[kPadDown].raw != 0 || b[kLeftStickY].raw < 96)
        b[kNavigateDown] = 255;
    // Opposite directions cancel: D-pad left with the stick pushed right sets both, and then
    // neither is reported.
    if (b[kNavigateLeft].raw != 0 && b[kNavigateRight].raw != 0)
        b[kNavigateLeft] = b[kNavigateRight] = 0;
    if (b[kNavigateUp].raw != 0 && b[kNavigateDown].raw != 0)
        b[kNavigateUp] = b[kNavigateDown] = 0;

    // Runs over the enumeration from kLeftTrigger to kMinus, so the order of those entries decides
    // what counts as a button. The sticks' centre value of 127 must stay outside this range.
    for (int i = kLeftTrigger; i <= kMinus; ++i)
        if (b[i].raw != 0)
        {
            b[kAnyButton] = 255;
            break;
        }

    // Motion Plus: its attitude and rates drive the remote's tracker.
    const float dt = UpdateSeconds();
    if (IsMplsDevice(c.device))
    {
        if (c.calibrating)
        {
            // A result of 0 means calibration has finished. Until then the library is stepped once
            // per update, and no attitude or rate goes to the tracker.
            if (KPADWorkMplsCalibration(controller) == 0.0f)
                c.calibrating = 0;
        }
        else
        {
            const KPADDirection& d = k.mpls.dir;
            const KPADVec3* axes[3] = {&d.X, &d.Y, &d.Z};
            for (int r = 0; r < 3; ++r)
            {
                // The latest attitude is kept so that EnableMplsAttitudeCorrection can hand it
                // back to the library as its reference.
                c.directionBase[r][0] = axes[r]->x;
                c.directionBase[r][1] = axes[r]->y;
                c.directionBase[r][2] = axes[r]->z;
            }
            // The library's axes go through the same swap as EngineAxes; its Z and Y rows are also
            // exchanged and negated. With the library at identity, the result is identity too.
            const mBasis orientation(mVec3(d.X.x, -d.X.z, -d.X.y), mVec3(-d.Z.x, d.Z.z, d.Z.y),
                                     mVec3(-d.Y.x, d.Y.z, d.Y.y));
            c.remoteTracker.SetGyroEnabled(true);
            const KPADVec3& speed = k.mpls.speed;
            // The library's rates are in turns and the tracker's in degrees: 0.25 becomes 90.
            c.remoteTracker.AddGyroSample(mVec3(360.0f * speed.y, 360.0f * -speed.x, 360.0f * speed.z));
            // The library's own attitude replaces what the tracker would integrate from the rates,
            // so it is set after the sample.
            c.remoteTracker.OverrideGyroOrientation(orientation);
        }
    }
    else
    {
        c.remoteTracker.SetGyroEnabled(false);
    }

    // A held Classic Controller leaves the remote's own motion out.
    if (c.device == kDeviceClassic || c.device == 7)
        c.remoteTracker.Clear();
    else
        c.remoteTracker.Update(dt);
    // Any other device clears the tracker, so motion from an unplugged extension doesn't live on
    // in the values written below.
    if (c.device == kDeviceNunchuk || c.device == 6)
        c.extensionTracker.Update(dt);
    else
        c.extensionTracker.Clear();

    WriteMotion(b + kRemoteRawAccelX, c.remoteTracker);
    WriteMotion(b + kExtensionRawAccelX, c.extensionTracker);
    b[kPointerX].value = k.pos.x;
    // The library's pointer y grows downward, while the game's values have up as positive.
    b[kPointerY].value = -k.pos.y;
    b[kPointerDistance].value = k.dist;
    b[kPointerDistanceSpeed].value = k.distSpeed;
    b[kPointerValid].value = k.dpdValid ? 1.0f : 0.0f;
    mVec3 hpr;
    c.remoteTracker.Orientation().GetHPR(&hpr);
    b[kHeading].value = hpr.x;
    b[kPitch].value = hpr.y;
    b[kRoll].value = hpr.z;
    const mVec3& rates = c.remoteTracker.RawHPRVel();
    b[kHeadingRate].value = rates.x;
    b[kPitchRate].value = rates.y;
    b[kRollRate].value = rates.z;
    b[kRemoteIntegrationValid].value = c.remoteTracker.IntegrationValid() ? 1.0f : 0.0f;
    b[kExtensionIntegrationValid].value = c.extensionTracker.IntegrationValid() ? 1.0f : 0.0f;
}

bool eInputJoystick::PlatformControllerBatteryLow(int controller)
{
    // Checked first so that information is only requested from a remote that answers.
    if (!PlatformControllerPresent(controller))
        return false;
    WPADInfo info{};
    if (WPADGetInfo(controller, &info) != WPAD_ERR_OK)
        return false;
    return info.lowBattery != 0;
}

void eInputJoystick::PlatformUpdateIdle(int, bool) {}

void eInputJoystick::PlatformCapture(int) {}

void eInputJoystick::PlatformUpdateRumble(int controller)
{
    if (!ValidController(controller))
        return;
    // The motor can only be on or off, so strength becomes pulse density: requests add up, and the
    // motor runs for an update whenever the sum reaches 0.95. A request of 0.25 climbs 0.345,
    // 0.595, 0.845, 1.095 and so pulses every fourth update; 1.0 keeps the motor on.
    eController& c = ePlatform::s_controllers[controller];
    float& a = c.rumbleAccumulator;
    // Single precision throughout: a request of 0.5 pulses every second update.
    if (a >= 0.95f && c.motor == 0)
    {
        SetMotor(controller, 1);
    }
    else if (a < 0.095f && c.motor == 1)
    {
        SetMotor(controller, 0);
    }
    else
    {
        a += s_state[controller].rumbleStrength;
        if (a >= 0.95f)
        {
            // The sum restarts at 0.095, not 0, and anything above the threshold is dropped. From
            // there 0.5 gives 0.595 and then 1.095, which is the pulse every second update.
            a = 0.095f;
            if (c.motor == 0)
                SetMotor(controller, 1);
        }
        else if (c.motor == 1)
        {
            // The sum is below the threshold, so a pulse from the last update ends here; this also
            // stops the motor when requests cease.
            SetMotor(controller, 0);
        }
    }
    // A request lasts for one update, so continuous rumble must be asked for every time.
    s_state[controller].rumbleStrength = 0.0f;
}

void eInputJoystick::StopRumble(int controller)
{
    if (controller >= ePlatform::kMaxChannels)
        return;
    // A negative controller means all channels, and one past the last channel is ignored.
    const int first = controller < 0 ? 0 : controller;
    const int last = controller < 0 ? ePlatform::kMaxChannels - 1 : controller;
    for (int i = first; i <= last; ++i)
        if (ePlatform::s_controllers[i].connected)
            SetMotor(i, 0);
}

void eInputJoystick::SetRumbleEnabled(int controller, bool enabled)
{
    if (!ValidController(controller))
        return;
    s_state[controller].rumbleEnabled = enabled;
    // Stops the motor at once instead of leaving a pulse to end at the next update.
    if (!enabled)
        StopRumble(controller);
}

void eInputJoystick::EnablePointer(int controller, bool enabled)
{
    if (!ValidController(controller))
        return;
    if (enabled)
        KPADEnableDPD(controller);
    else
        KPADDisableDPD(controller);
    // Recorded as well as sent, because the HOME menu switches every pointer on and uses this to
    // restore the game's choice.
    s_state[controller].pointerEnabled = enabled;
}

void eInputJoystick::EnableAimingMode(int controller, bool enabled)
{
    if (!ValidController(controller))
        return;
    if (enabled)
        KPADEnableAimingMode(controller);
    else
        KPADDisableAimingMode(controller);
}

void eInputJoystick::SetPointerParam(int controller, float playRadius, float sensitivity)
{
    if (!ValidController(controller))
        return;
    // One radius and sensitivity serve position, roll and distance, so the three pointer readings
    // are filtered alike.
    KPADSetPosParam(controller, playRadius, sensitivity);
    KPADSetHoriParam(controller, playRadius, sensitivity);
    KPADSetDistParam(controller, playRadius, sensitivity);
}

void eInputJoystick::SetAccelParam(int controller, float playRadius, float sensitivity)
{
    if (ValidController(controller))
        KPADSetAccParam(controller, playRadius, sensitivity);
}

// The button tables above are fixed, so the binding calls do nothing and GetButtonBinding names
// every button as its own binding.
void eInputJoystick::BindReset(int) {}

void eInputJoystick::BindButton(int, eButton, bool) {}

void eInputJoystick::BindAnalog(int, eAnalog, eAxis, eAxisElement) {}

eInputJoystick::eButton eInputJoystick::GetButtonBinding(int, eButton button)
{
    return button;
}

// Clears only the tracker's integrated motion, for callers that want velocity and position
// measured from now.
void eInputJoystick::ZeroMainAccelPosVel(int controller)
{
    if (ValidController(controller))
        ePlatform::s_controllers[controller].remoteTracker.ZeroAccelIntegration();
}

void eInputJoystick::ZeroExtAccelPosVel(int controller)
{
    if (ValidController(controller))
        ePlatform::s_controllers[controller].extensionTracker.ZeroAccelIntegration();
}

void eInputJoystick::ZeroMpls(int controller)
{
    if (!ValidController(controller))
        return;
    // Angles and direction are both reset, so the current pose becomes the library's zero
    // attitude.
    const KPADDirection identity = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    KPADSetMplsAngle(controller, 0.0f, 0.0f, 0.0f);
    KPADSetMplsDirection(controller, &identity);
}

void eInputJoystick::EnableMpls(int controller, bool enabled)
{
    if (!ValidController(controller))
        return;
    eController& c = ePlatform::s_controllers[controller];
    if (!enabled)
    {
        KPADDisableMpls(controller);
        c.mplsOn = 0;
        return;
    }
    // A second call is ignored even if the extension has changed; the mode is chosen again only
    // after a disable.
    if (c.mplsOn)
        return;
    // The Motion Plus mode for what is plugged into it.
    uint8_t mode = 0;
    if (c.device == 0 || c.device == 251)
        mode = 4;
    else if (c.device == kDeviceNunchuk)
        mode = 5;
    else if (c.device == kDeviceClassic)
        mode = 7;
    // Any other device leaves Motion Plus off, and the later enable calls then do nothing because
    // they check mplsOn.
    if (mode == 0)
        return;
    KPADEnableMpls(controller, mode);
    c.mplsOn = 1;
}

void eInputJoystick::EnableMplsZeroPlay(int controller, bool enabled, float angle)
{
    if (!ValidController(controller))
        return;
    // Switching off is always passed on, while switching on needs Motion Plus running. The three
    // correction methods below follow the same rule.
    if (!enabled)
        KPADDisableMplsZeroPlay(controller);
    else if (ePlatform::s_controllers[controller].mplsOn)
    {
        KPADEnableMplsZeroPlay(controller);
        // Degrees become turns for the library: 3.6 is passed as 0.01.
        KPADSetMplsZeroPlayParam(controller, angle / 360.0f);
    }
}

void eInputJoystick::EnableMplsAttitudeCorrection(int controller, bool enabled, float strength)
{
    if (!ValidController(controller))
        return;
    const eController& c = ePlatform::s_controllers[controller];
    if (!enabled)
        KPADDisableMplsDirRevise(controller);
    else if (c.mplsOn)
    {
        // The reference is the attitude PlatformUpdate stored last, so the correction pulls
        // towards how the remote was held around the time of this call.
        const KPADDirection base = {{c.directionBase[0][0], c.directionBase[0][1], c.directionBase[0][2]},
                                    {c.directionBase[1][0], c.directionBase[1][1], c.directionBase[1][2]},
                                    {c.directionBase[2][0], c.directionBase[2][1], c.directionBase[2][2]}};
        KPADEnableMplsDirRevise(controller);
        KPADSetMplsDirReviseBase(controller, &base);
        KPADSetMplsDirReviseParam(controller, strength);
    }
}

void eInputJoystick::EnableMplsAccelCorrection(int controller, bool enabled, float strength, float range)
{
    if (!ValidController(controller))
        return;
    if (!enabled)
        KPADDisableMplsAccRevise(controller);
    else if (ePlatform::s_controllers[controller].mplsOn)
    {
        KPADEnableMplsAccRevise(controller);
        KPADSetMplsAccReviseParam(controller, strength, range);
    }
}

void eInputJoystick::EnableMplsPointerCorrection(int controller, bool enabled, float strength)
{
    if (!ValidController(controller))
        return;
    if (!enabled)
        KPADDisableMplsDpdRevise(controller);
    else if (ePlatform::s_controllers[controller].mplsOn)
    {
        KPADEnableMplsDpdRevise(controller);
        KPADSetMplsDpdReviseParam(controller, strength);
    }
}

void eInputJoystick::Calibrate(int controller)
{
    if (!ValidController(controller))
        return;
    // Only starts the process. PlatformUpdate advances it and clears the flag when it is done, so
    // callers poll IsControllerCalibrating.
    eController& c = ePlatform::s_controllers[controller];
    if (c.mplsOn)
    {
        KPADStartMplsCalibration(controller);
        c.calibrating = 1;
    }
    else
    {
        // Without Motion Plus there is nothing to calibrate, so a caller that waits for the flag
        // doesn't wait for ever.
        c.calibrating = 0;
    }
}

void eInputJoystick::StopCalibration(int controller)
{
    if (!ValidController(controller))
        return;
    eController& c = ePlatform::s_controllers[controller];
    if (c.calibrating)
    {
        KPADStopMplsCalibration(controller);
        c.calibrating = 0;
    }
}

bool eInputJoystick::IsControllerCalibrating(int controller)
{
    return ValidController(controller) && ePlatform::s_controllers[controller].calibrating != 0;
}

int eInputJoystick::GetControllerExtension(int controller)
{
    if (!ValidController(controller))
        return 0;
    // Translates the library's device codes into the game's own numbering; an invalid controller,
    // a plain remote and an unknown code all give 0.
    switch (ePlatform::s_controllers[controller].device)
    {
    case 255: return 1;
    case 1: return 2;
    case 2: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 252: return 7;
    case 251: return 8;
    default: return 0; // 0 and anything else
    }
}
