/*
 * Plays a sound effect for an emitter as a tree: inner nodes run an effect and choose which of its
 * tracks sound, leaves play one sample on a mixer channel. Play and Update move a node through
 * starting, playing, releasing and stopped, handing time and pitch from parent to child. Cull is a
 * separate walk that decides what can be heard, builds volume, pitch and panning on the way down
 * and begins or updates the leaf's channel. Siblings form a ring that hangs from the parent, and
 * cull radii are cached behind a stale flag. Write and Read save and rebuild the tree.
 */
#include "engine/audio/eSoundTrackInstance.h"

#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "core/cSaturate.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eAudioChannel.h"
#include "engine/audio/eAudioRoomInstance.h"
#include "engine/audio/eListener.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundControls.h"
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "engine/graph/eDataGraphObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// Dividing by 2^32 scales an unsigned 32-bit draw into the unit range, so 2^31 gives 0.5. The
// division runs in double because a float cannot hold all such integers exactly.
float DrawUnit()
{
    return static_cast<float>(static_cast<double>(cIRand()) / 4294967296.0);
}

float SquaredDistance(const mVec3& a, const mVec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Turns a stored channel index into a pointer. An index of -1, one past the table or a table that
// is not there gives null, which callers read as having no channel.
eAudioChannel* ChannelAt(int index)
{
    return eAudio::s_channels && index >= 0 && index < eAudio::s_nChannels ? &eAudio::s_channels[index] : nullptr;
}
} // namespace

// ---- eSoundTrackInstance ----

eSoundTrackInstance::eSoundTrackInstance(eSound* emitter, eSoundTrackEffectInstance* parent, int index,
                                         const eSoundTrack* track)
    : m_pEmitter(emitter), m_pParent(parent), m_startDelay(track ? track->m_startDelay : cTimeValue(0)),
      m_nIndex(index)
{
    // The siblings form a circular, doubly linked ring, so the last child is the first one's
    // previous and appending needs no walk. With A and B in the ring, a new C goes between B and
    // A.
    if (parent)
    {
        if (eSoundTrackInstance* first = parent->m_pFirstChild)
        {
            eSoundTrackInstance* last = first->m_pPrevSibling;
            m_pNextSibling = first;
            m_pPrevSibling = last;
            last->m_pNextSibling = this;
            first->m_pPrevSibling = this;
        }
        else
        {
            // A lone child points at itself both ways; the walks that run until they meet the
            // first child again rely on this.
            parent->m_pFirstChild = this;
            m_pNextSibling = this;
            m_pPrevSibling = this;
        }
    }
    // The new node may reach farther than the radii cached above it, so the ancestors up to the
    // root must work theirs out again.
    for (eSoundTrackInstance* up = parent; up; up = up->m_pParent)
        up->m_flags |= kFlagRadiusStale;
}

// Unlinks the node from its parent's ring and moves the parent's first child on if it was this
// one. A node without a parent was never linked and has nothing to undo.
eSoundTrackInstance::~eSoundTrackInstance()
{
    if (!m_pParent || !m_pNextSibling)
        return;
    if (m_pNextSibling == this)
        m_pParent->m_pFirstChild = nullptr;
    else
    {
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
        if (m_pParent->m_pFirstChild == this)
            m_pParent->m_pFirstChild = m_pNextSibling;
    }
    m_pNextSibling = m_pPrevSibling = nullptr;
}

// Because this is noexcept, a null from the pool makes the new expression skip the constructor and
// yield null; StartTracks and ReadTree test for that.
void* eSoundTrackInstance::operator new(std::size_t size, cMemPool* pool) noexcept
{
    return ::operator new(size, pool);
}

// The form that matches new (pool); the language calls it if a constructor throws during such an
// expression. An ordinary delete goes through the one below.
void eSoundTrackInstance::operator delete(void* p, cMemPool*) noexcept
{
    cMemPool::FreePtr(p);
}

void eSoundTrackInstance::operator delete(void* p) noexcept
{
    cMemPool::FreePtr(p);
}

// The effect whose track this node plays. A root has no parent and gets null, even while it runs
// an effect of its own.
const eSoundEffect* eSoundTrackInstance::GetParentEffect() const
{
    return m_pParent ? m_pParent->m_effect.Get() : nullptr;
}

// Looks the track up on each call instead of keeping a pointer, so an effect that no longer
// resolves, or whose list has become shorter than the index, gives null.
const eSoundTrack* eSoundTrackInstance::GetTrack() const
{
    const eSoundEffect* effect = GetParentEffect();
    if (!effect || m_nIndex < 0 || m_nIndex >= effect->m_tracks.GetSize())
        return nullptr;
    return effect->m_tracks[m_nIndex];
}

// Gives graph i if its binding covers this track and both the graph and its curve resolve. On a
// null result curve is null as well. The caller keeps i within m_graphConfigs, as it is not
// checked here.
const eSoundGraph* eSoundTrackInstance::GetAppliedGraph(const eSoundEffect* effect, int i,
                                                         const eDataGraphObject*& curve) const
{
    curve = nullptr;
    const eSoundGraphConfig* config = effect->m_graphConfigs[i];
    if (!config || !config->AppliesTo(m_nIndex))
        return nullptr;
    const eSoundGraph* graph = config->m_graph.Get();
    curve = graph ? graph->m_curve.Get() : nullptr;
    return curve ? graph : nullptr;
}

// Finds the x at which a graph's curve is read. Returns 1, with x not set, when the graph does not
// act now, which is a release-only graph outside the release; otherwise 0. An input that no branch
// handles reads as 0.
int eSoundTrackInstance::GraphHelper_DetermineX(float& x, const eSoundGraph*& graph, int config) const
{
    const bool releaseOnly = (graph->m_flags & eSoundGraph::kFlagReleaseOnly) != 0;
    if (releaseOnly && m_nState != kReleasing)
        return 1;
    const int input = graph->m_eInput;
    x = 0.0f;
    if (input == eSoundGraph::kInputTime)
    {
        // Three clocks may feed a time graph: time since the release began, play time that runs
        // with the pitch, and plain elapsed time. At pitch 2, half a second of updates adds 1 to
        // m_fPlayTime but 0.5 to m_elapsed.
        if (releaseOnly)
            x = m_releaseTime.GetSeconds();
        else if (graph->m_flags & eSoundGraph::kFlagPitchedTime)
            x = m_fPlayTime;
        else
            x = m_elapsed.GetSeconds();
    }
    else if (input == eSoundGraph::kInputRandom)
    {
        // The parent holds twelve random values; bindings beyond them read 0.
        if (m_pParent && config >= 0 && config < eSoundTrackEffectInstance::kNumRandomValues)
            x = m_pParent->m_randomValues[config];
    }
    else if (input >= eSoundGraph::kInputParameter0 && input < eSoundGraph::kInputParameter0 + eSound::kMaxParameters)
    {
        const int index = input - eSoundGraph::kInputParameter0;
        x = (graph->m_flags & eSoundGraph::kFlagCurrentParameter) ? m_pEmitter->m_fParamValues[index]
                                                                   : m_pEmitter->m_fParamTargets[index];
    }
    else if (input == eSoundGraph::kInputDoppler)
        x = m_pEmitter->m_fDopplerSpeed;
    return 0;
}

