#pragma once
// The IK controller aims one IK chain of the entity's model at a target: a
// node of an entity, a placed point or a fixed world transform. It keeps
// the target scripts gave it and hands it to the model's IK controller of
// its chain every frame, blending the chain in when switched on and out
// when switched off, and replicates both targets with the model's IK state.
#include "core/cHandle.h"
#include "game/entity/gcPartialEntityController.h"
#include "math/mOCS.h"

#include <cstdint>

class cName;
class eDynamicModel;
class eModelIkController;
class ePoint;

// A target of an IK controller (a value).
class gcIkTarget
{
public:
    // How the model's chain takes the target: its position, its position and
    // orientation, or a second goal frame of the chain.
    enum gcIkMode : int32_t
    {
        kModeNone = 0,
        kModePosition = 1,
        kModePositionOrientation = 2,
        kModeAim = 3,
    };
    enum : int32_t
    {
        kKindNone = 0,
        kKindEntityNode = 1,
        kKindPoint = 2,
        kKindTransform = 3,
    };

    // Kind, mode, handles and node 0, transform identity.
    void Clear();
    // Equal in kind, mode, both handles, node and the twelve values of the
    // transform's axes and position.
    bool SameAs(const gcIkTarget& other) const;
    // Bit streams: kind and mode as 3-bit integers; an entity node's node (8
    // bits) and entity, a point's handle, a transform's position (14.11,
    // not compact) and heading, pitch and roll (9.2, compact); nothing more
    // for no target.
    void Write(cOutStream& stream) const;
    // Reads into this target; the fields the stream does not carry take the
    // values the setters give them. False for a kind outside 0 to 3, a mode
    // outside 1 to 3 on a target (0 to 3 with no target), a transform value
    // that is not finite or a stream that ran out; the target then holds
    // what was read so far.
    bool Read(cInStream& stream);

    int32_t m_kind = kKindNone;
    gcIkMode m_mode = kModeNone;
    cHandleT<ePoint> m_point;
    cHandleT<gcEntity> m_entity;
    int32_t m_node = 0;
    alignas(16) mOCS m_transform = mOCS::Identity();
};

class gcIkControllerTemplate : public gcPartialEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcIkControllerTemplate, gcPartialEntityControllerTemplate)
public:
    explicit gcIkControllerTemplate(cBase* owner = nullptr) : gcPartialEntityControllerTemplate(owner) {}
    // Version 1 only: the base fields' nested block, then the IK index as a
    // signed byte. Another version, a failing nested block or data that ends
    // first passes over the block with the template as it was and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override;

    int GetIkIndex() const { return m_ikIndex; }
    void SetIkIndex(int index) { m_ikIndex = static_cast<int8_t>(index); }

private:
    // The chain among the IK controllers of the entity's model.
    int8_t m_ikIndex = -1;
};

class alignas(16) gcIkController : public gcPartialEntityController
{
    C_REFLECTED_CLASS(gcIkController, gcPartialEntityController)
public:
    // The rate of a blend time that is not above 0: at once.
    static constexpr float kInstantRate = 10000.0f;

    // Both targets empty, the three times 0.
    explicit gcIkController(cBase* owner = nullptr);

    bool Read(cFile& file, cMemPool* pool) override { return ReadKindBlock(file, pool); }
    // The base's members, then both targets, the three times and the IK
    // replication group.
    void AssignCopy(const cBase* source) override;

    // The target setters act at the next update; none switches the
    // controller on. An entity node names its node by the name on the
    // target entity's model (-1 when the entity does not resolve).
    void TargetEntityNode(cHandleT<gcEntity> entity, const cName& node, gcIkTarget::gcIkMode mode);
    void TargetPoint(cHandleT<ePoint> point, gcIkTarget::gcIkMode mode);
    void TargetOCS(const mOCS& frame, gcIkTarget::gcIkMode mode);

    // Hands the target to the model's chain with the blend rates; a target
    // differs from the one handed over last starts a new target state. A
    // target whose object does not resolve, or an unknown mode, is skipped.
    void UpdateModelIkState();

    // The chain blends in over the time (none when negative).
    void OnActivated(cTimeValue time) override;
    // One last update with the blend-out rate of the time, then both targets
    // are forgotten and the chain disabled (left active, to blend out).
    void OnDeactivated(cTimeValue time) override;
    // The base update, then the target to the model, on every peer.
    void Update(cTimeValue step) override;
    // With full replication the base group; then, for a chain the model has,
    // the IK group: the active bit, and when active or full the model's IK
    // state, the three times and both targets. A group that does not read
    // whole (a stream that runs out, an unknown kind or mode) changes
    // nothing and fails the stream.
    void Replicate(gcReplicationVisitor* visitor) override;

    // The model's IK controller of the chain; null when the template's index
    // names none (the controller is then inert).
    eModelIkController* GetModelIkController() const;

    const gcIkTarget& GetTarget() const { return m_target; }
    const gcIkTarget& GetAppliedTarget() const { return m_appliedTarget; }
    float GetBlendInTime() const { return m_blendInTime; }
    float GetBlendOutTime() const { return m_blendOutTime; }
    gcReplicationGroup& GetIkReplicationGroup() { return m_ikReplicationGroup; }

    // Seconds over which a new target blends in; the action that sets a
    // target writes it right after choosing the target.
    float m_targetBlendTime = 0.0f;

private:
    const gcIkControllerTemplate* GetIkTemplate() const;
    // The model and the chain's index when the index is valid.
    eDynamicModel* ValidModel(int* index) const;
    // Reads the IK group's fields; applies them only with apply.
    bool ReadIkGroup(cInStream& in, bool full, bool apply);

    gcIkTarget m_target;
    gcIkTarget m_appliedTarget;
    float m_blendInTime = 0.0f;
    float m_blendOutTime = 0.0f;
    gcReplicationGroup m_ikReplicationGroup;
};
