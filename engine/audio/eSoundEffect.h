#pragma once
// A stored sound effect ("SoundEffects", "sfx"): what emitters play. It
// holds its tracks (samples and nested effects), the rule by which tracks
// are chosen, its sound group, its script parameters with their defaults and
// glide times, the graphs applied to its tracks, its distance and panning
// settings and the positions of the sample channels around the emitter.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSoundEnum.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundTrack.h"
#include "engine/config/eConfigBase.h"

#include <cstdint>

class eSoundGroup;

class eSoundEffect : public cObject
{
    C_REFLECTED_CLASS(eSoundEffect, cObject)
public:
    static constexpr unsigned kVersion = 14;
    // An emitter holds this many script parameters.
    static constexpr int kMaxParameters = 10;

    // Flag bits.
    static constexpr uint32_t kFlagLoop = 0x1;
    static constexpr uint32_t kFlag2D = 0x2;             // not positioned: no doppler, relative distances
    static constexpr uint32_t kFlagBypassReverb = 0x4;
    static constexpr uint32_t kFlagRandomInput = 0x10000000; // a bound graph reads the random input (set by Reset)

    enum ePlayMode : int32_t
    {
        kSequential = 0,
        kRandom = 1, // never the same track twice in a row
        kAll = 2,
    };

    explicit eSoundEffect(cBase* owner = nullptr) : cObject(owner) {}
    ~eSoundEffect() override;

    // One block of version 1 to 14 (older versions converted: flags, glide
    // times in seconds, channel positions, relative distances). Tracks of a
    // type that is not known, or whose own block is refused, are passed over
    // and leave an empty slot. A block of another version, one cut short, a
    // count the block cannot hold, or more parameters than an emitter holds
    // skips the block whole and leaves the effect as it was. Does not Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // Resets the tracks and bound graphs in full, notes whether a bound graph
    // reads the random input, forgets the last random pick, forces relative
    // distances for a 2-D effect and caps relative distances at 1.
    void Reset(cMemPool* pool, bool) override;
    // Every field; tracks and graph bindings are copied as new objects.
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // How long the effect plays: in sequential mode the sum of its tracks'
    // estimates, otherwise the longest of them.
    cTimeValue GetLengthEstimate() const { return EstimateLength(0); }
    // The mean streaming status of the present tracks; 0 without tracks.
    float QueryStreamedStatus() const { return StreamedStatus(0); }
    // The same for an effect that lies depth effects below the first one
    // walked (nested effects deeper than eSoundTrack::kMaxNesting count 0).
    cTimeValue EstimateLength(int depth) const;
    float StreamedStatus(int depth) const;

    uint32_t m_flags = 0;
    cHandleT<eSoundGroup> m_group;
    cBaseArrayT<eSoundTrack> m_tracks{this};
    ePlayMode m_ePlayMode = kRandom;
    eConfigBase::eAudioDopplerPref m_eDopplerLevel = static_cast<eConfigBase::eAudioDopplerPref>(1);
    cArray<float> m_parameterDefaults;
    cArray<cTimeValue> m_parameterGlideTimes;
    cBaseArrayT<eSoundGraphConfig> m_graphConfigs{this};
    float m_fMinDistance = 5.0f;
    float m_fMaxDistance = 50.0f;
    float m_fCentre = 0.0f;
    eSoundEnum::eAttenuationCurve m_eAttenuation = eSoundEnum::kLinear;
    int32_t m_nLastRandomPick = 0; // run time only
    cArray<float> m_channelHeadings;
    cArray<float> m_channelDistances;
    int32_t m_nRelative = 1;
};
