#pragma once
// Asks the peer that controls an entity to move it: a snap to a pose (kind
// 0), a timed move to a node of another entity (kind 1) or a smooth move to
// a node of another entity with speed limits (kind 2). The receiver applies
// it when it controls the entity. So far its fields; writing and reading
// come with the network game's messages.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "math/mOCS.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcEntity;

class gcMsgEntityMoveTo : public nwMsg
{
public:
    static constexpr int kTypeId = 25;

    enum : uint8_t
    {
        kSnap = 0,
        kLerpToNode = 1,
        kSmoothLerpToNode = 2,
    };

    uint8_t m_nKind = kSnap;
    // The entity that moves.
    cHandleT<gcEntity> m_entity;
    // Kind 0: where the entity lands.
    mOCS m_pose = mOCS::Identity();
    // Kinds 1 and 2: the entity and its node (-1: its own frame) moved to.
    cHandleT<gcEntity> m_target;
    int16_t m_nNode = -1;
    // Kind 1: how long the move takes.
    cTimeValue m_duration;
    // Kind 2: the speed limits.
    float m_fSpeed = 0.0f;
    float m_fAcceleration = 0.0f;
    float m_fDeceleration = 0.0f;
    // The entity keeps its orientation.
    bool m_bPositionOnly = false;
};
