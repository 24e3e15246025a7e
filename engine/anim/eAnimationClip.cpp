/*
 * Loads compressed animation clips and decodes them at a given time into one weighted key per
 * node. Read gathers a block in a temporary Storage, has IsDecodable prove that each frame and
 * index the decoder can reach exists, and then swaps the arrays in. The decoders do no range
 * checks of their own and depend on that proof. GetKeys turns the time into a frame pair, then
 * walks the tracks in order with running cursors, because a track's place in the arrays follows
 * from the tracks before it. Track 0 yields motion between two times instead of a pose.
 */
#include "engine/anim/eAnimationClip.h"

#include "core/cReadBlock.h"
#include "math/mBasis.h"

#include <algorithm>
#include <new>
#include <utility>

C_REFLECTED_TYPE(eAnimationClip, "Animation Clip", 0x2E, &eAnimationClip::New, "AnimationClips", "anc", 1)

// The arrays of a block while it is read and checked; made in the pool that
// holds the clip, so that the accepted arrays can change places with the
// clip's own.
struct eAnimationClip::Storage : cPoolObject
{
    cArray<uint8_t> trackFlags;
    cArray<eAnimationClipQuat> rotationKeys;
    cArray<eAnimationClipVec3> positionKeys;
    cArray<eAnimationClipVec3> scaleKeys;
    cArray<unsigned short> rotationKeyIndices;
    cArray<unsigned short> positionKeyIndices;
    cArray<unsigned short> scaleKeyIndices;
};

// Where a track's entries begin in each channel (key array, or index array
// when the channel has one).
struct eAnimationClip::Cursors
{
    int rotation = 0;
    int position = 0;
    int scale = 0;
};

