/*
 * Plays a light's colour and intensity settings and hands the result to drawing. SetProperties,
 * SetColor and SetIntensity fill index 0 of the settings; the latter two first move the old
 * setting to index 1 when given a crossfade time. Update evaluates both indices, blends them,
 * steps the fades and queues the light when a result changed; CopyUpdateToDrawState then takes
 * over the values that drawing reads. A move only raises a flag, and the cached shadow maps go at
 * that same hand-over. Write and the stream Read carry the settings in one fixed field order.
 */
#include "engine/geom/eLight.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eLightTypeTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eTexture.h"
#include "engine/render/eRenderer.h"

// No creation function is registered: the class has pure virtual operations, so only its kinds can
// be made.
C_REFLECTED_TYPE(eLight, "Dynamic Light", 0x5A, nullptr, nullptr, nullptr, 0)

namespace
{
// Writes what fn writes outside the stream's running CRC: the CRC is brought
// up to date and paused, and when it was being tracked it carries on from
// the end of what fn wrote.
template <class Fn>
void WriteOutsideCRC(cOutStream& out, Fn fn)
{
    const bool tracking = out.crcEnabled;
    out.PauseCRC();
    fn();
    // A CRC that was already off on entry stays off, so the helper can be used inside a stretch
    // that is paused anyway.
    if (tracking)
        out.EnableCRC(true);
}

// Colours go out channel by channel, alpha first (0xAARRGGBB).
void WriteColor(cOutStream& out, eColor color)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.Write((color.GetARGB() >> shift) & 0xFFu, 8, false);
}

eColor ReadColor(cInStream& in)
{
    // Takes the bytes in WriteColor's order: each new byte pushes the earlier ones up by eight
    // bits, so the first one read ends as alpha.
    uint32_t argb = 0;
    for (int i = 0; i < 4; ++i)
    {
        unsigned channel = 0;
        in.Read(channel, 8, false);
        argb = (argb << 8) | (channel & 0xFFu);
    }
    return eColor(argb);
}

// A crossfade's progress after a step: 1.0 without a crossfade; otherwise it
// grows by step / length and the crossfade ends on reaching 1.0.
void AdvanceTransition(float& progress, cTimeValue& length, cTimeValue step)
{
    // Leaving here also keeps the division below from a length of zero.
    if (length == 0)
    {
        progress = 1.0f;
        return;
    }
    // A crossfade of 2 s stepped by 0.5 s goes from 0 through 0.25, 0.5 and 0.75 to 1.0; the
    // fourth step also sets the length to 0, which is how the other methods see that no crossfade
    // runs.
    progress += step.GetSeconds() / length.GetSeconds();
    if (progress >= 1.0f)
    {
        progress = 1.0f;
        length = 0;
    }
}

// A graph that resolves wins over the constant. Its curve is read at graph time x speed, so at
// speed 2 a graph time of 1.5 s reads the curve at 3, and the scale multiplies the value found
// there.
float EvaluateIntensity(const eLight::eIntensitySetting& s)
{
    if (const eDataGraphObject* graph = s.m_graph.Get())
        return s.m_fGraphScale * graph->m_graph.Evaluate(s.m_fGraphSpeed * s.m_graphTime.GetSeconds());
    return s.m_fIntensity;
}

eColor EvaluateColor(const eLight::eColorSetting& s)
{
    if (const eColorGraphObject* graph = s.m_graph.Get())
        return graph->m_graph.Evaluate(s.m_fGraphSpeed * s.m_graphTime.GetSeconds());
    return s.m_color;
}

