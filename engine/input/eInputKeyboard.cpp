/*
 * Turns one frame's raw key bytes into key states, derived keys and a typed character. Update
 * writes the derived raw bytes first and only then compares each key with s_prevKeyboard, so a
 * derived key goes through the same press and release logic as a physical one. The character comes
 * from a constant table, with Shift, Caps Lock and Num Lock taken from this frame's raw bytes.
 */
#include "engine/input/eInputKeyboard.h"

#include "engine/input/eInputDevice.h"

#include <algorithm>
#include <array>

eInputKeyboard::eInputState eInputKeyboard::s_state;
eInputKeyboard::eInputState eInputKeyboard::s_savedState;

namespace
{
// The previous frame's record.
eInputKeyboard::eInputState s_prevKeyboard;

struct CharTable
{
    std::array<std::array<char, 2>, eInputKeyboard::kNumKeys> c{};

    constexpr void Set(int key, char unshifted, char shifted) { c[key] = {unshifted, shifted}; }
    constexpr void Same(int key, char ch) { Set(key, ch, ch); }
};

// Keys not set here keep two zeros, which Update takes as typing nothing; both Enter keys are
// among them. Digits pair by position: i = 2 gives '2' and '@'.
constexpr CharTable MakeCharTable()
{
    CharTable t;
    const char digitsShifted[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        t.Set(eInputKeyboard::k0 + i, static_cast<char>('0' + i), digitsShifted[i]);
    for (int i = 0; i < 26; ++i)
        t.Set(eInputKeyboard::kA + i, static_cast<char>('a' + i), static_cast<char>('A' + i));
    t.Set(50, '`', '~');
    t.Set(51, '-', '_');
    t.Set(52, '=', '+');
    t.Same(eInputKeyboard::kBackspace, 8);
    t.Same(eInputKeyboard::kTab, 9);
    t.Set(55, '[', '{');
    t.Set(56, ']', '}');
    t.Set(57, '\\', '|');
    t.Set(59, ';', ':');
    t.Set(60, '\'', '"');
    t.Set(64, ',', '<');
    t.Set(65, '.', '>');
    t.Set(66, '/', '?');
    t.Same(eInputKeyboard::kSpace, ' ');
    const char keypad[] = "/*-.+";
    for (int i = 0; i < 5; ++i)
        t.Same(eInputKeyboard::kKeypadSlash + i, keypad[i]);
    for (int i = 0; i < 10; ++i)
        t.Same(eInputKeyboard::kKeypad0 + i, static_cast<char>('0' + i));
    return t;
}

struct Derived
{
    int key;
    int sources[3]; // -1: unused
};
constexpr Derived kModifiers[] = {{68, {70, 74, -1}}, {69, {71, 73, -1}}, {eInputKeyboard::kShift, {63, 67, -1}}};
// Navigation keys and the keypad key that stands for each while Num Lock is off.
constexpr int kKeypadNavigation[][2] = {{78, 95}, {79, 102}, {80, 104}, {81, 92}, {82, 96},
                                        {83, 98}, {84, 103}, {85, 99}, {86, 97}, {87, 101}};
constexpr Derived kExits[] = {{105, {1, 61, 94}}, {106, {1, 61, 94}}, {107, {61, 94, -1}}, {108, {1, -1, -1}}};

// Works on raw bytes, not on press events: with Enter held and keypad Enter let go, kConfirm stays
// at 255. The s >= 0 test keeps the -1 fillers from indexing before the array.
void SetDerived(eInput::eButtonState* keys, const Derived& d)
{
    bool down = false;
    for (int s : d.sources)
        down = down || (s >= 0 && keys[s].raw != 0);
    keys[d.key] = static_cast<unsigned char>(down ? 255 : 0);
}
} // namespace

const std::array<std::array<char, 2>, eInputKeyboard::kNumKeys> eInputKeyboard::s_keyToCharMap = MakeCharTable().c;

void eInputKeyboard::eInputState::Reset()
{
    for (eInput::eButtonState& k : keys)
        k = eInput::eButtonState();
    lastASCIIChar = 0;
    present = true;
    presenceChanged = false;
    idleTime = 0;
    PlatformReset();
}

void eInputKeyboard::Update(cTimeValue step, bool readDevices, bool countIdle)
{
    eInputState& s = s_state;
    if (!s.supported)
        return;
    PlatformPreUpdate();
    if (readDevices)
    {
        if (!eInputDevice::ReadPresence(s, s_prevKeyboard, &eInputState::keys, PlatformPresent()))
            return;
        PlatformUpdate();
    }
    else
    {
        // Copied before anything below changes the record, so without a read the comparison has
        // the last frame's raw bytes on both sides.
        s_prevKeyboard = s;
        for (eInput::eButtonState& k : s.keys)
            k.pressTime = eInput::s_curTime;
    }

    eInput::eButtonState* keys = s.keys;
    for (const Derived& d : kModifiers)
        SetDerived(keys, d);
    // The navigation key's own byte still counts: key 84 becomes 255 when either it or keypad 8
    // (103) is down.
    if (keys[kNumLock].raw == 0)
        for (const auto& [nav, pad] : kKeypadNavigation)
            keys[nav] = static_cast<unsigned char>(keys[nav].raw != 0 || keys[pad].raw != 0 ? 255 : 0);
    for (const Derived& d : kExits)
        SetDerived(keys, d);

    s.lastASCIIChar = 0;
    const bool shift = keys[kShift].raw != 0;
    const bool capsLock = keys[kCapsLock].raw != 0;
    const bool numLock = keys[kNumLock].raw != 0;
    for (int k = 0; k < kNumKeys; ++k)
    {
        eInput::eButtonState& key = keys[k];
        key.Update(s_prevKeyboard.keys[k], k < kAnyExit, false, 0);
        if (!(key.pressed || key.repeated) || s_keyToCharMap[k][0] == 0)
            continue;
        bool shifted = shift;
        // Caps Lock inverts Shift for letters alone: both together type 'a', while Shift with 1
        // types '!' either way.
        if (k >= kA && k <= kZ && capsLock)
            shifted = !shifted;
        char c = s_keyToCharMap[k][shifted ? 1 : 0];
        if (k >= kNumLock && k <= kKeypad0 + 9 && !numLock)
            c = 0;
        // A higher key index overwrites a lower one, so a frame reports one character at most.
        s.lastASCIIChar = c;
    }

    eInputDevice::CountIdle(s.idleTime, s.keys, s_prevKeyboard.keys, step, countIdle);
}
