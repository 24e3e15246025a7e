/*
 * Keeps a record per remote channel up to date from the callbacks given to the remote library. A
 * good connect report probes the remote, and SetUpConnection then picks its data format, registers
 * the extension callback and starts the speaker. Later extension changes pick the format again,
 * while the speaker callbacks run in a chain, each one requesting the next step. The callbacks
 * check the channel before they touch s_controllers, which they all share.
 */
#include "engine/platform/wii/eInputJoystickPlatform.h"

#include "core/cPlatformMalloc.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eHomeButton.h"
#include "sdk/wpad/WPAD.h"

eInputJoystickPlatform::eController eInputJoystickPlatform::s_controllers[kMaxChannels];
void* eInputJoystickPlatform::s_pMplsWork = nullptr;

bool eInputJoystickPlatform::IsSpeakerReady(int channel)
{
    if (channel < 0 || channel >= kMaxChannels)
        return false;
    return s_controllers[channel].speakerReady.Load() != 0;
}

void eInputJoystickPlatform::SetSpeakerReady(int channel, bool ready)
{
    // The channel must already be in range; the speaker callbacks check it before they call.
    s_controllers[channel].speakerReady.Store(ready ? 1 : 0);
}

void* eInputJoystickPlatform::WPADAlloc(uint32_t size)
{
    return cPlatformMalloc(size, 32, false);
}

int32_t eInputJoystickPlatform::WPADFree(void* block)
{
    cPlatformFree(block, false);
    return 1;
}

// Device codes that mean a bare remote are folded into kNoExtension, so 252 with the pointer gives
// WPAD_FORMAT_REMOTE_POINTER and stores 255. Other codes are stored as they came, even when the
// format is WPAD_FORMAT_NONE.
uint32_t eInputJoystickPlatform::GetDataFormat(int32_t device, bool pointer, int32_t* stored)
{
    *stored = device;
    switch (device)
    {
    case 0:
    case 251:
    case 252:
    case kNoExtension:
        *stored = kNoExtension;
        return pointer ? WPAD_FORMAT_REMOTE_POINTER : WPAD_FORMAT_REMOTE;
    case 1:
        return pointer ? WPAD_FORMAT_NUNCHUK_POINTER : WPAD_FORMAT_NUNCHUK;
    case 2:
    case 7:
        return pointer ? WPAD_FORMAT_CLASSIC_POINTER : WPAD_FORMAT_CLASSIC;
    case 5:
    case 6:
        // These two codes get the same format whether or not the pointer is wanted.
        return WPAD_FORMAT_MPLS;
    default:
        return WPAD_FORMAT_NONE;
    }
}

bool eInputJoystickPlatform::IsChannelRead(int channel)
{
    if (eHomeButton::s_bHomeMenuShown)
        return true;
    const eConfigWii* config = eConfigWii::Get();
    // With a configured count of 2, channels 0 and 1 are read and 2 and 3 are not.
    return channel < (config ? config->m_nMaxControllers : kMaxChannels);
}

namespace
{
bool PointerWanted(int32_t channel)
{
    const eInputJoystick::eInputState& s = eInputJoystick::s_state[channel];
    return s.present && s.pointerEnabled;
}
} // namespace

void eInputJoystickPlatform::SetUpConnection(int32_t channel, int32_t device)
{
    eController& c = s_controllers[channel];
    WPADSetDataFormat(channel, GetDataFormat(device, PointerWanted(channel), &c.device));
    WPADSetExtensionCallback(channel, &ExtensionCallback);
    c.sample.error = WPAD_ERR_OK;
    if (!eHomeButton::s_bHomeMenuShown)
        WPADControlSpeaker(channel, WPAD_SPEAKER_ON, &SpeakerOnCallback);
}

void eInputJoystickPlatform::ConnectCallback(int32_t channel, int32_t result)
{
    if (channel < 0 || channel >= kMaxChannels)
        return;
    eController& c = s_controllers[channel];
    if (result != WPAD_ERR_OK)
    {
        // Only the error is set here; SetUpConnection clears it when the channel connects again.
        c.sample.error = WPAD_ERR_NO_DEVICE;
        return;
    }
    // A remote beyond the game's count is sent away (the probe below then
    // finds nothing).
    if (!IsChannelRead(channel))
        WPADDisconnect(channel);
    uint32_t device = 0;
    // A failed probe passes -1, which GetDataFormat stores as the device and answers with
    // WPAD_FORMAT_NONE.
    SetUpConnection(channel, WPADProbe(channel, &device) == WPAD_ERR_OK ? static_cast<int32_t>(device) : -1);
}

void eInputJoystickPlatform::ExtensionCallback(int32_t channel, int32_t device)
{
    if (channel < 0 || channel >= kMaxChannels)
        return;
    eController& c = s_controllers[channel];
    uint32_t format = GetDataFormat(device, PointerWanted(channel), &c.device);
    // A code the table does not know is passed on as the format itself.
    if (format == WPAD_FORMAT_NONE)
        format = static_cast<uint32_t>(device);
    WPADSetDataFormat(channel, format);
}

void eInputJoystickPlatform::SpeakerOnCallback(int32_t channel, int32_t result)
{
    if (channel < 0 || channel >= kMaxChannels)
        return;
    if (result == WPAD_ERR_OK)
    {
        WPADControlSpeaker(channel, WPAD_SPEAKER_PLAY, &SpeakerPlayCallback);
        // Ready is set once play has been requested, not once it has succeeded;
        // SpeakerPlayCallback takes it back if play fails.
        SetSpeakerReady(channel, true);
        return;
    }
    WPADControlSpeaker(channel, WPAD_SPEAKER_OFF, nullptr);
    SetSpeakerReady(channel, false);
}

void eInputJoystickPlatform::SpeakerPlayCallback(int32_t channel, int32_t result)
{
    if (channel < 0 || channel >= kMaxChannels)
        return;
    if (result == WPAD_ERR_OK)
    {
        WPADControlSpeaker(channel, WPAD_SPEAKER_MUTE, nullptr);
        return;
    }
    WPADControlSpeaker(channel, WPAD_SPEAKER_OFF, nullptr);
    SetSpeakerReady(channel, false);
}
