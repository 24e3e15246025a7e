#pragma once
// The per-collider settings of a controller template: the base holds the
// name of the model collider (a collision shape of the model's mesh) that
// the config applies to; each kind adds its settings after it.
#include "core/cBase.h"
#include "core/cName.h"

class ePhysicsControllerConfig : public cBase
{
    C_REFLECTED_CLASS(ePhysicsControllerConfig, cBase)
public:
    static constexpr unsigned kBaseVersion = 1;

    explicit ePhysicsControllerConfig(cBase* owner = nullptr) : cBase(owner) {}

    // The base block: version 1 holding the name. Any other version, or a
    // name cut off by its block, skips the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Copies the name into the buffer (at least cName::kFieldSize bytes).
    void GetName(char* out) const override;

    const cName& GetColliderName() const { return m_name; }

    cName m_name;
};
