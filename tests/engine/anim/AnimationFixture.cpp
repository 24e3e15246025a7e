/*
 * Builds small clips in memory and turns clip and animation descriptions into live objects by
 * writing them as object-file blocks and reading them back through the object's own Read.
 * ReadBlock is the shared path: LoadClip and ReadAnimation each make an object first, then pass it
 * on with a lambda that writes its block. Clips and enumerations are created through game, while
 * animations only use its pool and are kept in m_animations for the destructor.
 */
#include "tests/engine/anim/AnimationFixture.h"

namespace AnimationTest
{
AnimationFiles::Clip ConstantClip(float value, int tracks, int frames, int32_t duration)
{
    AnimationFiles::Clip clip;
    clip.name = "constant";
    clip.framePeriod = 20;
    clip.duration = duration;
    clip.numFrames = static_cast<int16_t>(frames);
    const uint8_t flags =
        AnimationFiles::kRotationConstant | AnimationFiles::kPositionConstant | AnimationFiles::kScaleConstant;
    for (int i = 0; i < tracks; ++i)
        AnimationFiles::AddTrack(clip, flags, {{}}, {{value * static_cast<float>(i), 0, 0}}, {{1, 1, 1}});
    return clip;
}

AnimationFiles::Clip RampClip(int tracks, int frames, int32_t framePeriod)
{
    AnimationFiles::Clip clip;
    clip.name = "ramp";
    clip.framePeriod = framePeriod;
    // The duration counts the gaps between frames, not the frames: 5 frames at period 20 last 80
    // ticks.
    clip.duration = (frames - 1) * framePeriod;
    clip.numFrames = static_cast<int16_t>(frames);
    clip.positionKeyScale = 1.0f / 64.0f;
    std::vector<AnimationFiles::Vec3> ramp;
    // With framePeriod 20, frame 2 lies at tick 40 and gets x = 40 / 64 = 0.625, a whole multiple
    // of positionKeyScale.
    for (int f = 0; f < frames; ++f)
        ramp.push_back({static_cast<float>(f * framePeriod) / 64.0f, 0, 0});
    for (int i = 0; i < tracks; ++i)
        AnimationFiles::AddTrack(clip, AnimationFiles::kRotationConstant | AnimationFiles::kNoScale, {{}}, ramp, {});
    return clip;
}
} // namespace AnimationTest

AnimationFixture::~AnimationFixture()
{
    // The destructor body runs before the members are destroyed, so game.pool still exists while
    // the animations are deleted.
    for (eAnimation* a : m_animations)
        delete a;
}

eAnimationClip* AnimationFixture::MakeClip(uint32_t low)
{
    return static_cast<eAnimationClip*>(
        game->CreateObject(eAnimationClip::Type(), cGUID(AnimationTest::kClipHigh, low), false, 0, false));
}

bool AnimationFixture::ReadBlock(cBase* object, const std::function<void(ObjectFileWriter&)>& body, bool* ok)
{
    auto file = OpenBlock(body);
    const bool read = object->Read(*file, &game.pool);
    // Checked whatever Read returned: a block that is refused must still be consumed exactly to
    // its end.
    EXPECT_EQ(ReadMarker(*file), AnimationTest::kMarker);
    if (ok)
        *ok = read;
    else
        EXPECT_TRUE(read);
    return read;
}

eAnimationClip* AnimationFixture::LoadClip(const AnimationFiles::Clip& clip, uint32_t low, bool* ok)
{
    eAnimationClip* made = MakeClip(low);
    EXPECT_NE(made, nullptr);
    if (made)
        ReadBlock(made, [&](ObjectFileWriter& w) { AnimationFiles::ClipBlock(w, clip); }, ok);
    return made;
}

eAnimation* AnimationFixture::ReadAnimation(const AnimationFiles::Animation& animation, bool* ok)
{
    auto* made = static_cast<eAnimation*>(eAnimation::New(&game.pool, nullptr));
    EXPECT_NE(made, nullptr);
    if (!made)
        return nullptr;
    // Stored before the read, so the animation is deleted with the fixture even when the read
    // fails.
    m_animations.push_back(made);
    ReadBlock(made, [&](ObjectFileWriter& w) { AnimationFiles::AnimationBlock(w, animation); }, ok);
    return made;
}

cEnumeration* AnimationFixture::MakeEnumeration(const cGUID& guid, int count, bool sequential)
{
    auto* e = static_cast<cEnumeration*>(game->CreateObject(cEnumeration::Type(), guid, false, 0, false));
    EXPECT_NE(e, nullptr);
    if (!e)
        return nullptr;
    if (sequential)
        e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < count; ++i)
        e->CreateSubObject(cEnumerationEntry::Type(), nullptr);
    return e;
}
