// Any bytes as stored or replicated light data: the first byte picks the
// reader (0 light template, 1 light kind template through the test kind,
// 2 placed light, 3 the network form of a light, 4 omni, 5 spot, 6 surface
// 7 spot-omni and 8 sun light template, 9 a placed sun light's own block),
// the rest is an object file, or for 3 the bit stream. Each input is read into fresh objects; a template or placed
// light that reads is copied into another, and all are destroyed. A kind
// template that reads makes a light of its kind, placed with a radius and
// looked at by a camera taken from the last 24 bytes of the input (the 16
// before them give a spot's angle, width and height and a spot-omni's second
// radius), which is culled into a view and drawn (shadow maps on host
// surfaces, the light pass into the recorded command stream). A sun also
// takes the camera's sun settings from the input.
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/geom/eSpotLight.h"
#include "engine/geom/eSpotLightTemplate.h"
#include "engine/geom/eSpotOmniLight.h"
#include "engine/geom/eSpotOmniLightTemplate.h"
#include "engine/geom/eSunLight.h"
#include "engine/geom/eSunLightTemplate.h"
#include "engine/geom/eSurfaceLight.h"
#include "engine/geom/eSurfaceLightTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderSurface.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRenderTargetMgr.h"
#include "fuzz/support/FuzzDisc.h"
#include "sdk/gx/GX.h"
#include "sdk/gx/GXHost.h"
#include "tests/engine/geom/LightView.h"
#include "tests/engine/geom/TestLight.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace
{
// The objects are made with the pool's operator new and deleted through the
// class's destroying delete, which hands them back to that pool; GCC, inlining
// the destructors here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadAndCopy(cMemPool* pool, cFile& file)
{
    T* object = cPoolNew<T>(pool);
    if (object->Read(file, pool))
    {
        T* copy = cPoolNew<T>(pool);
        copy->AssignCopy(object);
        delete copy;
    }
    delete object;
}
#pragma GCC diagnostic pop

// The view lights are culled into, made once.
struct LightFuzzView
{
    LightFuzzView()
    {
        config.m_nMaxDrawInfos = 64;
        config.m_nMaxPrimaryCulls = 4;
        config.m_nDisplayListSize = 8000;
        eDrawContext::Initialize();
        eDisplayList::Initialize();
        eRendererConfig::Initialize();
        eRenderTargetMgr::InitializeFreeList();
        view = std::make_unique<LightView>(&pool, [](const char* name, const std::vector<uint8_t>& bytes) {
            FuzzWriteDiscFile(name, bytes.data(), bytes.size());
        });
    }

    eConfigWii config;
    cDynamicMemPool pool{"fuzz light view", 256 * 1024, 0};
    std::unique_ptr<LightView> view;
};

// A float of the input's bytes, any bits.
float FloatAt(const uint8_t* data, size_t size, size_t offset)
{
    uint32_t bits = 0;
    if (offset + 4 <= size)
        std::memcpy(&bits, data + offset, 4);
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

template <class Light, class Kind>
void CullAndDraw(const Kind& kind, const uint8_t* data, size_t size)
{
    static LightFuzzView s_view;
    alignas(32) static uint8_t fifo[64 * 1024];
    GXHostReset();
    GXInit(fifo, sizeof fifo);
    eVideoPlatform::ConfigureVertexFormats();
    eDisplayList::Flip();
    eRenderSurface::s_bHostSurfaces = true;
    {
        const size_t tail = size >= 24 ? size - 24 : 0;
        const size_t spot = tail >= 16 ? tail - 16 : 0;
        Light light;
        light.SetTemplatePointer(const_cast<Kind*>(&kind));
        eLightProperties p;
        p.m_fRadius = FloatAt(data, size, tail);
        p.m_fSpotAngle = FloatAt(data, size, spot);
        p.m_fSpotWidth = FloatAt(data, size, spot + 4);
        p.m_fSpotHeight = FloatAt(data, size, spot + 8);
        p.m_fSecondRadius = FloatAt(data, size, spot + 12);
        light.SetProperties(p);
        light.CopyUpdateToDrawState();

        eDrawContext dc;
        dc.Reset(0xFFFF, 0xFFFFFFFF);
        dc.SetDefaults();
        eDrawContext::ePrimaryCull primary;
        primary.m_pRenderer = s_view.view->renderer;
        const eViewport viewport(0, 0, 640, 480);
        primary.m_viewport = viewport;
        eCamera& camera = primary.m_camera;
        camera.SetViewport(&viewport, true);
        camera.SetFOV(75.0f, 0.1f, 1000.0f);
        mOCS frame = mOCS::Identity();
        frame.basis.SetH(FloatAt(data, size, tail + 4));
        frame.position = mVec3(FloatAt(data, size, tail + 8), FloatAt(data, size, tail + 12),
                               FloatAt(data, size, tail + 16));
        camera.SetCameraToWorld(frame, true, false);
        camera.SetCullType(size % 2 ? 0x1 : 0x40);
        if constexpr (std::is_same_v<Light, eSunLight>)
        {
            // The camera's sun: kind, intensity, heading and pitch from the
            // input; the input's length turns the baked-lighting preview on.
            const uint32_t bits = static_cast<uint32_t>(FloatAt(data, size, tail + 20) != 0.0f) | (size & 6);
            camera.SetSun(eEnvironment::eSunType(bits % 4), FloatAt(data, size, tail), FloatAt(data, size, tail + 20),
                          FloatAt(data, size, tail + 4), eColor(0xFFFFFFFFu));
            dc.SetPreviewBakedLighting(size % 3 == 0);
        }
        dc.SetCurPrimaryCull(&primary);
        eDrawContext::eInfoGroup* group =
            dc.CreateInfoGroup(s_view.view->ViewBin(), camera, nullptr, nullptr, 0, nullptr);
        dc.SetCullGroups(&group, 1);
        // Two frames: a cached map is drawn in the first and reused in the
        // second.
        for (unsigned cullId = 1; cullId <= 2 && group; ++cullId)
        {
            light.Cull(dc, camera, cullId, viewport, camera.GetWorldFrustum(), 0x7F, 0);
            group->m_pInfos = dc.DrawInfoList(group->m_pInfos, camera, true, true);
            group->m_pInfos = nullptr;
        }
        GXDrawDone();
    }
    eRenderTargetCache::InvalidateAll();
    eRenderSurface::s_bHostSurfaces = false;
    GXHostReset();
}

template <class Light, class Kind>
void ReadKindTemplate(cMemPool* pool, cFile& file, const uint8_t* data, size_t size)
{
    Kind kind;
    if (!kind.Read(file, pool))
        return;
    Kind copy;
    copy.AssignCopy(&kind);
    CullAndDraw<Light>(copy, data, size);
}

constexpr uint8_t kSelectors = 10;

void ReadStored(uint8_t selector, cFile& file, const uint8_t* data, size_t size)
{
    cDynamicMemPool pool("fuzz lights", 512 * 1024, 0);
    switch (selector % kSelectors)
    {
    case 4:
        ReadKindTemplate<eOmniLight, eOmniLightTemplate>(&pool, file, data, size);
        break;
    case 5:
        ReadKindTemplate<eSpotLight, eSpotLightTemplate>(&pool, file, data, size);
        break;
    case 6:
        ReadKindTemplate<eSurfaceLight, eSurfaceLightTemplate>(&pool, file, data, size);
        break;
    case 7:
        ReadKindTemplate<eSpotOmniLight, eSpotOmniLightTemplate>(&pool, file, data, size);
        break;
    case 8:
        ReadKindTemplate<eSunLight, eSunLightTemplate>(&pool, file, data, size);
        break;
    case 0:
        ReadAndCopy<eLightTemplate>(&pool, file);
        break;
    case 1: {
        TestLightKind kind;
        kind.Read(file, &pool);
        break;
    }
    case 2:
        ReadAndCopy<eLightInstance>(&pool, file);
        break;
    case 9:
        ReadAndCopy<eSunLight>(&pool, file);
        break;
    default:
        break;
    }
}

void ReadNetworkForm(const uint8_t* data, size_t size)
{
    cInStream in(data, static_cast<int>(size));
    TestLight light;
    light.Read(in);
    light.Update(cTimeValue(20), cTimeValue());
    light.CopyUpdateToDrawState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    if (data[0] % kSelectors == 3)
    {
        ReadNetworkForm(data + 1, size - 1);
        return 0;
    }
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    ReadStored(data[0], file, data, size);
    file.Close(false);
    return 0;
}
