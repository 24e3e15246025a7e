#pragma once
// A named list of streamed-cinematic configurations.
#include "core/cBaseArray.h"
#include "core/cNamed.h"
#include "game/camera/gcStreamedCinematicConfig.h"

class gcStreamedCinematicConfigGroup : public cNamed
{
    C_REFLECTED_CLASS(gcStreamedCinematicConfigGroup, cNamed)
public:
    explicit gcStreamedCinematicConfigGroup(cBase* owner = nullptr) : cNamed(owner), m_configs(this) {}
    void AssignCopy(const cBase* source) override;
    // A block of version 1: the name, then the configurations. False for
    // another version or broken data.
    bool Read(cFile& file, cMemPool* pool) override;

    cBaseArrayT<gcStreamedCinematicConfig>& GetConfigs() { return m_configs; }
    const cBaseArrayT<gcStreamedCinematicConfig>& GetConfigs() const { return m_configs; }

private:
    cBaseArrayT<gcStreamedCinematicConfig> m_configs;
};
