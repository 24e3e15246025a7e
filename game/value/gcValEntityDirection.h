#pragma once
// The script value of the direction from a node of an entity toward a
// target (its own facing, another entity's node, a placed point, the
// running event's frame or a camera): the heading or pitch of the aim, the
// roll of the source node, or the heading or pitch of the gravity of the
// entity's simulated physics controller, in degrees. The aim may lead a
// moving target entity, be offset above or around the target, be reversed,
// be lobbed as a ballistic shot under the map's gravity, and be expressed
// in the source's or the target's axes. 0.0 when the source or the target
// cannot be found, and for results outside the list.
//
// Headings lie in (-180, 180]; a zero aim has heading 0 and pitch 0. The
// node rule is the distance value's (gcValEntityDistance::FindNode). The
// own facing (target kind 0) has no target frame: the target-frame flag
// leaves its aim in world axes and gives the source node's own roll.
//
// Stored form: class-block versions 9 to 12. Blocks before version 12 carry
// three old flag bytes (source frame, high arc, fixed time), turned into
// flag bits as the block is read; the camera is read from version 10, the
// source node number from version 11, the flags word in version 12.
#include "core/cName.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValEntityDirection : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityDirection, gcValue)
    GC_NODE_FRAME(gcValEntityDirection)
public:
    enum eResult : int32_t
    {
        kHeading = 0,
        kPitch = 1,
        kRoll = 2,
        kGravityHeading = 3,
        kGravityPitch = 4,
    };
    enum eTarget : int32_t
    {
        kTargetFacing = 0,
        kTargetEntity = 1,
        kTargetPoint = 2,
        kTargetEventFrame = 3,
        kTargetCamera = 4,
    };
    enum eOffset : int32_t
    {
        kOffsetNone = 0,
        kOffsetHeight = 1,
        kOffsetAround = 2,
    };
    // Bit numbers of the flags word.
    enum eFlagBit : int
    {
        kBitSourceFrame = 0,
        kBitTargetFrame = 1,
        kBitReversed = 2,
        kBitHighArc = 3,
        kBitFixedTime = 4,
    };

    explicit gcValEntityDirection(cBase* owner = nullptr);

    float Evaluate() const override;

    // True when the bit is set in the flags.
    bool GetDirectionFlag(int bit) const { return bit >= 0 && bit < 32 && (m_nFlags >> bit & 1u) != 0; }
    // The name a node is looked up by: the name, with the number appended
    // when the number operand is present (empty when that does not fit).
    void GetNodeName(const cName& name, const gcDesiredValue& number, cName* out) const;

    gcDesiredEntity& GetSourceEntity() { return m_sourceEntity; }
    gcDesiredEntity& GetTargetEntity() { return m_targetEntity; }
    gcDesiredPoint& GetTargetPoint() { return m_targetPoint; }
    gcDesiredCamera& GetTargetCamera() { return m_targetCamera; }
    gcDesiredValue& GetTargetNodeNumber() { return m_targetNodeNumber; }
    gcDesiredValue& GetSourceNodeNumber() { return m_sourceNodeNumber; }
    gcDesiredValue& GetProjectileSpeed() { return m_projectileSpeed; }
    gcDesiredValue& GetGravityScale() { return m_gravityScale; }
    gcDesiredValue& GetOffsetAmount() { return m_offsetAmount; }
    gcDesiredValue& GetOffsetAngle() { return m_offsetAngle; }
    int32_t GetResult() const { return m_nResult; }
    void SetResult(int32_t result) { m_nResult = result; }
    int32_t GetTargetKind() const { return m_nTargetKind; }
    void SetTargetKind(int32_t kind) { m_nTargetKind = kind; }
    int32_t GetLead() const { return m_nLead; }
    void SetLead(int32_t lead) { m_nLead = lead; }
    int32_t GetOffsetMode() const { return m_nOffsetMode; }
    void SetOffsetMode(int32_t mode) { m_nOffsetMode = mode; }
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    const cName& GetSourceNodeName() const { return m_sourceNodeName; }
    const cName& GetTargetNodeName() const { return m_targetNodeName; }
    // Stored in lower case.
    void SetSourceNodeName(const char* name);
    void SetTargetNodeName(const char* name);

private:
    // The old flag bytes of blocks before version 12, turned into flag bits
    // as read.
    static bool ReadOldSourceFrame(void* node, cReadBlock& block, cMemPool*);
    static bool ReadOldHighArc(void* node, cReadBlock& block, cMemPool*);
    static bool ReadOldFixedTime(void* node, cReadBlock& block, cMemPool*);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kOldSourceFrameOps = {&ReadOldSourceFrame, &CopyNothing, nullptr};
    static constexpr gcNodeMemberOps kOldHighArcOps = {&ReadOldHighArc, &CopyNothing, nullptr};
    static constexpr gcNodeMemberOps kOldFixedTimeOps = {&ReadOldFixedTime, &CopyNothing, nullptr};

    int32_t m_nResult = kHeading;
    gcDesiredEntity m_sourceEntity;
    gcDesiredEntity m_targetEntity;
    cName m_sourceNodeName;
    cName m_targetNodeName;
    gcDesiredValue m_targetNodeNumber;
    int32_t m_nLead = 0;
    gcDesiredValue m_projectileSpeed;
    gcDesiredValue m_gravityScale;
    int32_t m_nTargetKind = kTargetFacing;
    gcDesiredPoint m_targetPoint;
    gcDesiredValue m_offsetAmount;
    int32_t m_nOffsetMode = kOffsetNone;
    gcDesiredValue m_offsetAngle;
    gcDesiredCamera m_targetCamera;
    gcDesiredValue m_sourceNodeNumber;
    uint32_t m_nFlags = 0;
};
