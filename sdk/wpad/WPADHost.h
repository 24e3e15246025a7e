#pragma once
// Host side of the remote stand-in: the controller script, the record of the
// calls that reach the remotes (motor, speaker, data format, shutdown,
// disconnect) and the motor state.
#include "sdk/wpad/WPAD.h"
#include "sdk/wpad/WPADScript.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class WPADHostCallKind : uint8_t
{
    Motor,      // value: the motor command
    Speaker,    // value: the speaker command
    DataFormat, // value: the format
    Shutdown,   // channel -1
    Disconnect,
};

struct WPADHostCall
{
    WPADHostCallKind kind;
    int32_t channel;
    uint32_t value;

    bool operator==(const WPADHostCall&) const = default;
};

// Replaces the script (WPADScript.h). Its clock starts when the remote
// library starts (KPADInit); a script loaded while the library runs starts
// at once, from a fresh state. With no script loaded, channel 0 holds a bare
// remote at rest and the other channels are empty; with one, every channel
// starts empty and the script connects what it wants. On failure nothing
// changes and error names the line.
bool WPADHostLoadScript(const char* text, size_t size, WPADScriptError* error);
// The same from a file; a file that cannot be read is refused with line 0.
bool WPADHostLoadScriptFile(const char* path, WPADScriptError* error);

// Puts the script's clock in the host's hands: from the library's start it
// stands at 0 (the events at time 0 happen then) and moves only as far as
// WPADHostAdvanceScript moves it, whatever the time base does. Either may
// be called from any thread; advancing a clock that is not held does
// nothing.
void WPADHostHoldScript();
void WPADHostAdvanceScript(int64_t ticks);

// The calls recorded since the last clear, oldest first (the newest 4096).
std::vector<WPADHostCall> WPADHostGetCalls();
void WPADHostClearCalls();

// What the channel's motor was last told (WPAD_MOTOR_*).
uint32_t WPADHostGetMotor(int32_t channel);

// One packet of the speaker stream as it went out.
struct WPADHostSpeakerPacket
{
    int32_t channel;
    int64_t time; // the time base when it was sent
    uint16_t size;
    uint8_t data[WPAD_SPEAKER_PACKET_BYTES];
};

// The speaker packets sent since the last clear, oldest first (the newest 4096).
std::vector<WPADHostSpeakerPacket> WPADHostGetSpeakerPackets();
void WPADHostClearSpeakerPackets();

// Back to the state before the library started, with no script (nor a held
// clock), no callbacks and an empty record. KPADHostReset resets both libraries.
void WPADHostReset();
