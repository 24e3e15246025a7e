#pragma once
// A track that plays another sound effect.
#include "core/cHandle.h"
#include "engine/audio/eSoundTrack.h"

class eSoundEffect;

class eSoundTrackEffect : public eSoundTrack
{
    C_REFLECTED_CLASS(eSoundTrackEffect, eSoundTrack)
public:
    static constexpr unsigned kVersion = 1;

    explicit eSoundTrackEffect(cBase* owner = nullptr) : eSoundTrack(owner) {}
    ~eSoundTrackEffect() override = default;

    // An outer block of version 1: the track block, then the nested effect.
    // Another version, a failing track block or a block cut short skip the
    // block whole and leave the track as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // The nested effect's name (see cHandle::GetName).
    void GetName(char* out) const override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The nested effect's streaming status; 0 when it does not resolve.
    float GetStreamedStatus() const override { return StreamedStatus(0); }
    // The nested effect's estimate; 0 when it does not resolve.
    cTimeValue GetLengthEstimate() const override { return EstimateLength(0); }

    // The same for a track of an effect that lies depth effects below the
    // first one walked; 0 when the nested effect would lie deeper than
    // kMaxNesting.
    float StreamedStatus(int depth) const;
    cTimeValue EstimateLength(int depth) const;

    cHandleT<eSoundEffect> m_effect;
};
