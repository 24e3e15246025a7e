#pragma once
// The look-at controller turns one look-at joint of the entity's model:
// to explicit heading, pitch and roll (in the joint's local space or in
// world space), or toward a target it tracks every frame (a node of an
// entity, a placed point, or far ahead along a node of its own model). The
// model's look-at controller does the turning within its limits; this
// controller chooses the aim, switches the joint on and off and replicates
// it.
#include "core/cHandle.h"
#include "game/entity/gcPartialEntityController.h"

#include <cstdint>

class cName;
class eDynamicModel;
class eDynamicModelLookAtTemplate;
class eModelLookAtController;
class ePoint;

class gcLookAtControllerTemplate : public gcPartialEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcLookAtControllerTemplate, gcPartialEntityControllerTemplate)
public:
    explicit gcLookAtControllerTemplate(cBase* owner = nullptr) : gcPartialEntityControllerTemplate(owner) {}
    // Version 1 only: the base fields' nested block, then the look-at index
    // as a signed byte. Another version, a failing nested block or data that
    // ends first passes over the block with the template as it was and
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override;

    int GetLookAtIndex() const { return m_lookAtIndex; }
    void SetLookAtIndex(int index) { m_lookAtIndex = static_cast<int8_t>(index); }

private:
    // The joint among the look-at controllers of the entity's model.
    int8_t m_lookAtIndex = -1;
};

class gcLookAtController : public gcPartialEntityController
{
    C_REFLECTED_CLASS(gcLookAtController, gcPartialEntityController)
public:
    enum : int16_t
    {
        kTargetNone = 0,
        kTargetEntityNode = 1,
        kTargetPoint = 2,
        kTargetAlign = 3,
    };
    // How far ahead along its node an aligned joint looks.
    static constexpr float kAlignDistance = 1000000.0f;

    explicit gcLookAtController(cBase* owner = nullptr) : gcPartialEntityController(owner) {}

    bool Read(cFile& file, cMemPool* pool) override { return ReadKindBlock(file, pool); }
    // The base's members, then the target point and entity, the target
    // kind, the node and the look-at replication group.
    void AssignCopy(const cBase* source) override;

    // One explicit angle, in world space or the joint's local space. The
    // target is dropped; when the joint aimed at a point or its space
    // changes, the other two angles become 0 first.
    void SetHeading(float degrees, bool world) { SetAngle(0, degrees, world); }
    void SetPitch(float degrees, bool world) { SetAngle(1, degrees, world); }
    void SetRoll(float degrees, bool world) { SetAngle(2, degrees, world); }
    // The angles the joint has turned to; 0 when the template's index names
    // no joint of the model.
    float GetHeading() const;
    float GetPitch() const;
    float GetRoll() const;
    // Whether explicit angles are in world space; false without a joint.
    bool IsWorldLAEnabled() const;

    // Targets, taken up at the next update; none switches the controller on.
    // An entity's node by name on its model (-1 when it does not resolve).
    void LookAt(cHandleT<gcEntity> entity, const cName& node);
    // A point; the node is kept.
    void LookAt(cHandleT<ePoint> point);
    // Straight along a node of the own model.
    void AlignTo(const cName& node);

    // Enables the joint (the transition time is not used).
    void OnActivated(cTimeValue time) override;
    // Disables the joint; it stays active while it turns back.
    void OnDeactivated(cTimeValue time) override;
    // The base update, then the aim of a tracked target; a target that no
    // longer resolves is dropped and the joint returns to zero local angles.
    void Update(cTimeValue step) override;
    // With full replication the base group; then, for a joint the model has,
    // the look-at group: the active bit, and when active or full the target
    // kind, in saves the joint's angles and speeds, and the target or the
    // explicit angles the joint's template uses. A group that does not read
    // whole changes nothing and fails the stream.
    void Replicate(gcReplicationVisitor* visitor) override;

    // The model's look-at controller of the joint; null when the template's
    // index names none (the controller is then inert).
    eModelLookAtController* GetJoint() const;

    int GetTargetKind() const { return m_targetKind; }
    int GetNode() const { return m_node; }
    const cHandleT<gcEntity>& GetTargetEntity() const { return m_entity; }
    const cHandleT<ePoint>& GetTargetPoint() const { return m_point; }
    gcReplicationGroup& GetLookAtReplicationGroup() { return m_lookAtReplicationGroup; }

private:
    // The model, its joint's index and its look-at template, when the index
    // is valid.
    eDynamicModel* ValidModel(int* index, const eDynamicModelLookAtTemplate** lookAtTemplate = nullptr) const;
    void SetAngle(int axis, float degrees, bool world);
    // No target, both handles empty, the joint back at zero local angles.
    void DropTarget();
    bool ReadLookAtGroup(cInStream& in, bool full, bool memoryCard, bool apply);

    cHandleT<ePoint> m_point;
    cHandleT<gcEntity> m_entity;
    int16_t m_targetKind = kTargetNone;
    int16_t m_node = -1;
    gcReplicationGroup m_lookAtReplicationGroup;
};