namespace
{
// The largest count that still fits an int, so the cast in ReadCount cannot turn negative.
constexpr int kMaxStoredCount = 0x7FFFFFFF;

// Exchanges the blocks of two arrays (no allocation).
template <class T>
void SwapArrays(cArray<T>& a, cArray<T>& b)
{
    // Each array is destroyed and built again in place by move construction. The contents of a
    // must be held before b moves into its place.
    cArray<T> held(std::move(a));
    a.~cArray<T>();
    new (&a) cArray<T>(std::move(b));
    b.~cArray<T>();
    new (&b) cArray<T>(std::move(held));
}

// count keys of N big-endian 16-bit words each, swapped word by word.
template <int N, class Key, class Set>
bool ReadKeys(cReadBlock& block, Key* keys, int count, Set set)
{
    // Reading in chunks bounds the stack buffer: at most 512 words for four-word keys. A count of
    // 300 is read as 128, 128 and 44 keys.
    constexpr int kChunk = 128;
    unsigned short words[kChunk * N];
    for (int first = 0; first < count; first += kChunk)
    {
        const int n = std::min(kChunk, count - first);
        if (!block.Read(n * N, words))
            return false;
        for (int i = 0; i < n; ++i)
            set(keys[first + i], &words[i * N]);
    }
    return true;
}

// A u32 count that the rest of the block holds elementSize bytes each of.
bool ReadCount(cReadBlock& block, unsigned elementSize, int* count)
{
    // The three key counts pass an element size of 0, since their arrays come later in the block
    // and Read checks their total size there.
    unsigned stored = 0;
    if (!block.CanHold(1, 4) || !block.Read(stored) || stored > static_cast<unsigned>(kMaxStoredCount) ||
        !block.CanHold(stored, elementSize))
        return false;
    *count = static_cast<int>(stored);
    return true;
}

template <class T>
bool Resize(cArray<T>& array, int count)
{
    // The size is compared afterwards so that an array that could not grow is reported instead of
    // written past its end.
    array.SetSize(count);
    return array.GetSize() == count;
}

// An index array: a u32 count, then count u16 entries.
bool ReadIndices(cReadBlock& block, cArray<unsigned short>& indices)
{
    int count = 0;
    if (!ReadCount(block, 2, &count) || !Resize(indices, count))
        return false;
    return block.Read(count, indices.GetData());
}

// Every entry names one of keyCount keys.
bool IndicesInRange(const cArray<unsigned short>& indices, int keyCount)
{
    // An empty index array passes, while an entry in a channel without keys fails, because even 0
    // is then out of range.
    const unsigned short* entries = indices.GetData();
    for (int i = 0, n = indices.GetSize(); i < n; ++i)
        if (entries[i] >= keyCount)
            return false;
    return true;
}

// The entries a channel takes: in its index array when it has one, else in
// its keys.
bool ChannelHolds(int64_t needed, int keyCount, const cArray<unsigned short>& indices)
{
    // If 31 entries are needed, an index array of 40 over 5 keys is enough, but without indices
    // the channel must have 31 keys.
    return needed <= (indices.GetSize() > 0 ? indices.GetSize() : keyCount);
}

template <unsigned ConstantBit>
void CalcVec3Key(unsigned flags, int frame0, int frame1, float fraction, float scale, const eAnimationClipVec3* keys,
                 const unsigned short* indices, mVec3* out)
{
    // Without indices, keys already points at the track's first key. With them, keys is the
    // channel's whole array and indices points at the track's first entry, so mixing the two forms
    // would read another track's data.
    if (!indices)
    {
        // A constant track stores one entry, so the frame numbers must not be used on it.
        if (flags & ConstantBit)
        {
            keys[0].Decode(scale, out);
            return;
        }
        mVec3 a, b;
        keys[frame0].Decode(scale, &a);
        keys[frame1].Decode(scale, &b);
        out->Lerp(a, b, fraction);
        return;
    }
    if (flags & ConstantBit)
    {
        keys[indices[0]].Decode(scale, out);
        return;
    }
    const unsigned i0 = indices[frame0];
    const unsigned i1 = indices[frame1];
    // Neighbouring frames may share a key; decoding it once gives the result without a blend.
    if (i0 == i1)
    {
        keys[i0].Decode(scale, out);
        return;
    }
    mVec3 a, b;
    keys[i0].Decode(scale, &a);
    keys[i1].Decode(scale, &b);
    out->Lerp(a, b, fraction);
}

// The frame pair of a clip at time (0 or more): the calculation of
// CalcLerpKeys, shared with the reader's check of the frame range.
void FramePair(int32_t time, int32_t duration, int32_t framePeriod, int numFrames, bool loops, int* frame0,
               int* frame1, float* fraction)
{
    // Returning here avoids a remainder by zero, and also a division by framePeriod, which the
    // reader does not check for a clip of zero duration.
    if (duration == 0)
    {
        *frame0 = 0;
        *frame1 = 0;
        *fraction = 0.0f;
        return;
    }
    // At exactly the duration a looping clip is back at 0, while one that does not loop stays on
    // its end.
    const int32_t t = loops ? time % duration : (time < duration ? time : duration);
    // With a period of 100, a duration of 1000 and 11 frames, time 250 gives h = 2.5: frames 2 and
    // 3 with fraction 0.5. Time 1000 without looping gives frame 10 twice and fraction 0, so frame
    // 11 is not touched.
    const float h = static_cast<float>(t) / static_cast<float>(framePeriod);
    // The reader accepts only clips whose frame indices lie below
    // numFrames, so h is in range.
    const int f0 = static_cast<int>(h);
    *frame0 = f0;
    *frame1 = (numFrames < 2 || t == duration) ? f0 : f0 + 1;
    *fraction = h - static_cast<float>(f0);
}
} // namespace

eAnimationClip::eAnimationClip(cBase* owner) : cObject(owner)
{
}

eAnimationClip::~eAnimationClip() = default;

