#pragma once
// Asks the peer that controls an entity to move it: a snap to a pose (kind
// 0), a timed move to a node of another entity (kind 1) or a smooth move to
// a node of another entity with speed limits (kind 2). The receiver applies
// it when it controls the entity.
//
// Payload: entity, object reference; kind, 2 bits; then by kind
//   0: position x, y, z, fixed 14.11 each; heading, pitch, roll, fixed 9.2
//      compact each;
//   1: target, object reference; node, 10-bit compact signed; time;
//      position only, 1 bit;
//   2: target; node; speed, fixed 12.10 compact; acceleration and
//      deceleration, fixed 4.8 compact each; position only, 1 bit.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "math/mOCS.h"
#include "network/nwMsg.h"

#include <cstdint>

class gcEntity;

class gcMsgEntityMoveTo : public nwMsgT<gcMsgEntityMoveTo>
{
public:
    static constexpr int kTypeId = 25;
    static constexpr const char* kTypeName = "gcMsgEntityMoveTo";

    enum : uint8_t
    {
        kSnap = 0,
        kLerpToNode = 1,
        kSmoothLerpToNode = 2,
    };

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& to, nwConnectionHandle connection) const override;
    // Moves the entity when it resolves and this peer controls it (and,
    // for kinds 1 and 2, the target resolves). Kind 3 ends the handling; a
    // value that is not finite drops the message.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection) override;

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
