/*
 * Loads and copies the simulated controller's template and names the controller type it makes.
 * Read chooses the block by version and passes it to ReadFields, so both layouts share one field
 * order: the base's data, then the gravity scale.
 */
#include "engine/controller/eSimulatedControllerTemplate.h"

#include "core/cReadBlock.h"
#include "engine/controller/eSimulatedController.h"

C_REFLECTED_TYPE(eSimulatedControllerTemplate, "Rigid Body Controller Template", 0x231, &eSimulatedControllerTemplate::New, nullptr, nullptr, 0)

namespace
{
bool ReadFields(eSimulatedControllerTemplate& t, cFile& file, cMemPool* pool, cReadBlock& block)
{
    return t.ePhysicsControllerTemplate::Read(file, pool) && block.Read(t.m_gravityScale);
}
} // namespace

const cType* eSimulatedControllerTemplate::GetInstanceType() const
{
    return eSimulatedController::Type();
}

bool eSimulatedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    bool ok = false;
    if (version == kNewestVersion)
        ok = ReadFields(*this, file, pool, block);
    else if (version >= kOldestVersion && version < kNewestVersion)
    {
        // A version 3 block, for example, wraps its fields in this second block, so the gravity
        // scale is read through the inner one.
        cReadBlock inner(file, kInnerVersion);
        ok = inner.GetVersion() == kInnerVersion && ReadFields(*this, file, pool, inner);
        // The inner block is left before the outer, which encloses it.
        if (!ok)
            inner.Skip();
    }
    if (!ok)
        block.Skip();
    return ok;
}

void eSimulatedControllerTemplate::AssignCopy(const cBase* source)
{
    // The cast below relies on this IsA test.
    if (!source || source == this || !source->IsA(Type()))
        return;
    ePhysicsControllerTemplate::AssignCopy(source);
    m_gravityScale = static_cast<const eSimulatedControllerTemplate*>(source)->m_gravityScale;
}
