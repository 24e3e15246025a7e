// The paused free look of the first viewport's camera: its toggle and the
// 3-D mute count, the per-frame fly-through, the teleport of the player's
// entity, a reset in the middle, and the frozen frames it steps through.
#include "engine/audio/eSound.h"
#include "engine/input/eInputJoystick.h"
#include "game/entity/gcPlayer.h"
#include "game/script/gcStateMessages.h"
#include "game/ui/gcViewport.h"
#include "tests/support/CameraScene.h"
#include "tests/support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gcCameraFreeLookTest
{
using namespace CameraTest;
using J = eInputJoystick;

constexpr int kFrame = 10;

class FreeLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.Ok());
        gcViewport::Initialize();
        camera = &gcViewport::Get(0)->GetCamera();
        camera->Reset();
        m_nMute = eSound::s_nMuteAll3D;
        gcCamera::s_bPauseModeEnabled = true;
        gcPlayer::Reset();
        player = gcPlayer::Get(0);
        player->SetViewport(0);
        player->SetController(0);
        ClearInput();
        // The camera looks along +Y from (1, 2, 3).
        camera->LookFromPoint(0, mVec3(1, 2, 3), mVec3::Zero());
        camera->Update(kFrame);
    }
    void TearDown() override
    {
        // Leave the free look the way it was entered, so the count holds.
        if (camera->IsDebugPaused())
            Press(J::kMinus);
        EXPECT_FALSE(camera->IsDebugPaused());
        EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);
        eSound::s_nMuteAll3D = m_nMute;
        gcCamera::s_bPauseModeEnabled = false;
        camera->Reset();
        player->SetEntity(cHandleT<gcEntity>());
        player->SetViewport(-1);
        gcPlayer::Reset();
        gcPlayer::ResetControllers(false);
        ClearInput();
    }

    static void ClearInput()
    {
        for (J::eInputState& s : J::s_state)
            for (eInput::eButtonState& b : s.buttons)
                b = eInput::eButtonState();
    }
    // A button pressed in this frame, with its value; a frame runs.
    void Press(J::eButton button, float value = 1.0f)
    {
        J::s_state[0].buttons[button].pressed = true;
        J::s_state[0].buttons[button].value = value;
        camera->Update(kFrame);
        J::s_state[0].buttons[button].pressed = false;
        J::s_state[0].buttons[button].value = 0.0f;
    }
    static void Hold(J::eButton button, float value) { J::s_state[0].buttons[button].value = value; }
    const mOCS& Engine() const { return camera->GetCamera().GetCameraToWorld(); }
    mVec3 EngineHPR() const
    {
        mVec3 hpr;
        Engine().basis.GetHPR(&hpr);
        return hpr;
    }

    CameraScene scene;
    gcCamera* camera = nullptr;
    gcPlayer* player = nullptr;
    int m_nMute = 0;
};

TEST_F(FreeLook, TheToggleRaisesTheMuteCountWhileOn)
{
    Press(J::kMinus);
    EXPECT_TRUE(camera->IsDebugPaused());
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute + 1);
    Press(J::kMinus);
    EXPECT_FALSE(camera->IsDebugPaused());
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);

    // Only the first viewport's camera, and only in the pause mode.
    gcCamera& second = gcViewport::Get(1)->GetCamera();
    J::s_state[0].buttons[J::kMinus].pressed = true;
    second.Update(kFrame);
    gcCamera::s_bPauseModeEnabled = false;
    camera->Update(kFrame);
    gcCamera::s_bPauseModeEnabled = true;
    J::s_state[0].buttons[J::kMinus].pressed = false;
    EXPECT_FALSE(second.IsDebugPaused());
    EXPECT_FALSE(camera->IsDebugPaused());
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);
}