// Each channel as a fraction of 255, c1 + f (c0 - c1), back to 255 x value.
eColor BlendColor(eColor c1, eColor c0, float f)
{
    // f is the weight of c0, the newer colour: a channel a quarter of the way from 0 to 200 comes
    // out at about 50. Alpha is blended like the other three channels.
    uint32_t argb = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const float a = static_cast<float>((c1.GetARGB() >> shift) & 0xFFu) / 255.0f;
        const float b = static_cast<float>((c0.GetARGB() >> shift) & 0xFFu) / 255.0f;
        const uint32_t channel = cSaturate<uint8_t>(255.0f * (a + f * (b - a)));
        argb |= channel << shift;
    }
    return eColor(argb);
}
} // namespace

eLight::eLight(cBase* owner) : eDynamicGeom(owner) {}

eLight::~eLight()
{
    InvalidateShadowCache();
}

// Gives up each map that is still valid. The sizes go to 0 for every buffer, valid or not, so that
// none remembers the size of a map it no longer has.
void eLight::InvalidateShadowCache()
{
    for (int i = 0; i < kMaxShadowBuffers; ++i)
    {
        if (eRenderTargetCache::IsValid(&m_shadowCache[i]))
            eRenderTargetCache::Invalidate(&m_shadowCache[i]);
        m_nShadowBufferSizes[i] = 0;
    }
}

bool eLight::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < 1 || version > kVersion || !eDynamicGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // A version 1 block has no frame of its own, so the light keeps the one it has after the
    // dynamic-geom block.
    if (version >= 2)
    {
        mOCS frame;
        float words[12] = {};
        if (!block.Read(12, words))
        {
            block.Skip();
            return false;
        }
        frame.position = mVec3(words[0], words[1], words[2]);
        frame.basis.right = mVec3(words[3], words[4], words[5]);
        frame.basis.forward = mVec3(words[6], words[7], words[8]);
        frame.basis.up = mVec3(words[9], words[10], words[11]);
        if (!(frame == GetUpdateLocalToWorld()))
            ApplyLocalToWorld(frame);
    }
    return true;
}

void eLight::Reset(cMemPool*, bool dirty)
{
    if (dirty)
        DirtyUpdateFlag(kUpdateAll);
    SetCullFlags(kLightCullFlags);
    const eGeomTemplate* geomTemplate = eGeom::GetTemplate();
    // The class is named in the call above because eLight::GetTemplate hides the inherited method
    // and returns the kind template instead. With any other geom template the properties stay as
    // they are. SetProperties is virtual, so a kind's own version runs here.
    if (geomTemplate && geomTemplate->IsA(eLightTemplate::Type()))
        SetProperties(eLightProperties::From(*static_cast<const eLightTemplate*>(geomTemplate), kModeTemplate));
}

const eLightTypeTemplate* eLight::GetTemplate() const
{
    const eGeomTemplate* geomTemplate = eGeom::GetTemplate();
    if (!geomTemplate)
        return nullptr;
    if (geomTemplate->GetType() == eLightTemplate::Type())
        return static_cast<const eLightTemplate*>(geomTemplate)->GetKindTemplate();
    return geomTemplate->IsA(eLightTypeTemplate::Type()) ? static_cast<const eLightTypeTemplate*>(geomTemplate)
                                                          : nullptr;
}

template <class Graph>
cTimeValue eLight::RandomGraphStart(const Graph* graph)
{
    if (!graph || graph->m_graph.GetNumKeys() < 1)
        return cTimeValue();
    const float last = graph->m_graph.m_xValues[graph->m_graph.GetNumKeys() - 1];
    // The factor is 1 / 2^32, which turns a 32-bit random number into a fraction from 0 to 1. With
    // the last key at 4 and a fraction of 0.25 the start is 1 second, turned into ticks below.
    const float r = static_cast<float>(cRand()) * (1.0f / 4294967296.0f);
    return cTimeValue(cFloatToInt(last * r * static_cast<float>(cTimeValue::TICKS_PER_SECOND)));
}

