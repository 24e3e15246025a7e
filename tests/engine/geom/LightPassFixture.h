#pragma once
// A view that lights are culled into and drawn through: the renderer
// configuration with the light view's renderers and light sets, a
// perspective camera looking along +Y, the graphics stand-in recording, and
// host surfaces for the shadow maps. The omni light under test stands at the origin with
// radius 2 and counts the faces its shadow set-up begins.
#include "core/cManager.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderSurface.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
#include "engine/world/ePortal.h"
#include "tests/engine/geom/LightView.h"
#include "tests/engine/platform/wii/GXRecording.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace light_pass
{
// A portal of 2 x 2 across the Y axis at this y, facing +Y, from x and z -1
// to 1.
struct SquarePortalAt : ePortal
{
    explicit SquarePortalAt(float y)
    {
        m_corners[0] = mVec3(-1.0f, y, -1.0f);
        m_corners[1] = mVec3(1.0f, y, -1.0f);
        m_corners[2] = mVec3(1.0f, y, 1.0f);
        m_corners[3] = mVec3(-1.0f, y, 1.0f);
        m_frame = mOCS(mVec3(-1.0f, y, -1.0f), mBasis::Identity());
        m_plane = mPlane(mVec3(0.0f, 1.0f, 0.0f), y);
        m_fWidth = 2.0f;
        m_fHeight = 2.0f;
    }
};

// An omni light that notes the faces its shadow set-up begins.
class CountingOmniLight : public eOmniLight
{
public:
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override
    {
        const bool ok = eOmniLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target);
        if (begin && ok)
            faces.push_back(face);
        return ok;
    }
    mutable std::vector<int> faces;
};

class LightPassTest : public GXRecordingTest
{
public: // the case tables act on the fixture
    void SetUp() override
    {
        GXRecordingTest::SetUp();
        m_config.m_nMaxDrawInfos = 64;
        m_config.m_nMaxPrimaryCulls = 4;
        m_config.m_nDisplayListSize = 8000;
        ASSERT_TRUE(eDrawContext::Initialize());
        ASSERT_TRUE(eDisplayList::Initialize());
        ASSERT_TRUE(eRendererConfig::Initialize());
        eRenderTargetMgr::InitializeFreeList();
        eRenderSurface::s_bHostSurfaces = true;
        m_savedFlags = eDrawContext::s_nDefaultRenderFlags;

        m_lights = std::make_unique<LightView>(
            &m_pool, [this](const char* name, const std::vector<uint8_t>& bytes) { m_disc.Write(name, bytes); });
        m_template = m_lights->materialTemplate;
        m_lightSet = m_lights->lightSet;
        m_noMaskSet = m_lights->noMaskSet;
        m_maskOnlySet = m_lights->maskOnlySet;
        m_shadowRenderer = m_lights->shadowRenderer;
        m_softRenderer = m_lights->softRenderer;
        m_renderer = m_lights->renderer;

        m_context = std::make_unique<eDrawContext>();
        m_camera.SetViewport(&m_viewport, true);
        m_camera.SetFOV(90.0f, 0.1f, 1000.0f);
        PlaceCamera(10.0f);

        m_kind = m_lights->New<eOmniLightTemplate>();
        m_kind->m_nShadowBufferSize = 512;
        m_light = std::make_unique<CountingOmniLight>();
        m_light->SetTemplatePointer(m_kind);
        eLightProperties p;
        p.m_fRadius = 2.0f;
        m_light->SetProperties(p);
        m_light->CopyUpdateToDrawState();
    }

    void TearDown() override
    {
        m_light.reset();
        m_context.reset();
        eRenderTargetCache::InvalidateAll();
        while (eRenderTargetMgr::s_pFirstAllocated)
            eRenderTargetMgr::Free(eRenderTargetMgr::s_pFirstAllocated);
        eRenderSurface::s_bHostSurfaces = false;
        eDrawContext::s_nDefaultRenderFlags = m_savedFlags;
        eRendererConfig::Uninitialize();
        m_lights.reset();
        eDisplayList::Uninitialize();
        eDrawContext::Uninitialize();
        GXRecordingTest::TearDown();
    }

