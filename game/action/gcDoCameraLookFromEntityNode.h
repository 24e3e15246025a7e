#pragma once
// Puts the camera at a node of an entity's model, looking as the node
// does: the node by number when the name is empty and the index operand is
// present, else by the name (with the index appended when present). With
// the near offset the camera is drawn back by its near distance.
//
// Stored form (class block versions 1 to 3): the camera-mode block, the
// entity reference's blocks, the node name (lower-cased as it is read);
// from version 2 the near-offset byte; version 3 the node index's value
// holder.
#include "core/cName.h"
#include "game/action/gcDoCameraMode.h"
#include "game/ref/gcDesiredEntity.h"

class gcDoCameraLookFromEntityNode : public gcDoCameraMode
{
    C_REFLECTED_CLASS(gcDoCameraLookFromEntityNode, gcDoCameraMode)
    GC_NODE_FRAME(gcDoCameraLookFromEntityNode)
public:
    explicit gcDoCameraLookFromEntityNode(cBase* owner = nullptr)
        : gcDoCameraMode(owner), m_entity(this), m_nodeIndex(this)
    {
    }

    // 0.0 without a camera, on an override mismatch or without the entity;
    // else 1.0. The index operand is evaluated before the time.
    float Evaluate() const override;
    // The name the by-name case looks for: the node name, followed by the
    // index truncated toward zero when the index operand is present.
    void GetViewNode(cName* name) const;

    gcDesiredEntity m_entity;
    cName m_nodeName;
    gcDesiredValue m_nodeIndex;
    bool m_bNearOffset = false;
};
