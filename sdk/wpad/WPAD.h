#pragma once
// Remote stand-in, the low-level library: the four remote channels, what is
// attached to each (device codes), battery, data formats, motor, speaker and
// the connection, extension and speaker callbacks.
//
// The remotes are played from a script (WPADHost.h): without one, channel 0
// holds a bare remote at rest. Reports (connection, extension, speaker) reach
// their callbacks on the calling thread, from inside the next call into this
// library or the reading library (KPAD.h), never from another thread; a report
// raised while a callback runs waits for the call after that.
#include <cstdint>

constexpr int32_t WPAD_MAX_CHANNELS = 4;

// Results.
constexpr int32_t WPAD_ERR_OK = 0;
constexpr int32_t WPAD_ERR_NO_DEVICE = -1; // nothing answers on the channel
constexpr int32_t WPAD_ERR_BUSY = -2;

// Device codes: what the probe and the extension report say is attached.
constexpr uint32_t WPAD_DEVICE_REMOTE = 0;         // a remote alone
constexpr uint32_t WPAD_DEVICE_NUNCHUK = 1;
constexpr uint32_t WPAD_DEVICE_CLASSIC = 2;
constexpr uint32_t WPAD_DEVICE_MPLS = 5;           // Motion Plus
constexpr uint32_t WPAD_DEVICE_MPLS_NUNCHUK = 6;   // Motion Plus with a Nunchuk behind it
constexpr uint32_t WPAD_DEVICE_MPLS_CLASSIC = 7;   // Motion Plus with a Classic Controller

// Data formats: which fields a remote sends.
constexpr uint32_t WPAD_FORMAT_NONE = 0;
constexpr uint32_t WPAD_FORMAT_REMOTE = 1;
constexpr uint32_t WPAD_FORMAT_REMOTE_POINTER = 2;
constexpr uint32_t WPAD_FORMAT_NUNCHUK = 4;
constexpr uint32_t WPAD_FORMAT_NUNCHUK_POINTER = 5;
constexpr uint32_t WPAD_FORMAT_CLASSIC = 7;
constexpr uint32_t WPAD_FORMAT_CLASSIC_POINTER = 8;
constexpr uint32_t WPAD_FORMAT_MPLS = 16;

// Remote button word (the Nunchuk's C and Z arrive in it too).
constexpr uint32_t WPAD_BUTTON_LEFT = 0x0001;
constexpr uint32_t WPAD_BUTTON_RIGHT = 0x0002;
constexpr uint32_t WPAD_BUTTON_DOWN = 0x0004;
constexpr uint32_t WPAD_BUTTON_UP = 0x0008;
constexpr uint32_t WPAD_BUTTON_PLUS = 0x0010;
constexpr uint32_t WPAD_BUTTON_2 = 0x0100;
constexpr uint32_t WPAD_BUTTON_1 = 0x0200;
constexpr uint32_t WPAD_BUTTON_B = 0x0400;
constexpr uint32_t WPAD_BUTTON_A = 0x0800;
constexpr uint32_t WPAD_BUTTON_MINUS = 0x1000;
constexpr uint32_t WPAD_BUTTON_Z = 0x2000;
constexpr uint32_t WPAD_BUTTON_C = 0x4000;
constexpr uint32_t WPAD_BUTTON_HOME = 0x8000;

// Classic Controller button word.
constexpr uint32_t WPAD_CLASSIC_UP = 0x0001;
constexpr uint32_t WPAD_CLASSIC_LEFT = 0x0002;
constexpr uint32_t WPAD_CLASSIC_ZR = 0x0004;
constexpr uint32_t WPAD_CLASSIC_X = 0x0008;
constexpr uint32_t WPAD_CLASSIC_B = 0x0010;
constexpr uint32_t WPAD_CLASSIC_Y = 0x0020;
constexpr uint32_t WPAD_CLASSIC_A = 0x0040;
constexpr uint32_t WPAD_CLASSIC_ZL = 0x0080;
constexpr uint32_t WPAD_CLASSIC_PLUS = 0x0400;
constexpr uint32_t WPAD_CLASSIC_HOME = 0x0800;
constexpr uint32_t WPAD_CLASSIC_MINUS = 0x1000;
constexpr uint32_t WPAD_CLASSIC_DOWN = 0x4000;
constexpr uint32_t WPAD_CLASSIC_RIGHT = 0x8000;

// Motor commands.
constexpr uint32_t WPAD_MOTOR_STOP = 0;
constexpr uint32_t WPAD_MOTOR_RUMBLE = 1;

// Speaker commands.
constexpr uint32_t WPAD_SPEAKER_OFF = 0;
constexpr uint32_t WPAD_SPEAKER_ON = 1;
constexpr uint32_t WPAD_SPEAKER_MUTE = 2;
constexpr uint32_t WPAD_SPEAKER_UNMUTE = 3;
constexpr uint32_t WPAD_SPEAKER_PLAY = 4;

// The most bytes one speaker packet carries.
constexpr uint32_t WPAD_SPEAKER_PACKET_BYTES = 20;

struct WPADInfo
{
    uint8_t battery;    // 0 (empty) to 4 (full)
    int32_t lowBattery; // non-zero at level 1 or below
};

using WPADAllocFunc = void* (*)(uint32_t size);
using WPADFreeFunc = int32_t (*)(void* block);
// (channel, result): a connection report (WPAD_ERR_OK connected,
// WPAD_ERR_NO_DEVICE disconnected), an extension report (the new device
// code) or the end of a speaker command (WPAD_ERR_OK or an error).
using WPADCallback = void (*)(int32_t channel, int32_t result);

// The allocator for the library's work memory (kept; the stand-in needs none).
void WPADRegisterAllocator(WPADAllocFunc alloc, WPADFreeFunc free);

// WPAD_ERR_OK with the device code when a remote answers on the channel,
// else WPAD_ERR_NO_DEVICE (device untouched). device may be null.
int32_t WPADProbe(int32_t channel, uint32_t* device);
// Battery of a connected remote; WPAD_ERR_NO_DEVICE otherwise.
int32_t WPADGetInfo(int32_t channel, WPADInfo* info);

// Drops the remote on the channel (its connection callback then hears of it).
void WPADDisconnect(int32_t channel);
// The library stops talking to the remotes before the console resets or
// switches off (recorded).
void WPADShutdown();

int32_t WPADSetDataFormat(int32_t channel, uint32_t format);
uint32_t WPADGetDataFormat(int32_t channel);

// Each returns the callback it replaces.
WPADCallback WPADSetExtensionCallback(int32_t channel, WPADCallback callback);

// Starts a speaker command; the callback (when given) hears WPAD_ERR_OK, or
// WPAD_ERR_NO_DEVICE when no remote is connected.
int32_t WPADControlSpeaker(int32_t channel, uint32_t command, WPADCallback callback);
void WPADControlMotor(int32_t channel, uint32_t command);

// The speaker stream: encoded sound (WENC.h) in packets of at most 20 bytes.
// A remote takes packets while it is connected and its speaker is on and
// playing (muting does not stop the stream). Both calls may be made from
// interrupt-context code (a periodic alarm); they never run callbacks.
bool WPADCanSendStreamData(int32_t channel);
// WPAD_ERR_OK when the packet went out (it is recorded, WPADHost.h);
// WPAD_ERR_NO_DEVICE when the remote does not take packets now; WPAD_ERR_BUSY
// for an empty or oversized packet.
int32_t WPADSendStreamData(int32_t channel, const void* data, uint16_t size);