bool eAnimationClip::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4, true);
    const uint32_t version = block.GetVersion();
    if ((version != 3 && version != 4) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }

    int32_t framePeriod = 0;
    int32_t duration = 0;
    short numFrames = 0;
    short numTracks = 0;
    bool loops = false;
    bool keepsPartner = false;
    bool thirdFlag = false;
    int rotationCount = 0;
    int positionCount = 0;
    int scaleCount = 0;
    float positionKeyScale = 0.0f;
    float scaleKeyScale = 0.0f;
    unsigned char dropped = 0;
    // The fixed fields up to the key counts lie inside the block.
    const unsigned fixedBytes = version == 3 ? 16 : 15;
    // The 15 bytes are two 4-byte integers, two shorts and three one-byte flags; version 3 has one
    // more byte, which is dropped. The sizes of the flags and keys are then added up in 64 bits: 2
    // tracks, 10 rotation and 5 position keys need 2 + 80 + 30 = 112 bytes.
    bool ok = block.CanHold(1, fixedBytes) && block.Read(framePeriod) && block.Read(duration) && block.Read(numFrames) && block.Read(numTracks) &&
              block.Read(loops) && block.Read(keepsPartner) && block.Read(thirdFlag) &&
              (version != 3 || block.Read(dropped)) && ReadCount(block, 0, &rotationCount) &&
              ReadCount(block, 0, &positionCount) && ReadCount(block, 0, &scaleCount) && block.CanHold(2, 4) &&
              block.Read(positionKeyScale) && block.Read(scaleKeyScale) && numTracks >= 0 && numFrames >= 0;
    // The flags and the three key arrays must fit before anything is sized.
    ok = ok && uint64_t(numTracks) + uint64_t(rotationCount) * 8 + uint64_t(positionCount) * 6 +
                       uint64_t(scaleCount) * 6 <=
                   block.GetRemaining();

    Storage* storage = nullptr;
    if (ok)
    {
        // The temporary arrays change places with the clip's own later, so Storage is made in the
        // clip's pool, or by plain new when the clip is in none.
        cMemPool* home = cMemPool::GetPoolFromPtr(this);
        storage = home ? new (home) Storage : new Storage;
        ok = storage != nullptr;
    }
    if (ok)
    {
        Storage& s = *storage;
        // The steps run in the block's order and stop at the first failure. IsDecodable comes last
        // because it needs all seven arrays.
        ok = Resize(s.trackFlags, numTracks) && Resize(s.rotationKeys, rotationCount) &&
             Resize(s.positionKeys, positionCount) && Resize(s.scaleKeys, scaleCount) &&
             block.Read(numTracks, s.trackFlags.GetData()) &&
             ReadKeys<4>(block, s.rotationKeys.GetData(), rotationCount,
                         [](eAnimationClipQuat& k, const unsigned short* w) {
                             // The words are read unsigned and become signed here, so 0xFFFF is
                             // -1.
                             k.x = static_cast<int16_t>(w[0]);
                             k.y = static_cast<int16_t>(w[1]);
                             k.z = static_cast<int16_t>(w[2]);
                             k.w = static_cast<int16_t>(w[3]);
                         }) &&
             ReadKeys<3>(block, s.positionKeys.GetData(), positionCount,
                         [](eAnimationClipVec3& k, const unsigned short* w) {
                             k.x = static_cast<int16_t>(w[0]);
                             k.y = static_cast<int16_t>(w[1]);
                             k.z = static_cast<int16_t>(w[2]);
                         }) &&
             ReadKeys<3>(block, s.scaleKeys.GetData(), scaleCount,
                         [](eAnimationClipVec3& k, const unsigned short* w) {
                             k.x = static_cast<int16_t>(w[0]);
                             k.y = static_cast<int16_t>(w[1]);
                             k.z = static_cast<int16_t>(w[2]);
                         }) &&
             ReadIndices(block, s.rotationKeyIndices) && ReadIndices(block, s.positionKeyIndices) &&
             ReadIndices(block, s.scaleKeyIndices) &&
             IsDecodable(s, framePeriod, duration, numFrames, numTracks);
    }
    if (!ok)
    {
        // The pointer may still be null when the header was refused; deleting null does nothing.
        delete storage;
        block.Skip();
        return false;
    }

    // Version 3 blocks carry data after the index arrays that is not used.
    if (version == 3)
        block.Skip();

    // Nothing from here on can fail, so the clip's own fields change together or not at all.
    m_framePeriod = framePeriod;
    m_duration = duration;
    m_numFrames = numFrames;
    m_numTracks = numTracks;
    m_loops = loops;
    m_keepsPartner = keepsPartner;
    m_thirdFlag = thirdFlag;
    m_positionKeyScale = positionKeyScale;
    m_scaleKeyScale = scaleKeyScale;
    SwapArrays(m_trackFlags, storage->trackFlags);
    SwapArrays(m_rotationKeys, storage->rotationKeys);
    SwapArrays(m_positionKeys, storage->positionKeys);
    SwapArrays(m_scaleKeys, storage->scaleKeys);
    SwapArrays(m_rotationKeyIndices, storage->rotationKeyIndices);
    SwapArrays(m_positionKeyIndices, storage->positionKeyIndices);
    SwapArrays(m_scaleKeyIndices, storage->scaleKeyIndices);
    // After the swaps, Storage holds the clip's former arrays, which are released with it.
    delete storage;
    return true;
}