    eMaterial* ConfigMaterial(const cGUID& guid) { return m_lights->ConfigMaterial(guid); }
    eMaterial* SlotMaterial(int slot) const { return m_lights->SlotMaterial(slot); }

    // The camera on the -Y axis at this distance from the light, looking at
    // it.
    void PlaceCamera(float distance)
    {
        mOCS frame = mOCS::Identity();
        frame.position = mVec3(0.0f, -distance, 0.0f);
        m_camera.SetCameraToWorld(frame, true, false);
        m_camera.SetCullType(1);
    }

    eDrawContext& Dc() { return *m_context; }

    // An empty frame with the view current and its group the one records
    // are filed into.
    void BeginFrame()
    {
        Dc().Reset(0xFFFF, 0xFFFFFFFF);
        Dc().SetDefaults();
        m_view.m_pRenderer = m_renderer;
        m_view.m_camera = m_camera;
        m_view.m_viewport = m_viewport;
        Dc().SetCurPrimaryCull(&m_view);
        m_group = Dc().CreateInfoGroup(m_lights->ViewBin(), m_view.m_camera, nullptr, nullptr, 0, nullptr);
        Dc().SetCullGroups(&m_group, 1);
    }

    void Cull(const eLight& light, unsigned cullId)
    {
        light.Cull(Dc(), m_view.m_camera, cullId, m_viewport, m_view.m_camera.GetWorldFrustum(), 0x7F, 0);
    }

    int Records() const
    {
        int n = 0;
        for (const eDrawContext::eInfo* r = m_group->m_pInfos; r; r = r->m_pNext)
            ++n;
        return n;
    }

    // Draws the view's records as the view's bin would.
    void DrawView() { m_group->m_pInfos = Dc().DrawInfoList(m_group->m_pInfos, m_view.m_camera, true, true); }

    // A frame of the light: culled, then drawn.
    void Frame(const eLight& light)
    {
        BeginFrame();
        Cull(light, ++m_cullId);
        DrawView();
    }

    // The light quads the calls since the mark drew.
    int Quads()
    {
        int n = 0;
        for (const GXCall& c : Since(true))
            n += c.id == kGXCallDraw && c.U(0) == GX_QUADS;
        return n;
    }
    // The draws that put the light on screen: its screen quads, and the
    // volume shells this console draws in place of its first quad (the
    // stencil volume's own triangles have no area).
    int LightDraws()
    {
        int n = 0;
        for (const GXCall& c : Since(true))
        {
            if (c.id != kGXCallDraw)
                continue;
            if (c.U(0) == GX_QUADS)
            {
                ++n;
                continue;
            }
            if (c.U(0) != GX_TRIANGLES)
                continue;
            for (uint32_t i = 0; i < c.U(2); ++i)
            {
                GXVertex v{};
                if (c.ReadVertex(static_cast<int>(i), &v) && (v.pos[0] != 0.0f || v.pos[1] != 0.0f || v.pos[2] != 0.0f))
                {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }

    eConfigWii m_config;
    cDynamicMemPool m_pool{"light pass test", 256 * 1024, 0};
    TempDisc m_disc;
    std::unique_ptr<LightView> m_lights;
    unsigned m_savedFlags = 0;
    eMaterialTemplate* m_template = nullptr;
    eRendererLightSet* m_lightSet = nullptr;
    eRendererLightSet* m_noMaskSet = nullptr;
    eRendererLightSet* m_maskOnlySet = nullptr;
    eRenderer* m_shadowRenderer = nullptr;
    eRenderer* m_softRenderer = nullptr;
    eRenderer* m_renderer = nullptr;
    const eViewport m_viewport{0, 0, 640, 480};
    eCamera m_camera;
    std::unique_ptr<eDrawContext> m_context;
    eDrawContext::ePrimaryCull m_view;
    eDrawContext::eInfoGroup* m_group = nullptr;
    unsigned m_cullId = 100;
    eOmniLightTemplate* m_kind = nullptr;
    std::unique_ptr<CountingOmniLight> m_light;
};
} // namespace light_pass
