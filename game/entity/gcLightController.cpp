/*
 * Passes requests to switch, colour or dim a light on to the eLight behind the controller's
 * geometry, and keeps that light updating while something in it still runs. The light holds the
 * state; the setters write into it and then mark it as changed. GetLight guards these calls, so
 * with other geometry only the base controller's work remains.
 */
#include "game/entity/gcLightController.h"

#include "engine/geom/eLight.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"

C_REFLECTED_TYPE(gcLightController, "Light Controller", 0x29F, &gcLightController::New, nullptr, nullptr, 0)

void gcLightController::AssignCopy(const cBase* source)
{
    // The type check comes before the base copy, so a source of another type changes nothing, not
    // even the fade.
    if (!source || source == this || !source->IsA(gcLightController::Type()))
        return;
    gcSubGeomController::AssignCopy(source);
    m_lightGroup = static_cast<const gcLightController*>(source)->m_lightGroup;
}

bool gcLightController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }

eLight* gcLightController::GetLight() const
{
    return m_pGeom && m_pGeom->IsA(eLight::Type()) ? static_cast<eLight*>(m_pGeom) : nullptr;
}

void gcLightController::MarkChanged(eLight* light) { light->DirtyUpdateFlag(eLight::kUpdateSettings); }

bool gcLightController::IsRunning(const eLight& light)
{
    // The two curves count as running for as long as their handles resolve; they need no
    // transition time to keep the light marked.
    return light.GetColorTransitionTime() != 0 || light.GetIntensityTransitionTime() != 0 ||
           light.GetActivationFadeTime() != 0 || light.GetColorSetting(0).m_graph.Get() ||
           light.GetIntensitySetting(0).m_graph.Get();
}

void gcLightController::Update(cTimeValue step)
{
    if (eLight* light = GetLight(); light && IsRunning(*light))
        MarkChanged(light);
    gcSubGeomController::Update(step);
}

void gcLightController::Activate(bool on, cTimeValue time)
{
    if (eLight* light = GetLight())
    {
        light->Activate(on, time);
        MarkChanged(light);
    }
}

void gcLightController::SetColor(eColor color, cTimeValue time)
{
    if (eLight* light = GetLight())
    {
        // An empty curve handle makes the colour constant.
        light->SetColor(color, cHandleT<eColorGraphObject>(), 1.0f, false, time);
        MarkChanged(light);
    }
}

void gcLightController::SetColor(cHandleT<eColorGraphObject> graph, float speed, bool randomStart, cTimeValue time)
{
    eLight* light = GetLight();
    // A curve that does not resolve is refused before the light is touched, so the light keeps its
    // present colour.
    if (!light || !graph.Get())
        return;
    light->SetColor(eColor(0xFFFFFFFFu), graph, speed, randomStart, time);
    MarkChanged(light);
}

void gcLightController::SetIntensity(float intensity, cTimeValue time)
{
    if (eLight* light = GetLight())
    {
        light->SetIntensity(intensity, cHandleT<eDataGraphObject>(), 1.0f, 1.0f, false, time);
        MarkChanged(light);
    }
}

void gcLightController::SetIntensity(cHandleT<eDataGraphObject> graph, float speed, float scale, bool randomStart,
                                     cTimeValue time)
{
    eLight* light = GetLight();
    if (!light || !graph.Get())
        return;
    // The constant part is 1 here, so the level comes from the curve and scale alone.
    light->SetIntensity(1.0f, graph, speed, scale, randomStart, time);
    MarkChanged(light);
}

void gcLightController::Replicate(gcReplicationVisitor* visitor)
{
    gcSubGeomController::Replicate(visitor);
    eLight* light = GetLight();
    if (!light)
        return;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_lightGroup, 1);
        if (!out)
            return;
        light->Write(*out);
        visitor->EndWrite();
    }
    else if (visitor->IsReadOp())
    {
        cInStream* in = visitor->BeginRead(&m_lightGroup);
        if (!in)
            return;
        light->Read(*in);
        // Reading bypasses the setters above, so the light has to be marked here as well.
        MarkChanged(light);
        visitor->EndRead();
    }
}
