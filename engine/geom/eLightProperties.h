#pragma once
// The record of light settings that a light applies with SetProperties: the
// light's own (mode, colour, intensity, radius, falloff, curves, texture) and
// those the kinds read (the second light of a spot-omni light, the spot's
// size, angle and projection). Built on the stack by whoever applies
// settings.
//
// Light templates and placed lights store the same settings under the same
// member names; the helpers below read their shared stored run and build
// the record from either.
#include "core/cHandle.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eColorGraphObject;
class eDataGraphObject;
class eTexture;

class eLightProperties
{
public:
    int32_t m_nLightMode = 0;
    eColor m_color{0xFFFFFFFFu};
    float m_fIntensity = 1.0f;
    float m_fRadius = 4.0f;
    float m_fFalloff = 0.05f;
    float m_fSecondColorScale = 1.0f;
    float m_fSecondRadius = 4.0f;
    float m_fSecondFalloff = 0.05f;
    float m_fSpotWidth = 0.5f;
    float m_fSpotHeight = 0.5f;
    float m_fSpotAngle = 90.0f; // degrees
    float m_fProjectionX = 1.0f;
    float m_fProjectionY = 1.0f;
    bool m_bNoSpecular = false;
    bool m_bRandomGraphStart = false;
    int32_t m_nMaterialLayer = 0;
    cHandleT<eTexture> m_attenuationTexture;
    cHandleT<eDataGraphObject> m_intensityGraph;
    cHandleT<eColorGraphObject> m_colorGraph;

    // The record of stored settings (a light template's, a placed light's)
    // with the given light mode; each handle becomes the handle of the
    // object it resolves to, none when it is stale.
    template <class Settings>
    static eLightProperties From(const Settings& s, int32_t lightMode)
    {
        eLightProperties p;
        p.m_nLightMode = lightMode;
        p.m_color = s.m_color;
        p.m_fIntensity = s.m_fIntensity;
        p.m_fRadius = s.m_fRadius;
        p.m_fFalloff = s.m_fFalloff;
        p.m_fSecondColorScale = s.m_fSecondColorScale;
        p.m_fSecondRadius = s.m_fSecondRadius;
        p.m_fSecondFalloff = s.m_fSecondFalloff;
        p.m_fSpotWidth = s.m_fSpotWidth;
        p.m_fSpotHeight = s.m_fSpotHeight;
        p.m_fSpotAngle = s.m_fSpotAngle;
        p.m_fProjectionX = s.m_fProjectionX;
        p.m_fProjectionY = s.m_fProjectionY;
        p.m_bNoSpecular = s.m_bNoSpecular;
        p.m_bRandomGraphStart = s.m_bRandomGraphStart;
        p.m_nMaterialLayer = s.m_nMaterialLayer;
        p.m_attenuationTexture = Live(s.m_attenuationTexture);
        p.m_intensityGraph = Live(s.m_intensityGraph);
        p.m_colorGraph = Live(s.m_colorGraph);
        return p;
    }

    // Copies the settings that templates and placed lights share (all but
    // the kind template and what only one of them has).
    template <class To, class From>
    static void CopySettings(To& to, const From& from)
    {
        to.m_nLightMode = from.m_nLightMode;
        to.m_color = from.m_color;
        to.m_fIntensity = from.m_fIntensity;
        to.m_fRadius = from.m_fRadius;
        to.m_fFalloff = from.m_fFalloff;
        to.m_fSecondColorScale = from.m_fSecondColorScale;
        to.m_fSecondRadius = from.m_fSecondRadius;
        to.m_fSecondFalloff = from.m_fSecondFalloff;
        to.m_fSpotWidth = from.m_fSpotWidth;
        to.m_fSpotHeight = from.m_fSpotHeight;
        to.m_fSpotAngle = from.m_fSpotAngle;
        to.m_bNoSpecular = from.m_bNoSpecular;
        to.m_attenuationTexture = from.m_attenuationTexture;
        to.m_intensityGraph = from.m_intensityGraph;
        to.m_colorGraph = from.m_colorGraph;
        to.m_bRandomGraphStart = from.m_bRandomGraphStart;
        to.m_nMaterialLayer = from.m_nMaterialLayer;
        to.m_fProjectionX = from.m_fProjectionX;
        to.m_fProjectionY = from.m_fProjectionY;
    }

    // The stored run that templates and placed lights share, after their
    // material-layer selector: colour, intensity, radius, falloff, second
    // colour scale, second radius, second falloff, spot width, height and
    // angle, the no-specular byte, the texture and the two curves (each
    // cleared, then read in the pool), the random-start byte and the two
    // projection words. False when the data ends or breaks.
    template <class Settings>
    static bool ReadStoredRun(cReadBlock& block, cMemPool* pool, Settings& s)
    {
        uint32_t color = 0;
        if (!block.Read(color))
            return false;
        s.m_color = eColor(color);
        if (!(block.Read(s.m_fIntensity) && block.Read(s.m_fRadius) && block.Read(s.m_fFalloff) &&
              block.Read(s.m_fSecondColorScale) && block.Read(s.m_fSecondRadius) && block.Read(s.m_fSecondFalloff) &&
              block.Read(s.m_fSpotWidth) && block.Read(s.m_fSpotHeight) && block.Read(s.m_fSpotAngle) &&
              block.Read(s.m_bNoSpecular)))
            return false;
        s.m_attenuationTexture.Empty();
        s.m_intensityGraph.Empty();
        s.m_colorGraph.Empty();
        return s.m_attenuationTexture.Read(block, pool) && s.m_intensityGraph.Read(block, pool) &&
               s.m_colorGraph.Read(block, pool) && block.Read(s.m_bRandomGraphStart) &&
               block.Read(s.m_fProjectionX) && block.Read(s.m_fProjectionY);
    }

private:
    template <class T>
    static cHandleT<T> Live(const cHandleT<T>& handle)
    {
        const cHandle& plain = handle;
        return cHandleT<T>(plain.Get() ? plain : cHandle());
    }
};
