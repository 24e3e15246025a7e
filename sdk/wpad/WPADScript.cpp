/*
 * Turns script text into a list of timed events and applies single events to a device state.
 * WPADParseScript cuts the text into lines, LineParser cuts a line into words and converts them,
 * and ParseCommand fills one event from the command and its values. The first failure writes a
 * message into the error record and ends the parse, so a list is handed over whole or not at all.
 * WPADApplyScriptEvent relies on the parser's checks and uses an event's values without testing
 * them again.
 */
#include "sdk/wpad/WPADScript.h"

#include "sdk/wpad/WPAD.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

// The remote is not connected in this state; a Connect event sets that flag. The gyro direction
// starts as the identity matrix.
WPADDeviceState WPADDeviceState::AtRest()
{
    WPADDeviceState s{};
    s.accel[1] = -1.0f;
    s.nunchukAccel[1] = -1.0f;
    s.gyroDir[0][0] = s.gyroDir[1][1] = s.gyroDir[2][2] = 1.0f;
    s.battery = 4;
    return s;
}

WPADScriptChange WPADApplyScriptEvent(const WPADScriptEvent& e, WPADDeviceState* s)
{
    switch (e.op)
    {
    // Starts from rest even if a remote was already there, so held buttons and earlier values are
    // lost, and answers Connected each time.
    case WPADScriptOp::Connect:
        *s = WPADDeviceState::AtRest();
        s->connected = true;
        s->device = e.device;
        return WPADScriptChange::Connected;
    // On an empty channel the new device is stored without a report, and the next Connect
    // overwrites it.
    case WPADScriptOp::Extension:
        if (s->device == e.device)
            return WPADScriptChange::None;
        s->device = e.device;
        return s->connected ? WPADScriptChange::Extension : WPADScriptChange::None;
    case WPADScriptOp::Disconnect:
        if (!s->connected)
            return WPADScriptChange::None;
        s->connected = false;
        return WPADScriptChange::Disconnected;
    // Presses add up: A (0x0800) then B (0x0400) gives 0x0C00, and releasing A leaves 0x0400.
    case WPADScriptOp::Press:
        s->buttons |= e.buttons;
        s->classicButtons |= e.classicButtons;
        break;
    case WPADScriptOp::Release:
        s->buttons &= ~e.buttons;
        s->classicButtons &= ~e.classicButtons;
        break;
    case WPADScriptOp::Stick:
        s->stick[e.which][0] = e.v[0];
        s->stick[e.which][1] = e.v[1];
        break;
    case WPADScriptOp::Trigger:
        s->trigger[e.which] = e.v[0];
        break;
    case WPADScriptOp::Accel:
        std::memcpy(e.which == 0 ? s->accel : s->nunchukAccel, e.v, sizeof(s->accel));
        break;
    case WPADScriptOp::GyroSpeed:
        std::memcpy(s->gyroSpeed, e.v, sizeof(s->gyroSpeed));
        break;
    case WPADScriptOp::GyroDirection:
        std::memcpy(s->gyroDir, e.v, sizeof(s->gyroDir));
        break;
    case WPADScriptOp::Pointer:
        s->pointer[0] = e.v[0];
        s->pointer[1] = e.v[1];
        // Without a distance in the script line the last one stays in force.
        if (e.hasDistance)
            s->distance = e.v[2];
        s->pointerValid = true;
        break;
    case WPADScriptOp::PointerOff:
        s->pointerValid = false;
        break;
    // The level travels in the event's device field, where ParseCommand puts it.
    case WPADScriptOp::Battery:
        s->battery = e.device;
        break;
    }
    return WPADScriptChange::None;
}

