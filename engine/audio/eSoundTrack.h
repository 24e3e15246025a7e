#pragma once
// A track of a sound effect, stored inside the effect's file: a sample track
// (eSoundTrackData) or a nested effect (eSoundTrackEffect). Each starts its
// start delay after the effect instance that plays it, at its own volume.
#include "core/cArray.h"
#include "core/cBase.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cReadBlock;

class eSoundTrack : public cBase
{
    C_REFLECTED_CLASS(eSoundTrack, cBase)
public:
    static constexpr unsigned kVersion = 2;
    // Walks through nested effects (length estimates, streaming status) go
    // no deeper than this many effects below the first; deeper ones count
    // as 0, so effects that nest each other end the walk.
    static constexpr int kMaxNesting = 8;

    explicit eSoundTrack(cBase* owner = nullptr) : cBase(owner) {}
    ~eSoundTrack() override = default;

    // The track's own block (version 1 or 2): start delay, then from
    // version 2 the volume. A block of another version, or one cut short,
    // is skipped and answers false with the track as it was.
    bool Read(cFile& file, cMemPool* pool) override;

    // 1 when what the track plays streams from disc, 0 when not (a mean for
    // a nested effect).
    virtual float GetStreamedStatus() const = 0;
    // How long the track plays, without its start delay.
    virtual cTimeValue GetLengthEstimate() const = 0;

    cTimeValue m_startDelay;
    float m_fVolume = 1.0f;

    // A channel position around the emitter as the heading in degrees
    // (positive to the left, in (-180, 180]) and the distance.
    static void PositionToHeading(float x, float y, float z, float* heading, float* distance);
    // The channel positions older files store: a u32 count, then that many
    // positions (x, y, z), converted into both lists. False, with the lists
    // as they were, when the block cannot hold the count.
    static bool ReadPositions(cReadBlock& block, cArray<float>& headings, cArray<float>& distances);
    // The rule older files imply for relative distances: when the list is
    // empty, or eligible and no distance exceeds the minimum distance, the
    // distances become fractions of the minimum distance, 0 when it is not
    // above 0 (answers 1); otherwise they stay absolute (answers 0).
    static int32_t MakeRelative(cArray<float>& distances, float minDistance, bool eligible);

protected:
    // The track block into the given fields (untouched on failure).
    static bool ReadTrackBlock(cFile& file, cTimeValue& startDelay, float& volume);
    void CopyTrack(const eSoundTrack& other)
    {
        m_startDelay = other.m_startDelay;
        m_fVolume = other.m_fVolume;
    }
};