// Gives the rate at which this node's play time runs: the parent's rate times the outputs of the
// pitch graphs on this track, held between 0.125 and 4. A root has no parent effect and returns
// pitch as it came.
float eSoundTrackInstance::ComputePitch(float pitch) const
{
    const eSoundEffect* effect = GetParentEffect();
    if (!effect)
        return pitch;
    for (int i = 0; i < effect->m_graphConfigs.GetSize(); ++i)
    {
        const eDataGraphObject* curve = nullptr;
        const eSoundGraph* graph = GetAppliedGraph(effect, i, curve);
        if (!graph || (graph->m_eOutput != eSoundGraph::kOutputPitch && graph->m_eOutput != eSoundGraph::kOutputPitchRatio))
            continue;
        float x = 0.0f;
        if (GraphHelper_DetermineX(x, graph, i) != 0)
            continue;
        float y = curve->m_graph.Evaluate(x);
        // The curve counts semitones: 12 doubles the rate, 2 to the power of 12 / 12, while 0 or
        // less leaves it unchanged.
        if (graph->m_eOutput == eSoundGraph::kOutputPitch)
            y = std::pow(2.0f, std::max(y, 0.0f) / 12.0f);
        pitch *= y;
    }
    return std::clamp(pitch, 0.125f, 4.0f);
}

// Folds the track's volume and its active graphs into controls, which the caller copied from its
// parent, so the changes add up down the tree and siblings do not see each other's. Volume, reverb
// and pitch ratio multiply, pitch and pan add. A node without a parent goes straight to
// CalcMapping.
void eSoundTrackInstance::ComputeControls(int listeners, const mOCS* frames, eSoundControls& controls)
{
    if (m_pParent)
    {
        const eSoundEffect* effect = GetParentEffect();
        const eSoundTrack* track = GetTrack();
        // Leaves before CalcMapping as well, so the controls stay as they were handed in.
        if (m_nState == kStopped || !effect || !track)
            return;
        controls.m_fVolume *= track->m_fVolume;
        bool volumeRan = false, boost = false, pitchRan = false, reverbRan = false;
        for (int i = 0; i < effect->m_graphConfigs.GetSize(); ++i)
        {
            const eDataGraphObject* curve = nullptr;
            const eSoundGraph* graph = GetAppliedGraph(effect, i, curve);
            float x = 0.0f;
            if (!graph || GraphHelper_DetermineX(x, graph, i) != 0)
                continue;
            const float y = curve->m_graph.Evaluate(x);
            const int output = graph->m_eOutput;
            switch (output)
            {
            case eSoundGraph::kOutputVolume:
                controls.m_fVolume *= y;
                volumeRan = true;
                boost = boost || (graph->m_flags & eSoundGraph::kFlagAllowBoost) != 0;
                break;
            case eSoundGraph::kOutputPitch:
                controls.m_fPitch += y;
                pitchRan = true;
                break;
            case eSoundGraph::kOutputReverb:
                controls.m_fReverbSend *= y;
                reverbRan = true;
                break;
            case eSoundGraph::kOutputPitchRatio:
                controls.m_fPitchRatio *= y;
                controls.m_bPitchRatioSet = 1;
                break;
            case eSoundGraph::kOutputPan:
                controls.m_fPanOffset += y;
                break;
            default:
                // This output goes to the emitter instead of into controls, so it can reach other
                // tracks whose graphs take that parameter as input.
                if (output >= eSoundGraph::kOutputParameter0 &&
                    output < eSoundGraph::kOutputParameter0 + eSound::kMaxParameters)
                    m_pEmitter->SetParam(output - eSoundGraph::kOutputParameter0, y, 0.0f);
                break;
            }
        }
        // One graph with the boost flag lifts the upper limit for the whole product: 0.8 times 1.5
        // stays 1.2 with it and becomes 1 without. If no volume graph ran, the product of the
        // track volumes is not limited here.
        if (volumeRan)
            controls.m_fVolume = boost ? std::max(controls.m_fVolume, 0.0f) : std::clamp(controls.m_fVolume, 0.0f, 1.0f);
        if (pitchRan)
            controls.m_fPitch = std::clamp(controls.m_fPitch, -96.0f, 24.0f);
        if (reverbRan)
            controls.m_fReverbSend = std::clamp(controls.m_fReverbSend, 0.0f, 1.0f);
        // Lets a leaf in release end early: its next Update sees m_bReleaseSilent and stops
        // without waiting for the release time to pass.
        if (m_nState == kReleasing && controls.m_fVolume == 0.0f)
            m_bReleaseSilent = true;
    }
    CalcMapping(listeners, frames, &controls);
}

// The order of the fields must match Read. The track index is not part of this record; the parent
// writes it ahead of the child.
void eSoundTrackInstance::Write(cOutStream& stream) const
{
    stream.Write(static_cast<unsigned>(m_flags), 32, true);
    stream.Write(static_cast<int>(m_nState), 32, true);
    m_startDelay.Write(stream);
    m_elapsed.Write(stream);
    stream.Write(m_fPlayTime, true);
    m_startOffset.Write(stream);
    m_releaseTime.Write(stream);
}

bool eSoundTrackInstance::Read(cInStream& stream)
{
    unsigned flags = 0;
    int state = 0;
    stream.Read(flags, 32, true);
    stream.Read(state, 32, true);
    m_startDelay.Read(stream);
    m_elapsed.Read(stream);
    stream.Read(m_fPlayTime, true);
    m_startOffset.Read(stream);
    m_releaseTime.Read(stream);
    // Flags and state are held in locals until the stream has proved long enough and the state
    // lies in the known range. The times above have been written by then, whatever the outcome.
    if (stream.HasOverrun() || state < kStopped || state > kReleasing)
        return false;
    // The cached radius is not saved, so it is marked stale whatever the stored flags say.
    m_flags = flags | kFlagRadiusStale;
    m_nState = state;
    return true;
}

