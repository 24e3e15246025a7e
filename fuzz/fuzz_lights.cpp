// Any bytes as stored or replicated light data: the first byte picks the
// reader (0 light template, 1 light kind template through the test kind,
// 2 placed light, 3 the network form of a light, 4 omni light template,
// 5 sun light template), the
// rest is an object file, or for 3 the bit stream. Each input is read into
// fresh objects; a template or placed light that reads is copied into
// another, and all are destroyed. An omni template that reads makes an omni
// light, placed with a radius and looked at by a camera taken from the last
// bytes of the input, which is culled into a view and drawn (shadow maps on
// host surfaces, the light pass into the recorded command stream). A sun
// template that reads makes a sun light, culled and drawn the same way
// with the camera's sun settings from the input.
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/geom/eSunLight.h"
#include "engine/geom/eSunLightTemplate.h"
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

// The light culled into a view and drawn, two frames, with a camera taken
// from the last bytes of the input (and, for a sun, the camera's sun).
void CullAndDrawLight(const eLight& light, const uint8_t* data, size_t size, bool sun)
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
        if (sun)
        {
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

void CullAndDraw(const eOmniLightTemplate& kind, const uint8_t* data, size_t size)
{
    eOmniLight light;
    light.SetTemplatePointer(const_cast<eOmniLightTemplate*>(&kind));
    eLightProperties p;
    p.m_fRadius = FloatAt(data, size, size >= 24 ? size - 24 : 0);
    light.SetProperties(p);
    light.CopyUpdateToDrawState();
    CullAndDrawLight(light, data, size, false);
}

void ReadSunTemplate(cMemPool* pool, cFile& file, const uint8_t* data, size_t size)
{
    eSunLightTemplate kind;
    if (!kind.Read(file, pool))
        return;
    eSunLightTemplate copy;
    copy.AssignCopy(&kind);
    eSunLight light;
    light.SetTemplatePointer(&copy);
    light.Reset(pool, false);
    CullAndDrawLight(light, data, size, true);
}

void ReadOmniTemplate(cMemPool* pool, cFile& file, const uint8_t* data, size_t size)
{
    eOmniLightTemplate kind;
    if (!kind.Read(file, pool))
        return;
    eOmniLightTemplate copy;
    copy.AssignCopy(&kind);
    CullAndDraw(copy, data, size);
}

void ReadStored(uint8_t selector, cFile& file, const uint8_t* data, size_t size)
{
    cDynamicMemPool pool("fuzz lights", 512 * 1024, 0);
    if (selector % 6 == 4)
    {
        ReadOmniTemplate(&pool, file, data, size);
        return;
    }
    if (selector % 6 == 5)
    {
        ReadSunTemplate(&pool, file, data, size);
        return;
    }
    switch (selector % 6)
    {
    case 0:
        ReadAndCopy<eLightTemplate>(&pool, file);
        break;
    case 1: {
        TestLightKind kind;
        kind.Read(file, &pool);
        break;
    }
    default:
        ReadAndCopy<eLightInstance>(&pool, file);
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
    if (data[0] % 6 == 3)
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
