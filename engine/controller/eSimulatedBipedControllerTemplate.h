#pragma once
// The template of the biped controller: the simulated template and the
// collision-mask bits of the surfaces a wall-walking biped may walk on.
#include "engine/controller/eSimulatedControllerTemplate.h"

#include <cstdint>

class eSimulatedBipedControllerTemplate : public eSimulatedControllerTemplate
{
    C_REFLECTED_CLASS(eSimulatedBipedControllerTemplate, eSimulatedControllerTemplate)
public:
    static constexpr unsigned kNewestVersion = 2;

    explicit eSimulatedBipedControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}

    const cType* GetInstanceType() const override;
    // A block of version 1 or 2 holding the simulated template's block, then
    // from version 2 the wall-walk mask. Any other version, a failing inner
    // block or cut-off data passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    uint32_t m_wallWalkMask = 0;
};
