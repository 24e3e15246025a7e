#pragma once
// The script test of whether an entity, or a node of its model, stands in a
// fluid volume of the world that holds its model: the entity's position for
// an empty node name, else the node's (0.0 when the model has no such
// node). Node names are kept in lower case.
//
// Stored form: class-block version 1 only; the entity reference, the node
// name.
#include "core/cName.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityIsInFluid : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityIsInFluid, gcValue)
    GC_NODE_FRAME(gcValEntityIsInFluid)
public:
    explicit gcValEntityIsInFluid(cBase* owner = nullptr) : gcValue(owner), m_entity(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    const cName& GetNodeName() const { return m_nodeName; }
    // Stores the name in lower case.
    void SetNodeName(const char* name);

private:
    static bool ReadNodeName(void* member, cReadBlock& block, cMemPool*);
    static void CopyNodeName(void* member, const void* source);
    static constexpr gcNodeMemberOps kNodeNameOps = {&ReadNodeName, &CopyNodeName, nullptr};

    gcDesiredEntity m_entity;
    cName m_nodeName;
};
