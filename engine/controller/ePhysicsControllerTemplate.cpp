/*
 * Loads and copies the data that controllers of one kind share, and makes those controllers. A new
 * controller gets its template and model pointers before its first reset, because Reset may read
 * settings through them. The template pointer later decides whether the controller is kept or
 * replaced.
 */
#include "engine/controller/ePhysicsControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/ePhysicsController.h"

C_REFLECTED_TYPE(ePhysicsControllerTemplate, "PhysicsControllerTemplate", 0x22F, nullptr, nullptr, nullptr, 0)

bool ePhysicsControllerTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    bool ok = version >= kOldestVersion && version <= kNewestVersion && m_configs.Read(block);
    uint32_t ignored = 0;
    // Version 5 reads the configs, two ignored words and the collision mask; version 6 reads only
    // the configs and that mask. A mask the version lacks keeps the value it had.
    if (ok && version <= 5)
        ok = block.Read(ignored);
    if (ok && (version == 4 || version == 5))
        ok = block.Read(ignored);
    if (ok && version >= 5)
        ok = block.Read(m_collisionMask);
    if (ok && version >= 7)
        ok = block.Read(m_ignoreMask);
    if (!ok)
        block.Skip();
    return ok;
}

void ePhysicsControllerTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const ePhysicsControllerTemplate* other = static_cast<const ePhysicsControllerTemplate*>(source);
    m_configs = other->m_configs;
    m_collisionMask = other->m_collisionMask;
    m_ignoreMask = other->m_ignoreMask;
}

void ePhysicsControllerTemplate::CreateAndResetInstance(cMemPool* pool, eDynamicModel* model,
                                                        const ePhysicsControllerTemplate* t,
                                                        ePhysicsController** slot)
{
    if (!t)
    {
        delete *slot;
        *slot = nullptr;
        return;
    }
    // Templates are compared by address, so an equal copy of the template still replaces the
    // controller.
    if (!*slot || (*slot)->m_pTemplate != t)
    {
        delete *slot;
        *slot = nullptr;
        const cType* type = t->GetInstanceType();
        cBase* made = type ? type->New(pool, model) : nullptr;
        // The kind is checked before the cast below; an object of another class is destroyed and
        // the slot stays empty.
        if (made && !made->IsA(ePhysicsController::Type()))
        {
            delete made;
            made = nullptr;
        }
        *slot = static_cast<ePhysicsController*>(made);
        if (!*slot)
            return;
        (*slot)->m_pTemplate = t;
        (*slot)->m_pModel = model;
    }
    (*slot)->Reset(pool, true);
}
