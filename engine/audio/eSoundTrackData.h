#pragma once
// A sample track of a sound effect: the sample it plays and its distance,
// panning and attenuation settings, each of which may replace the effect's
// (the flags tell which).
#include "core/cHandle.h"
#include "engine/audio/eSoundEnum.h"
#include "engine/audio/eSoundTrack.h"

#include <cstdint>

class eSoundData;

class eSoundTrackData : public eSoundTrack
{
    C_REFLECTED_CLASS(eSoundTrackData, eSoundTrack)
public:
    static constexpr unsigned kVersion = 10;
    static constexpr unsigned kOldestVersion = 2;

    // Which of the effect's settings the track replaces with its own.
    static constexpr uint32_t kFlagMinDistance = 0x02;
    static constexpr uint32_t kFlagMaxDistance = 0x04;
    static constexpr uint32_t kFlagAttenuation = 0x08;
    static constexpr uint32_t kFlagHeadings = 0x10;
    static constexpr uint32_t kFlagDistances = 0x20;
    static constexpr uint32_t kFlagCentre = 0x40;

    enum eRoutingMode : int32_t
    {
        kRoutePanned = 0,
        kRouteLowFrequencyOnly = 1, // other values pan as 0 does
    };

    explicit eSoundTrackData(cBase* owner = nullptr) : eSoundTrack(owner) {}
    ~eSoundTrackData() override = default;

    // An outer block of version 2 to 10 holding the track block, then the
    // fields of its version; older versions are converted (centre, channel
    // positions, relative distances). Then Reset without a full reset. A
    // block of another version, a failing track block or counts the block
    // cannot hold skip the block whole and leave the track as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Fits the channel lists to the sample: emptied when the sample does not
    // resolve or the track does not replace them; otherwise one entry per
    // sample channel (new ones 0), and a stereo sample whose heading list
    // changed size gets 45 and -45.
    void Reset(cMemPool* pool, bool) override;
    // The sample's name (see cHandle::GetName).
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // 1 for a streamed sample that resolves, else 0.
    float GetStreamedStatus() const override;
    // The sample's length in whole ticks; 0 when it does not resolve.
    cTimeValue GetLengthEstimate() const override;

    cHandleT<eSoundData> m_sample;
    uint32_t m_flags = 0;
    eRoutingMode m_eRoutingMode = kRoutePanned;
    float m_fCentre = 0.0f;
    float m_fLowFrequencyLevel = 0.0f;
    float m_fMinDistance = 5.0f;
    float m_fMaxDistance = 50.0f;
    eSoundEnum::eAttenuationCurve m_eAttenuation = eSoundEnum::kLinear;
    cArray<float> m_channelHeadings;
    cArray<float> m_channelDistances;
    int32_t m_nRelative = 1;
};
