// Any bytes as a camera's saved effect slots: the first byte holds the
// stream's flags (bit 0 check bytes, bit 1 full floats), the rest is the
// stream. Its keys may name live objects (CameraEffectStreamKeys.h): two
// loaded camera effects, the first drawing with a material, and a loaded
// material that no effect slot may take. The slots read without reading past
// the bytes, hold only camera effects, queue their draw records, advance and
// queue safely, and write back to a stream that reads as the same slots.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCamera.h"
#include "engine/render/eCameraEffect.h"
#include "engine/render/eCameraEffectMgr.h"
#include "engine/render/eDrawContext.h"
#include "fuzz/support/FuzzLoaded.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/CameraEffectStreamKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Equal values (-0 writes as the short form of 0) or the same bits (NaN in
// full floats).
bool SameFloat(float a, float b)
{
    return a == b || std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool SameSlots(const eCameraEffectMgr& a, const eCameraEffectMgr& b)
{
    for (int i = 0; i < eCameraEffectMgr::kNumSlots; ++i)
    {
        const eCameraEffectMgr::eSlot& x = a.m_slots[i];
        const eCameraEffectMgr::eSlot& y = b.m_slots[i];
        if (x.m_bActive != y.m_bActive || !SameFloat(x.m_fIntensity, y.m_fIntensity) ||
            !SameFloat(x.m_fRate, y.m_fRate) ||
            static_cast<int>(x.m_fadeTime) != static_cast<int>(y.m_fadeTime) || x.m_effect != y.m_effect)
            return false;
    }
    return true;
}

// The live objects, made once: a material that draws into the one info
// group of the draw context, the effect whose layer draws with it, an
// effect with no layer, and the draw context.
struct Scene
{
    Scene()
    {
        config.m_nMaxDrawInfos = 64;
        if (!eDrawContext::Initialize())
            std::abort();
        auto* type = FuzzLoaded<eMaterialType>(pool, camera_effect_stream::kTypeGUID);
        auto* materialTemplate = cPoolNew<eMaterialTemplate>(&pool, nullptr);
        cManager::Add(materialTemplate);
        materialTemplate->m_materialType = type;
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(&pool);
        material = FuzzLoaded<eMaterial>(pool, camera_effect_stream::kMaterialGUID);
        material->m_template = materialTemplate;
        effect = FuzzLoaded<eCameraEffect>(pool, camera_effect_stream::kEffectGUID);
        auto* layer = cPoolNew<eCameraEffectLayer>(&pool, effect);
        layer->m_material = material;
        effect->m_layers.InsertAt(0, layer);
        other = FuzzLoaded<eCameraEffect>(pool, camera_effect_stream::kOtherEffectGUID);
        dc = new eDrawContext();
    }

    // A fresh frame with the one group the effect's material goes to.
    eDrawContext::eInfoGroup* BeginFrame()
    {
        dc->Reset(0x1, 0);
        eDrawContext::eInfoGroup* group = dc->GetInfoGroup(0);
        *group = eDrawContext::eInfoGroup(); // a new group, as a renderer's bin makes one each view
        group->m_materialTypeGUID = camera_effect_stream::kTypeGUID;
        group->m_nPassIndex = 0;
        dc->SetCullGroups(&group, 1);
        return group;
    }

    eConfigWii config;
    cDynamicMemPool pool{"fuzz camera effects", 128 * 1024, 0};
    eMaterial* material = nullptr;
    eCameraEffect* effect = nullptr;
    eCameraEffect* other = nullptr;
    eDrawContext* dc = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Scene& scene = TheScene();
    const int streamSize = static_cast<int>(size - 1 < 4096 ? size - 1 : 4096);
    const bool checkBytes = (data[0] & 1) != 0;
    const bool fullFloats = (data[0] & 2) != 0;
    cInStream in(data + 1, streamSize);
    in.checkBytes = checkBytes;
    in.fullFloats = fullFloats;
    eCameraEffectMgr mgr;
    mgr.Read(in);
    if (in.GetCurrentOffset() > 8 * streamSize && !in.HasOverrun())
        std::abort();
    // A slot holds a live camera effect or nothing: the material's key
    // never makes it an effect.
    int drawing = 0;
    for (const eCameraEffectMgr::eSlot& slot : mgr.m_slots)
    {
        const eCameraEffect* effect = slot.m_effect.Get();
        if (effect && effect != scene.effect && effect != scene.other)
            std::abort();
        drawing += slot.m_bActive && effect == scene.effect;
    }
    // One record for each active slot showing the drawing effect.
    eDrawContext::eInfoGroup* group = scene.BeginFrame();
    eCamera camera;
    mgr.AddDrawInfos(*scene.dc, camera);
    int records = 0;
    for (const eDrawContext::eInfo* info = group->m_pInfos; info; info = info->m_pNext)
    {
        if (info->m_pGeom != &scene.effect->m_quadGeom)
            std::abort();
        ++records;
    }
    if (records != drawing)
        std::abort();

    uint8_t buffer[512];
    cOutStream out(buffer, sizeof buffer);
    out.checkBytes = checkBytes;
    out.fullFloats = fullFloats;
    mgr.Write(out);
    if (out.HasBufferOverflowed())
        std::abort();
    eCameraEffectMgr again;
    cInStream back(buffer, out.NumBytesWritten());
    back.checkBytes = checkBytes;
    back.fullFloats = fullFloats;
    again.Read(back);
    if (back.HasOverrun() || !SameSlots(mgr, again))
        std::abort();

    mgr.Update(cTimeValue(10));
    mgr.EnableEffect(data[0] & 7, (data[0] & 8) != 0, cTimeValue(data[0]), mgr.m_slots[0].m_effect);
    mgr.Update(cTimeValue(-7));
    scene.BeginFrame();
    mgr.AddDrawInfos(*scene.dc, camera);
    mgr.Reset();
    return 0;
}
