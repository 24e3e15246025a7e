#pragma once
// A playing sound effect is a tree of track instances hanging from its
// emitter. The root is an effect instance inside the emitter; an effect
// instance starts the tracks of its effect that the play mode selects, one
// child per started track: another effect instance for a track that nests an
// effect, a data instance for a track that plays a sample. Data instances are
// the leaves and the only instances that hold mixer channels.
//
// Every instance runs the same states (stopped, starting while it waits for
// its delay, playing, releasing) on its own timing. Each audio frame the
// emitter walks the tree twice: Update advances time and starts, re-selects
// or ends tracks; Cull decides audibility by distance and hands the control
// block down, so audible leaves hold a channel and inaudible ones give it
// back while their timing runs on. A leaf that is heard again begins its
// sample where its timing has reached.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/audio/eSoundEnum.h"
#include "engine/audio/eSoundTrackData.h"

#include <cstddef>
#include <cstdint>

class cInStream;
class cMemPool;
class cOutStream;
class eSound;
class eSoundControls;
class eDataGraphObject;
class eSoundData;
class eSoundEffect;
class eSoundGraph;
class eSoundTrack;
class eSoundTrackData;
class eSoundTrackEffectInstance;
struct mOCS;

class eSoundTrackInstance
{
public:
    enum eState : int32_t
    {
        kStopped = 0,
        kStarting = 1, // waiting for its start delay
        kPlaying = 2,
        kReleasing = 3,
    };
    enum eTrackType : int32_t
    {
        kEffectInstance = 0,
        kDataInstance = 1,
    };
    static constexpr uint32_t kFlagAudible = 0x1;     // set by the last Cull
    static constexpr uint32_t kFlagRadiusStale = 0x2; // the cached cull radius must be recomputed

    // Joins the tail of the parent's child ring and marks the cull radius of
    // itself and every ancestor stale.
    eSoundTrackInstance(eSound* emitter, eSoundTrackEffectInstance* parent, int index, const eSoundTrack* track);
    eSoundTrackInstance(const eSoundTrackInstance&) = delete;
    eSoundTrackInstance& operator=(const eSoundTrackInstance&) = delete;
    // Leaves the parent's child ring.
    virtual ~eSoundTrackInstance();

    virtual int GetTrackType() const = 0;
    // Advances the timing by dt with the pitch of the level above.
    virtual void Update(cTimeValue dt, float pitch) = 0;
    virtual void Play(cTimeValue startOffset) = 0;
    // Immediate: ends at once; otherwise a playing instance releases.
    virtual void Stop(bool immediate) = 0;
    // Gives back every channel of the subtree at once.
    virtual void StopHardwareSound() = 0;
    // Audibility and control blocks; parent null at the root.
    virtual void Cull(int listeners, const mOCS* frames, const eSoundControls* parent) = 0;
    virtual void CullInaudible() = 0;
    // The save record: flags, state and timing.
    virtual void Write(cOutStream& stream) const;
    virtual bool Read(cInStream& stream);
    virtual float GetCullRadius() = 0;
    // Maps the block onto the outputs for the listeners.
    virtual void CalcMapping(int listeners, const mOCS* frames, eSoundControls* controls) const = 0;

    // The track this instance plays: entry index of the parent's effect;
    // null at the root, when the parent's effect is gone or the index lies
    // outside its list.
    const eSoundTrack* GetTrack() const;
    // The effect of the parent, null at the root or when it is gone.
    const eSoundEffect* GetParentEffect() const;
    // The time rate of the instance's play time: the given pitch times the
    // pitch and pitch-ratio curves that apply now (a semitone curve only
    // ever raises it), kept in 0.125 .. 4 below the root.
    float ComputePitch(float pitch) const;
    // Refines the block of the level above for this instance (its track's
    // volume and the effect's sound graphs), then maps it.
    void ComputeControls(int listeners, const mOCS* frames, eSoundControls& controls);
    // The input x of graph for graph binding index config: 1 when the graph
    // does not apply now (release-only while not releasing), else 0.
    int GraphHelper_DetermineX(float& x, const eSoundGraph*& graph, int config) const;
    // The graph of binding i of effect when it applies to this instance and
    // its curve resolves (the curve in curve), else null.
    const eSoundGraph* GetAppliedGraph(const eSoundEffect* effect, int i, const eDataGraphObject*& curve) const;

    bool IsAudible() const { return (m_flags & kFlagAudible) != 0; }
    eState GetState() const { return static_cast<eState>(m_nState); }

    // Children come from the mixer's instance pool; null when it is full.
    static void* operator new(std::size_t size, cMemPool* pool) noexcept;
    static void operator delete(void* p, cMemPool*) noexcept;
    static void operator delete(void* p) noexcept;

