#pragma once
// Attaches an entity to a node of a parent entity (placed on the node, kept
// where it is, or placed at the running event's transform), or detaches it,
// optionally launching it along a chosen heading, pitch and roll.
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;

class gcDoEntityAttach : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityAttach, gcAction)
    GC_NODE_FRAME(gcDoEntityAttach)
public:
    enum : int32_t
    {
        kAttachAtNode = 0,
        kDetach = 1,
        kAttachKeepPose = 2,
        kAttachAtEventTransform = 3,
    };

    explicit gcDoEntityAttach(cBase* owner = nullptr);

    // 1 after acting (also when the parent does not resolve or the mode is
    // none of the above); 0 when the child does not resolve on this machine
    // or an attachment at the event's transform finds none.
    float Evaluate() const override;

    // The node name to look up on the parent: m_node alone without an index
    // operand, else "%s%i" of m_node and the index.
    void GetAttachNode(cName* out) const;

    // The members, in record order.
    int32_t m_nMode = kAttachAtNode;
    gcDesiredEntity m_child;
    gcDesiredEntity m_parent;
    cName m_node;
    gcDesiredValue m_nodeIndex;
    gcDesiredValue m_launchSpeed;
    gcDesiredValue m_launchHeading;
    gcDesiredValue m_launchPitch;
    gcDesiredValue m_launchRoll;

private:
    void Detach(gcEntity& child) const;
};