namespace
{
// classic chooses which of an event's two button words takes the bits, since one value means
// different buttons in each: 0x0800 is A on the remote but home on the Classic Controller.
struct NamedBits
{
    const char* name;
    uint32_t bits;
    bool classic;
};

const NamedBits kButtons[] = {
    {"a", WPAD_BUTTON_A, false},
    {"b", WPAD_BUTTON_B, false},
    {"1", WPAD_BUTTON_1, false},
    {"2", WPAD_BUTTON_2, false},
    {"plus", WPAD_BUTTON_PLUS, false},
    {"minus", WPAD_BUTTON_MINUS, false},
    {"home", WPAD_BUTTON_HOME, false},
    {"up", WPAD_BUTTON_UP, false},
    {"down", WPAD_BUTTON_DOWN, false},
    {"left", WPAD_BUTTON_LEFT, false},
    {"right", WPAD_BUTTON_RIGHT, false},
    {"c", WPAD_BUTTON_C, false},
    {"z", WPAD_BUTTON_Z, false},
    {"classic-a", WPAD_CLASSIC_A, true},
    {"classic-b", WPAD_CLASSIC_B, true},
    {"classic-x", WPAD_CLASSIC_X, true},
    {"classic-y", WPAD_CLASSIC_Y, true},
    {"classic-zl", WPAD_CLASSIC_ZL, true},
    {"classic-zr", WPAD_CLASSIC_ZR, true},
    {"classic-plus", WPAD_CLASSIC_PLUS, true},
    {"classic-minus", WPAD_CLASSIC_MINUS, true},
    {"classic-home", WPAD_CLASSIC_HOME, true},
    {"classic-up", WPAD_CLASSIC_UP, true},
    {"classic-down", WPAD_CLASSIC_DOWN, true},
    {"classic-left", WPAD_CLASSIC_LEFT, true},
    {"classic-right", WPAD_CLASSIC_RIGHT, true},
};

struct NamedDevice
{
    const char* name;
    uint32_t code;
};

const NamedDevice kDevices[] = {
    {"remote", WPAD_DEVICE_REMOTE},
    {"nunchuk", WPAD_DEVICE_NUNCHUK},
    {"classic", WPAD_DEVICE_CLASSIC},
    {"mpls", WPAD_DEVICE_MPLS},
    {"mpls-nunchuk", WPAD_DEVICE_MPLS_NUNCHUK},
    {"mpls-classic", WPAD_DEVICE_MPLS_CLASSIC},
};

// Covers gyro direction, the longest command of fixed length, at 3 + 1 + 9 = 13 words, and leaves
// a press line room for 13 buttons.
constexpr size_t kMaxTokens = 16;
constexpr float kMaxMagnitude = 1000.0f;

// One line's words and what went wrong with it.
class LineParser
{
public:
    // Splits at spaces, tabs and carriage returns, and a # ends the line even inside a word: "0 0
    // press a#b" gives four words, the last being "a". The words are views, so the script text
    // must outlive the parser.
    LineParser(std::string_view line, WPADScriptError* error, uint32_t number) : m_error(error), m_line(number)
    {
        size_t i = 0;
        while (i < line.size())
        {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
                ++i;
            if (i >= line.size() || line[i] == '#')
                break;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                ++i;
            if (m_count == kMaxTokens)
            {
                // Set only when a seventeenth word is found, so a line of exactly 16 passes.
                m_tooMany = true;
                break;
            }
            m_tokens[m_count++] = line.substr(start, i - start);
        }
    }

    size_t Count() const { return m_count; }
    bool TooMany() const { return m_tooMany; }
    std::string_view Token(size_t i) const { return m_tokens[i]; }

    // A format that shows the word needs one %.*s, which takes the length and the pointer; a
    // format without it leaves both arguments unused. The answer is always false, so callers can
    // return it directly.
    bool Fail(const char* format, std::string_view word = {})
    {
        m_error->line = m_line;
        std::snprintf(m_error->message, sizeof(m_error->message), format, static_cast<int>(word.size()),
                      word.empty() ? "" : word.data());
        return false;
    }

    bool Integer(size_t i, int64_t lo, int64_t hi, int64_t* out)
    {
        const std::string_view t = m_tokens[i];
        int64_t value = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // from_chars may stop early, so the end is compared too: "12ms" reads as 12 but is
        // refused. A value too big for 64 bits also fails here, not at the range check.
        if (ec != std::errc() || end != t.data() + t.size())
            return Fail("\"%.*s\" is not a whole number", t);
        if (value < lo || value > hi)
            return Fail("%.*s is out of range", t);
        *out = value;
        return true;
    }

