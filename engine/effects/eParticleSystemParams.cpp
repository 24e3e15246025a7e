/*
 * Flattens the template's settings into one set of plain values and curve pointers, so that code
 * such as the particle move can treat emitted particles and sub-particles alike. The constructor
 * picks the source by its sub argument and turns each curve handle into a pointer to the graph
 * inside the object it refers to. Nothing is evaluated or checked here; constants are copied as
 * they are stored.
 */
#include "engine/effects/eParticleSystemParams.h"

#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"

namespace
{
// Returns the address of the graph inside the object, neither a copy nor a share in its ownership.
// The pointer is good only while that object lives, so a parameter set should not be kept for
// longer.
const eDataGraph* ResolvedCurve(const cHandleT<eDataGraphObject>& handle)
{
    const eDataGraphObject* object = handle.Get();
    return object ? &object->m_graph : nullptr;
}

const eColorGraph* ResolvedColorCurve(const cHandleT<eColorGraphObject>& handle)
{
    const eColorGraphObject* object = handle.Get();
    return object ? &object->m_graph : nullptr;
}
} // namespace

eParticleSystemParams::eParticleSystemParams(const eParticleSystemTemplate& t, bool sub) : m_bSub(sub)
{
    const eParticleSystemTemplate::eSettings& s = t.m_settings;
    if (sub)
    {
        // The sub-particle flags sit in their own word but use the same bit values, so the same
        // masks serve both branches.
        m_bRandomRotation = (s.m_nSubFlags & eParticleSystemTemplate::kFlagRandomRotation) != 0;
        m_bRandomFrame = (s.m_nSubFlags & eParticleSystemTemplate::kFlagRandomFrame) != 0;
        m_fSpin = s.m_fSubSpin;
        m_pSpinGraph = ResolvedCurve(s.m_subSpinGraph);
        m_fSpinVariation = s.m_fSubSpinVariation;
        m_nSpinDirection = s.m_nSubSpinDirection;
        m_fSize = s.m_fSubSize;
        m_pSizeGraph = ResolvedCurve(s.m_subSizeGraph);
        m_fSizeVariation = s.m_fSubSizeVariation;
        m_fAspect = s.m_fSubAspect;
        m_pAspectGraph = ResolvedCurve(s.m_subAspectGraph);
        m_life = s.m_subLife;
        m_pLifeGraph = ResolvedCurve(s.m_subLifeGraph);
        m_fLifeVariation = s.m_fSubLifeVariation;
        m_nFirstFrame = s.m_nSubFirstFrame;
        m_nLastFrame = s.m_nSubLastFrame;
        m_fSpeed = s.m_fSubSpeed;
        m_pSpeedGraph = ResolvedCurve(s.m_subSpeedGraph);
        m_fSpeedVariation = s.m_fSubSpeedVariation;
        m_fMaxSpeed = s.m_fSubMaxSpeed;
        m_color = s.m_subColor;
        m_pColorGraph = ResolvedColorCurve(s.m_subColorGraph);
        m_fAlpha = s.m_fSubAlpha;
        m_pAlphaGraph = ResolvedCurve(s.m_subAlphaGraph);
        // Leaves before the emitted set can overwrite these values. The bounce curve keeps its
        // null default, as sub-particles do not collide. A parameter added to the struct needs a
        // line in both branches, or one kind silently keeps the default.
        return;
    }
    m_bRandomRotation = (s.m_nFlags & eParticleSystemTemplate::kFlagRandomRotation) != 0;
    m_bRandomFrame = (s.m_nFlags & eParticleSystemTemplate::kFlagRandomFrame) != 0;
    m_fSpin = s.m_fSpin;
    m_pSpinGraph = ResolvedCurve(s.m_spinGraph);
    m_fSpinVariation = s.m_fSpinVariation;
    m_nSpinDirection = s.m_nSpinDirection;
    m_fSize = s.m_fSize;
    m_pSizeGraph = ResolvedCurve(s.m_sizeGraph);
    m_fSizeVariation = s.m_fSizeVariation;
    m_fAspect = s.m_fAspect;
    m_pAspectGraph = ResolvedCurve(s.m_aspectGraph);
    m_life = s.m_life;
    m_pLifeGraph = ResolvedCurve(s.m_lifeGraph);
    m_fLifeVariation = s.m_fLifeVariation;
    m_nFirstFrame = s.m_nFirstFrame;
    m_nLastFrame = s.m_nLastFrame;
    m_fSpeed = s.m_fSpeed;
    m_pSpeedGraph = ResolvedCurve(s.m_speedGraph);
    m_fSpeedVariation = s.m_fSpeedVariation;
    m_fMaxSpeed = s.m_fMaxSpeed;
    m_color = s.m_color;
    m_pColorGraph = ResolvedColorCurve(s.m_colorGraph);
    m_fAlpha = s.m_fAlpha;
    m_pAlphaGraph = ResolvedCurve(s.m_alphaGraph);
    m_pBounceGraph = ResolvedCurve(s.m_bounceGraph);
}