void eLight::SetProperties(const eLightProperties& p)
{
    m_nLightMode = p.m_nLightMode;
    m_fRadius = p.m_fRadius;
    m_fFalloff = p.m_fFalloff;
    m_bNoSpecular = p.m_bNoSpecular;
    m_nMaterialLayer = p.m_nMaterialLayer;
    m_attenuationTexture = p.m_attenuationTexture;

    // With both crossfades over and their progress at 1.0, index 1 has no weight in the Update
    // below, whatever it still holds.
    m_colorTransitionTime = 0;
    m_intensityTransitionTime = 0;
    m_fColorTransitionProgress = 1.0f;
    m_fIntensityTransitionProgress = 1.0f;

    eIntensitySetting& intensity = m_intensitySettings[0];
    // Starting from a fresh setting drops the speed and scale that an earlier SetIntensity may
    // have left; the properties carry neither.
    intensity = eIntensitySetting();
    intensity.m_fIntensity = p.m_fIntensity;
    intensity.m_graph = p.m_intensityGraph;
    eColorSetting& color = m_colorSettings[0];
    color = eColorSetting();
    color.m_color = p.m_color;
    color.m_graph = p.m_colorGraph;
    if (p.m_bRandomGraphStart)
    {
        intensity.m_graphTime = RandomGraphStart(p.m_intensityGraph.Get());
        color.m_graphTime = RandomGraphStart(p.m_colorGraph.Get());
    }

    // The counter has 8 bits and wraps from 255 to 0, so two values can be compared for being
    // different but not for which is later.
    ++m_nSettingsCounter;
    DirtyUpdateFlag(kUpdateSettings);
    // A step of zero evaluates the new settings without moving their graph times, so the current
    // colour and intensity are right as soon as this returns.
    Update(cTimeValue(), cTimeValue());
}

void eLight::SetColor(eColor color, cHandleT<eColorGraphObject> graph, float speed, bool randomStart,
                      cTimeValue transition)
{
    eColorSetting& current = m_colorSettings[0];
    // While a crossfade runs, neither setting alone is what the light shows. The blended colour of
    // the last Update is frozen as a constant without a graph, so that a new crossfade starts from
    // there and does not jump.
    if (m_colorTransitionTime > 0)
        current = eColorSetting{cTimeValue(), current.m_fGraphSpeed, m_currentColor, {}};
    if (transition > 0)
    {
        m_colorTransitionTime = transition;
        m_fColorTransitionProgress = 0.0f;
        // Must come before index 0 is overwritten below. Update keeps playing the old curve from
        // index 1 while the new setting fades in.
        m_colorSettings[1] = current;
    }
    current.m_graphTime = randomStart ? RandomGraphStart(graph.Get()) : cTimeValue();
    current.m_fGraphSpeed = speed;
    current.m_color = color;
    current.m_graph = graph;
    ++m_nSettingsCounter;
}

void eLight::SetIntensity(float intensity, cHandleT<eDataGraphObject> graph, float speed, float scale,
                          bool randomStart, cTimeValue transition)
{
    eIntensitySetting& current = m_intensitySettings[0];
    // Freezes a running crossfade as SetColor does. The scale is 1 because the blended intensity
    // already contains the scales of both settings, and the activation level is not in it, so that
    // is not applied twice.
    if (m_intensityTransitionTime > 0)
        current = eIntensitySetting{cTimeValue(), current.m_fGraphSpeed, 1.0f, m_fCurrentIntensity, {}};
    if (transition > 0)
    {
        m_intensityTransitionTime = transition;
        m_fIntensityTransitionProgress = 0.0f;
        m_intensitySettings[1] = current;
    }
    current.m_graphTime = randomStart ? RandomGraphStart(graph.Get()) : cTimeValue();
    current.m_fGraphSpeed = speed;
    current.m_fGraphScale = scale;
    current.m_fIntensity = intensity;
    current.m_graph = graph;
    ++m_nSettingsCounter;
}