// ---- eSoundTrackEffectInstance ----

eSoundTrackEffectInstance::eSoundTrackEffectInstance(eSound* emitter, eSoundTrackEffectInstance* parent, int index,
                                                     const eSoundTrack* track)
    : eSoundTrackInstance(emitter, parent, index, track)
{
    if (track && track->IsA(eSoundTrackEffect::Type()))
    {
        const eSoundEffect* nested = static_cast<const eSoundTrackEffect*>(track)->m_effect.Get();
        m_effect = cHandleT<eSoundEffect>(nested);
    }
}

eSoundTrackEffectInstance::~eSoundTrackEffectInstance()
{
    // Must happen while this node is still whole, since the children's destructors write to its
    // m_pFirstChild.
    DeleteChildren();
}

// Ends because a child's destructor moves m_pFirstChild to its next sibling, or to null for the
// last one.
void eSoundTrackEffectInstance::DeleteChildren()
{
    while (m_pFirstChild)
        delete m_pFirstChild;
}

int eSoundTrackEffectInstance::GetDepth() const
{
    int depth = 0;
    for (const eSoundTrackEffectInstance* up = m_pParent; up; up = up->m_pParent)
        ++depth;
    return depth;
}

void eSoundTrackEffectInstance::DrawRandomValues()
{
    for (float& value : m_randomValues)
        value = DrawUnit();
}

// A node without children counts as finished, so a playing effect whose ring is empty goes on to
// choose tracks again.
bool eSoundTrackEffectInstance::AllChildrenStopped() const
{
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            if (child->m_nState != kStopped)
                return false;
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
    return true;
}

void eSoundTrackEffectInstance::UpdateChildren(cTimeValue dt, float pitch)
{
    // Children are only deleted by this instance's own immediate stop, so
    // the ring holds still during the walk.
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            child->Update(dt, pitch);
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
}

// Returns the tracks to start as a bit mask, 0 when nothing more is to play. previous is the track
// that has just ended, or -1 for a first start. Tracks excluded by m_trackMask are passed over,
// and in the random and default modes so are those of index 32 and up, which have no bit.
uint32_t eSoundTrackEffectInstance::SelectTracksToPlay(const eSoundEffect* effect, int previous) const
{
    const int n = effect->m_tracks.GetSize();
    const bool loop = (effect->m_flags & eSoundEffect::kFlagLoop) != 0;
    const uint32_t mask = m_trackMask;
    const auto bit = [](int t) { return t < 32 ? 1u << t : 0u; };
    switch (effect->m_ePlayMode)
    {
    case eSoundEffect::kRandom:
    {
        if (previous != -1 && !loop)
            return 0;
        const double r = static_cast<double>(cIRand()) / 4294967296.0;
        int k = 0;
        eSoundEffect* shared = const_cast<eSoundEffect*>(effect); // the last pick is the asset's
        // Draws k without repeating the last pick: k comes from 1 to n - 1 and drops by one unless
        // it lies above that pick. With 4 tracks and a last pick of 2, the draws 1, 2 and 3 become
        // 0, 1 and 3.
        if (n >= 3)
        {
            k = std::min(1 + static_cast<int>((n - 1) * r), n - 1);
            if (k <= shared->m_nLastRandomPick)
                k -= 1;
            shared->m_nLastRandomPick = k;
        }
        else if (n == 2)
            k = std::min(static_cast<int>(2 * r), 1);
        // Takes the first permitted track from k on, wrapping round: from 2 of 4 the order is 2,
        // 3, 0, 1. The remembered pick is k itself, not the track found here.
        for (int i = 0; i < n; ++i)
        {
            const int t = (k + i) % n;
            if (mask & bit(t))
                return bit(t);
        }
        return 0;
    }
    case eSoundEffect::kAll:
        return previous == -1 || loop ? mask : 0;
    default:
    {
        int t = previous;
        // Steps on from previous for at most n tracks, which ends the search when the mask permits
        // none. With 3 tracks, the step after 2 goes back to 0 in a looping effect and ends the
        // play in another.
        for (int i = 0; i < n; ++i)
        {
            if (++t >= n)
            {
                if (!loop)
                    return 0;
                t = 0;
            }
            if (mask & bit(t))
                return bit(t);
        }
        return 0;
    }
    }
}

// Makes the node for one track; its constructor links it into this ring. A null result leaves the
// track out. index must lie within the effect's tracks, as it is not checked here.
eSoundTrackInstance* eSoundTrackEffectInstance::CreateChild(int index, const eSoundEffect* effect)
{
    const eSoundTrack* track = effect->m_tracks[index];
    if (!track)
        return nullptr;
    cMemPool* pool = &eAudio::s_instancePool;
    if (track->IsA(eSoundTrackEffect::Type()))
    {
        // A track that nests this very effect, or nesting past the deepest
        // tree, starts nothing.
        const eSoundEffect* nested = static_cast<const eSoundTrackEffect*>(track)->m_effect.Get();
        if (nested == effect || GetDepth() + 1 > eSoundTrack::kMaxNesting)
            return nullptr;
        return new (pool) eSoundTrackEffectInstance(m_pEmitter, this, index, track);
    }
    if (track->IsA(eSoundTrackData::Type()))
        return new (pool) eSoundTrackDataInstance(m_pEmitter, this, index, track);
    return nullptr;
}

// Creates and arms the chosen children and returns how many there are, so that callers can tell
// when nothing could start. The limit of 32 keeps the shift within the width of the mask.
int eSoundTrackEffectInstance::StartTracks(uint32_t mask, const eSoundEffect* effect)
{
    int started = 0;
    const int n = std::min(effect->m_tracks.GetSize(), 32);
    for (int i = 0; i < n; ++i)
    {
        if (!(mask & (1u << i)))
            continue;
        if (eSoundTrackInstance* child = CreateChild(i, effect))
        {
            child->Play(m_startOffset);
            ++started;
        }
    }
    return started;
}

