#pragma once
// What the animation tests share: a factory in a pool of its own whose
// groups hold clips (so clip references resolve), enumerations and test
// items; clips and animations read from the blocks the object-file writers
// make; small clip builders.
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestAnimationEvent.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/AnimationFiles.h"

#include <functional>
#include <memory>
#include <vector>

namespace AnimationTest
{
constexpr uint32_t kMarker = 0x600DF00D;
constexpr uint32_t kClipHigh = 0xC11;

// A clip of tracks whose every channel is constant: track i (from 1) has
// position (i x value, 0, 0), identity rotation and scale (1, 1, 1); track
// 0 the same, all of them at frame rate 20 with frames frames.
AnimationFiles::Clip ConstantClip(float value, int tracks, int frames = 2, int32_t duration = 20);
// A clip whose node positions follow the time: track i (from 1) has the x
// of frame f equal to f x framePeriod / 64 (so x = ticks / 64 between
// frames), constant identity rotations and no scale.
AnimationFiles::Clip RampClip(int tracks, int frames, int32_t framePeriod);
} // namespace AnimationTest

class AnimationFixture : public ObjectFileFixture
{
protected:
    // A file holding the block written by body, then the marker.
    template <class Body>
    std::unique_ptr<cFile> OpenBlock(Body body)
    {
        ObjectFileWriter w;
        body(w);
        w.U32(AnimationTest::kMarker);
        return Open(w);
    }

    // Reads object from a file holding the block that body writes (then the
    // marker, which must follow); the result in *ok, or expected true.
    bool ReadBlock(cBase* object, const std::function<void(ObjectFileWriter&)>& body, bool* ok);
    // A clip registered in the factory's clip group under (kClipHigh, low).
    eAnimationClip* MakeClip(uint32_t low);
    // MakeClip, then read from the clip's block; the read's result in *ok.
    eAnimationClip* LoadClip(const AnimationFiles::Clip& clip, uint32_t low, bool* ok = nullptr);
    // A new animation in the factory's pool (not registered), read from the
    // animation's block; the read's result in *ok. Deleted with the fixture.
    eAnimation* ReadAnimation(const AnimationFiles::Animation& animation, bool* ok = nullptr);
    // A stored object of type T in its group of the factory.
    template <class T>
    T* Make(const cGUID& guid)
    {
        return static_cast<T*>(game->CreateObject(T::Type(), guid, false, 0, false));
    }
    // An enumeration in its group with count entries (ids with magic 1 when
    // sequential).
    cEnumeration* MakeEnumeration(const cGUID& guid, int count, bool sequential);

    ~AnimationFixture() override;

    PooledFactory<cTestStoredMap> game{"animations", nullptr, 4 * 1024 * 1024};
    std::vector<eAnimation*> m_animations;
};