// Per frame, whatever its length: the left stick moves along the camera's
// own axes, the right stick turns; the left trigger's button makes the move
// ten times and the turn twice as large; A turns the forward move into a
// climb. The game camera's states stand meanwhile.
TEST_F(FreeLook, TheSticksFlyTheEngineCameraWhileTheStatesStand)
{
    struct Case
    {
        const char* name;
        J::eButton button;
        float value;
        bool fast;
        bool climb;
        mVec3 move; // in the camera's right, forward, up
        mVec3 turn; // heading, pitch, roll
    };
    const Case cases[] = {
        {"right", J::kLeftStickX, 1.0f, false, false, mVec3(0.1f, 0, 0), mVec3::Zero()},
        {"right, fast", J::kLeftStickX, 1.0f, true, false, mVec3(1.0f, 0, 0), mVec3::Zero()},
        {"forward, half way", J::kLeftStickY, 0.5f, false, false, mVec3(0, 0.05f, 0), mVec3::Zero()},
        {"climb", J::kLeftStickY, 1.0f, false, true, mVec3(0, 0, 0.1f), mVec3::Zero()},
        {"climb, fast", J::kLeftStickY, -1.0f, true, true, mVec3(0, 0, -1.0f), mVec3::Zero()},
        {"turn", J::kRightStickX, 1.0f, false, false, mVec3::Zero(), mVec3(-2.0f, 0, 0)},
        {"turn, fast", J::kRightStickX, 1.0f, true, false, mVec3::Zero(), mVec3(-4.0f, 0, 0)},
        {"pitch", J::kRightStickY, -1.0f, false, false, mVec3::Zero(), mVec3(0, 1.0f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera->LookFromPoint(0, mVec3(1, 2, 3), mVec3(90, 0, 0));
        camera->Update(kFrame);
        Press(J::kMinus);
        ASSERT_TRUE(camera->IsDebugPaused());
        const mOCS start = Engine();
        const mVec3 startHPR = EngineHPR();
        const cTimeValue elapsed = camera->GetState(0).m_elapsed;
        const mVec3 gamePosition = camera->GetPosition();
        Hold(c.button, c.value);
        Hold(J::kLeftTriggerDigital, c.fast ? 1.0f : 0.0f);
        Hold(J::kA, c.climb ? 1.0f : 0.0f);
        for (int frame = 1; frame <= 2; ++frame)
        {
            camera->Update(kFrame);
            if (frame == 1)
            {
                mVec3 expected = start.position;
                expected.AddScaled(expected, start.basis.right, c.move.x);
                expected.AddScaled(expected, start.basis.forward, c.move.y);
                expected.AddScaled(expected, start.basis.up, c.move.z);
                mVec3 d;
                d.Sub(Engine().position, expected);
                EXPECT_LT(d.Length(), 1e-4f);
            }
        }
        // Two frames: twice the amounts.
        const mVec3 hpr = EngineHPR();
        EXPECT_NEAR(hpr.x, startHPR.x + 2.0f * c.turn.x, 1e-3f);
        EXPECT_NEAR(hpr.y, startHPR.y + 2.0f * c.turn.y, 1e-3f);
        EXPECT_EQ(camera->GetState(0).m_elapsed, elapsed);
        EXPECT_EQ(camera->GetPosition(), gamePosition);
        ClearInput();
        Press(J::kMinus);
        ASSERT_FALSE(camera->IsDebugPaused());
    }

    // The pitch stops short of straight up.
    Press(J::kMinus);
    Hold(J::kRightStickY, -1.0f);
    Hold(J::kLeftTriggerDigital, 1.0f);
    for (int frame = 0; frame < 60; ++frame)
        camera->Update(kFrame);
    EXPECT_NEAR(EngineHPR().y, 89.9f, 1e-2f);
    ClearInput();
}

// The pad's left button puts the root of the player's entity's attachment
// chain where the camera is, turned to the camera's heading only, ends the
// free look and tells the entity.
TEST_F(FreeLook, ThePadTeleportsThePlayersEntityAndEndsTheFreeLook)
{
    TestEntity& root = scene.Entity(mVec3(50, 0, 0));
    TestEntity& rider = scene.Entity(mVec3(50, 0, 1));
    rider.AttachToParent(&root, 0, mOCS::Identity(), false);
    ASSERT_EQ(rider.GetParent(), &root);
    player->SetEntity(rider.Handle());

    camera->LookFromPoint(0, mVec3(1, 2, 3), mVec3(30, -20, 0));
    camera->Update(kFrame);
    Press(J::kMinus);
    Hold(J::kLeftStickY, 1.0f);
    camera->Update(kFrame);
    Hold(J::kLeftStickY, 0.0f);
    const mVec3 at = Engine().position;
    Press(J::kPadLeft);

    EXPECT_FALSE(camera->IsDebugPaused());
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);
    const mOCS& pose = root.GetLocalToWorld();
    mVec3 d;
    d.Sub(pose.position, at);
    EXPECT_LT(d.Length(), 1e-4f);
    mVec3 hpr;
    pose.basis.GetHPR(&hpr);
    EXPECT_NEAR(hpr.x, 30.0f, 1e-3f);
    EXPECT_NEAR(hpr.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hpr.z, 0.0f, 1e-3f);
    bool told = false;
    for (const Message& m : root.messages)
        told = told || m.message == gcStateMessages::kPausedLookTeleport;
    EXPECT_TRUE(told);
    for (const Message& m : rider.messages)
        EXPECT_NE(m.message, gcStateMessages::kPausedLookTeleport);
    rider.Detach(false);
}

// A reset while the free look is on gives back the mute count it raised.
TEST_F(FreeLook, AResetDuringTheFreeLookGivesBackTheMuteCount)
{
    Press(J::kMinus);
    ASSERT_EQ(eSound::s_nMuteAll3D, m_nMute + 1);
    camera->Reset();
    EXPECT_FALSE(camera->IsDebugPaused());
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);
    camera->Reset();
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);

    // Only the count the toggle raised: not for a free look set directly,
    // nor for a copy of a camera in the free look.
    camera->SetDebugPaused(true);
    camera->Reset();
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);
    Press(J::kMinus);
    {
        gcCamera copy(*camera);
        copy.Reset();
        EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute + 1);
    }
    Press(J::kMinus);
    EXPECT_EQ(eSound::s_nMuteAll3D, m_nMute);
}

