/*
 * Decodes animation clips independently of the engine's own decoder, so that speed and results can
 * be compared. EigenClip reads the clip's key arrays in place, so the clip must outlive it. Decode
 * turns a time into two frames and a fraction, interpolates the tracks between them and writes one
 * EigenKey per track. BlendEigen then mixes two such sets in place, and KeyDifference reduces the
 * gap to our keys to one number.
 */
#pragma once
// The animation peer of the benchmarks: a clip's quantised keys decoded
// with Eigen (16-bit integers to floats, Quaternionf::slerp, linear
// vectors), pairwise blends, and how far a set of our keys lies from the
// peer's.
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationClipKey.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct EigenKey
{
    Eigen::Vector3f position;
    Eigen::Quaternionf rotation;
    Eigen::Vector3f scale;
};

// A clip's quantised data as the peer reads it: through index arrays, its
// own (every track's every frame, constant channels repeated) when the clip
// stores its keys track after track.
struct EigenClip
{
    const eAnimationClipQuat* rotations;
    const eAnimationClipVec3* positions;
    const eAnimationClipVec3* scales;
    // These point either into the clip's own index arrays or into the vectors below. Rotation and
    // position indices are laid out as track * frames + frame; scales have one index per track.
    const unsigned short* rotationIndices;
    const unsigned short* positionIndices;
    const unsigned short* scaleIndices;
    int tracks, frames, framePeriod, duration;
    float positionScale, scaleScale;
    std::vector<unsigned short> m_rotationIndices, m_positionIndices, m_scaleIndices;

    explicit EigenClip(const eAnimationClip& c)
        : rotations(c.GetRotationKeys().GetData()), positions(c.GetPositionKeys().GetData()),
          scales(c.GetScaleKeys().GetData()), rotationIndices(c.GetRotationKeyIndices().GetData()),
          positionIndices(c.GetPositionKeyIndices().GetData()), scaleIndices(c.GetScaleKeyIndices().GetData()),
          tracks(c.GetNumTracks()), frames(c.GetNumFrames()), framePeriod(c.GetFramePeriod()),
          duration(c.GetDuration()), positionScale(c.GetPositionKeyScale()), scaleScale(c.GetScaleKeyScale())
    {
        // The clip's own indices serve when they are complete; missing scale indices don't matter
        // if there are no scales. Otherwise all three arrays are built from the track flags.
        if (rotationIndices && positionIndices && (scaleIndices || !scales))
            return;
        const uint8_t* flags = c.GetTrackFlags().GetData();
        // Running offsets of the current track's first key in each key array.
        int rotation = 0, position = 0, scale = 0;
        for (int t = 0; t < tracks; ++t)
        {
            const unsigned f = flags[t];
            for (int k = 0; k < frames; ++k)
            {
                // A constant channel stores one key, repeated here for every frame. With 3 frames,
                // a constant track followed by a changing one gives 0, 0, 0, 1, 2, 3.
                m_rotationIndices.push_back(static_cast<unsigned short>(
                    rotation + ((f & eAnimationClip::kRotationConstant) ? 0 : k)));
                m_positionIndices.push_back(static_cast<unsigned short>(
                    position + ((f & eAnimationClip::kPositionConstant) ? 0 : k)));
            }
            // One index is enough, since Decode takes a single scale per track and doesn't
            // interpolate it.
            m_scaleIndices.push_back(static_cast<unsigned short>(scale));
            rotation += (f & eAnimationClip::kRotationConstant) ? 1 : frames;
            position += (f & eAnimationClip::kPositionConstant) ? 1 : frames;
            if (!(f & eAnimationClip::kNoScale))
                scale += (f & eAnimationClip::kScaleConstant) ? 1 : frames;
        }
        // Set after the loops, because push_back may move the vectors' storage while they grow.
        rotationIndices = m_rotationIndices.data();
        positionIndices = m_positionIndices.data();
        scaleIndices = m_scaleIndices.data();
    }
    // A copy's index pointers would still refer to the source's vectors. Moving is fine: a moved
    // vector keeps its storage, so the pointers stay valid.
    EigenClip(const EigenClip&) = delete;
    EigenClip& operator=(const EigenClip&) = delete;
    EigenClip(EigenClip&&) noexcept = default;

    static Eigen::Quaternionf Quat(const eAnimationClipQuat& k)
    {
        // A stored 16384 is 1.0 and 8192 is 0.5. Eigen's constructor takes w first.
        constexpr float u = 1.0f / 16384.0f;
        return Eigen::Quaternionf(k.w * u, k.x * u, k.y * u, k.z * u);
    }
    static Eigen::Vector3f Vec(const eAnimationClipVec3& k, float s)
    {
        return Eigen::Vector3f(k.x * s, k.y * s, k.z * s);
    }