// Arms the node without making children; a later Update does that once the start delay has passed.
// A call while starting or playing changes nothing, and a node in release is cut off first so that
// its old children are gone.
void eSoundTrackEffectInstance::Play(cTimeValue startOffset)
{
    if (!m_effect.Get() || m_nState == kStarting || m_nState == kPlaying)
        return;
    if (m_nState == kReleasing)
        Stop(true);
    m_nState = kStarting;
    m_elapsed = 0;
    m_fPlayTime = 0.0f;
    m_startOffset = startOffset;
}

void eSoundTrackEffectInstance::UpdateStarting(cTimeValue, const eSoundEffect* effect, float pitch)
{
    // Here m_elapsed measures the wait for the start delay; below it is set to the start offset
    // and then measures the playing position. An effect without tracks stays in the starting
    // state.
    if (static_cast<int>(m_elapsed) < static_cast<int>(m_startDelay) || effect->m_tracks.GetSize() == 0)
        return;
    m_nState = kPlaying;
    m_elapsed = m_startOffset;
    m_fPlayTime = m_startOffset.GetSeconds();
    // Drawn before the tracks start, so their graphs find the new values at the first update.
    if (effect->m_flags & eSoundEffect::kFlagRandomInput)
        DrawRandomValues();
    const uint32_t mask = SelectTracksToPlay(effect, -1);
    if (StartTracks(mask, effect) == 0)
        Stop(true);
    // The offset holds for the first round alone; tracks started by later rounds begin at 0.
    m_startOffset = 0;
    // An update of no time lets children without a start delay begin to play in this same step. It
    // is skipped when nothing started and Stop has already ended the node.
    if (m_nState == kPlaying)
        UpdateChildren(0, pitch);
}

void eSoundTrackEffectInstance::Update(cTimeValue dt, float pitch)
{
    const eSoundEffect* effect = m_effect.Get();
    if (!effect)
    {
        // The effect is gone: no event may reach its listener.
        m_pEmitter->m_pUserData = nullptr;
        m_pEmitter->m_nUserValue = 0;
        Stop(true);
        return;
    }
    m_elapsed += dt;
    // p goes on to the children in place of pitch, so the pitch graphs of nested effects multiply
    // down the tree.
    const float p = ComputePitch(pitch);
    m_fPlayTime += p * dt.GetSeconds();
    switch (m_nState)
    {
    case kStarting:
        UpdateStarting(dt, effect, p);
        break;
    case kPlaying:
        UpdateChildren(dt, p);
        if (AllChildrenStopped())
        {
            // The track that ended and the next choice are taken before Stop, which deletes the
            // children. In the default mode a child of index 1 leads to track 2. Stop leaves the
            // state at stopped, so it is set back to playing if anything starts.
            const int previous = m_pFirstChild ? m_pFirstChild->m_nIndex : -1;
            const uint32_t mask = SelectTracksToPlay(effect, previous);
            Stop(true);
            if (effect->m_flags & eSoundEffect::kFlagRandomInput)
                DrawRandomValues();
            if (StartTracks(mask, effect) > 0)
            {
                m_nState = kPlaying;
                UpdateChildren(0, p);
            }
        }
        break;
    // No new round is chosen in this state, which is how a looping effect comes to an end once its
    // children have run out.
    case kReleasing:
        m_releaseTime += dt;
        UpdateChildren(dt, p);
        if (AllChildrenStopped())
            Stop(true);
        break;
    default:
        break;
    }
}

// With immediate, deletes the subtree and ends in stopped; without it, a playing node goes into
// release and waits for its children. A node still starting has nothing to fade and stops at once
// in both cases.
void eSoundTrackEffectInstance::Stop(bool immediate)
{
    // The ring is safe to walk even with immediate, since a child's Stop deletes the nodes below
    // that child and not the child itself.
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            child->Stop(immediate);
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
    if (m_nState == kStarting)
        m_nState = kStopped;
    if (!immediate)
    {
        if (m_nState == kPlaying)
        {
            m_nState = kReleasing;
            m_releaseTime = 0;
        }
        return;
    }
    DeleteChildren();
    m_pEmitter->m_nOcclusionBin = -1;
    // Nested effects end silently; the root alone reports, and just for an emitter whose start was
    // reported, so the two events pair up.
    if (!m_pParent && (m_pEmitter->m_nFlags & eSound::kStartReported))
        m_pEmitter->ReportStopped();
    m_nState = kStopped;
}

// Gives up the channels below without touching states or clocks, so the tracks run on and a later
// Cull can begin their channels at the position reached.
void eSoundTrackEffectInstance::StopHardwareSound()
{
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            child->StopHardwareSound();
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
}

// Marks the subtree as not audible and lets the leaves give up their channels, while their states
// and clocks go on.
void eSoundTrackEffectInstance::CullInaudible()
{
    m_flags &= ~kFlagAudible;
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            child->CullInaudible();
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
}

