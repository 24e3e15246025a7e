// The keyboard and the mouse over a stand-in device whose raw bytes the
// tests write: derived keys, typed characters, auto-repeat, the clamped
// pointer and the drag box; and the console's unsupported devices.
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"

#include "engine/input/eInput.h"
#include "core/cManager.h"
#include "engine/render/eRect.h"
#include "engine/sprite/eSpriteSimple.h"
#include "tests/engine/sprite/SpriteFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace eInputKeyboardMouseTestNs
{
using K = eInputKeyboard;
using M = eInputMouse;

// Tests write these bytes and deltas, and WriteKeys and WriteMouse copy them into the real state.
// They are file-level statics because the hooks are plain functions that take no arguments.
uint8_t s_keys[K::kNumKeys];
uint8_t s_buttons[M::kNumButtons];
int32_t s_deltaX = 0;
int32_t s_deltaY = 0;

void WriteKeys()
{
    // Zeros are copied too, so a key cleared in s_keys also reads as released in the state.
    for (int k = 0; k < K::kNumKeys; ++k)
        K::s_state.keys[k] = s_keys[k];
}

void WriteMouse()
{
    // The loop stops one short of kNumButtons, so whatever is put in the last element of s_buttons
    // does not reach the state.
    for (int b = 0; b < M::kNumButtons - 1; ++b)
        M::s_state.buttons[b] = s_buttons[b];
    // The deltas are copied but not cleared here, so a test that leaves them set moves the pointer
    // again on its next Mouse().
    M::s_state.deltaX = s_deltaX;
    M::s_state.deltaY = s_deltaY;
}

class KeyboardMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eInput::s_curTime = 0;
        std::fill(std::begin(s_keys), std::end(s_keys), 0);
        std::fill(std::begin(s_buttons), std::end(s_buttons), 0);
        s_deltaX = s_deltaY = 0;
        K::s_state.Reset();
        M::s_state.Reset();
        // Ending the drag also drops a pending end, so a button release in an earlier test cannot
        // close this test's box.
        M::EndDrag();
        // Reset leaves both devices unsupported, so these flags must be set after it; otherwise
        // the bytes would produce no presses.
        K::s_state.supported = true;
        M::s_state.supported = true;
        K::s_pHostRawInput = &WriteKeys;
        M::s_pHostRawInput = &WriteMouse;
    }
    void TearDown() override
    {
        K::s_pHostRawInput = nullptr;
        M::s_pHostRawInput = nullptr;
        M::EndDrag();
        K::s_state.Reset();
        M::s_state.Reset();
        eInput::s_curTime = 0;
    }

    // One frame of 20 ticks with the keys given held.
    static void Keys(std::initializer_list<int> held)
    {
        // Clearing first makes the list the complete set of held keys: Keys({}) releases
        // everything.
        std::fill(std::begin(s_keys), std::end(s_keys), 0);
        for (int k : held)
            s_keys[k] = 255;
        // The clock moves by the same 20 ticks that Update is told have passed, so press times and
        // elapsed time agree.
        eInput::s_curTime += 20;
        K::Update(20, true, true);
    }
    // Unlike Keys, this clears nothing: buttons and deltas keep their values from frame to frame
    // until the test changes them.
    static void Mouse()
    {
        eInput::s_curTime += 20;
        M::Update(20, true, true);
    }
};

TEST_F(KeyboardMouseTest, KeypadKeysNavigateOnlyWhileNumLockIsOff)
{
    Keys({K::kKeypad0 + 8});
    EXPECT_TRUE(K::GetKeyState(K::kUp)->pressed);
    EXPECT_TRUE(K::GetKeyState(static_cast<K::eKey>(K::kKeypad0 + 8))->pressed);
    EXPECT_EQ(K::GetLastASCIIChar(), 0) << "no digit without Num Lock";

    // The empty frame releases keypad 8, so the next frame is a new press and can type its digit.
    Keys({});
    Keys({K::kNumLock, K::kKeypad0 + 8});
    EXPECT_EQ(K::GetLastASCIIChar(), '8');
    EXPECT_FALSE(K::GetKeyState(K::kUp)->pressed);
    EXPECT_EQ(K::GetKeyState(K::kUp)->raw, 0);
}

