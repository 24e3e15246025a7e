/*
 * Holds the panel data shared by the geoms made from it: the size in pixels, the world size and
 * the activation event. Read checks the sizes before storing them, so the scale and the visibility
 * radius can be computed from them without further tests. GetInstanceType names the geom class
 * that uses this data.
 */
#include "game/ui/gcUIGeomTemplate.h"

#include "core/cReadBlock.h"
#include "game/ui/gcUIGeom.h"

#include <cmath>

C_REFLECTED_TYPE(gcUIGeomTemplate, "UI Geom Template", 0x83, &gcUIGeomTemplate::New, nullptr, nullptr, 0)

gcUIGeomTemplate::~gcUIGeomTemplate()
{
    m_activationEvent.GetActions().GetActions().RemoveAll();
}

bool gcUIGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion || !eDynamicGeomTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    int32_t width = 0;
    int32_t height = 0;
    float worldSize = 0.0f;
    uint8_t flag = 0;
    // Each read runs only if the one before it succeeded. Blocks older than kFlagVersion carry no
    // flag byte, so flag keeps its 0.
    bool ok = block.Read(width) && block.Read(height) && block.Read(worldSize) &&
              (version < kFlagVersion || block.Read(flag));
    // The scale divides by the width and the panel is placed by both sizes:
    // a size of 0 or less, or a world size that is not a number, would turn
    // the panel into infinities or a mirror image.
    ok = ok && width > 0 && height > 0 && std::isfinite(worldSize);
    // The event is read straight into the member, so it waits until the sizes have passed; if it
    // fails, the size fields keep their old values.
    ok = ok && m_activationEvent.Read(file, pool);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_fWorldSize = worldSize;
    m_bFlag = version >= kFlagVersion && flag != 0;
    Reset(pool, false);
    return true;
}

void gcUIGeomTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eDynamicGeomTemplate::AssignCopy(source);
    const gcUIGeomTemplate& other = *static_cast<const gcUIGeomTemplate*>(source);
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_fWorldSize = other.m_fWorldSize;
    m_bFlag = other.m_bFlag;
    m_activationEvent = other.m_activationEvent;
}

void gcUIGeomTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    eDynamicGeomTemplate::VisitReferences(mark, from, callback, user, pass);
    // The event is a member, not a separate object, so its address is visited with this template
    // as the holder.
    cObject::VisitReference(&m_activationEvent, mark, this, callback, user, pass);
}

const cType* gcUIGeomTemplate::GetInstanceType() const
{
    return gcUIGeom::Type();
}

float gcUIGeomTemplate::GetVisRadius() const
{
    // Half the diagonal of a square whose side is the world size: a world size of 2 gives 0.5 * 2
    // * 1.414, about 1.414.
    return 0.5f * m_fWorldSize * std::sqrt(2.0f);
}
