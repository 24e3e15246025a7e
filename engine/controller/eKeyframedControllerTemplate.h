#pragma once
// The template of the keyframed controller; its configs are keyframed
// configs. A model template without a main controller template makes one.
#include "engine/controller/ePhysicsControllerTemplate.h"

class eKeyframedControllerTemplate : public ePhysicsControllerTemplate
{
    C_REFLECTED_CLASS(eKeyframedControllerTemplate, ePhysicsControllerTemplate)
public:
    static constexpr unsigned kVersion = 1;

    explicit eKeyframedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    // A block of version 1 holding the template's base block. Another
    // version, or a base block that fails, skips the block and answers
    // false.
    bool Read(cFile& file, cMemPool* pool) override;
};