TEST_F(KeyboardMouseTest, ShiftAndCapsLockChooseTheCharacter)
{
    // A typed value of 0 means that the frame produces no character.
    struct Row
    {
        bool shift, caps;
        int key;
        char typed;
    };
    const int comma = 64;
    // Caps Lock inverts Shift for letters only: both together give 'a' for kA, but '!' for k0 + 1.
    // Caps Lock alone leaves k0 + 1 at '1'. Shift by itself types nothing.
    const Row rows[] = {{false, false, K::kA, 'a'},     {true, false, K::kA, 'A'},     {false, true, K::kA, 'A'},
                        {true, true, K::kA, 'a'},       {true, true, K::k0 + 1, '!'}, {true, true, comma, '<'},
                        {false, true, K::k0 + 1, '1'}, {false, false, K::kSpace, ' '}, {true, false, K::kRightShift, 0}};
    for (const Row& r : rows)
    {
        Keys({});
        std::fill(std::begin(s_keys), std::end(s_keys), 0);
        if (r.shift)
            s_keys[K::kRightShift] = 255;
        // A byte of 1 is enough for Caps Lock to count as on; it need not be a full 255.
        if (r.caps)
            s_keys[K::kCapsLock] = 1;
        s_keys[r.key] = 255;
        eInput::s_curTime += 20;
        K::Update(20, true, true);
        EXPECT_EQ(K::GetLastASCIIChar(), r.typed) << r.key << " shift " << r.shift << " caps " << r.caps;
        // kShift is derived: only kRightShift was written, yet its whole raw value must show up
        // here.
        EXPECT_EQ(K::GetKeyState(K::kShift)->raw, r.shift ? 255 : 0);
    }
}

TEST_F(KeyboardMouseTest, EnterRepeatsButConfirmNeverDoes)
{
    int enterPresses = 0;
    int confirmPresses = 0;
    int typedAgain = 0;
    // Forty frames of 20 ticks hold both keys for 800 ticks, long enough for several repeats.
    for (int frame = 0; frame < 40; ++frame)
    {
        Keys({K::kEnter, K::kBackspace});
        enterPresses += K::IsKeyRepeated(K::kEnter);
        confirmPresses += K::GetKeyState(K::kConfirm)->pressed;
        EXPECT_FALSE(K::GetKeyState(K::kConfirm)->repeated);
        // Character 8 is backspace. Both keys go down in the same frame, so their repeats fall on
        // the same frames and the two counts must match.
        typedAgain += K::GetLastASCIIChar() == 8;
    }
    EXPECT_GT(enterPresses, 2) << "auto-repeat";
    EXPECT_EQ(confirmPresses, 1);
    EXPECT_EQ(typedAgain, enterPresses) << "auto-repeat types again";
    EXPECT_TRUE(K::GetKeyState(K::kBack)->raw == 0);
    // Escape replaces Enter with no empty frame between them, so kAnyExit, which both keys drive,
    // stays down throughout.
    Keys({K::kEscape});
    EXPECT_TRUE(K::GetKeyState(K::kBack)->pressed);
    EXPECT_EQ(K::GetKeyState(K::kAnyExit)->raw, 255) << "held on from Enter";
}

