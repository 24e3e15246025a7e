#pragma once
// The script value of how far something lies from a node of an entity: the
// length, the horizontal length or one coordinate of the vector from the
// source node to a target (another entity's node, a placed point, the
// running event's frame, a camera or the world origin), in world axes or in
// the source's or the target's axes, optionally squared, signed or
// reversed. 0.0 when the source or the target cannot be found, and for
// target kinds and measures outside the lists.
//
// A node is chosen by a name and an optional number: an empty name with a
// number is the node of that index; otherwise the name (with the number
// appended, "%s%i") is looked up on the model from node 0. No node (an
// unknown name, an index of 0 or less, or one past the model's nodes) means
// the entity's own frame. Names are kept in lower case.
//
// Stored form: class-block versions 7 and 8. A version-7 block carries two
// old flag bytes (squared, local) in place of the camera and the flags
// word; they are turned into flag bits as the block is read.
#include "core/cName.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcEntity;
struct mOCS;

class gcValEntityDistance : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityDistance, gcValue)
    GC_NODE_FRAME(gcValEntityDistance)
public:
    enum eTarget : int32_t
    {
        kTargetEntity = 0,
        kTargetPoint = 1,
        kTargetEventFrame = 2,
        kTargetCamera = 3,
        kTargetOrigin = 4,
    };
    enum eMeasure : int32_t
    {
        kMeasureX = 0,
        kMeasureY = 1,
        kMeasureZ = 2,
        kMeasureLength = 3,
        kMeasureHorizontal = 4,
    };
    enum eFlags : uint32_t
    {
        kFlagSquared = 0x01,
        kFlagSourceFrame = 0x02,
        kFlagTargetFrame = 0x04,
        kFlagReversed = 0x08,
        kFlagSigned = 0x10,
    };

    explicit gcValEntityDistance(cBase* owner = nullptr);

    float Evaluate() const override;

    // The name the source node (target false) or the target node (true) is
    // looked up by: the name, with the number appended when the number
    // operand is present. A built name longer than a name holds is empty
    // (it finds no node).
    void GetNodeName(cName* out, bool target) const;

    // The node rule shared with the direction value: the node index of a
    // name and a number operand on the entity's model (-1: none), and a
    // node's world frame (the entity's own for an index that names no node).
    static void BuildNodeName(const cName& name, const gcDesiredValue& number, cName* out);
    static int FindNode(const gcEntity& entity, const cName& name, const gcDesiredValue& number);
    static void NodeFrame(const gcEntity& entity, int node, mOCS* frame);

    gcDesiredEntity& GetSourceEntity() { return m_sourceEntity; }
    gcDesiredEntity& GetTargetEntity() { return m_targetEntity; }
    gcDesiredPoint& GetTargetPoint() { return m_targetPoint; }
    gcDesiredCamera& GetTargetCamera() { return m_targetCamera; }
    gcDesiredValue& GetSourceNodeNumber() { return m_sourceNodeNumber; }
    gcDesiredValue& GetTargetNodeNumber() { return m_targetNodeNumber; }
    int32_t GetTargetKind() const { return m_nTargetKind; }
    void SetTargetKind(int32_t kind) { m_nTargetKind = kind; }
    int32_t GetMeasure() const { return m_nMeasure; }
    void SetMeasure(int32_t measure) { m_nMeasure = measure; }
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    const cName& GetSourceNodeName() const { return m_sourceNodeName; }
    const cName& GetTargetNodeName() const { return m_targetNodeName; }
    // Stored in lower case.
    void SetSourceNodeName(const char* name);
    void SetTargetNodeName(const char* name);

private:
    // The old flag bytes of version-7 blocks, turned into flag bits as read.
    static bool ReadOldSquared(void* node, cReadBlock& block, cMemPool*);
    static bool ReadOldLocal(void* node, cReadBlock& block, cMemPool*);
    static void CopyNothing(void*, const void*) {}
    static void* NodeItself(cBase& node) { return &node; }
    static constexpr gcNodeMemberOps kOldSquaredOps = {&ReadOldSquared, &CopyNothing, nullptr};
    static constexpr gcNodeMemberOps kOldLocalOps = {&ReadOldLocal, &CopyNothing, nullptr};

    gcDesiredEntity m_sourceEntity;
    gcDesiredEntity m_targetEntity;
    gcDesiredPoint m_targetPoint;
    int32_t m_nTargetKind = kTargetEntity;
    cName m_sourceNodeName;
    cName m_targetNodeName;
    int32_t m_nMeasure = kMeasureLength;
    gcDesiredValue m_sourceNodeNumber;
    gcDesiredValue m_targetNodeNumber;
    gcDesiredCamera m_targetCamera;
    uint32_t m_nFlags = 0;
};