// Judges the values just read, passed as arguments, because the members still hold the clip's
// former state. It has to mirror what FramePair and GetKeys do; a change to how either finds its
// data must be made here too.
bool eAnimationClip::IsDecodable(const Storage& s, int32_t framePeriod, int32_t duration, int numFrames,
                                 int numTracks) const
{
    // Every frame index a time can give lies below numFrames: the times
    // below duration give a pair (f0, f0 + 1), the end of a clip that does
    // not loop gives (f0, f0). The frame index grows with the time, so the
    // largest times are the ones to check, computed as the decoder does.
    if (duration < 0)
        return false;
    if (duration > 0)
    {
        // Eleven frames at a period of 100 span 10 intervals, so a duration of 1000 passes and
        // 1001 fails. The product is taken in 64 bits to avoid overflow. A positive duration thus
        // needs at least two frames.
        if (framePeriod <= 0 || int64_t(duration) > int64_t(numFrames - 1) * framePeriod)
            return false;
        int f0 = 0, f1 = 0;
        float fraction = 0.0f;
        // The integer test above does not cover float rounding. With 3 frames, a period of
        // 67108864 and a duration of 134217728, the last time rounds up to the duration as a
        // float, giving frames 2 and 3, and frame 3 does not exist.
        FramePair(duration - 1, duration, framePeriod, numFrames, true, &f0, &f1, &fraction);
        if (f1 >= numFrames)
            return false;
        // At the end both frames are the same, so checking f0 is enough.
        FramePair(duration, duration, framePeriod, numFrames, false, &f0, &f1, &fraction);
        if (f0 >= numFrames)
            return false;
    }

    // The storage walk over the tracks.
    int64_t rotations = 0, positions = 0, scales = 0;
    bool varying = false;
    const uint8_t* flags = s.trackFlags.GetData();
    for (int i = 0; i < numTracks; ++i)
    {
        const unsigned f = flags[i];
        // An absent track stores nothing in any channel.
        if (f & kTrackAbsent)
            continue;
        // With 30 frames, a varying track and a constant one need 30 + 1 = 31 entries. The bits
        // for channels that are not applied play no part, because such channels still take up
        // storage.
        rotations += (f & kRotationConstant) ? 1 : numFrames;
        positions += (f & kPositionConstant) ? 1 : numFrames;
        varying = varying || !(f & kRotationConstant) || !(f & kPositionConstant);
        if (!(f & kNoScale))
        {
            scales += (f & kScaleConstant) ? 1 : numFrames;
            varying = varying || !(f & kScaleConstant);
        }
    }
    // With no frames a varying channel would count as needing 0 entries, yet the decoder would
    // still read frame 0 of it.
    if (varying && numFrames < 1)
        return false;
    return ChannelHolds(rotations, s.rotationKeys.GetSize(), s.rotationKeyIndices) &&
           ChannelHolds(positions, s.positionKeys.GetSize(), s.positionKeyIndices) &&
           ChannelHolds(scales, s.scaleKeys.GetSize(), s.scaleKeyIndices) &&
           IndicesInRange(s.rotationKeyIndices, s.rotationKeys.GetSize()) &&
           IndicesInRange(s.positionKeyIndices, s.positionKeys.GetSize()) &&
           IndicesInRange(s.scaleKeyIndices, s.scaleKeys.GetSize());
}