void eLight::Activate(bool on, cTimeValue fade)
{
    if (fade == 0)
    {
        m_fActivationLevel = on ? 1.0f : 0.0f;
        m_fActivationRate = 0.0f;
        m_activationFadeTime = 0;
        return;
    }
    m_activationFadeTime = fade;
    // Only the direction is kept here; Update divides by the fade time. The time is that of a full
    // swing: with a fade of 2 s, a level starting at 0.5 arrives after 1 s.
    m_fActivationRate = on ? 1.0f : -1.0f;
}

void eLight::Update(cTimeValue step, cTimeValue time)
{
    eDynamicGeom::Update(step, time);
    // The old results are kept for the comparison at the end, which decides whether the light has
    // to be handed over again.
    const float oldLevel = m_fActivationLevel;
    const float oldIntensity = m_fCurrentIntensity;
    const eColor oldColor = m_currentColor;

    // The previous setting's curve plays on too, so a crossfade blends two moving values. Going
    // from 2 to 4 at a progress of 0.25 gives 2.5.
    m_intensitySettings[1].m_graphTime += step;
    const float i1 = EvaluateIntensity(m_intensitySettings[1]);
    m_intensitySettings[0].m_graphTime += step;
    const float i0 = EvaluateIntensity(m_intensitySettings[0]);
    m_fCurrentIntensity = i1 + m_fIntensityTransitionProgress * (i0 - i1);

    m_colorSettings[1].m_graphTime += step;
    const eColor c1 = EvaluateColor(m_colorSettings[1]);
    m_colorSettings[0].m_graphTime += step;
    const eColor c0 = EvaluateColor(m_colorSettings[0]);
    // Without a crossfade the colour is shown as set: the channels' trip
    // through fractions of 255 and back would lower some by one.
    m_currentColor = m_fColorTransitionProgress >= 1.0f ? c0 : BlendColor(c1, c0, m_fColorTransitionProgress);

    // Stepped after the blending, so the first update of a crossfade still shows the old setting,
    // and the new one stands alone from the update after the one in which progress reaches 1.0.
    AdvanceTransition(m_fColorTransitionProgress, m_colorTransitionTime, step);
    AdvanceTransition(m_fIntensityTransitionProgress, m_intensityTransitionTime, step);

    if (m_activationFadeTime != 0)
    {
        // With a fade of 2 s, a step of 0.5 s moves the level by 0.25, up or down by the sign of
        // the rate.
        m_fActivationLevel += m_fActivationRate * step.GetSeconds() / m_activationFadeTime.GetSeconds();
        // The fade ends where the level reaches either end.
        if (m_fActivationLevel >= 1.0f || m_fActivationLevel <= 0.0f)
        {
            m_fActivationLevel = m_fActivationLevel >= 1.0f ? 1.0f : 0.0f;
            m_fActivationRate = 0.0f;
            m_activationFadeTime = 0;
        }
    }

    if (m_fActivationLevel != oldLevel || m_fCurrentIntensity != oldIntensity || m_currentColor != oldColor)
    {
        DirtyUpdateFlag(kUpdateSettings);
        AddToStateChangedList();
    }
}

void eLight::CopyUpdateToDrawState()
{
    eDynamicGeom::CopyUpdateToDrawState();
    // Activation is multiplied in only here. The current intensity stays free of it, which
    // SetIntensity relies on when it freezes a running crossfade.
    m_fDrawIntensity = m_fCurrentIntensity * m_fActivationLevel;
    m_drawColor = m_currentColor;
    // The shadow passes write the cache while a frame is drawn, so maps are dropped at the
    // hand-over and not at the moment the light moves.
    if (m_bShadowsInvalid)
    {
        InvalidateShadowCache();
        m_bShadowsInvalid = false;
    }
}

void eLight::UpdateLocalToWorld()
{
    // Update queues the light only when its settings change, so a move has to queue it here;
    // otherwise the flag could wait unseen on a light with constant settings.
    m_bShadowsInvalid = true;
    AddToStateChangedList();
    eDynamicGeom::UpdateLocalToWorld();
}