// Decides whether this subtree can be heard and hands the controls down to it. A null parent marks
// the root. A listener within the cull radius makes it audible; 2D sound needs no such test, but a
// 2D effect, unlike a 2D emitter, falls silent while 3D sound is muted.
void eSoundTrackEffectInstance::Cull(int listeners, const mOCS* frames, const eSoundControls* parent)
{
    const float radius = GetCullRadius() * m_pEmitter->m_fDopplerFactor;
    bool audible = false;
    int nearest = 0;
    // The square of 1000: listeners farther away than that leave nearest at 0.
    float nearestSquared = 1000000.0f;
    const eSoundEffect* effect = m_effect.Get();
    if (radius > 0.0f && (m_nState == kPlaying || m_nState == kReleasing) && effect)
    {
        if (m_pEmitter->m_nFlags & eSound::k2D)
            audible = true;
        else if (eSound::Is3DMuted())
            audible = false;
        else if (effect->m_flags & eSoundEffect::kFlag2D)
            audible = true;
        else
            for (int i = 0; i < listeners; ++i)
            {
                const float d2 = SquaredDistance(m_pEmitter->m_frame.position, frames[i].position);
                // The loop does not stop at the first listener in range, because the nearest one
                // is needed further down.
                if (d2 <= radius * radius)
                    audible = true;
                if (d2 < nearestSquared)
                {
                    nearestSquared = d2;
                    nearest = i;
                }
            }
    }
    // Silent before and silent now: the children were dealt with when the flag fell, so there is
    // nothing to repeat.
    if (!audible && !(m_flags & kFlagAudible))
        return;
    m_flags = audible ? m_flags | kFlagAudible : m_flags & ~kFlagAudible;
    if (!m_pFirstChild)
        return;
    if (!audible)
    {
        eSoundTrackInstance* child = m_pFirstChild;
        do
        {
            child->CullInaudible();
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
        return;
    }
    // A copy, so what this node adds reaches its children but not its siblings.
    eSoundControls controls = parent ? *parent : eSoundControls::MakeRoot(effect);
    controls.m_nNearestListener = static_cast<int16_t>(nearest);
    // The occlusion test is made once, at the root and for positional sound, and not again by
    // nested effects. The bound on nearest covers a call with no listeners, where frames[0] may
    // not be read.
    if (!parent && !(m_pEmitter->m_nFlags & eSound::k2D) && !(effect->m_flags & eSoundEffect::kFlag2D) &&
        nearest < listeners)
        m_pEmitter->OcclusionTest(nearest, frames[nearest], controls);
    ComputeControls(listeners, frames, controls);
    eSoundTrackInstance* child = m_pFirstChild;
    do
    {
        child->Cull(listeners, frames, &controls);
        child = child->m_pNextSibling;
    } while (child != m_pFirstChild);
}

// The largest radius among the children, cached until a new node below marks it stale. Without
// children it is 0, which Cull takes as not audible.
float eSoundTrackEffectInstance::GetCullRadius()
{
    if (!(m_flags & kFlagRadiusStale))
        return m_fCullRadius;
    float radius = 0.0f;
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            radius = std::max(radius, child->GetCullRadius());
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
    m_fCullRadius = radius;
    m_flags &= ~kFlagRadiusStale;
    return radius;
}

void eSoundTrackEffectInstance::Write(cOutStream& stream) const
{
    eSoundTrackInstance::Write(stream);
    m_effect.Write(stream);
    // For an effect that does not resolve the record ends here, and ReadTree stops after the
    // handle in the same way.
    if (!m_effect.Get())
        return;
    for (float value : m_randomValues)
        stream.Write(value, true);
    if (eSoundTrackInstance* child = m_pFirstChild)
        do
        {
            // A true bit announces a child, then come its index, its kind and its own record; a
            // false bit after the last one ends the list.
            stream.Write(true);
            stream.Write(static_cast<int>(child->m_nIndex), 32, true);
            stream.Write(child->GetTrackType(), 32, true);
            child->Write(stream);
            child = child->m_pNextSibling;
        } while (child != m_pFirstChild);
    stream.Write(false);
}

bool eSoundTrackEffectInstance::Read(cInStream& stream)
{
    // Starting from the node's own depth makes the nesting limit count from the root, as it does
    // in CreateChild.
    return ReadTree(stream, GetDepth());
}

// Replaces the children with those in the stream. False means that the data ended early or does
// not fit the effect; the children made so far are already linked into the ring and are deleted
// along with this node.
bool eSoundTrackEffectInstance::ReadTree(cInStream& stream, int depth)
{
    DeleteChildren();
    if (!eSoundTrackInstance::Read(stream))
        return false;
    m_effect.Read(stream);
    const eSoundEffect* effect = m_effect.Get();
    if (!effect)
        return !stream.HasOverrun();
    for (float& value : m_randomValues)
        stream.Read(value, true);
    for (;;)
    {
        bool more = false;
        stream.Read(more);
        if (stream.HasOverrun())
            return false;
        if (!more)
            return true;
        int index = -1, type = 0;
        stream.Read(index, 32, true);
        stream.Read(type, 32, true); // the kind follows the track, not the record
        // The index comes from the stream, so it is checked before it selects a track.
        if (stream.HasOverrun() || index < 0 || index >= effect->m_tracks.GetSize())
            return false;
        const eSoundTrack* track = effect->m_tracks[index];
        if (!track)
            return false;
        eSoundTrackInstance* child = nullptr;
        cMemPool* pool = &eAudio::s_instancePool;
        if (track->IsA(eSoundTrackEffect::Type()))
        {
            // Also bounds the recursion, however deep the stream claims to go.
            if (depth + 1 > eSoundTrack::kMaxNesting)
                return false;
            auto* nested = new (pool) eSoundTrackEffectInstance(m_pEmitter, this, index, track);
            if (!nested || !nested->ReadTree(stream, depth + 1))
                return false;
            continue;
        }
        if (!track->IsA(eSoundTrackData::Type()))
            return false;
        child = new (pool) eSoundTrackDataInstance(m_pEmitter, this, index, track);
        // A child the pool cannot hold still has its record in the stream.
        if (!child)
        {
            // A temporary without a parent reads the record to move the stream past it; the null
            // parent keeps it out of the ring.
            eSoundTrackDataInstance skip(m_pEmitter, nullptr, index, track);
            if (!skip.Read(stream))
                return false;
            continue;
        }
        if (!child->Read(stream))
            return false;
    }
}

// ---- eSoundTrackDataInstance ----

eSoundTrackDataInstance::~eSoundTrackDataInstance()
{
    // This node holds the index of its channel, so the channel is stopped before that index is
    // lost.
    StopHardwareSound();
}

const eSoundTrackData* eSoundTrackDataInstance::GetDataTrack() const
{
    const eSoundTrack* track = GetTrack();
    return track && track->IsA(eSoundTrackData::Type()) ? static_cast<const eSoundTrackData*>(track) : nullptr;
}

// The clocks are not reset here, since StartTracks calls this on a leaf it has just made.
void eSoundTrackDataInstance::Play(cTimeValue startOffset)
{
    m_nState = kStarting;
    m_startOffset = startOffset;
}

void eSoundTrackDataInstance::Update(cTimeValue dt, float pitch)
{
    m_elapsed += dt;
    const float p = ComputePitch(pitch);
    m_fPlayTime += p * dt.GetSeconds();
    switch (m_nState)
    {
    case kStarting:
        // As with an effect, m_elapsed first counts out the start delay and then restarts at the
        // offset into the sample.
        if (static_cast<int>(m_elapsed) >= static_cast<int>(m_startDelay))
        {
            m_nState = kPlaying;
            m_elapsed = m_startOffset;
            m_fPlayTime = m_startOffset.GetSeconds();
        }
        break;
    case kPlaying:
        UpdatePlaying();
        break;
    case kReleasing:
    {
        m_releaseTime += dt;
        const eAudioChannel* channel = ChannelAt(m_nChannel);
        // The release ends at the first of three events: a volume of 0, the end of the longest
        // release curve, or a channel that has finished. With no release curve the time is 0, so
        // the leaf stops at its first update in release.
        if (m_bReleaseSilent || static_cast<int>(m_releaseTime) >= static_cast<int>(GetReleaseTime()) ||
            (channel && !eAudio::IsChannelPlaying(channel)))
            Stop(true);
        break;
    }
    default:
        break;
    }
}

void eSoundTrackDataInstance::UpdatePlaying()
{
    const eAudioChannel* channel = ChannelAt(m_nChannel);
    // The flag belongs to the emitter, so once it is set no further track reports a start.
    if (!(m_pEmitter->m_nFlags & eSound::kStartReported) && channel && eAudio::HasChannelStarted(channel))
        m_pEmitter->ReportStarted(GetDataTrack());
    if (!channel)
    {
        if (IsAudible())
            return; // the next cull begins the channel
        const eSoundTrackData* track = GetDataTrack();
        const eSoundData* sample = track ? track->m_sample.Get() : nullptr;
        // Out of earshot there is no channel to ask, so the play time decides: a 2 second sample
        // at pitch 2 is over after 1 second. A looping sample goes on until it is stopped.
        if (!sample || (!sample->m_bLoop && track->GetLengthEstimate().GetSeconds() < m_fPlayTime))
            Stop(true);
        return;
    }
    if (!eAudio::IsChannelPlaying(channel))
        Stop(true);
}

// A leaf still starting has no channel yet, as Cull begins none in that state, so it can go to
// stopped directly. In release the channel plays on until Update ends it.
void eSoundTrackDataInstance::Stop(bool immediate)
{
    if (m_nState == kStarting)
        m_nState = kStopped;
    else if (!immediate)
    {
        if (m_nState == kPlaying)
        {
            m_nState = kReleasing;
            m_releaseTime = 0;
        }
    }
    else
    {
        StopHardwareSound();
        m_nState = kStopped;
    }
}

// May be called repeatedly: without a channel, or with one whose voice is gone, it just resets the
// index. The channel's sample handle is cleared so that it no longer refers to the sample.
void eSoundTrackDataInstance::StopHardwareSound()
{
    if (eAudioChannel* channel = ChannelAt(m_nChannel))
        if (channel->m_pVoice)
        {
            eAudio::StopChannel(channel);
            channel->m_sampleData = cHandleT<eSoundData>();
            channel->m_pVoice = nullptr;
        }
    m_nChannel = -1;
}

void eSoundTrackDataInstance::CullInaudible()
{
    m_flags &= ~kFlagAudible;
    StopHardwareSound();
}

// Ties the leaf to a channel while it can be heard. It needs controls from its parent, a parent
// marked audible earlier in the same walk, and a sample with channels; failing any of these, it
// gives up its channel.
void eSoundTrackDataInstance::Cull(int listeners, const mOCS* frames, const eSoundControls* parent)
{
    bool audible = false;
    const eSoundTrackData* track = GetDataTrack();
    const eSoundData* sample = track ? track->m_sample.Get() : nullptr;
    const eSoundEffect* effect = GetParentEffect();
    if (m_nState != kStopped && parent)
    {
        const float radius = GetCullRadius() * m_pEmitter->m_fDopplerFactor;
        if (m_pParent->IsAudible() && radius > 0.0f && sample && effect && sample->m_nChannels > 0)
        {
            if ((effect->m_flags & eSoundEffect::kFlag2D) || (m_pEmitter->m_nFlags & eSound::k2D))
                audible = true;
            else
                for (int i = 0; i < listeners && !audible; ++i)
                    audible = SquaredDistance(m_pEmitter->m_frame.position, frames[i].position) < radius * radius;
        }
    }
    if (!audible)
    {
        CullInaudible();
        return;
    }
    m_flags |= kFlagAudible;
    eSoundControls controls = *parent;
    controls.m_fVolume *= sample->m_fVolume;
    ComputeControls(listeners, frames, controls);
    // A leaf waiting out its start delay counts as audible but gets no channel yet.
    if (m_nState == kStarting)
        return;
    const eAudioChannel* channel = ChannelAt(m_nChannel);
    if (!channel)
    {
        int controller = -1;
        for (int i = 0; i < eSound::kNumControllers; ++i)
            if (eSound::s_pControllerSound[i] == m_pEmitter)
            {
                controller = i;
                break;
            }
        // 600 ticks make a second, so a play time of 1.5 starts the sample at tick 900. A sound
        // that comes back into range thus resumes where it would have been. The saturation keeps a
        // very long play time from overflowing the integer.
        const cTimeValue start = cSaturate<int32_t>(m_fPlayTime * 600.0f);
        m_nChannel = eAudio::BeginSound(track->m_sample, start, controls, controller);
    }
    else if (channel->m_pVoice)
        eAudio::UpdateChannel(channel, controls);
}

// Output directions in degrees, positive to the left, with the same index as the two range tables.
// Entry 3 has ranges of 0, so CalcPanning must not divide by them.
const float eSoundTrackDataInstance::fChannelHeadings[6] = {45.0f, -45.0f, 0.0f, 0.0f, 135.0f, -135.0f};
// How far a heading may lie to the right of an output before its gain reaches 0; the next table
// gives the same for the left. Output 0, at 45, thus fades out at heading 0 on one side and 135 on
// the other.
const float eSoundTrackDataInstance::fChannelMinDelta[6] = {45.0f, 90.0f, 45.0f, 0.0f, 90.0f, 90.0f};
const float eSoundTrackDataInstance::fChannelMaxDelta[6] = {90.0f, 45.0f, 45.0f, 0.0f, 90.0f, 90.0f};
// Indexed by the number of sample channels: 1 over its square root, so that samples with more
// channels do not sound louder.
const float eSoundTrackDataInstance::fChannelVolumeScales[7] = {0.0f, 1.0f, 0.707f, 0.577f, 0.5f, 0.447f, 0.408f};

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kSpeedOfSound = 343.0f;

// atan2(-x, y) in degrees, with -180 folded to +180.
float HeadingOf(float x, float y)
{
    float a = std::atan2(-x, y) * kDegreesPerRadian;
    if (a <= -180.0f)
        a += 360.0f;
    return a;
}

// Brings the difference of two headings to the shorter way round: 135 minus -135 is 270 and
// becomes -90. One turn is added or taken at most, so d must lie within 540 either way.
float WrapDelta(float d)
{
    if (d > 180.0f)
        return d - 360.0f;
    if (d < -180.0f)
        return d + 360.0f;
    return d;
}

// Falls in a straight line from 1 at the target to 1 - w at 90 degrees or more away from it.
float FrontGain(float heading, float target, float w)
{
    return 1.0f - w * std::min(std::fabs(WrapDelta(heading - target)) / 90.0f, 1.0f);
}
} // namespace

