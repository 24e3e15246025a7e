#pragma once
// A keyframe recording of a skeleton ("AnimationClips", "anc"): one track
// per node (track i animates node i), each with a rotation, a position and a
// scale channel sampled every framePeriod ticks. Keys are quantised to 16-bit
// integers; a constant channel stores one key, and index arrays may share
// keys between frames and tracks.
//
// Storage order: each channel's keys (or, when the channel has an index
// array, its index entries) lie track after track. An absent track (0x10)
// stores nothing; otherwise a track stores numFrames entries per channel, or
// one when the channel is constant, and no scale entries with 0x08. The "not
// applied" bits 0x20/0x40/0x80 change only the decoding, not the storage.
//
// Read accepts a block only when every count fits the block and the decoder
// can never leave the stored data: counts are not negative, every frame index
// a time can produce lies below numFrames, every index entry names a key and
// the channels hold what the storage walk over numTracks tracks takes. A
// block that fails is passed over whole and the clip keeps what it held, so
// decoding checks nothing of its own.
//
// Track 0 decodes to the root motion: how the root moved from the previous
// time to the time asked for, in the root's orientation at the previous time.
// A clip is read-only once loaded; decoding allocates nothing.
#include "core/cArray.h"
#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eAnimationClipQuat.h"
#include "engine/anim/eAnimationClipVec3.h"

#include <cstdint>

class eAnimationClip : public cObject
{
    C_REFLECTED_CLASS(eAnimationClip, cObject)
public:
    // Track flag bits.
    static constexpr uint8_t kRotationConstant = 0x01;
    static constexpr uint8_t kPositionConstant = 0x02;
    static constexpr uint8_t kScaleConstant = 0x04;
    static constexpr uint8_t kNoScale = 0x08;
    static constexpr uint8_t kTrackAbsent = 0x10;
    static constexpr uint8_t kRotationNotApplied = 0x20;
    static constexpr uint8_t kPositionNotApplied = 0x40;
    static constexpr uint8_t kScaleNotApplied = 0x80;

    explicit eAnimationClip(cBase* owner = nullptr);
    ~eAnimationClip() override;

    // A block of version 3 or 4 (see the header comment for what it must
    // satisfy); false, with the block passed over and the clip unchanged,
    // otherwise or when the object part fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field and every key of another clip.
    void AssignCopy(const cBase* source) override;

    // Fills keys[0 .. endNode - 1] for the clip at time (0 or more): nodes
    // from firstNode on that have a present track get the decoded channels
    // with weight, all others weights 0. Node 0 gets the root motion since
    // previousTime (none when it is negative: no move, weights 1).
    void GetKeys(cTimeValue time, cTimeValue previousTime, float weight, int firstNode, int endNode,
                 eAnimationClipKey* keys) const;

    // The two frames around a time (0 or more) and the fraction between them.
    void CalcLerpKeys(cTimeValue time, int* frame0, int* frame1, float* fraction) const;

    // One channel of one track. keys points at the track's first key, or at
    // the channel's whole key array when indices (the track's first index
    // entry) is not null.
    static void CalcRotationKey(unsigned flags, int frame0, int frame1, float fraction, const eAnimationClipQuat* keys,
                                const unsigned short* indices, mQuat* out);
    static void CalcPositionKey(unsigned flags, int frame0, int frame1, float fraction, float scale,
                                const eAnimationClipVec3* keys, const unsigned short* indices, mVec3* out);
    static void CalcScaleKey(unsigned flags, int frame0, int frame1, float fraction, float scale,
                             const eAnimationClipVec3* keys, const unsigned short* indices, mVec3* out);

    cTimeValue GetDuration() const { return m_duration; }
    int GetFramePeriod() const { return m_framePeriod; }
    int GetNumFrames() const { return m_numFrames; }
    int GetNumTracks() const { return m_numTracks; }
    bool Loops() const { return m_loops; }
    bool KeepsPartner() const { return m_keepsPartner; }
    bool GetThirdFlag() const { return m_thirdFlag; }
    float GetPositionKeyScale() const { return m_positionKeyScale; }
    float GetScaleKeyScale() const { return m_scaleKeyScale; }
    const cArray<uint8_t>& GetTrackFlags() const { return m_trackFlags; }
    const cArray<eAnimationClipQuat>& GetRotationKeys() const { return m_rotationKeys; }
    const cArray<eAnimationClipVec3>& GetPositionKeys() const { return m_positionKeys; }
    const cArray<eAnimationClipVec3>& GetScaleKeys() const { return m_scaleKeys; }
    const cArray<unsigned short>& GetRotationKeyIndices() const { return m_rotationKeyIndices; }
    const cArray<unsigned short>& GetPositionKeyIndices() const { return m_positionKeyIndices; }
    const cArray<unsigned short>& GetScaleKeyIndices() const { return m_scaleKeyIndices; }

private:
    struct Storage;
    struct Cursors;

    // Whether the stored data (in storage) satisfies everything the decoder
    // relies on.
    bool IsDecodable(const Storage& storage, int32_t framePeriod, int32_t duration, int numFrames,
                     int numTracks) const;
    // The root motion of track 0 between previousTime and time.
    void CalcRootMotion(cTimeValue time, cTimeValue previousTime, float weight, unsigned flags, const Cursors& at,
                        eAnimationClipKey* key) const;
    // Position and rotation of track 0 at one frame pair.
    void DecodeRoot(unsigned flags, const Cursors& at, int frame0, int frame1, float fraction, mVec3* position,
                    mQuat* rotation) const;

    cTimeValue m_duration = 0;
    int32_t m_framePeriod = 0;
    int16_t m_numFrames = 0;
    int16_t m_numTracks = 0;
    bool m_loops = true;
    bool m_keepsPartner = false;
    bool m_thirdFlag = false;
    float m_positionKeyScale = 0.0f;
    float m_scaleKeyScale = 0.0f;
    cArray<uint8_t> m_trackFlags;
    cArray<eAnimationClipQuat> m_rotationKeys;
    cArray<eAnimationClipVec3> m_positionKeys;
    cArray<eAnimationClipVec3> m_scaleKeys;
    cArray<unsigned short> m_rotationKeyIndices;
    cArray<unsigned short> m_positionKeyIndices;
    cArray<unsigned short> m_scaleKeyIndices;
};