void eLight::Write(cOutStream& out) const
{
    out.Write(static_cast<unsigned>(m_nSettingsCounter), 8, true);
    for (int i = 0; i < 2; ++i)
    {
        const eColorSetting& color = m_colorSettings[i];
        // Graph times grow with each step. Inside the CRC they would make it differ although
        // nobody had changed a setting.
        WriteOutsideCRC(out, [&] { out.Write(color.m_graphTime); });
        out.Write(color.m_fGraphSpeed, 5, 3, true);
        WriteColor(out, color.m_color);
        out.Write(static_cast<const cHandle&>(color.m_graph));
        const eIntensitySetting& intensity = m_intensitySettings[i];
        WriteOutsideCRC(out, [&] { out.Write(intensity.m_graphTime); });
        out.Write(intensity.m_fGraphSpeed, 5, 3, true);
        out.Write(intensity.m_fGraphScale, 5, 3, true);
        out.Write(intensity.m_fIntensity, 4, 8, true);
        out.Write(static_cast<const cHandle&>(intensity.m_graph));
    }
    // Progress, level and the remaining times move by themselves in the same way, so the whole
    // fade state is kept out too.
    WriteOutsideCRC(out, [&] {
        out.Write(m_colorTransitionTime);
        out.Write(m_intensityTransitionTime);
        out.Write(m_fColorTransitionProgress, 2, 8, true);
        out.Write(m_fIntensityTransitionProgress, 2, 8, true);
        out.Write(m_fActivationLevel, 2, 8, true);
        out.Write(m_fActivationRate, 2, 1, true);
        out.Write(m_activationFadeTime);
    });
}

void eLight::Read(cInStream& in)
{
    // Everything is read aside and taken only when the whole record read: a
    // stream that runs out leaves the light as it was.
    unsigned counter = 0;
    in.Read(counter, 8, true);
    eColorSetting colors[2] = {m_colorSettings[0], m_colorSettings[1]};
    eIntensitySetting intensities[2] = {m_intensitySettings[0], m_intensitySettings[1]};
    // Order and widths must match Write field by field. A field added to only one of the two
    // shifts all values after it.
    for (int i = 0; i < 2; ++i)
    {
        eColorSetting& color = colors[i];
        in.Read(color.m_graphTime);
        in.Read(color.m_fGraphSpeed, 5, 3, true);
        color.m_color = ReadColor(in);
        color.m_graph.Read(in);
        eIntensitySetting& intensity = intensities[i];
        in.Read(intensity.m_graphTime);
        in.Read(intensity.m_fGraphSpeed, 5, 3, true);
        in.Read(intensity.m_fGraphScale, 5, 3, true);
        in.Read(intensity.m_fIntensity, 4, 8, true);
        intensity.m_graph.Read(in);
    }
    cTimeValue colorTransitionTime = m_colorTransitionTime;
    cTimeValue intensityTransitionTime = m_intensityTransitionTime;
    float colorProgress = m_fColorTransitionProgress;
    float intensityProgress = m_fIntensityTransitionProgress;
    float activationLevel = m_fActivationLevel;
    float activationRate = m_fActivationRate;
    cTimeValue activationFadeTime = m_activationFadeTime;
    in.Read(colorTransitionTime);
    in.Read(intensityTransitionTime);
    in.Read(colorProgress, 2, 8, true);
    in.Read(intensityProgress, 2, 8, true);
    in.Read(activationLevel, 2, 8, true);
    in.Read(activationRate, 2, 1, true);
    in.Read(activationFadeTime);
    if (in.HasOverrun())
        return;
    // The current colour and intensity are not part of the record: the next Update works them out
    // from the settings taken here and queues the light if they differ.
    m_nSettingsCounter = static_cast<uint8_t>(counter);
    for (int i = 0; i < 2; ++i)
    {
        m_colorSettings[i] = colors[i];
        m_intensitySettings[i] = intensities[i];
    }
    m_colorTransitionTime = colorTransitionTime;
    m_intensityTransitionTime = intensityTransitionTime;
    m_fColorTransitionProgress = colorProgress;
    m_fIntensityTransitionProgress = intensityProgress;
    m_fActivationLevel = activationLevel;
    m_fActivationRate = activationRate;
    m_activationFadeTime = activationFadeTime;
}