    uint32_t m_flags = kFlagRadiusStale;
    eSound* m_pEmitter;
    eSoundTrackEffectInstance* m_pParent;
    int32_t m_nState = kStopped;
    cTimeValue m_startDelay;
    cTimeValue m_elapsed;
    float m_fPlayTime = 0.0f; // seconds, scaled by pitch
    cTimeValue m_startOffset;
    cTimeValue m_releaseTime;
    int32_t m_nIndex;
    bool m_bReleaseSilent = false;
    float m_fCullRadius = 0.0f;
    eSoundTrackInstance* m_pPrevSibling = nullptr;
    eSoundTrackInstance* m_pNextSibling = nullptr;
};

class eSoundTrackEffectInstance : public eSoundTrackInstance
{
public:
    static constexpr int kNumRandomValues = 12;

    // A root (no parent, no track) or the instance of a nested-effect track,
    // which plays the track's effect.
    eSoundTrackEffectInstance(eSound* emitter, eSoundTrackEffectInstance* parent, int index,
                              const eSoundTrack* track);
    // Deletes the children.
    ~eSoundTrackEffectInstance() override;

    int GetTrackType() const override { return kEffectInstance; }
    void Update(cTimeValue dt, float pitch) override;
    void Play(cTimeValue startOffset) override;
    void Stop(bool immediate) override;
    void StopHardwareSound() override;
    void Cull(int listeners, const mOCS* frames, const eSoundControls* parent) override;
    void CullInaudible() override;
    // The base record, the effect and, when it resolves, the random values
    // and every child's index, kind and record.
    void Write(cOutStream& stream) const override;
    // False for a child naming no track of the effect, a track of neither
    // kind, or effects nested deeper than a tree may go; the stream cannot
    // be read on after that.
    bool Read(cInStream& stream) override;
    float GetCullRadius() override;
    void CalcMapping(int, const mOCS*, eSoundControls*) const override {}

    // The bit mask of the tracks to start after previous (-1: the first
    // selection) by the effect's play mode.
    uint32_t SelectTracksToPlay(const eSoundEffect* effect, int previous) const;
    // The starting-state step.
    void UpdateStarting(cTimeValue dt, const eSoundEffect* effect, float pitch);
    // How many effect instances lie above this one.
    int GetDepth() const;

    cHandleT<eSoundEffect> m_effect;
    eSoundTrackInstance* m_pFirstChild = nullptr;
    float m_randomValues[kNumRandomValues] = {};
    uint32_t m_trackMask = 0xFFFFFFFFu;

private:
    bool ReadTree(cInStream& stream, int depth);
    // Creates the instance of track i (null when the track gets none) and
    // plays it from the start offset; the number started.
    int StartTracks(uint32_t mask, const eSoundEffect* effect);
    eSoundTrackInstance* CreateChild(int index, const eSoundEffect* effect);
    void DeleteChildren();
    void DrawRandomValues();
    bool AllChildrenStopped() const;
    void UpdateChildren(cTimeValue dt, float pitch);
};

class eSoundTrackDataInstance : public eSoundTrackInstance
{
public:
    eSoundTrackDataInstance(eSound* emitter, eSoundTrackEffectInstance* parent, int index, const eSoundTrack* track)
        : eSoundTrackInstance(emitter, parent, index, track)
    {
    }
    ~eSoundTrackDataInstance() override;

    int GetTrackType() const override { return kDataInstance; }
    void Update(cTimeValue dt, float pitch) override;
    void Play(cTimeValue startOffset) override;
    void Stop(bool immediate) override;
    void StopHardwareSound() override;
    void Cull(int listeners, const mOCS* frames, const eSoundControls* parent) override;
    void CullInaudible() override;
    float GetCullRadius() override;
    // Places every sample channel around the listeners: fills its matrix
    // row with the loudest listener's gains; then the room routing of the
    // nearest listener and the doppler pitch ratio.
    void CalcMapping(int listeners, const mOCS* frames, eSoundControls* controls) const override;
    // Raises the six entries of row for one listener: distance and heading
    // (degrees, positive to the left) of the channel, the distance range,
    // routing, centre, low-frequency level and attenuation curve.
    void CalcPanning(float distance, float heading, float minDistance, float maxDistance,
                     eSoundTrackData::eRoutingMode routing, float centre, float lowFrequency,
                     eSoundEnum::eAttenuationCurve curve, float* row) const;

    // Per output: heading, and the angles over which the gain falls to 0
    // toward negative and positive differences.
    static const float fChannelHeadings[6];
    static const float fChannelMinDelta[6];
    static const float fChannelMaxDelta[6];
    // The row scale by the sample's channel count (0 .. 6).
    static const float fChannelVolumeScales[7];

    // The playing-state step.
    void UpdatePlaying();
    // The distance of sample channel c from the emitter.
    float GetOffsetDist(int channel) const;
    // The longest release-only volume curve over time that applies to the
    // track.
    cTimeValue GetReleaseTime() const;
    const eSoundTrackData* GetDataTrack() const;

    int32_t m_nChannel = -1; // the mixer channel held, -1 none
};