void eAnimationClip::AssignCopy(const cBase* source)
{
    // A null source or one of another type leaves the clip unchanged.
    if (!source || !source->IsA(Type()))
        return;
    const eAnimationClip* other = static_cast<const eAnimationClip*>(source);
    cObject::operator=(*other);
    m_duration = other->m_duration;
    m_framePeriod = other->m_framePeriod;
    m_numFrames = other->m_numFrames;
    m_numTracks = other->m_numTracks;
    m_loops = other->m_loops;
    m_keepsPartner = other->m_keepsPartner;
    m_thirdFlag = other->m_thirdFlag;
    m_positionKeyScale = other->m_positionKeyScale;
    m_scaleKeyScale = other->m_scaleKeyScale;
    m_trackFlags = other->m_trackFlags;
    m_rotationKeys = other->m_rotationKeys;
    m_positionKeys = other->m_positionKeys;
    m_scaleKeys = other->m_scaleKeys;
    m_rotationKeyIndices = other->m_rotationKeyIndices;
    m_positionKeyIndices = other->m_positionKeyIndices;
    m_scaleKeyIndices = other->m_scaleKeyIndices;
}

void eAnimationClip::CalcLerpKeys(cTimeValue time, int* frame0, int* frame1, float* fraction) const
{
    // Time must not be negative: the remainder or clamp would keep it negative and give a frame
    // before the first.
    FramePair(time, m_duration, m_framePeriod, m_numFrames, m_loops, frame0, frame1, fraction);
}

void eAnimationClip::CalcRotationKey(unsigned flags, int frame0, int frame1, float fraction,
                                     const eAnimationClipQuat* keys, const unsigned short* indices, mQuat* out)
{
    // Follows the same two storage forms as CalcVec3Key, but blends with Slerp and needs no key
    // scale.
    if (!indices)
    {
        if (flags & kRotationConstant)
        {
            keys[0].Decode(out);
            return;
        }
        mQuat a, b;
        keys[frame0].Decode(&a);
        keys[frame1].Decode(&b);
        out->Slerp(a, b, fraction);
        return;
    }
    if (flags & kRotationConstant)
    {
        keys[indices[0]].Decode(out);
        return;
    }
    const unsigned i0 = indices[frame0];
    const unsigned i1 = indices[frame1];
    if (i0 == i1)
    {
        keys[i0].Decode(out);
        return;
    }
    mQuat a, b;
    keys[i0].Decode(&a);
    keys[i1].Decode(&b);
    out->Slerp(a, b, fraction);
}

void eAnimationClip::CalcPositionKey(unsigned flags, int frame0, int frame1, float fraction, float scale,
                                     const eAnimationClipVec3* keys, const unsigned short* indices, mVec3* out)
{
    // The template argument picks which constant bit of the track flags applies to this channel.
    CalcVec3Key<kPositionConstant>(flags, frame0, frame1, fraction, scale, keys, indices, out);
}

void eAnimationClip::CalcScaleKey(unsigned flags, int frame0, int frame1, float fraction, float scale,
                                  const eAnimationClipVec3* keys, const unsigned short* indices, mVec3* out)
{
    CalcVec3Key<kScaleConstant>(flags, frame0, frame1, fraction, scale, keys, indices, out);
}