bool eLight::ReadKindBlock(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    // Named with its class, the call goes to the light's own block. A virtual call would enter the
    // override of a kind that uses this helper and come back here.
    if (block.GetVersion() != 1 || !eLight::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eLight::ResetKind(cMemPool* pool, bool reset)
{
    if (reset)
        eLight::Reset(pool, true);
}

int eLight::GetMaterialVariant(eDrawContext& dc, const eCamera& camera, bool soft, int buffer) const
{
    if (GetShadowType(dc, buffer, camera) == 0)
        return 0;
    return soft ? 2 : 1;
}

cHandleT<eRenderer> eLight::GetKindSubCullInfo(eDrawContext&, bool soft, bool* flag)
{
    // Cleared before the renderer is looked up, so the caller gets a definite value even when an
    // empty handle is returned.
    if (flag)
        *flag = false;
    const eRenderer* renderer = eDrawContext::s_hCurrentRenderer.Get();
    if (!renderer)
        return cHandleT<eRenderer>();
    return soft ? renderer->GetSoftShadowRenderer() : renderer->GetShadowRenderer();
}

void eLight::GetKindCullFrustum(eDrawContext& dc, const eCamera& camera, mFrustum* frustum, mOCS* frame) const
{
    // The frustum is local to the light, and the frame that places it comes from the draw state,
    // so culling agrees with what is being drawn and not with a later update.
    GetLocalFrustum(dc, frustum, camera);
    *frame = GetGeomDrawState().m_localToWorld;
}

void eLight::CopyLight(const eLight& other)
{
    // The fields are copied one by one because the shadow cache must stay out, so a new member of
    // the class has to be added here as well.
    eDynamicGeom::operator=(other);
    m_fRadius = other.m_fRadius;
    m_fFalloff = other.m_fFalloff;
    m_bNoSpecular = other.m_bNoSpecular;
    m_nMaterialLayer = other.m_nMaterialLayer;
    m_attenuationTexture = other.m_attenuationTexture;
    m_nLightMode = other.m_nLightMode;
    for (int i = 0; i < 2; ++i)
    {
        m_colorSettings[i] = other.m_colorSettings[i];
        m_intensitySettings[i] = other.m_intensitySettings[i];
    }
    m_colorTransitionTime = other.m_colorTransitionTime;
    m_intensityTransitionTime = other.m_intensityTransitionTime;
    m_fColorTransitionProgress = other.m_fColorTransitionProgress;
    m_fIntensityTransitionProgress = other.m_fIntensityTransitionProgress;
    // The evaluated and drawn values are copied along with the settings, so the copy looks right
    // before its own first Update and hand-over.
    m_fCurrentIntensity = other.m_fCurrentIntensity;
    m_currentColor = other.m_currentColor;
    m_fActivationLevel = other.m_fActivationLevel;
    m_fActivationRate = other.m_fActivationRate;
    m_activationFadeTime = other.m_activationFadeTime;
    m_bShadowsInvalid = other.m_bShadowsInvalid;
    m_bDynamicShadowDrawn = other.m_bDynamicShadowDrawn;
    m_nSettingsCounter = other.m_nSettingsCounter;
    m_fDrawIntensity = other.m_fDrawIntensity;
    m_drawColor = other.m_drawColor;
    // A cache entry names one target and sits in the cache's list once:
    // copied, two lights would free one target. The copy draws its own.
    InvalidateShadowCache();
}
