#pragma once
// Gives an entity's model another skin, by its index in the model
// template's skin list, copied from another entity's model or from a skin
// reference, and selects the skin's material, surface and collision-mask
// sets. An empty index operand keeps the model's current index.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredSkin.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoEntitySetSkin : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntitySetSkin, gcAction)
    GC_NODE_FRAME(gcDoEntitySetSkin)
public:
    // Where the skin comes from; any other mode changes nothing.
    enum : int32_t
    {
        kModeIndex = 0,
        kModeOtherEntity = 1,
        kModeReference = 2,
    };

    explicit gcDoEntitySetSkin(cBase* owner = nullptr)
        : gcAction(owner), m_entity(this), m_skinIndex(this), m_materialSetIndex(this), m_surfaceSetIndex(this),
          m_collisionMaskSetIndex(this), m_otherEntity(this), m_skin(this)
    {
    }

    // 1 once a locally controlled entity with a model is found (also for a
    // mode not listed); 0 without one, and in mode 1 when the other entity
    // does not resolve.
    float Evaluate() const override;

    gcDesiredEntity m_entity;
    gcDesiredValue m_skinIndex;
    gcDesiredValue m_materialSetIndex;
    gcDesiredValue m_surfaceSetIndex;
    gcDesiredValue m_collisionMaskSetIndex;
    gcDesiredEntity m_otherEntity;
    gcDesiredSkin m_skin;
    int32_t m_nMode = kModeIndex;

private:
    // Records of version 6 hold the skin as a bare handle: it becomes the
    // reference's explicit object.
    static bool ReadBareSkinHandle(void* member, cReadBlock& block, cMemPool* pool);
    static void CopyNothing(void*, const void*) {}
    static constexpr gcNodeMemberOps kBareSkinHandleOps = {&ReadBareSkinHandle, &CopyNothing, nullptr};
    // Records of versions 6 to 8 end with an operand that is no longer used:
    // it is read in the node's pool and deleted at once.
    static bool ReadObsoleteOperand(void* node, cReadBlock& block, cMemPool* pool);
    static constexpr gcNodeMemberOps kObsoleteOperandOps = {&ReadObsoleteOperand, &CopyNothing, nullptr};
    static void* NodeItself(cBase& node) { return &node; }
};