void eAnimationClip::DecodeRoot(unsigned flags, const Cursors& at, int frame0, int frame1, float fraction,
                                mVec3* position, mQuat* rotation) const
{
    // The null tests below take an index array without entries to have null data; the cursor then
    // moves the key pointer instead of the index pointer.
    const unsigned short* rotationIndices = m_rotationKeyIndices.GetData();
    const unsigned short* positionIndices = m_positionKeyIndices.GetData();
    CalcPositionKey(flags, frame0, frame1, fraction, m_positionKeyScale,
                    positionIndices ? m_positionKeys.GetData() : m_positionKeys.GetData() + at.position,
                    positionIndices ? positionIndices + at.position : nullptr, position);
    CalcRotationKey(flags, frame0, frame1, fraction,
                    rotationIndices ? m_rotationKeys.GetData() : m_rotationKeys.GetData() + at.rotation,
                    rotationIndices ? rotationIndices + at.rotation : nullptr, rotation);
}

// Gives the root's movement from previousTime to time, not its pose. The displacement is expressed
// relative to the root's orientation at previousTime, so it can be applied from whatever
// orientation the root has by then.
void eAnimationClip::CalcRootMotion(cTimeValue time, cTimeValue previousTime, float weight, unsigned flags,
                                    const Cursors& at, eAnimationClipKey* key) const
{
    key->scaleWeight = 0.0f;
    // Without a previous time there is no movement to measure. The key then says "no motion" with
    // full weight, whatever weight was passed in.
    if (previousTime < 0)
    {
        key->position = mVec3::Zero();
        key->rotation = mQuat::Identity();
        key->positionWeight = 1.0f;
        key->rotationWeight = 1.0f;
        return;
    }
    int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    float aFraction = 0.0f, bFraction = 0.0f;
    CalcLerpKeys(previousTime, &a0, &a1, &aFraction);
    CalcLerpKeys(time, &b0, &b1, &bFraction);
    mVec3 pA, pB;
    mQuat qA, qB;
    DecodeRoot(flags, at, a0, a1, aFraction, &pA, &qA);
    DecodeRoot(flags, at, b0, b1, bFraction, &pB, &qB);
    // Inverted as a copy, because qA itself is still needed for the basis at the end.
    mQuat qAInverse = qA;
    qAInverse.Inverse();

    mVec3 d;
    mQuat q;
    // A wrap is recognised by the frame number going down, such as from 8 to 2. One wrap is
    // accounted for; further whole loops between the two times add nothing.
    if (b0 >= a0)
    {
        d.Sub(pB, pA);
        q.Mult(qB, qAInverse);
    }
    else
    {
        // The clip wrapped: the motion to its last frame, then the motion
        // from its first.
        const int last = m_numFrames - 1;
        mVec3 p0, pL;
        mQuat q0, qL;
        DecodeRoot(flags, at, 0, 0, 0.0f, &p0, &q0);
        DecodeRoot(flags, at, last, last, 0.0f, &pL, &qL);
        mVec3 toEnd;
        // If x runs from 0 to 10 over the clip, going from 8 on to 2 gives (10 - 8) + (2 - 0) = 4
        // rather than -6.
        toEnd.Sub(pL, pA);
        d.Sub(pB, p0);
        d.Add(toEnd);
        mQuat q0Inverse = q0;
        q0Inverse.Inverse();
        mQuat endPart, startPart;
        // Rotations follow the same split, with a product by an inverse in place of each
        // difference and a product in place of the sum.
        endPart.Mult(qL, qAInverse);
        startPart.Mult(qB, q0Inverse);
        q.Mult(endPart, startPart);
    }
    mBasis basis;
    basis.SetQuat(qA);
    // Turns the displacement from the clip's space into the space of the previous orientation.
    key->position.XformInv(d, basis);
    key->rotation = q;
    key->positionWeight = weight;
    key->rotationWeight = weight;
}

