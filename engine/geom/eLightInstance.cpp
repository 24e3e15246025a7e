#include "engine/geom/eLightInstance.h"

#include "core/cReadBlock.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eLightTemplate.h"

C_REFLECTED_TYPE(eLightInstance, "Light", 0x5E8A5E00, &eLightInstance::New, "Lights", "lte", 0x26)

eLightInstance::eActiveLink eLightInstance::s_activeLights{&s_activeLights, &s_activeLights, nullptr};

eLightInstance::eLightInstance(cBase* owner) : cObject(owner) {}

eLightInstance::~eLightInstance()
{
    Unlink();
    delete m_pLight;
    m_pLight = nullptr;
}

void eLightInstance::ReadLightGeom(cReadBlock& block, cMemPool* pool)
{
    eGeom::ReadOwned(block, pool, this, m_pLight, m_kindTemplate.Get());
}

bool eLightInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    eSettings& s = m_settings;
    bool ok = block.Read(m_kindTemplate) && block.Read(s.word1) && block.Read(s.lightMask) &&
              block.Read(s.initiallyOn) && block.Read(s.scriptControl) && block.Read(s.word2) &&
              block.Read(kNumSettings, reinterpret_cast<int*>(s.settings)) && block.Read(s.flag2);
    for (int i = 0; ok && i < kNumReferences; ++i)
    {
        s.references[i].Empty();
        ok = s.references[i].Read(block, pool);
    }
    ok = ok && block.Read(s.flag3) && block.Read(s.word3) && block.Read(s.word4);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    ReadLightGeom(block, pool);
    if (block.GetVersion() == 1)
    {
        s.word1 = 2;
        s.flag2 = true;
    }
    return true;
}

void eLightInstance::Reset(cMemPool* pool, bool full)
{
    cObject::Reset(pool, full);
    eGeomTemplate* kind = m_kindTemplate.Get();
    eGeomTemplate::CreateAndResetInstance(pool, this, kind, &m_pLight);
    if (kind && !GetName()[0])
        SetName(kind->GetName()[0] ? kind->GetName() : "( Unnamed )");
}

void eLightInstance::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const eLightInstance* light = static_cast<const eLightInstance*>(source);
    cObject::AssignCopy(source);
    m_kindTemplate = light->m_kindTemplate;
    m_settings = light->m_settings;
}

void eLightInstance::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_kindTemplate.Get(), mark, this, callback, user, pass);
    for (const cHandle& reference : m_settings.references)
        VisitReference(reference.Get(), mark, this, callback, user, pass);
}

void eLightInstance::Activate(bool on)
{
    if (on)
    {
        if (m_pLight && m_pWorld)
            m_pLight->PlaceInWorld(m_pWorld);
        if (!IsActive())
        {
            m_activeLink.prev = s_activeLights.prev;
            m_activeLink.next = &s_activeLights;
            s_activeLights.prev->next = &m_activeLink;
            s_activeLights.prev = &m_activeLink;
        }
        return;
    }
    Unlink();
    if (m_pLight)
        m_pLight->TakeOutOfWorld();
}

void eLightInstance::SetInstanceTemplate(const eLightTemplate* lightTemplate)
{
    if (lightTemplate)
        m_kindTemplate = lightTemplate->GetKindTemplate();
}

eLightInstance* eLightInstance::GetFirstActive()
{
    return s_activeLights.next->light;
}

eLightInstance* eLightInstance::GetNextActive() const
{
    return IsActive() ? m_activeLink.next->light : nullptr;
}

void eLightInstance::Unlink()
{
    if (!IsActive())
        return;
    m_activeLink.prev->next = m_activeLink.next;
    m_activeLink.next->prev = m_activeLink.prev;
    m_activeLink.next = nullptr;
    m_activeLink.prev = nullptr;
}
