#pragma once
// The settings of one support (wheel) of a ground vehicle. So far the flags
// and the name of the wheel's mesh node, which the model template needs for
// the supports that move a node; Read passes over the stored block and
// answers false.
#include "core/cBase.h"
#include "core/cName.h"

#include <cstdint>

class eGroundVehicleSupportConfig : public cBase
{
    C_REFLECTED_CLASS(eGroundVehicleSupportConfig, cBase)
public:
    enum : uint32_t
    {
        kMeshRotation = 0x8,
        kMeshSteering = 0x10,
        kMeshPosition = 0x20,
    };

    explicit eGroundVehicleSupportConfig(cBase* owner = nullptr) : cBase(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // Whether the support's wheel node is turned, steered or moved by the
    // support.
    bool UsesMeshAnimation() const { return (m_flags & (kMeshRotation | kMeshSteering | kMeshPosition)) != 0; }

    uint32_t m_flags = 0;
    // The mesh node that the support moves (the visible wheel).
    cName m_wheelNodeName;
};
