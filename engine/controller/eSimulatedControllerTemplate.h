#pragma once
// The template of the simulated (rigid-body) controller: the base template
// and the factor on the world's gravity for the controller's bodies.
#include "engine/controller/ePhysicsControllerTemplate.h"

class eSimulatedControllerTemplate : public ePhysicsControllerTemplate
{
    C_REFLECTED_CLASS(eSimulatedControllerTemplate, ePhysicsControllerTemplate)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 7;
    // The version the inner block of versions 2 to 6 must have.
    static constexpr unsigned kInnerVersion = 6;

    explicit eSimulatedControllerTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    // Version 7: the base template block, then the gravity scale. Versions
    // 2 to 6: one inner block of version 6 holding the same. Any other
    // version, inner version or cut-off data passes over the block and
    // answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    float m_gravityScale = 1.0f;
};