TEST_F(KeyboardMouseTest, TheHigherKeyTypesAndIdleTimeCountsOnlyWithoutChange)
{
    // The order in the list has no effect, since Keys only sets bytes; the larger key index
    // decides which character is reported.
    Keys({K::kA + 1, K::kA});
    EXPECT_EQ(K::GetLastASCIIChar(), 'b');
    EXPECT_EQ(static_cast<int>(K::s_state.idleTime), 0);
    // The first empty frame carries the release edges and the second clears them, and both count
    // as change. Only the third is idle, adding its 20 ticks.
    Keys({});
    Keys({});
    EXPECT_EQ(static_cast<int>(K::s_state.idleTime), 0) << "the release edge of the last frame cleared";
    Keys({});
    EXPECT_EQ(static_cast<int>(K::s_state.idleTime), 20);
}

TEST_F(KeyboardMouseTest, ThePointerStopsAtTheScreenEdge)
{
    int halfWidth = 0;
    int halfHeight = 0;
    eInput::GetVirtualHalfExtents(&halfWidth, &halfHeight);
    // The pointer starts at 0 in the middle of the screen, so this delta would carry it 50 past
    // the right edge.
    s_deltaX = halfWidth + 50;
    s_deltaY = -5;
    Mouse();
    EXPECT_EQ(M::s_state.x, halfWidth);
    EXPECT_EQ(M::s_state.y, -5);
    EXPECT_TRUE(M::s_state.moved);
    // Added to the current position in 32 bits, these deltas would wrap and land the pointer on
    // the opposite edge. The sum has to be clamped without overflowing.
    s_deltaX = INT32_MAX;
    s_deltaY = INT32_MIN;
    Mouse();
    EXPECT_EQ(M::s_state.x, halfWidth);
    EXPECT_EQ(M::s_state.y, -halfHeight);
    s_deltaX = s_deltaY = 0;
    Mouse();
    EXPECT_FALSE(M::s_state.moved);
    EXPECT_EQ(M::GetButtonState(M::kButtonWheel)->raw, 128) << "the wheel rests at the centre";
}

TEST_F(KeyboardMouseTest, TheDragBoxEndsOneUpdateAfterTheRelease)
{
    // The second point lies left of the first, so the rectangle takes the smaller coordinates as
    // its origin: x 4, y 20, width 10 - 4 = 6, height 30 - 20 = 10.
    M::BeginDrag(mVec2(10, 20), eColor(0xFFFF0000u), cHandleT<eMaterial>());
    M::UpdateDrag(mVec2(4, 30));
    eRect r;
    M::GetDragRect(&r);
    EXPECT_EQ(r, (eRect{4, 20, 6, 10}));
    s_buttons[M::kButtonPrimary] = 255;
    Mouse();
    EXPECT_EQ(M::s_state.lastPressedButton, M::kButtonPrimary);
    // The update that sees the release only marks the box to end; the following update ends it, so
    // the last frame can still show it.
    s_buttons[M::kButtonPrimary] = 0;
    Mouse();
    EXPECT_TRUE(M::s_state.dragActive) << "shown on the frame of the release";
    Mouse();
    EXPECT_FALSE(M::s_state.dragActive);

    // An explicit end drops the pending one: a new box survives.
    M::BeginDrag(mVec2(0, 0), eColor(0xFF00FF00u), cHandleT<eMaterial>());
    s_buttons[M::kButtonPrimary] = 255;
    Mouse();
    M::EndDrag();
    s_buttons[M::kButtonPrimary] = 0;
    Mouse();
    Mouse();
    // If the release above had left an end pending, the next Mouse() would close this new box.
    M::BeginDrag(mVec2(0, 0), eColor(0xFF00FF00u), cHandleT<eMaterial>());
    Mouse();
    EXPECT_TRUE(M::s_state.dragActive);
}

TEST_F(KeyboardMouseTest, AnEmptyDragBoxIsNoLargerThanOneByOne)
{
    struct Row
    {
        mVec2 end;
        bool empty;
    };
    // Both sides must be at most 1 long, in either direction, for the box to be empty. One side of
    // 1.5 is enough even when the other is 0.
    const Row rows[] = {{{1, 1}, true}, {{-1, -1}, true}, {{1.5f, 0}, false}, {{0, -1.5f}, false}};
    for (const Row& r : rows)
    {
        M::BeginDrag(mVec2(0, 0), eColor(0xFF00FF00u), cHandleT<eMaterial>());
        M::UpdateDrag(r.end);
        EXPECT_EQ(M::IsDragEmpty(), r.empty) << r.end.x << "," << r.end.y;
    }
}

