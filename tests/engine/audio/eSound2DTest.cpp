// The 2-D slots the mixer builds: a play started in one goes on through the
// mixer's frames while its effect lives and ends once the effect is gone.
#include "engine/audio/eSoundEffect.h"
#include "tests/engine/audio/MixerFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class Sound2DTest : public MixerFixture
{
protected:
    void SetUp() override
    {
        MixerFixture::SetUp();
        ASSERT_TRUE(eAudio::Initialize(0));
    }
    void TearDown() override
    {
        eAudio::Uninitialize();
        MixerFixture::TearDown();
    }
    static void Frame() { eAudio::Update(20, 0, nullptr, nullptr); }
};

TEST_F(Sound2DTest, APlayLastsAsLongAsItsEffect)
{
    ASSERT_EQ(eSound::s_nSounds2D, eAudio::s_nChannels);
    std::optional<eSoundEffect> effect(std::in_place);
    effect->SetGUID(cGUID(0xE5, 0x0002));
    ASSERT_TRUE(cManager::Add(&*effect));

    const eSound2DHandle play = eSound::Play2D(&*effect, 0, nullptr, nullptr, 0, -1, -1);
    ASSERT_NE(play.Get(), nullptr);
    eSound* const slot = play.Get();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(play.Get(), slot) << "the effect still lives";
    EXPECT_TRUE(slot->IsInActiveRing());

    effect.reset();
    Frame();
    EXPECT_EQ(play.Get(), slot) << "the slot has not been reused";
    EXPECT_FALSE(slot->IsPlaying());
    EXPECT_FALSE(slot->IsInActiveRing());
    EXPECT_EQ(eSound::s_pFirstActiveSound, nullptr);
}
} // namespace
