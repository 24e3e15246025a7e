/*
 * Builds and maintains the geometry of one placed model from its template handle, scale and kept
 * frame. Read and AssignCopy change the stored values and then call Reset, which brings the
 * geometry into line with them, binds its baked lighting and puts it back into the world. A new
 * template or scale set from outside therefore shows only after the next Reset. The instance owns
 * its geometry and deletes it, while the world is only remembered.
 */
#include "game/runtime/gcStaticInstance.h"

#include "core/cReadBlock.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "game/runtime/gcRegionBase.h"

C_REFLECTED_TYPE(gcStaticInstance, "Static Instance", 0x67, &gcStaticInstance::New, "StaticInstances", "sti", 0)
C_REFLECTED_TYPE(gcStaticInstanceGroup, nullptr, 0x68, &gcStaticInstanceGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcStaticInstance::Type()))

gcStaticInstance::~gcStaticInstance()
{
    delete m_pGeom;
    m_pGeom = nullptr;
}

bool gcStaticInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    // The version is tested first, so nothing of an unknown layout is read as object data.
    if (version < kOldestVersion || version > kVersion || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    m_template.Empty();
    bool ok = m_template.Read(block, pool);
    if (ok)
        eGeom::ReadOwned(block, pool, this, m_pGeom, m_template.Get());
    ok = ok && block.Read(m_fScale);
    unsigned retiredWord = 0;
    unsigned char retiredByte = 0;
    // Older blocks end in values no longer used, which are read and dropped: version 9 has two
    // words and a byte, version 10 only the byte, version 11 none.
    if (version == 9)
        ok = ok && block.Read(retiredWord) && block.Read(retiredWord);
    if (version <= 10)
        ok = ok && block.Read(retiredByte);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void gcStaticInstance::Reset(cMemPool* pool, bool)
{
    // Saved before anything else because the geometry may be replaced or deleted below, and its
    // frame is stored nowhere else in the instance.
    mOCS kept = mOCS::Identity();
    if (m_pGeom)
        kept = m_pGeom->GetLocalToWorld();

    eGeomTemplate* resolved = m_template.Get();
    if (m_pGeom && m_pGeom->GetTemplate() == resolved)
        m_pGeom->SetTemplate(m_template, true);
    else
        eGeomTemplate::CreateAndResetInstance(pool, this, resolved, &m_pGeom);

    if (m_pGeom)
    {
        if (!(m_pGeom->GetUpdateLocalToWorld() == kept))
            m_pGeom->ApplyLocalToWorld(kept);
        // Not "max": a scale that is not a number becomes the least one too.
        m_pGeom->SetScale(m_fScale > kMinScale ? m_fScale : kMinScale, eGeom::kFlagScaleAxes);
        m_pGeom->AddToStateChangedList();
        // BindInstanceLighting casts m_pGeom to a static model without a test of its own, so this
        // check must come first.
        if (m_pGeom->IsA(eStaticModel::Type()))
            BindInstanceLighting();
    }
    if (resolved)
        SetName(resolved->GetName()[0] ? resolved->GetName() : "( Unnamed )");
    // The flag decides, not the pointer, because m_pWorld stays set after RemoveFromWorld.
    if (m_inWorld)
        AddToWorld(m_pWorld);
}

void gcStaticInstance::BindInstanceLighting()
{
    // The nearest region up the owner chain holds the lighting data; an instance outside a region
    // gets none bound here.
    const gcRegionBase* region = nullptr;
    for (cBase* owner = GetOwner(); owner && !region; owner = owner->GetOwner())
    {
        if (owner->IsA(gcRegionBase::Type()))
            region = static_cast<const gcRegionBase*>(owner);
    }
    if (!region)
        return;
    eStaticModel* model = static_cast<eStaticModel*>(m_pGeom);
    const eGeomTemplate* geomTemplate = model->GetTemplate();
    if (!geomTemplate || !geomTemplate->IsA(eStaticModelTemplate::Type()))
        return;
    const eMesh* mesh = static_cast<const eStaticModelTemplate*>(geomTemplate)->ResolveMesh();
    if (!mesh || mesh->GetBakeMode() != eMesh::kBakedPerInstance)
        return;
    // The record is claimed by this instance's GUID and the mesh id, so two instances of one mesh
    // can have different lighting.
    model->SetInstanceLighting(
        eMeshInstanceDataManager::Claim(region->GetInstanceData().Get(), GetGUID(), mesh->GetMeshId()));
}

void gcStaticInstance::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const gcStaticInstance* other = static_cast<const gcStaticInstance*>(source);
    cObject::AssignCopy(source);
    m_template = other->m_template;
    m_fScale = other->m_fScale;
    Reset(cMemPool::GetPoolFromPtr(this), false);
    // Reset has kept this instance's own old frame, so the source's frame has to be applied after
    // it. When either side has no geometry, no frame is copied.
    if (m_pGeom && other->m_pGeom)
    {
        const mOCS& frame = other->m_pGeom->GetLocalToWorld();
        if (!(m_pGeom->GetUpdateLocalToWorld() == frame))
            m_pGeom->ApplyLocalToWorld(frame);
    }
    if (const eGeomTemplate* resolved = m_template.Get())
        GenerateName(resolved->GetName());
}

void gcStaticInstance::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_template.Get(), mark, this, callback, user, pass);
}

void gcStaticInstance::AddToWorld(eWorld* world)
{
    m_pWorld = world;
    // Set even without geometry, so that a later Reset which makes one also places it.
    m_inWorld = true;
    if (m_pGeom)
        m_pGeom->PlaceInWorld(world);
}

void gcStaticInstance::RemoveFromWorld()
{
    m_inWorld = false;
    if (m_pGeom)
        m_pGeom->TakeOutOfWorld();
}
