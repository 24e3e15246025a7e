#pragma once
// Controller scripts: the text that plays the remotes, and the state of one
// remote (with what is attached to it) that the script's events drive.
//
// A script is lines of "TIME CHANNEL COMMAND ARGUMENTS", TIME in milliseconds
// of the time base since the remote library started (non-decreasing from line
// to line), CHANNEL 0-3. "#" starts a comment; blank lines are skipped. The
// commands are listed with WPADParseScript; README.md documents them for
// people who write scripts.
#include <cstddef>
#include <cstdint>
#include <vector>

// One remote as the script has it.
struct WPADDeviceState
{
    bool connected;
    uint8_t device;          // device code (WPAD_DEVICE_* or any other code)
    uint32_t buttons;        // WPAD_BUTTON_* held
    uint32_t classicButtons; // WPAD_CLASSIC_* held
    float stick[2][2];       // [left, right][x, y]: the Nunchuk's stick or the Classic's two
    float trigger[2];        // Classic analog triggers, left and right
    float accel[3];          // remote, g
    float nunchukAccel[3];   // Nunchuk, g
    float gyroSpeed[3];      // Motion Plus, turns a second
    float gyroDir[3][3];     // Motion Plus attitude, axis vectors X, Y, Z
    float pointer[2];        // -1..1, X right, Y down
    float distance;          // metres
    bool pointerValid;
    uint8_t battery;         // 0-4

    // Disconnected, everything at rest (lying flat, sticks centred, nothing
    // held, the pointer off the screen, a full battery).
    static WPADDeviceState AtRest();
};

enum class WPADScriptOp : uint8_t
{
    Connect,      // device: a fresh device at rest
    Extension,    // device: what is attached changes
    Disconnect,
    Press,        // buttons, classicButtons
    Release,      // buttons, classicButtons
    Stick,        // which (0 left, 1 right), v[0..1]
    Trigger,      // which, v[0]
    Accel,        // which (0 remote, 1 Nunchuk), v[0..2]
    GyroSpeed,    // v[0..2]
    GyroDirection,// v[0..8]
    Pointer,      // v[0..1], and v[2] as the distance when hasDistance
    PointerOff,
    Battery,      // device holds the level
};

struct WPADScriptEvent
{
    int64_t timeMs;
    uint32_t line;
    uint8_t channel;
    WPADScriptOp op;
    uint8_t which;
    uint8_t device;
    bool hasDistance;
    uint32_t buttons;
    uint32_t classicButtons;
    float v[9];
};

// What an event changed that the library reports to the game.
enum class WPADScriptChange
{
    None,
    Connected,
    Disconnected,
    Extension,
};

// Applies one event to the channel's state.
WPADScriptChange WPADApplyScriptEvent(const WPADScriptEvent& event, WPADDeviceState* state);

struct WPADScriptError
{
    uint32_t line; // 1-based; 0 when the text as a whole is refused
    char message[96];
};

constexpr size_t kWPADScriptMaxBytes = 16u << 20;
constexpr size_t kWPADScriptMaxEvents = 1u << 20;
constexpr int64_t kWPADScriptMaxTimeMs = 1000000000000LL; // about 31 years

// Parses a whole script. Commands (names match exactly, in lower case):
//   connect DEVICE          a device is connected, at rest; DEVICE is remote,
//                           nunchuk, classic, mpls, mpls-nunchuk, mpls-classic
//                           or a device code 0-255
//   extension DEVICE        what is attached changes
//   disconnect
//   press BUTTON...         a b 1 2 plus minus home up down left right c z,
//   release BUTTON...       and classic-a ... (classic-a b x y zl zr plus
//                           minus home up down left right)
//   stick left|right X Y    -1..1
//   trigger left|right V    0..1
//   accel remote|nunchuk X Y Z            g
//   gyro speed X Y Z                      turns a second
//   gyro direction Xx Xy Xz Yx Yy Yz Zx Zy Zz
//   pointer X Y [DISTANCE]  the pointer sees the screen at X, Y (-1..1)
//   pointer off
//   battery LEVEL           0-4
// Other numbers lie within +-1000. On success the events replace *events;
// on failure *events is untouched and error names the first bad line.
bool WPADParseScript(const char* text, size_t size, std::vector<WPADScriptEvent>* events, WPADScriptError* error);
