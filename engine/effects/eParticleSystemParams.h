#pragma once
// The parameters that give one kind of particle (emitted particles, or
// sub-particles) its birth values and its motion, with the template's curve
// references resolved. A step resolves them once for all its particles; a
// curve that does not resolve is null, and the constant beside it holds.
#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eColorGraph;
class eDataGraph;
class eParticleSystemTemplate;

struct eParticleSystemParams
{
    // Sub-particles: they never collide, never emit, and their direction is
    // always random within the sub spreads.
    bool m_bSub = false;
    bool m_bRandomRotation = false;
    bool m_bRandomFrame = false;

    float m_fSpin = 0.0f;
    const eDataGraph* m_pSpinGraph = nullptr;
    float m_fSpinVariation = 0.0f;
    int32_t m_nSpinDirection = 0;
    float m_fSize = 1.0f;
    const eDataGraph* m_pSizeGraph = nullptr;
    float m_fSizeVariation = 0.0f;
    float m_fAspect = 1.0f;
    const eDataGraph* m_pAspectGraph = nullptr;
    cTimeValue m_life;
    const eDataGraph* m_pLifeGraph = nullptr;
    float m_fLifeVariation = 0.0f;
    int32_t m_nFirstFrame = 0;
    int32_t m_nLastFrame = 0;
    float m_fSpeed = 0.0f;
    const eDataGraph* m_pSpeedGraph = nullptr;
    float m_fSpeedVariation = 0.0f;
    float m_fMaxSpeed = 1.0f;
    eColor m_color;
    const eColorGraph* m_pColorGraph = nullptr;
    float m_fAlpha = 1.0f;
    const eDataGraph* m_pAlphaGraph = nullptr;
    // Emitted particles only.
    const eDataGraph* m_pBounceGraph = nullptr;

    // The particle set of the template, or (sub) its sub-particle set.
    eParticleSystemParams(const eParticleSystemTemplate& t, bool sub);

    // The colour with its alpha byte 255 x alpha, truncated.
    static eColor WithAlpha(eColor color, float alpha)
    {
        const uint32_t a = static_cast<uint32_t>(cFloatToInt(255.0f * alpha)) & 0xFFu;
        return eColor((color.GetARGB() & 0x00FFFFFFu) | (a << 24));
    }
    // A time over a length in seconds, or the time in seconds when the
    // length is 0.
    static float NormalizedTime(cTimeValue time, cTimeValue length)
    {
        return length != 0 ? time.GetSeconds() / length.GetSeconds() : time.GetSeconds();
    }
};
