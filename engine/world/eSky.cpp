#include "engine/world/eSky.h"

#include "core/cReadBlock.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"

C_REFLECTED_TYPE(eSky, "Sky", 0x1BA, &eSky::New, "Skies", "sky", 1)

eSky::~eSky()
{
    delete m_pSkyGeom;
    m_pSkyGeom = nullptr;
}

bool eSky::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // Read aside, so that a cut-off block leaves the sky as it was.
    // The reference resolves in the factory of the pool the sky is read into
    // (the one that holds it when none is given), not in that of the local
    // it is read aside into; the sky geometry is made there too.
    if (!pool)
        pool = cMemPool::GetPoolFromPtr(this);
    cHandleT<eGeomTemplate> geometry;
    float scale = 0.0f;
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool) || !geometry.Read(block, pool) ||
        !block.Read(scale))
    {
        block.Skip();
        return false;
    }
    m_geometry = geometry;
    m_fScale = scale;
    Reset(pool, false);
    return true;
}

void eSky::Reset(cMemPool* pool, bool)
{
    // A reference that resolves to anything but a geometry template counts
    // as missing.
    cObject* object = m_geometry.cHandle::Get();
    const eGeomTemplate* geomTemplate =
        object && object->IsA(eGeomTemplate::Type()) ? static_cast<const eGeomTemplate*>(object) : nullptr;
    eGeomTemplate::CreateAndResetInstance(pool, this, geomTemplate, &m_pSkyGeom);
    if (!m_pSkyGeom)
        return;
    m_pSkyGeom->SetGeomFlagsOnOff(eGeom::kFlagViewerCentred, 0);
    m_pSkyGeom->SetScale(m_fScale, eGeom::kFlagScaleAxes);
    m_pSkyGeom->AddToStateChangedList();
    m_pSkyGeom->CopyUpdateToDrawState();
}

void eSky::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSky* other = static_cast<const eSky*>(source);
    cObject::operator=(*other);
    m_geometry = other->m_geometry;
    m_fScale = other->m_fScale;
}

void eSky::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_geometry.Get(), mark, this, callback, user, pass);
}