TEST_F(KeyboardMouseTest, TheConsoleHasNeitherDeviceButBothStayPresent)
{
    K::s_state.Reset();
    M::s_state.Reset();
    EXPECT_FALSE(K::s_state.supported);
    EXPECT_FALSE(M::s_state.supported);
    K::s_pHostRawInput = nullptr;
    s_keys[K::kEnter] = 255;
    // With the hook null, the Enter byte is put straight into the state; an unsupported keyboard
    // must still report no press.
    WriteKeys();
    K::Update(20, true, true);
    M::Update(20, true, true);
    EXPECT_TRUE(K::IsPresent());
    EXPECT_TRUE(M::s_state.present);
    EXPECT_FALSE(K::GetKeyState(K::kEnter)->pressed);
    EXPECT_EQ(M::s_state.x, 0);
}
TEST_F(KeyboardMouseTest, AHiddenCursorIsNotDrawnAndStartUpKeepsTheHideCount)
{
    eSpriteSimple cursor;
    cManager::Add(&cursor);
    M::SetCursor(&cursor);
    struct Row
    {
        int32_t hideCount;
        bool drawn;
    };
    // Only a count above zero hides the cursor, so a negative count still draws it.
    for (const Row& r : {Row{0, true}, Row{1, false}, Row{-2, true}})
    {
        M::s_state.hideCount = r.hideCount;
        EXPECT_EQ(eInput::WillDraw(), r.drawn) << r.hideCount;
    }
    M::s_state.hideCount = 3;
    M::s_state.Reset();
    EXPECT_EQ(M::s_state.hideCount, 3);
    // Reset keeps the count, so the fixture would not restore it for later tests. The cursor is
    // also detached while the local sprite still exists.
    M::s_state.hideCount = 0;
    M::SetCursor(cHandleT<eSprite>());
}

class DragBoxDrawTest : public SpriteFixture
{
protected:
    void TearDown() override
    {
        // The drag box is static and outlives the fixture, so it is ended before the base class
        // tears down.
        M::EndDrag();
        SpriteFixture::TearDown();
    }
};

TEST_F(DragBoxDrawTest, FourWhiteLinesAroundTheBox)
{
    M::BeginDrag(mVec2(1, 2), eColor(0xFF00FF00u), Material(0, 0));
    M::UpdateDrag(mVec2(5, 7));
    M::DrawDragBox(m_dc, m_camera);
    const std::vector<Chunk> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].size(), 8u);
    // Four lines of two vertices each, every line starting where the previous one ended. The box's
    // second coordinate becomes z, and y stays 0.
    const float corners[8][2] = {{1, 2}, {1, 7}, {1, 7}, {5, 7}, {5, 7}, {5, 2}, {5, 2}, {1, 2}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(drawn[0][i].x, corners[i][0]) << i;
        EXPECT_EQ(drawn[0][i].y, 0.0f);
        EXPECT_EQ(drawn[0][i].z, corners[i][1]) << i;
        // The AND is 255 only if all four channels are 255, so the vertices are opaque white and
        // the tint comes from the packed colour.
        EXPECT_EQ(drawn[0][i].r & drawn[0][i].g & drawn[0][i].b & drawn[0][i].a, 255);
    }
    EXPECT_EQ(m_dc.m_packedColor, eColor(0xFF00FF00u)) << "tinted with the box's colour";

    M::EndDrag();
    Mark();
    M::DrawDragBox(m_dc, m_camera);
    EXPECT_TRUE(Drawn().empty());
}
} // namespace eInputKeyboardMouseTestNs