    // Finds the frames on both sides of time and how far it lies between them. With duration 400
    // and period 40, time 450 wraps to 50, which is 1.25 periods: frames 1 and 2, fraction 0.25.
    // Time must not be negative, duration and period must not be zero, and f1 is not clamped, so
    // the track needs a key there.
    void Frames(int time, int* f0, int* f1, float* fraction) const
    {
        const int t = time % duration;
        const float h = static_cast<float>(t) / static_cast<float>(framePeriod);
        *f0 = static_cast<int>(h);
        *f1 = *f0 + 1;
        *fraction = h - static_cast<float>(*f0);
    }

    // Interpolates one track between two frames: slerp for the rotation, a straight line for the
    // position. Passing the same frame twice with fraction 0 gives that frame's key.
    void Track(int track, int f0, int f1, float fraction, Eigen::Vector3f* p, Eigen::Quaternionf* q) const
    {
        const int base = track * frames;
        *q = Quat(rotations[rotationIndices[base + f0]]).slerp(fraction, Quat(rotations[rotationIndices[base + f1]]));
        const Eigen::Vector3f a = Vec(positions[positionIndices[base + f0]], positionScale);
        const Eigen::Vector3f b = Vec(positions[positionIndices[base + f1]], positionScale);
        *p = a + fraction * (b - a);
    }

    // Tracks first .. end - 1 at time; with first 0, track 0 gives the motion
    // since previous.
    void Decode(int time, int previous, int first, int end, EigenKey* out) const
    {
        int f0, f1;
        float fraction;
        Frames(time, &f0, &f1, &fraction);
        for (int t = first; t < end; ++t)
        {
            // Indexed by track, not from first, so out needs room for end keys.
            EigenKey& k = out[t];
            // A clip without scale keys gets unit scale.
            k.scale = scales ? Vec(scales[scaleIndices[t]], scaleScale) : Eigen::Vector3f::Ones();
            if (t > 0)
            {
                Track(t, f0, f1, fraction, &k.position, &k.rotation);
                continue;
            }
            int a0, a1;
            float aFraction;
            Frames(previous, &a0, &a1, &aFraction);
            Eigen::Vector3f pA, pB;
            Eigen::Quaternionf qA, qB;
            Track(0, a0, a1, aFraction, &pA, &qA);
            Track(0, f0, f1, fraction, &pB, &qB);
            Eigen::Vector3f d;
            Eigen::Quaternionf q;
            // A frame number no lower than the previous one is taken as no loop, and the motion is
            // the plain difference of the two poses.
            if (f0 >= a0)
            {
                d = pB - pA;
                q = qB * qA.conjugate();
            }
            else
            {
                // The clip has looped, so the motion is the rest of the old pass plus the start of
                // the new one. If x runs from 0 to 10, going from 9 to 2 gives (2 - 0) + (10 - 9)
                // = 3, not -7.
                Eigen::Vector3f p0, pL;
                Eigen::Quaternionf q0, qL;
                Track(0, 0, 0, 0.0f, &p0, &q0);
                Track(0, frames - 1, frames - 1, 0.0f, &pL, &qL);
                d = (pB - p0) + (pL - pA);
                q = (qL * qA.conjugate()) * (qB * q0.conjugate());
            }
            // Turns the step from clip space into the space of the previous pose. The conjugate is
            // the inverse because the rotations have unit length.
            k.position = qA.conjugate() * d;
            k.rotation = q;
        }
    }
};

// Moves keys towards other by fraction: 0 leaves them as they are, 1 reaches other. Both arrays
// are indexed by track over [first, end).
inline void BlendEigen(int first, int end, EigenKey* keys, const EigenKey* other, float fraction)
{
    for (int i = first; i < end; ++i)
    {
        keys[i].position += fraction * (other[i].position - keys[i].position);
        keys[i].rotation = keys[i].rotation.slerp(fraction, other[i].rotation);
        keys[i].scale += fraction * (other[i].scale - keys[i].scale);
    }
}

// The largest disagreement between our keys and the peer's over [first,
// end): positions and scales by component, rotations as 1 - |cos| of the
// angle between the two (normalised, so that q and -q agree).
inline float KeyDifference(const eAnimationClipKey* ours, const EigenKey* peer, int first, int end)
{
    // An empty range gives 0.
    float worst = 0.0f;
    for (int i = first; i < end; ++i)
    {
        const eAnimationClipKey& a = ours[i];
        const EigenKey& b = peer[i];
        const float d[6] = {a.position.x - b.position.x(), a.position.y - b.position.y(), a.position.z - b.position.z(),
                            a.scale.x - b.scale.x(),       a.scale.y - b.scale.y(),       a.scale.z - b.scale.z()};
        for (float v : d)
            worst = std::max(worst, std::fabs(v));
        const Eigen::Quaternionf qa =
            Eigen::Quaternionf(a.rotation.w, a.rotation.x, a.rotation.y, a.rotation.z).normalized();
        // The dot product is the cosine of half the turn between the rotations, so being 90
        // degrees apart counts as 1 - 0.707 = 0.293.
        worst = std::max(worst, 1.0f - std::fabs(qa.dot(b.rotation.normalized())));
    }
    return worst;
}