// Keys are indexed by node number, not from firstNode, so the array must have room for endNode
// entries. Nodes below firstNode, absent tracks and nodes past the last track get zero weights.
void eAnimationClip::GetKeys(cTimeValue time, cTimeValue previousTime, float weight, int firstNode, int endNode,
                             eAnimationClipKey* keys) const
{
    int frame0 = 0, frame1 = 0;
    float fraction = 0.0f;
    CalcLerpKeys(time, &frame0, &frame1, &fraction);

    const uint8_t* flags = m_trackFlags.GetData();
    const eAnimationClipQuat* rotationKeys = m_rotationKeys.GetData();
    const eAnimationClipVec3* positionKeys = m_positionKeys.GetData();
    const eAnimationClipVec3* scaleKeys = m_scaleKeys.GetData();
    const unsigned short* rotationIndices = m_rotationKeyIndices.GetData();
    const unsigned short* positionIndices = m_positionKeyIndices.GetData();
    const unsigned short* scaleIndices = m_scaleKeyIndices.GetData();
    const int numFrames = m_numFrames;
    // Flags exist for the clip's own tracks, so the walk stops there even if more nodes are asked
    // for.
    const int tracks = std::min<int>(endNode, m_numTracks);

    Cursors at;
    int i = 0;
    for (; i < tracks; ++i)
    {
        eAnimationClipKey& k = keys[i];
        const unsigned f = flags[i];
        if (f & kTrackAbsent)
        {
            // Skips the cursor steps at the bottom of the loop, which is right because an absent
            // track has no stored entries.
            k.ClearWeights();
            continue;
        }
        // The walk starts at track 0 even when firstNode is higher, since the cursors must still
        // pass the storage of the earlier tracks.
        if (i < firstNode)
        {
            k.ClearWeights();
        }
        else if (i == 0)
        {
            // Track 0 does not look at the "not applied" bits, and its scale weight is 0.
            CalcRootMotion(time, previousTime, weight, f, at, &k);
        }
        else
        {
            if (f & kPositionNotApplied)
            {
                // The position itself is left as it was, so a reader of the key must look at the
                // weight first. The rotation and scale below work the same way.
                k.positionWeight = 0.0f;
            }
            else
            {
                CalcPositionKey(f, frame0, frame1, fraction, m_positionKeyScale,
                                positionIndices ? positionKeys : positionKeys + at.position,
                                positionIndices ? positionIndices + at.position : nullptr, &k.position);
                k.positionWeight = weight;
            }
            if (f & kRotationNotApplied)
            {
                k.rotationWeight = 0.0f;
            }
            else
            {
                CalcRotationKey(f, frame0, frame1, fraction,
                                rotationIndices ? rotationKeys : rotationKeys + at.rotation,
                                rotationIndices ? rotationIndices + at.rotation : nullptr, &k.rotation);
                k.rotationWeight = weight;
            }
            // Both bits give no scale here but differ in storage: a scale that is not applied
            // still has entries to step over, while kNoScale has none.
            if (f & (kScaleNotApplied | kNoScale))
            {
                k.scaleWeight = 0.0f;
            }
            else
            {
                CalcScaleKey(f, frame0, frame1, fraction, m_scaleKeyScale,
                             scaleIndices ? scaleKeys : scaleKeys + at.scale,
                             scaleIndices ? scaleIndices + at.scale : nullptr, &k.scale);
                k.scaleWeight = weight;
            }
        }
        // These steps must match the counts in IsDecodable, or later tracks would read the wrong
        // keys. With 30 frames, a track of varying rotation and constant position moves the
        // rotation cursor by 30 and the position cursor by 1.
        at.rotation += (f & kRotationConstant) ? 1 : numFrames;
        at.position += (f & kPositionConstant) ? 1 : numFrames;
        if (!(f & kNoScale))
            at.scale += (f & kScaleConstant) ? 1 : numFrames;
    }
    // Nodes the clip has no track for must not keep weights from an earlier use of the array.
    for (; i < endNode; ++i)
        keys[i].ClearWeights();
}
