/*
 * Reads the controller config from a versioned block and copies it between objects. Read takes the
 * newest layout directly and hands older ones to ReadInner, which consumes fields in the exact
 * order their version stored them, so the order of the reads is the file format. A failed inner
 * read skips the inner block before the outer one, and the caller gets false.
 */
#include "engine/controller/eSimulatedControllerConfig.h"

#include "core/cReadBlock.h"
#include "engine/controller/ePhysicsControllerTemplate.h"

C_REFLECTED_TYPE(eSimulatedControllerConfig, "Rigid Body Controller Config", 0x23F, &eSimulatedControllerConfig::New, nullptr, nullptr, 0)

bool eSimulatedControllerConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion);
    const uint32_t version = block.GetVersion();
    bool ok = false;
    if (version == kNewestVersion)
        ok = ePhysicsControllerConfig::Read(file, pool) && block.Read(m_flags);
    else if (version >= 1 && version < kNewestVersion)
    {
        cReadBlock inner(file, kNewestInnerVersion);
        ok = ReadInner(file, pool, inner);
        if (!ok)
            inner.Skip();
    }
    if (!ok)
        block.Skip();
    return ok;
}

bool eSimulatedControllerConfig::ReadInner(cFile& file, cMemPool* pool, cReadBlock& inner)
{
    const uint32_t version = inner.GetVersion();
    if (version < 1 || version > kNewestInnerVersion || !ePhysicsControllerConfig::Read(file, pool))
        return false;
    if (version == kNewestInnerVersion)
        return inner.Read(m_flags);

    // Tuning values of old files that nothing uses any more.
    float ignored[3];
    if (!inner.Read(3, ignored))
        return false;
    // Versions 4, 5, 6 and 7 hold 3 + 5 = 8 old floats, versions 1 to 3 hold 3 + 2 = 5; a wrong
    // count would shift the fields after them.
    const int more = version >= 4 ? 5 : 2;
    for (int i = 0; i < more; ++i)
        if (!inner.Read(ignored[0]))
            return false;

    if (version <= 6)
    {
        uint32_t mask = 0;
        if (!inner.Read(mask))
            return false;
        cBase* owner = GetOwner();
        if (owner && owner->IsA(ePhysicsControllerTemplate::Type()))
        {
            auto* t = static_cast<ePhysicsControllerTemplate*>(owner);
            // A mask other than 1 was already set on the template, so the file's value is read but
            // not applied.
            if (t->m_collisionMask == 1)
                t->m_collisionMask = mask;
        }
    }
    if (version >= 6)
        return inner.Read(m_flags);

    m_flags = 0;
    if (version >= 2)
    {
        uint8_t a = 0, b = 0;
        if (!inner.Read(a) || !inner.Read(b))
            return false;
        m_flags = (a != 0 ? kFlagContactEvents : 0u) | (b != 0 ? kFlagSoftSurfaces : 0u);
    }
    uint8_t dropped = 0;
    if (version >= 3 && !inner.Read(dropped))
        return false;
    if (version >= 5 && !inner.Read(dropped))
        return false;
    if (version >= 4 && !inner.Read(dropped))
        return false;
    return true;
}

void eSimulatedControllerConfig::AssignCopy(const cBase* source)
{
    // A source of another type is refused here, which makes the cast below valid.
    if (!source || source == this || !source->IsA(Type()))
        return;
    ePhysicsControllerConfig::AssignCopy(source);
    m_flags = static_cast<const eSimulatedControllerConfig*>(source)->m_flags;
}
