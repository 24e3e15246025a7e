#pragma once
// A simulated controller's per-collider config: the base config and the
// flags copied onto each body of the shape when the shape is activated.
#include "engine/controller/ePhysicsControllerConfig.h"

#include <cstdint>

class eSimulatedControllerConfig : public ePhysicsControllerConfig
{
    C_REFLECTED_CLASS(eSimulatedControllerConfig, ePhysicsControllerConfig)
public:
    static constexpr unsigned kNewestVersion = 9;
    // The inner block of the older versions, 1 to 8.
    static constexpr unsigned kNewestInnerVersion = 8;

    // Flag bits.
    static constexpr uint32_t kFlagContactEvents = 0x1; // body flag 0x80
    static constexpr uint32_t kFlagSoftSurfaces = 0x2;  // body flag 0x40
    static constexpr uint32_t kFlagNeverSleeps = 0x4;   // body flag 0x400; activation wakes

    explicit eSimulatedControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}

    // Version 9: the base config block, then the flags. Versions 1 to 8: one
    // inner block of version 1 to 8 holding the base config block and the
    // fields of its version (old tuning values read and dropped, the old
    // flag bytes turned into flags). The collision mask of inner versions
    // up to 6 goes into the owning template only while that still holds
    // its default mask 1. Any other version or cut-off data passes over the
    // block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    uint32_t m_flags = 0;

private:
    bool ReadInner(cFile& file, cMemPool* pool, cReadBlock& inner);
};