// In the free look with stepping on (the left trigger), the frame holds
// until a controller runs frames (right trigger held) or steps one (its
// button pressed).
TEST_F(FreeLook, FrozenFramesStepOnTheRightTrigger)
{
    ScriptedInput input;
    ASSERT_TRUE(input.Start("0 0 connect classic\n"
                            "1000 0 press classic-zr\n"
                            "1100 0 release classic-zr\n"
                            "2000 0 trigger right 1.0\n"
                            "2200 0 trigger right 0.0\n"));
    // The triggers are the Classic Controller's.
    static_cast<eConfigWii*>(eConfigBase::s_pInstance)->m_bClassicControllerSupport = true;
    ScriptedInput::Frames(2);
    camera->LookFromPoint(0, mVec3(1, 2, 3), mVec3::Zero());
    camera->LookFromPoint(6000, mVec3(9, 2, 3), mVec3::Zero());
    camera->Update(kFrame);
    Press(J::kMinus);
    Press(J::kLeftTrigger);
    ASSERT_TRUE(camera->IsDebugPaused());
    std::string runs; // one letter a frame: 'r' when the stack ran
    for (int frame = 0; frame < 80; ++frame)
    {
        ScriptedInput::Frame();
        const cTimeValue before = camera->GetState(0).m_elapsed;
        camera->Update(kFrame);
        runs += camera->GetState(0).m_elapsed != before ? 'r' : '.';
    }
    // The press steps one frame; the held trigger runs the frames while it
    // is down (about 0.2 s, six frames of input).
    const size_t first = runs.find('r');
    ASSERT_NE(first, std::string::npos) << runs;
    EXPECT_EQ(runs[first + 1], '.') << runs;
    const size_t held = runs.find('r', first + 1);
    ASSERT_NE(held, std::string::npos) << runs;
    const size_t end = runs.find('.', held);
    EXPECT_GE(end - held, 5u) << runs;
    EXPECT_EQ(runs.find('r', end), std::string::npos) << runs;
    input.Stop();
    ClearInput();
    Press(J::kMinus);
}
} // namespace gcCameraFreeLookTest
