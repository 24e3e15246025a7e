/*
 * Runs timed fades for a fixed set of effect slots and queues their quads for drawing.
 * EnableEffect sets a slot's direction and fade time, Update moves the intensity and retires the
 * slot at zero, and AddDrawInfos turns active slots into draw records. Write and Read have to stay
 * in step field by field.
 */
#include "engine/render/eCameraEffectMgr.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/render/eCameraEffect.h"
#include "engine/render/eDrawContext.h"

namespace
{
// Intensity and rate: two integer bits (sign included) and ten of fraction,
// with the short form for 0 and 1.
constexpr int kIntBits = 2;
constexpr int kFracBits = 10;
} // namespace

void eCameraEffectMgr::EnableEffect(int slot, bool enable, cTimeValue fadeTime, cHandleT<eCameraEffect> effect)
{
    if (static_cast<unsigned>(slot) >= static_cast<unsigned>(kNumSlots))
        return;
    eSlot& s = m_slots[slot];
    s.m_fadeTime = fadeTime;
    if (enable)
    {
        // Has to be tested before the handle is replaced below. Enabling the same effect again
        // during a fade out at 0.4 climbs from 0.4, while another effect starts at 0.
        if (s.m_effect != effect)
            s.m_fIntensity = 0.0f;
        s.m_fRate = 1.0f;
        s.m_bActive = true;
        s.m_effect = effect;
        if (fadeTime == 0)
            s.m_fIntensity = 1.0f;
    }
    else
    {
        s.m_fRate = -1.0f;
        if (fadeTime == 0)
        {
            s.m_fIntensity = 0.0f;
            s.m_bActive = false;
        }
    }
}

void eCameraEffectMgr::Update(cTimeValue dt)
{
    for (eSlot& s : m_slots)
    {
        if (!s.m_bActive || s.m_fadeTime == 0)
            continue;
        // The fade time covers the whole range from 0 to 1, so a step of 50 in a fade of 200 moves
        // the intensity by 0.25. Zero fade times were skipped above, which keeps this division
        // valid.
        float intensity = s.m_fIntensity + s.m_fRate * (static_cast<float>(static_cast<int>(dt)) /
                                                         static_cast<float>(static_cast<int>(s.m_fadeTime)));
        if (intensity <= 0.0f)
            intensity = 0.0f;
        else if (intensity >= 1.0f)
            intensity = 1.0f;
        s.m_fIntensity = intensity;
        // Only reaching 0 retires a slot; one that reaches 1 stays active and keeps drawing.
        if (intensity <= 0.0f)
            s.m_bActive = false;
    }
}

void eCameraEffectMgr::Reset()
{
    for (eSlot& slot : m_slots)
        slot.m_bActive = false;
}

void eCameraEffectMgr::AddDrawInfos(eDrawContext& dc, const eCamera&) const
{
    for (const eSlot& s : m_slots)
    {
        const eCameraEffect* effect = s.m_bActive ? s.m_effect.Get() : nullptr;
        if (!effect)
            continue;
        for (int i = 0; i < effect->m_layers.GetSize(); ++i)
        {
            const eCameraEffectLayer* layer = effect->m_layers[i];
            const eMaterial* material = layer ? layer->m_material.Get() : nullptr;
            if (!material)
                continue;
            // The cull flag is bit 0, so the record is refused unless the context's geom cull
            // flags include it. An intensity below 1 also marks the record translucent in its sort
            // key.
            dc.AddInfo(material, 0, 0, 1u, 0, &effect->m_quadGeom, 0u, nullptr, 0.0f, s.m_fIntensity);
        }
    }
}

void eCameraEffectMgr::Write(cOutStream& stream) const
{
    for (const eSlot& s : m_slots)
    {
        stream.Write(s.m_bActive);
        stream.Write(s.m_fIntensity, kIntBits, kFracBits, true);
        stream.Write(s.m_fRate, kIntBits, kFracBits, true);
        s.m_fadeTime.Write(stream);
        s.m_effect.Write(stream);
    }
}

void eCameraEffectMgr::Read(cInStream& stream)
{
    for (eSlot& s : m_slots)
    {
        stream.Read(s.m_bActive);
        stream.Read(s.m_fIntensity, kIntBits, kFracBits, true);
        stream.Read(s.m_fRate, kIntBits, kFracBits, true);
        s.m_fadeTime.Read(stream);
        s.m_effect.Read(stream);
    }
}
