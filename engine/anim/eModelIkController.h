#pragma once
// The IK controller of one IK control of a model's mesh: whether it is
// wanted and how far it is blended in, and its ring of at most four target
// states (the current one blends in, the others out). Targets come from the
// game (SetTarget), from an IK interval of the playing animation (the
// controller then finds its own target under the chain) or from the
// model's replicated state. Each pose update the model calls
// UpdateIkTargets and then ComputeIkSolution, which composes the chain,
// blends the targets and solves the chain toward them.
//
// States are made in the animation pool and belong to the controller that
// made them: a copy of a controller starts with no targets, a move takes
// them along.
#include "core/cTimeValue.h"
#include "engine/anim/eModelIkState.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mOCS.h"

#include <cstdint>

class eDynamicMesh;
class eDynamicModel;
class eDynamicModelIkTemplate;
class eGeom;
struct eAnimationClipKey;

class eModelIkController
{
public:
    enum : uint16_t
    {
        kEnabled = 0x1,
        kActive = 0x2,
        kFromInterval = 0x4,
        kKeepUpdating = 0x8,
        kSearchAgain = 0x10,
        kNewTarget = 0x20,
    };
    static constexpr int kMaxTargetStates = 4;
    // The rate of a blend time that is not above 0: done within one update.
    static constexpr float kInstantRate = 10000.0f;
    // How far a followed target may drift across the reference node's up
    // axis.
    static constexpr float kMaxDrift = 2.0f;

    eModelIkController() = default;
    // The settings without the targets.
    eModelIkController(const eModelIkController& other) { CopySettings(other); }
    eModelIkController& operator=(const eModelIkController& other);
    // Takes the other's targets along.
    eModelIkController(eModelIkController&& other) noexcept;
    eModelIkController& operator=(eModelIkController&& other) noexcept;
    ~eModelIkController() { RemoveAllStates(); }

    // Back to the values after construction; every target state is removed.
    void Reset();

    bool IsEnabled() const { return (m_flags & kEnabled) != 0; }
    void Enable(bool on) { SetFlag(kEnabled, on); }
    bool IsActive() const { return (m_flags & kActive) != 0; }
    void Activate(bool on) { SetFlag(kActive, on); }
    bool IsMarkedAsInterval() const { return (m_flags & kFromInterval) != 0; }
    bool NeedsUpdateDuringBlend() const { return (m_flags & kKeepUpdating) != 0; }
    bool NeedsTargetUpdate() const { return (m_flags & kSearchAgain) != 0; }
    void SetNeedsTargetUpdate() { m_flags |= kSearchAgain; }
    void ClearNeedsTargetUpdate() { m_flags &= static_cast<uint16_t>(~kSearchAgain); }
    bool NeedsNewTarget() const { return (m_flags & kNewTarget) != 0; }
    void ClearNeedsNewTarget() { m_flags &= static_cast<uint16_t>(~kNewTarget); }
    // Forgets the interval: its flags and both retarget times.
    void ClearIntervalData();

    void SetBlendRates(float in, float out)
    {
        m_blendInRate = in;
        m_blendOutRate = out;
    }

    // Adds a target (newTarget, or when there is none yet) or moves the
    // current one. A fifth target is ignored, and so is a target the
    // animation pool cannot hold. A carrier that is a dynamic model carries
    // the target with its collider (or its own frame for collider -1). Every
    // state takes the rate.
    void SetTarget(const mOCS& frame, const eGeom* carrier, int collider, const eSurfacePropertyRef& surface, int node,
                   eModelIkState::eModelIkMode mode, float rate, bool newTarget, bool fromInterval);
    // The interval's target search (while driven by an IK interval), then
    // the targets' and the controller's blending. frames are the numFrames
    // node frames of the pose being composed, with the chain's parents
    // final. A target that follows a node outside them, or an internal
    // target node outside them, follows nothing: it keeps its frame, and
    // the interval makes no target.
    void UpdateIkTargets(mOCS* frames, int numFrames, cTimeValue dt, const eDynamicModelIkTemplate* ikTemplate,
                         const eDynamicModel* model);
    // The targets blended by their weights: the position and orientation
    // target, the aim target and the three shares (0 without a position or
    // aim target; the orientation share at most 1).
    void ComputeIkBlendedTargets(mOCS* target, mOCS* aim, float* positionShare, float* orientationShare,
                                 float* aimShare) const;
    // Composes IK control index's chain from the keys and, while the
    // controller has weight, solves it toward the blended targets and
    // blends the result with the animation by the weight.
    void ComputeIkSolution(mOCS* frames, const eAnimationClipKey* keys, const eDynamicModelIkTemplate* ikTemplate,
                           int index, const eDynamicMesh* mesh);

    void RemoveTargetState(eModelIkState* state);
    void RemoveAllStates();
    // States at weight 0, except the current one of an enabled controller.
    void RemoveCompletedStates();

    uint16_t m_flags = 0;
    mOCS m_frame = mOCS::Identity();
    float m_weight = 0.0f;
    float m_blendInRate = 0.0f;
    float m_blendOutRate = 0.0f;
    float m_retargetElapsed = -1.0f;
    float m_retargetTime = -1.0f;
    eModelIkState* m_pTargetStates = nullptr;
    eModelIkState* m_pCurrentState = nullptr;
    int32_t m_numTargetStates = 0;

private:
    void SetFlag(uint16_t bit, bool on)
    {
        m_flags = on ? static_cast<uint16_t>(m_flags | bit) : static_cast<uint16_t>(m_flags & ~bit);
    }
    void CopySettings(const eModelIkController& other);
    // The interval's search for a target under the chain (steps that only
    // run while an interval drives the controller).
    void UpdateIntervalTarget(mOCS* frames, int numFrames, cTimeValue dt, const eDynamicModelIkTemplate* ikTemplate,
                              const eDynamicModel* model);
};