// Works out how loud one sample channel is on each output for one listener and keeps the larger
// value per output, so several listeners do not add up. Beyond the maximum distance the row is
// left alone, so the caller has to clear it beforehand.
void eSoundTrackDataInstance::CalcPanning(float distance, float heading, float minDistance, float maxDistance,
                                          eSoundTrackData::eRoutingMode routing, float centre, float lowFrequency,
                                          eSoundEnum::eAttenuationCurve curve, float* row) const
{
    if (distance > maxDistance)
        return;
    // How directional the sound is: 1 from the minimum distance outwards, shrinking to 0 at the
    // listener. At distance 1 with a minimum of 5, w is 0.2 and no gain drops below 0.8 at this
    // stage, so a source close by does not jump between outputs.
    const float w = minDistance <= 0.0f ? 1.0f : std::min(distance / minDistance, 1.0f);
    const bool lowOnly = routing == eSoundTrackData::kRouteLowFrequencyOnly;
    float g[eSoundControls::kNumOutputs];
    for (int k = 0; k < eSoundControls::kNumOutputs; ++k)
    {
        if (k == eSoundControls::kLowFrequency)
            g[k] = 1.0f;
        else if (lowOnly)
            g[k] = 0.0f;
        else
        {
            const float d = WrapDelta(heading - fChannelHeadings[k]);
            // The range depends on the side on which the heading lies. At heading 0 and w = 1,
            // output 0 has d = -45 and range 45, giving 0, while output 2 has d = 0, giving 1.
            const float range = d >= 0.0f ? fChannelMaxDelta[k] : fChannelMinDelta[k];
            g[k] = 1.0f - w * std::min(std::fabs(d) / range, 1.0f);
        }
    }
    // A positive centre moves that share to output 2: 0.25 scales the others to 0.75 and adds 0.25
    // there.
    if (centre > 0.0f)
    {
        for (int k : {0, 1, 4, 5})
            g[k] *= 1.0f - centre;
        g[2] += centre;
    }
    else if (centre < 0.0f)
    {
        // A negative centre takes sound off output 2 and spreads it over the front pair. With
        // centre = -1, heading 0 and w = 1, both front gains become 1 - 45 / 90 = 0.5 and output 2
        // falls to 0.
        if (distance > 0.0f && heading > -45.0f && heading < 45.0f)
        {
            g[0] = g[0] * (1.0f + centre) + FrontGain(heading, 45.0f, w) * -centre;
            g[1] = g[1] * (1.0f + centre) + FrontGain(heading, -45.0f, w) * -centre;
        }
        g[2] *= 1.0f + centre;
    }
    float norm = 0.0f;
    // Scales the gains so that their squares sum to 1: two gains of 0.5 end up at 0.707 each. With
    // low-frequency routing they are all 0 and the division has to be avoided.
    if (!lowOnly)
        norm = 1.0f / std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + g[4] * g[4] + g[5] * g[5]);
    float a = 1.0f;
    if (distance > minDistance)
    {
        // The distance is above the minimum and not beyond the maximum here, so the divisor is
        // above 0. With 5 and 50, a distance of 27.5 gives t = 0.5: linear 0.5, quadratic 0.75,
        // quartic 0.9375.
        const float t = (distance - minDistance) / (maxDistance - minDistance);
        switch (curve)
        {
        case eSoundEnum::kLogarithmic:
            a = std::pow(10.0f, -9.6f * t);
            if (a <= 2.5e-10f)
                a = 0.0f;
            break;
        case eSoundEnum::kLinear:
            a = 1.0f - t;
            break;
        case eSoundEnum::kQuadratic:
            a = 1.0f - t * t;
            break;
        case eSoundEnum::kQuartic:
            a = 1.0f - t * t * t * t;
            break;
        case eSoundEnum::kExponential:
            a = std::exp(-10.0f * t);
            break;
        default:
            break;
        }
    }
    for (int k = 0; k < eSoundControls::kNumOutputs; ++k)
    {
        const float v = a * g[k] * (k == eSoundControls::kLowFrequency ? lowFrequency : norm);
        row[k] = std::max(row[k], v);
    }
}