    bool Number(size_t i, float lo, float hi, float* out)
    {
        const std::string_view t = m_tokens[i];
        float value = 0.0f;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // from_chars accepts "inf" and "nan", and a NaN would slip through the range check below
        // because both comparisons are false for it.
        if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
            return Fail("\"%.*s\" is not a number", t);
        if (value < lo || value > hi)
            return Fail("%.*s is out of range", t);
        *out = value;
        return true;
    }

    bool Numbers(size_t first, size_t n, float lo, float hi, float* out)
    {
        for (size_t k = 0; k < n; ++k)
            if (!Number(first + k, lo, hi, &out[k]))
                return false;
        return true;
    }

    // Takes a name from kDevices or a plain code from 0 to 255, so "mpls" and "5" give the same
    // device.
    bool Device(size_t i, uint8_t* out)
    {
        for (const NamedDevice& d : kDevices)
            if (m_tokens[i] == d.name)
            {
                *out = static_cast<uint8_t>(d.code);
                return true;
            }
        int64_t code = 0;
        // Only a word that starts with a digit is tried as a number; others get the unknown-device
        // message.
        if (!m_tokens[i].empty() && m_tokens[i][0] >= '0' && m_tokens[i][0] <= '9')
        {
            if (!Integer(i, 0, 255, &code))
                return false;
            *out = static_cast<uint8_t>(code);
            return true;
        }
        return Fail("unknown device \"%.*s\"", m_tokens[i]);
    }

    // "left"/"right" or "remote"/"nunchuk" as 0/1.
    bool Choice(size_t i, const char* first, const char* second, uint8_t* out)
    {
        if (m_tokens[i] == first || m_tokens[i] == second)
        {
            *out = m_tokens[i] == first ? 0 : 1;
            return true;
        }
        return Fail("\"%.*s\" is not one of the choices here", m_tokens[i]);
    }

private:
    std::string_view m_tokens[kMaxTokens];
    size_t m_count = 0;
    bool m_tooMany = false;
    WPADScriptError* m_error;
    uint32_t m_line;
};

// The command and its arguments (tokens from 2 on) into e.
bool ParseCommand(LineParser& p, WPADScriptEvent& e)
{
    const std::string_view command = p.Token(2);
    // The caller has made sure of three words; with fewer, this unsigned subtraction would wrap
    // round.
    const size_t args = p.Count() - 3;
    // Stands first in the && chains below, so values are converted only once their count is known
    // to be right.
    auto expect = [&](size_t lo, size_t hi) {
        return args >= lo && args <= hi ? true : p.Fail("wrong number of values for %.*s", command);
    };

    if (command == "connect" || command == "extension")
    {
        e.op = command == "connect" ? WPADScriptOp::Connect : WPADScriptOp::Extension;
        return expect(1, 1) && p.Device(3, &e.device);
    }
    if (command == "disconnect")
    {
        e.op = WPADScriptOp::Disconnect;
        return expect(0, 0);
    }
    if (command == "press" || command == "release")
    {
        e.op = command == "press" ? WPADScriptOp::Press : WPADScriptOp::Release;
        if (!expect(1, kMaxTokens))
            return false;
        // Bits are gathered over all the names, so one line may press remote and Classic
        // Controller buttons together.
        for (size_t i = 3; i < p.Count(); ++i)
        {
            const NamedBits* found = nullptr;
            for (const NamedBits& b : kButtons)
                if (p.Token(i) == b.name)
                    found = &b;
            if (!found)
                return p.Fail("unknown button \"%.*s\"", p.Token(i));
            (found->classic ? e.classicButtons : e.buttons) |= found->bits;
        }
        return true;
    }
    if (command == "stick")
    {
        e.op = WPADScriptOp::Stick;
        return expect(3, 3) && p.Choice(3, "left", "right", &e.which) && p.Numbers(4, 2, -1.0f, 1.0f, e.v);
    }
    if (command == "trigger")
    {
        e.op = WPADScriptOp::Trigger;
        return expect(2, 2) && p.Choice(3, "left", "right", &e.which) && p.Numbers(4, 1, 0.0f, 1.0f, e.v);
    }
    if (command == "accel")
    {
        e.op = WPADScriptOp::Accel;
        return expect(4, 4) && p.Choice(3, "remote", "nunchuk", &e.which) &&
               p.Numbers(4, 3, -kMaxMagnitude, kMaxMagnitude, e.v);
    }
    if (command == "gyro")
    {
        // The word after gyro counts as a value: speed expects 1 + 3 = 4 and direction 1 + 9 = 10.
        if (args >= 1 && p.Token(3) == "speed")
        {
            e.op = WPADScriptOp::GyroSpeed;
            return expect(4, 4) && p.Numbers(4, 3, -kMaxMagnitude, kMaxMagnitude, e.v);
        }
        if (args >= 1 && p.Token(3) == "direction")
        {
            e.op = WPADScriptOp::GyroDirection;
            return expect(10, 10) && p.Numbers(4, 9, -kMaxMagnitude, kMaxMagnitude, e.v);
        }
        return p.Fail("gyro takes speed or direction");
    }
    if (command == "pointer")
    {
        if (args == 1 && p.Token(3) == "off")
        {
            e.op = WPADScriptOp::PointerOff;
            return true;
        }
        e.op = WPADScriptOp::Pointer;
        // args may still be wrong here, but expect runs before Numbers, so at most three values
        // reach e.v.
        e.hasDistance = args == 3;
        return expect(2, 3) && p.Numbers(3, args, -kMaxMagnitude, kMaxMagnitude, e.v);
    }
    if (command == "battery")
    {
        e.op = WPADScriptOp::Battery;
        int64_t level = 0;
        if (!expect(1, 1) || !p.Integer(3, 0, 4, &level))
            return false;
        e.device = static_cast<uint8_t>(level);
        return true;
    }
    return p.Fail("unknown command \"%.*s\"", command);
}
} // namespace

