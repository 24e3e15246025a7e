/*
 * Builds a light object from a kind template and stored settings, and keeps the instance in a
 * shared circular list while that light is on. Loading fills the settings and the stored light,
 * then Reset makes or keeps the light, applies the settings and, if the on flag is set, ends in
 * Activate. Activate uses the world held at that moment, so SetWorld has to come first. The static
 * list head carries a null instance pointer, which marks the end for the per-frame update and the
 * shadow invalidation that walk the list.
 */
#include "engine/geom/eLightInstance.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/geom/eGeom.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightProperties.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eSunLight.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eTexture.h"
#include "math/mSphere.h"

C_REFLECTED_TYPE(eLightInstance, "Light", 0x5E8A5E00, &eLightInstance::New, "Lights", "lte", 0x26)

eLightInstance::eActiveLink eLightInstance::s_activeLights{&s_activeLights, &s_activeLights, nullptr};

eLightInstance::eLightInstance(cBase* owner) : cObject(owner) {}

eLightInstance::~eLightInstance()
{
    // Must run while the light still exists, because Activate takes it out of its world through
    // m_pLight.
    if (IsActive())
        Activate(false);
    Unlink();
    delete m_pLight;
    m_pLight = nullptr;
}

// Defined here because the conversion to the base pointer needs the full eLight type, which the
// header only declares.
eGeom* eLightInstance::GetLightGeom() const
{
    return m_pLight;
}

void eLightInstance::ReadLight(cReadBlock& block, cMemPool* pool)
{
    // ReadOwned may replace the pointer it is given and works on eGeom, so a local of that type
    // stands in and is written back.
    eGeom* slot = m_pLight;
    eGeom::ReadOwned(block, pool, this, slot, m_kindTemplate.Get(), eLight::Type());
    m_pLight = static_cast<eLight*>(slot);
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
    m_kindTemplate.Empty();
    const bool ok = m_kindTemplate.Read(block, pool) && block.Read(s.m_nLightMode) && block.Read(s.m_nLightOpMask) &&
                    block.Read(s.m_bStartsActive) && block.Read(s.m_bScriptControlled) &&
                    block.Read(s.m_nMaterialLayer) && eLightProperties::ReadStoredRun(block, pool, s);
    // A failure here leaves the settings read so far in place, but the light is untouched since
    // neither ReadLight nor Reset has run.
    if (!ok)
    {
        block.Skip();
        return false;
    }
    // Done after the stored run, which would otherwise overwrite both values.
    if (block.GetVersion() == 1)
    {
        s.m_nLightMode = kModePreviewOnly;
        s.m_bNoSpecular = true;
    }
    ReadLight(block, pool);
    Reset(pool, false);
    return true;
}

void eLightInstance::Reset(cMemPool* pool, bool)
{
    eSettings& s = m_settings;
    if (s.m_nLightMode == kModePreviewOnly)
        s.m_bNoSpecular = true;
    // A spot no longer than 20 times its width, nor wider than 20 times its
    // length.
    const float w = s.m_fSpotWidth;
    const float h = s.m_fSpotHeight;
    // Only the shorter side grows: width 0.5 with height 20 gives a ratio of 40, so the width
    // becomes 1. When both are 0 the ratio is not a number, the test fails and neither changes.
    if (w <= h && h / w > kMaxSpotAspect)
        s.m_fSpotWidth = h / kMaxSpotAspect;
    else if (w > h && w / h > kMaxSpotAspect)
        s.m_fSpotHeight = w / kMaxSpotAspect;

    // Taken before the light can be replaced, so that a new light inherits the old one's place.
    mOCS frame;
    if (m_pLight)
    {
        frame = m_pLight->GetLocalToWorld();
    }
    else
    {
        frame.position = mVec3::Zero();
        frame.basis.SetHP(0.0f, -90.0f);
    }

    const eGeomTemplate* kind = m_kindTemplate.Get();
    // Kept for comparison only; the light it points to may be gone after the next call.
    eLight* const previous = m_pLight;
    eGeom* slot = m_pLight;
    eGeomTemplate::CreateAndResetInstance(pool, this, kind, &slot);
    if (slot && !slot->IsA(eLight::Type()))
    {
        // A kind that makes something other than a light makes none here.
        delete slot;
        slot = nullptr;
    }
    m_pLight = static_cast<eLight*>(slot);
    // The ring holds instances whose light is on: one whose light went or
    // was replaced leaves it, so that the new light is switched on below.
    if (m_pLight != previous)
        Unlink();

    if (m_pLight)
    {
        m_pLight->SetProperties(eLightProperties::From(s, s.m_nLightMode));
        m_pLight->SetDynamicShadowDrawn(false);
        if (!(frame == m_pLight->GetUpdateLocalToWorld()))
            m_pLight->ApplyLocalToWorld(frame);
        m_pLight->SetLocalToParent(frame);
    }
    if (kind && !GetName()[0])
        SetName(kind->GetName()[0] ? kind->GetName() : "( Unnamed )");
    // Does nothing for an instance still in the ring; one unlinked above joins again with its new
    // light.
    if (m_bActive)
        Activate(true);
}

