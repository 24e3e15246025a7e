#pragma once
// The controller of a beam sub-geometry (an eGeomCurve): the fade of every
// sub-geometry controller and the beam's target, a node of another entity's
// model or a point, replicated in a target group of its own. Every update
// keeps the beam's end on the target, hands the beam its cast settings and
// the geometry of the entities it passes through, and, while the beam hits
// something, runs the config's "OnCollide" event.
#include "core/cHandle.h"
#include "core/cName.h"
#include "game/entity/gcSubGeomController.h"

#include <cstdint>

class eGeomCurve;
class ePoint;
struct mOCS;

// The target of a beam or particle-system controller.
struct gcSubGeomTarget
{
    // What the target is.
    static constexpr int16_t kEntityNode = 0;
    static constexpr int16_t kPoint = 1;
    // The stream form: the kind in 2 bits, the node in 8 (sign included).
    static constexpr int kKindBits = 2;
    static constexpr int kNodeBits = 8;

    // A node of an entity's model: the node's index when the entity
    // resolves (-1 when it does not, or has no such node).
    void SetEntity(cHandleT<gcEntity> entity, const cName& node);
    void SetPoint(cHandleT<ePoint> point);
    // The world frame of the target: the point's frame, or the frame of
    // the node of the entity's model (an entity that must be movable when
    // asked). False, with frame untouched, when nothing resolves.
    bool GetWorldFrame(mOCS* frame, bool movableOnly) const;

    // The kind; for a node, the node and the entity; for a point, the
    // point (stream references by key).
    void Write(cOutStream& out) const;
    // Reads what Write wrote. A kind other than a node or a point, or a
    // stream that runs out, changes nothing and answers false; a bad kind
    // leaves the stream overrun, since what follows cannot be told apart.
    // References resolve only to an entity or a point.
    bool Read(cInStream& in);
    // Writes or reads the target in its own replication group.
    void Replicate(gcReplicationVisitor* visitor, gcReplicationGroup& group);

    cHandleT<ePoint> m_point;
    cHandleT<gcEntity> m_entity;
    int16_t m_nKind = kEntityNode;
    // The node on the target entity's model; -1 when none was found.
    int16_t m_nNode = -1;
};

class gcGeomCurveController : public gcSubGeomController
{
    C_REFLECTED_CLASS(gcGeomCurveController, gcSubGeomController)
public:
    // Ignored geometries a beam is given at most.
    static constexpr int kMaxIgnored = 10;

    explicit gcGeomCurveController(cBase* owner = nullptr) : gcSubGeomController(owner) {}
    // The fade, the target and its replication record of another controller.
    void AssignCopy(const cBase* source) override;
    // A block of version 1 holding the base controller's block.
    bool Read(cFile& file, cMemPool* pool) override;

    // The geometry when it is a beam, else null.
    eGeomCurve* GetCurve() const;

    // Aims at a node of an entity; the beam has no valid end until an
    // update finds the entity.
    void SetTarget(cHandleT<gcEntity> entity, const cName& node);
    // Aims at a point; the beam keeps its end until an update finds it.
    void SetTarget(cHandleT<ePoint> point);

    // End, cast settings and the hit event (from the beam's last update),
    // then the base update (which updates the beam).
    void Update(cTimeValue step) override;
    // The fade, then the target.
    void Replicate(gcReplicationVisitor* visitor) override;

    const gcSubGeomTarget& GetTarget() const { return m_target; }
    gcSubGeomTarget& GetTarget() { return m_target; }

private:
    // Runs the config's hit event for the beam's last hit.
    void RunCollideEvent(const eGeomCurve& curve) const;

    gcSubGeomTarget m_target;
    gcReplicationGroup m_targetGroup;
};
