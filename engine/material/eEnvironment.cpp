/*
 * Reads, copies and visits the settings that light an area. Read walks the fields in file order
 * and tests the version before each field that only some blocks have, so a field that a block
 * lacks keeps the value the object already had. AssignCopy moves the same fields between live
 * objects, and VisitReferences reports the sky, the only handle declared here.
 */
#include "engine/material/eEnvironment.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eEnvironment, "Environment", 0x31A, &eEnvironment::New, "Environments", "env", 5)

namespace
{
// On a failed read the colour keeps its old value.
bool ReadColor(cReadBlock& block, eColor& color)
{
    uint32_t word = 0;
    if (!block.Read(word))
        return false;
    color = eColor(word);
    return true;
}
} // namespace

eEnvironment::~eEnvironment() = default;

bool eEnvironment::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kMinVersion || version > kVersion || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // Every later read hangs on ok, so the first failure stops the rest; fields read before it
    // keep their new values even though Read returns false.
    bool ok = true;
    if (version >= 3)
        ok = m_sky.Read(block, pool);
    ok = ok && ReadColor(block, m_ambient[0]) && ReadColor(block, m_ambient[1]);
    if (version >= 4)
        ok = ok && ReadColor(block, m_ambient[2]);
    if (version >= 7)
    {
        int32_t sun = 0;
        ok = ok && block.Read(sun);
        m_eSunType = static_cast<eSunType>(sun);
    }
    else
    {
        uint8_t sun = 0;
        ok = ok && block.Read(sun);
        m_eSunType = static_cast<eSunType>(sun != 0 ? 2 : 0);
    }
    ok = ok && block.Read(m_fSunHeading) && block.Read(m_fSunPitch);
    if (version >= 2)
        ok = ok && block.Read(m_fSunIntensity) && ReadColor(block, m_sunColor);
    if (version >= 5)
    {
        uint8_t fog = 0;
        ok = ok && block.Read(fog) && block.Read(m_fFogNear) && block.Read(m_fFogFar) && ReadColor(block, m_fogColor);
        m_bFogEnabled = fog != 0;
    }
    if (version == 6 || version == 7)
    {
        // The reference is read into a local handle that is then dropped, but a failure here still
        // fails the whole read.
        cHandle skipped;
        ok = ok && skipped.SkipRead(block, pool);
    }
    if (!ok)
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void eEnvironment::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eEnvironment* other = static_cast<const eEnvironment*>(source);
    cObject::operator=(*other);
    m_sky = other->m_sky;
    for (int i = 0; i < 3; ++i)
        m_ambient[i] = other->m_ambient[i];
    m_eSunType = other->m_eSunType;
    m_fSunHeading = other->m_fSunHeading;
    m_fSunPitch = other->m_fSunPitch;
    m_fSunIntensity = other->m_fSunIntensity;
    m_sunColor = other->m_sunColor;
    m_bFogEnabled = other->m_bFogEnabled;
    m_fFogNear = other->m_fFogNear;
    m_fFogFar = other->m_fFogFar;
    m_fogColor = other->m_fogColor;
}

void eEnvironment::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The sky is reported with this object as the referrer, after the base has reported its own
    // references.
    cObject::VisitReference(m_sky.Get(), mark, this, callback, user, pass);
}