// Fills the controls for the mixer: a matrix row per sample channel, the reverb rooms and the
// Doppler pitch ratio. Settings come from the track where its flags say so, else from the effect.
void eSoundTrackDataInstance::CalcMapping(int listeners, const mOCS* frames, eSoundControls* controls) const
{
    const eSoundEffect* effect = GetParentEffect();
    const eSoundTrackData* track = GetDataTrack();
    const eSoundData* sample = track ? track->m_sample.Get() : nullptr;
    if (!effect || !sample)
        return;
    eSoundControls& c = *controls;
    const float doppler = m_pEmitter->m_fDopplerFactor;
    const bool positional = !(effect->m_flags & eSoundEffect::kFlag2D) && !(m_pEmitter->m_nFlags & eSound::k2D);
    // Sound without a position takes a single pass that does not read frames, so it needs no
    // listener.
    const int passes = positional ? listeners : 1;
    const uint32_t flags = track->m_flags;
    // Both distances grow or shrink with the Doppler factor, as the radius does in Cull, so that
    // attenuation and culling stay in step.
    const float minDistance =
        ((flags & eSoundTrackData::kFlagMinDistance) ? track->m_fMinDistance : effect->m_fMinDistance) * doppler;
    const float maxDistance =
        ((flags & eSoundTrackData::kFlagMaxDistance) ? track->m_fMaxDistance : effect->m_fMaxDistance) * doppler;
    const float centre = (flags & eSoundTrackData::kFlagCentre) ? track->m_fCentre : effect->m_fCentre;
    const eSoundEnum::eAttenuationCurve curve =
        (flags & eSoundTrackData::kFlagAttenuation) ? track->m_eAttenuation : effect->m_eAttenuation;
    // The reader refuses samples of more than six channels; the rows and the
    // scale table end there in any case.
    const int channels = std::clamp(static_cast<int>(sample->m_nChannels), 0, eSoundControls::kMatrixRows);
    const float scale = fChannelVolumeScales[channels];
    const cArray<float>& headings = (flags & eSoundTrackData::kFlagHeadings) ? track->m_channelHeadings
                                                                           : effect->m_channelHeadings;
    const mVec3& p = m_pEmitter->m_frame.position;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float off = GetOffsetDist(ch);
        const float h0 = (ch < headings.GetSize() ? headings[ch] : 0.0f) + c.m_fPanOffset;
        float* row = c.m_matrix[ch];
        for (int k = 0; k < eSoundControls::kNumOutputs; ++k)
            row[k] = 0.0f;
        for (int i = 0; i < passes; ++i)
        {
            float distance = off;
            float heading = h0;
            if (positional)
            {
                const mOCS& L = frames[i];
                // Places the channel as a point around the emitter, turned with the listener's
                // line of sight. For a listener at the origin, an emitter at (0, 10), heading 90
                // and offset 2, a is 0 and the point is (-2, 10), to the emitter's left.
                const float a = HeadingOf(p.x - L.position.x, p.y - L.position.y);
                const float theta = (h0 + a) * kRadiansPerDegree;
                const mVec3 q(p.x - off * std::sin(theta), p.y + off * std::cos(theta), p.z);
                const mVec3 r(q.x - L.position.x, q.y - L.position.y, q.z - L.position.z);
                // Into the listener's own axes, so that the heading is measured from where the
                // listener faces.
                const mVec3 local(r.Dot(L.basis.right), r.Dot(L.basis.forward), r.Dot(L.basis.up));
                distance = local.Length();
                heading = HeadingOf(local.x, local.y);
            }
            CalcPanning(distance, heading, minDistance, maxDistance, track->m_eRoutingMode, centre,
                        track->m_fLowFrequencyLevel, curve, row);
        }
        for (int k = 0; k < eSoundControls::kNumOutputs; ++k)
            row[k] *= scale;
    }
    // Reverb follows the nearest listener's room. A bus of -1 stands for no room, and the next
    // room's bus is given just while the crossfade runs.
    if (c.m_fReverbSend > 0.0f && c.m_nNearestListener >= 0 && c.m_nNearestListener < eAudio::kNumListeners)
    {
        const eListener& listener = eAudio::s_listeners[c.m_nNearestListener];
        c.m_nRoomBus = listener.m_pCurrent ? listener.m_pCurrent->m_nDSPBus : -1;
        c.m_fRoomFade = listener.m_crossfade.GetLinear();
        c.m_nNextRoomBus = listener.m_pNext && listener.m_nState == eListener::kCrossfading
                               ? listener.m_pNext->m_nDSPBus
                               : -1;
    }
    // A ratio set by a graph stands unless it is negative; otherwise Doppler supplies it. A speed
    // of 0 gives 1 and 343 gives 0.5. Below 34.3 the divisor is not used and the ratio stays at
    // 10, which also keeps it clear of a division by 0.
    if (!(c.m_bPitchRatioSet == 1 && c.m_fPitchRatio >= 0.0f))
    {
        const float f = kSpeedOfSound + m_pEmitter->m_fDopplerSpeed;
        c.m_fPitchRatio = f >= 34.3f ? kSpeedOfSound / f : 10.0f;
    }
}

