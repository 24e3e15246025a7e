#pragma once
// Creates an entity from a template while a script runs and places it: at
// the running event's transform, at a point, attached to a node of another
// entity, launched from a node of another entity, or at a camera. Except when
// it attaches the entity, it then orients and launches it: offsets in the
// spawn frame, an optional aim at an entity node, a point or the event's
// location (leading a moving target, lobbed under gravity), random spread,
// fixed angle offsets, heading and pitch limits and orientation overrides.
//
// A spawn that cannot be placed puts the new entity on the destroy list (it
// is freed between frames, never here) and answers 0. The entity, or null,
// may be kept in an object slot of the running frame's stack data.
#include "core/cHandle.h"
#include "core/cName.h"
#include "core/cSubHandleT.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityTemplate.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcState.h"
#include "game/script/gcStateMachine.h"

#include <cstdint>

class gcEntity;
struct mOCS;
struct mVec3;

class gcDoEntitySpawn : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySpawn, gcAction)
    GC_NODE_FRAME(gcDoEntitySpawn)
public:
    // Placement modes.
    enum : int32_t
    {
        kAtEventLocation = 0,
        kAtPoint = 1,
        kOnEntity = 2,
        kFromEntity = 3,
        kAtCamera = 4,
    };
    // Aim modes.
    enum : int32_t
    {
        kAimNone = 0,
        kAimEntityNode = 1,
        kAimPoint = 2,
        kAimEventLocation = 3,
    };

    explicit gcDoEntitySpawn(cBase* owner = nullptr);

    // Spawns and places one entity: 1 when it was placed, else 0.
    float Evaluate() const override;

    // The placement modes, each on an entity just created: true when placed.
    bool SpawnAtEventLocation(gcEntity* entity) const;
    bool SpawnAtPoint(gcEntity* entity) const;
    bool SpawnOnEntity(gcEntity* entity) const;
    bool SpawnFromEntity(gcEntity* entity) const;
    bool SpawnAtCamera(gcEntity* entity) const;
    // Orients, places, activates and launches the entity from the spawn
    // frame, with the velocity of the place it is spawned from; false (with
    // the entity untouched) when the aim or a limit fails.
    bool SpawnFrom(gcEntity* entity, const mOCS& frame, const mVec3& sourceVelocity) const;
    // The node name of name and index (see gcEntityAction::BuildNodeName).
    bool GetNode(cName* out, const cName& name, const gcDesiredValue& index) const;

    gcStatePair GetStartState() const;
    void SetStartState(const gcStatePair& state)
    {
        m_startStateMachine = state.GetOwnerHandle();
        m_startState = state.GetSubHandle();
    }

    // The members, in record order.
    gcDesiredEntityTemplate m_template;
    cHandleT<gcStateMachine> m_startStateMachine;
    cSubHandleT<gcState> m_startState;
    int32_t m_nPlacement = kFromEntity;
    gcDesiredPoint m_point;
    gcDesiredCamera m_camera;
    gcDesiredEntity m_sourceEntity;
    cName m_sourceNode;
    gcDesiredValue m_speed;
    gcDesiredValue m_inheritVelocity;
    gcDesiredEntity m_aimEntity;
    cName m_aimNode;
    gcDesiredValue m_aimNodeIndex;
    gcDesiredValue m_headingLimit;
    gcDesiredValue m_pitchLimit;
    gcDesiredValue m_sourceNodeIndex;
    bool m_bFailOutsideLimits = false;
    bool m_bActivate = true;
    bool m_bStoreInSlot = false;
    bool m_bLobHighArc = false;
    bool m_bLobFixedTime = false;
    bool m_bAddSnapHeight = false;
    int32_t m_nSlot = 0;
    gcDesiredValue m_headingSpread;
    gcDesiredValue m_pitchSpread;
    gcDesiredValue m_lobGravityScale;
    gcDesiredValue m_headingOffset;
    gcDesiredValue m_pitchOffset;
    gcDesiredValue m_rollOffset;
    int32_t m_nAimMode = kAimNone;
    gcDesiredPoint m_aimPoint;
    gcDesiredValue m_heading;
    gcDesiredValue m_pitch;
    gcDesiredValue m_roll;
    gcDesiredValue m_frameHeading;
    gcDesiredValue m_framePitch;
    gcDesiredValue m_frameRoll;
    gcDesiredValue m_fadeInTime;
    // Right, forward, up.
    gcDesiredValue m_offset[3];
    bool m_bLeadTarget = false;
    int32_t m_nSpawnOrientation = 0;

private:
    // Records before the byte lead flag stored it as a 32-bit integer.
    static bool ReadLeadWord(void* member, cReadBlock& block, cMemPool*);
    static void CopyFlag(void* member, const void* source);
    template <int I>
    static void* OffsetAt(cBase& node)
    {
        return &static_cast<gcDoEntitySpawn&>(node).m_offset[I];
    }
    template <int I>
    static constexpr gcNodeMember OffsetField(uint8_t firstVersion);
    static constexpr gcNodeMember LeadWordField();
    static constexpr gcNodeMemberOps kLeadWordOps = {&ReadLeadWord, &CopyFlag, nullptr};

    // Stores object (null: none) in the slot when the action keeps its entity.
    void StoreInSlot(gcEntity* entity) const;
    // The node index on model's entity from a name and an index operand: an
    // empty name with a set index gives that index (false when negative);
    // else the node name (or fallback, when it is empty) looked up from node
    // 0 (-1 when not found; false then when missingFails).
    static bool FindNode(const gcEntity& entity, const cName& name, const gcDesiredValue& index,
                         const cName* fallback, bool missingFails, int* node);
};
