#pragma once
// How one streamed cinematic is loaded: its GUID and whether it takes half
// of a cinematic pool. So far what maps and regions read of it.
#include "core/cBase.h"
#include "core/cGUID.h"

class gcStreamedCinematicConfig : public cBase
{
    C_REFLECTED_CLASS(gcStreamedCinematicConfig, cBase)
public:
    explicit gcStreamedCinematicConfig(cBase* owner = nullptr) : cBase(owner) {}
    void AssignCopy(const cBase* source) override;
    // Its block: the GUID first; the rest is passed over. False when the
    // block is broken or too short for the GUID.
    bool Read(cFile& file, cMemPool* pool) override;

    const cGUID& GetCinematic() const { return m_cinematic; }

private:
    cGUID m_cinematic;
};