// How far sample channel c sits from the emitter, 0 where the list has no entry. A relative value
// is a fraction of the minimum distance: 0.5 with a minimum of 5 gives 2.5. The effect's relative
// list uses the track's minimum distance if the track replaces it.
float eSoundTrackDataInstance::GetOffsetDist(int c) const
{
    const eSoundEffect* effect = GetParentEffect();
    const eSoundTrackData* track = GetDataTrack();
    if (!effect || !track || c < 0)
        return 0.0f;
    const auto entry = [c](const cArray<float>& list) { return c < list.GetSize() ? list[c] : 0.0f; };
    if (track->m_flags & eSoundTrackData::kFlagDistances)
    {
        float d = entry(track->m_channelDistances);
        if ((track->m_flags & eSoundTrackData::kFlagMinDistance) && track->m_nRelative == 1)
            d *= track->m_fMinDistance;
        return d;
    }
    float d = entry(effect->m_channelDistances);
    if (effect->m_nRelative)
        d *= (track->m_flags & eSoundTrackData::kFlagMinDistance) ? track->m_fMinDistance : effect->m_fMinDistance;
    return d;
}

// The farthest channel offset plus the maximum distance, since a channel may sit nearer to the
// listener than the emitter does: 2.5 and 50 give 52.5. Without a track the old value is returned
// and stays marked stale, so the next call tries again.
float eSoundTrackDataInstance::GetCullRadius()
{
    if (!(m_flags & kFlagRadiusStale))
        return m_fCullRadius;
    const eSoundTrackData* track = GetDataTrack();
    if (!track)
        return m_fCullRadius;
    const eSoundEffect* effect = GetParentEffect();
    float a = 0.0f;
    if (const eSoundData* sample = track->m_sample.Get())
        for (int c = 0; c < sample->m_nChannels; ++c)
            a = std::max(a, GetOffsetDist(c));
    float b = 0.0f;
    if (track->m_flags & eSoundTrackData::kFlagMaxDistance)
        b = track->m_fMaxDistance;
    else if (effect)
        b = effect->m_fMaxDistance;
    m_fCullRadius = a + b;
    m_flags &= ~kFlagRadiusStale;
    return m_fCullRadius;
}

// The length in ticks of the longest release-only curve from time to volume, taken from its last
// key: a key at 0.5 seconds gives 300. Without such a curve it is 0.
cTimeValue eSoundTrackDataInstance::GetReleaseTime() const
{
    const eSoundEffect* effect = GetParentEffect();
    if (!effect)
        return 0;
    int longest = 0;
    for (int i = 0; i < effect->m_graphConfigs.GetSize(); ++i)
    {
        const eDataGraphObject* curve = nullptr;
        const eSoundGraph* graph = GetAppliedGraph(effect, i, curve);
        if (!graph || !(graph->m_flags & eSoundGraph::kFlagReleaseOnly) ||
            graph->m_eInput != eSoundGraph::kInputTime || graph->m_eOutput != eSoundGraph::kOutputVolume)
            continue;
        const int keys = curve->m_graph.GetNumKeys();
        const int ticks = keys > 0 ? cSaturate<int32_t>(curve->m_graph.m_xValues[keys - 1] * 600.0f) : 0;
        longest = std::max(longest, ticks);
    }
    return longest;
}
