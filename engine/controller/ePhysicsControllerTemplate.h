#pragma once
// The read-only data of a controller kind, stored inside the dynamic-model
// template that holds it: the per-collider configs (one per shape of the
// controller, in shape order) and the initial masks. A template names the
// controller class it makes and keeps a model's controller slot in step
// with itself.
#include "core/cBase.h"
#include "core/cBaseArray.h"
#include "engine/controller/ePhysicsControllerConfig.h"

#include <cstdint>

class eDynamicModel;
class ePhysicsController;

class ePhysicsControllerTemplate : public cBase
{
    C_REFLECTED_CLASS(ePhysicsControllerTemplate, cBase)
public:
    static constexpr unsigned kOldestVersion = 3;
    static constexpr unsigned kNewestVersion = 7;

    explicit ePhysicsControllerTemplate(cBase* owner = nullptr) : cBase(owner), m_configs(this) {}

    // The reflected type of the controller class this kind makes.
    virtual const cType* GetInstanceType() const = 0;

    // The base block, versions 3 to 7: the configs; in versions 3 to 5 one
    // word, in 4 and 5 a second one (both ignored); from version 5 the
    // collision mask and from version 7 the ignore mask. Any other version,
    // or data cut off by the block, skips the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field, the configs as copies owned by this template.
    void AssignCopy(const cBase* source) override;

    // Keeps the model's controller slot in step with the template: a null
    // template empties the slot; a controller made by this very template
    // stays; any other is replaced by a new one of the template's instance
    // type (made in the pool with the model as owner). The controller in
    // the slot is then reset. When the instance type makes no controller
    // the slot stays empty.
    static void CreateAndResetInstance(cMemPool* pool, eDynamicModel* model, const ePhysicsControllerTemplate* t,
                                       ePhysicsController** slot);

    int GetNumConfigs() const { return m_configs.GetSize(); }
    // Null past the end, or for a config whose kind was not known.
    const ePhysicsControllerConfig* GetConfig(int i) const
    {
        return i >= 0 && i < m_configs.GetSize() ? m_configs[i] : nullptr;
    }

    cBaseArrayT<ePhysicsControllerConfig> m_configs;
    uint32_t m_collisionMask = 1;
    uint32_t m_ignoreMask = 0;
};