eLightInstance& eLightInstance::operator=(const eLightInstance& source)
{
    if (&source == this)
        return *this;
    cObject::operator=(source);
    m_kindTemplate = source.m_kindTemplate;
    // Runs with this instance's old settings, which is why the copied ones are applied to the
    // light again at the end.
    Reset(cMemPool::GetPoolFromPtr(this), false);
    if (m_pLight && source.m_pLight)
    {
        const mOCS& frame = source.m_pLight->GetLocalToWorld();
        if (!(frame == m_pLight->GetUpdateLocalToWorld()))
            m_pLight->ApplyLocalToWorld(frame);
    }
    if (const eGeomTemplate* kind = m_kindTemplate.Get(); kind && !GetName()[0])
        GenerateName(kind->GetName());
    m_settings = source.m_settings;
    m_pWorld = source.m_pWorld;
    if (m_pLight)
        m_pLight->SetProperties(eLightProperties::From(m_settings, m_settings.m_nLightMode));
    return *this;
}

void eLightInstance::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    *this = *static_cast<const eLightInstance*>(source);
}

void eLightInstance::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_kindTemplate.Get(), mark, this, callback, user, pass);
    VisitReference(m_settings.m_attenuationTexture.Get(), mark, this, callback, user, pass);
    VisitReference(m_settings.m_colorGraph.Get(), mark, this, callback, user, pass);
    VisitReference(m_settings.m_intensityGraph.Get(), mark, this, callback, user, pass);
}

void eLightInstance::Activate(bool on)
{
    // Recorded even without a light, so that a later Reset that makes one switches it on.
    m_bActive = on;
    if (!m_pLight)
    {
        Unlink();
        return;
    }
    const bool previewOnly = m_settings.m_nLightMode == kModePreviewOnly;
    if (on)
    {
        // Linking a node twice would break the ring.
        if (IsActive())
            return;
        // Preview-only lights never join the ring, so this test is what keeps a repeated call from
        // adding them again.
        if (m_pLight->GetWorld() != m_pWorld)
            m_pLight->AddToWorld(m_pWorld);
        if (previewOnly)
            return;
        m_pLight->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        // Inserts before the head, which is the tail. In an empty ring the head's prev is the head
        // itself, so both its links end up at this node.
        m_activeLink.prev = s_activeLights.prev;
        m_activeLink.next = &s_activeLights;
        s_activeLights.prev->next = &m_activeLink;
        s_activeLights.prev = &m_activeLink;
        return;
    }
    if (IsActive() && !previewOnly)
        m_pLight->TakeOutOfWorld();
    Unlink();
}

void eLightInstance::SetInstanceTemplate(const eLightTemplate* lightTemplate)
{
    if (!lightTemplate)
        return;
    m_kindTemplate = lightTemplate->GetKindTemplateHandle();
    eLightProperties::CopySettings(m_settings, *lightTemplate);
}

void eLightInstance::UpdateAll(cTimeValue step)
{
    // Collected first and switched off after the walk, because Unlink clears the next pointer the
    // loop still needs.
    eLightInstance* faded[kMaxFadedPerUpdate];
    int count = 0;
    for (eActiveLink* link = s_activeLights.next; link != &s_activeLights; link = link->next)
    {
        eLight* light = link->light->m_pLight;
        if (!light)
            continue;
        if (light->GetUpdateFlags() != 0)
            light->Update(step, step);
        // Past the array's end the others stay on, at level 0, until the
        // next update switches them off.
        if (light->GetActivationLevel() <= 0.0f && count < kMaxFadedPerUpdate)
            faded[count++] = link->light;
    }
    for (int i = 0; i < count; ++i)
        faded[i]->Activate(false);
}

void eLightInstance::InvalidateLights(const mSphere& sphere)
{
    // Written as a negation so that a radius that is not a number is turned away along with zero
    // and negative ones.
    if (!(sphere.radius > 0.0f))
        return;
    for (eActiveLink* link = s_activeLights.next; link != &s_activeLights; link = link->next)
    {
        eLight* light = link->light->m_pLight;
        if (!light || light->IsA(eSunLight::Type()))
            continue;
        const mSphere vis = light->GetWorldVisVolume();
        // Touching counts: radii 3 and 2 meet at a distance of 5, but not at 5.1.
        if (vis.GetCenter().Distance(sphere.GetCenter()) <= vis.radius + sphere.radius)
        {
            light->SetShadowsInvalid();
            light->AddToStateChangedList();
        }
    }
}

eLightInstance* eLightInstance::GetFirstActive()
{
    // An empty ring yields the head's own null pointer, so no separate check is needed.
    return s_activeLights.next->light;
}

eLightInstance* eLightInstance::GetNextActive() const
{
    // Fetch the next instance before switching this one off; once unlinked it returns null.
    return IsActive() ? m_activeLink.next->light : nullptr;
}

void eLightInstance::Unlink()
{
    if (!IsActive())
        return;
    m_activeLink.prev->next = m_activeLink.next;
    m_activeLink.next->prev = m_activeLink.prev;
    // IsActive reads these links, so clearing them marks the instance as off and makes a second
    // Unlink harmless.
    m_activeLink.next = nullptr;
    m_activeLink.prev = nullptr;
}