bool WPADParseScript(const char* text, size_t size, std::vector<WPADScriptEvent>* events, WPADScriptError* error)
{
    WPADScriptError ignored;
    if (!error)
        error = &ignored;
    *error = WPADScriptError{};
    if (size > kWPADScriptMaxBytes)
    {
        std::snprintf(error->message, sizeof(error->message), "the script is larger than %zu bytes",
                      kWPADScriptMaxBytes);
        return false;
    }
    // Collected apart from *events, which is replaced only once the last line has passed.
    std::vector<WPADScriptEvent> parsed;
    // Null text reads as an empty script and gives no events.
    const std::string_view all(text ? text : "", text ? size : 0);
    int64_t lastTime = 0;
    uint32_t number = 0;
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines count too, so error lines match the text as written.
        ++number;

        LineParser p(line, error, number);
        if (p.Count() == 0)
            continue;
        if (p.TooMany())
            return p.Fail("too many words");
        // The whole line is searched, a trailing comment included, but a line with nothing except
        // a comment was skipped above.
        if (line.find('\0') != std::string_view::npos)
            return p.Fail("the line holds a zero byte");
        if (p.Count() < 3)
            return p.Fail("a line is TIME CHANNEL COMMAND");
        WPADScriptEvent e{};
        e.line = number;
        int64_t channel = 0;
        if (!p.Integer(0, 0, kWPADScriptMaxTimeMs, &e.timeMs) || !p.Integer(1, 0, WPAD_MAX_CHANNELS - 1, &channel))
            return false;
        // The cursors in WPAD.cpp stop at the first event that is not due, so they depend on times
        // that never decrease. Equal times are allowed and keep the order of the lines.
        if (e.timeMs < lastTime)
            return p.Fail("the time is earlier than the line before");
        lastTime = e.timeMs;
        e.channel = static_cast<uint8_t>(channel);
        if (!ParseCommand(p, e))
            return false;
        if (parsed.size() == kWPADScriptMaxEvents)
            return p.Fail("too many events");
        parsed.push_back(e);
    }
    *events = std::move(parsed);
    return true;
}
