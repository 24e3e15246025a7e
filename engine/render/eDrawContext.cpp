#include "engine/render/eDrawContext.h"

#include "engine/platform/wii/eVideo.h"

unsigned eDrawContext::s_nDefaultRenderFlags = 0xFFFD9FFFu;
eColor eDrawContext::s_nDefaultBackgroundColor = eColor(0xFF808080u);
bool eDrawContext::s_bDefaultWireframeEnabled = false;
bool eDrawContext::s_bDefaultLowLODShadows = true;
bool eDrawContext::s_bDefaultEnableForceLOD = false;
int eDrawContext::s_nDefaultForceLOD = 0;

eDrawContext::eDrawContext()
    : m_nRenderFlags(s_nDefaultRenderFlags),
      m_backgroundColor(s_nDefaultBackgroundColor),
      m_bWireframe(s_bDefaultWireframeEnabled),
      m_bLowLODShadows(s_bDefaultLowLODShadows),
      m_bEnableForceLOD(s_bDefaultEnableForceLOD),
      m_nForceLOD(s_nDefaultForceLOD),
      m_targetViewport(eVideo::GetFullscreenViewport())
{
    for (eViewport& v : m_viewports)
        v = eVideo::GetFullscreenViewport();
    m_localToWorldFrame.MakeIdentity();
    for (mVec4& v : m_fixedPointInvScale)
        v = mVec4::Zero();
    m_opacity = mVec4::Zero();
    m_materialConstant = mVec4::Zero();
}

eDrawContext::~eDrawContext() = default;
