/*
 * Writes region files into a temporary directory, serves them through the host disc layer, loads
 * them into a running map and fills it with lights and prefabs. Place 0 is the map itself and
 * place n the region in slot n - 1; Region and Pool do that translation, and each place gets a
 * lighting object whose group creates its lights. The constructor returns at the first failed step
 * and sets m_bOk to true only at its end. The destructor takes down what was built and puts back
 * the config, map and disc root it found.
 */
#include "tests/support/LightOpScene.h"

#include "core/cGroup.h"
#include "core/cHandle.h"
#include "core/cManager.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcPrefabInstance.h"
#include "game/runtime/gcRegion.h"
#include "tests/support/TestStored.h"
#include "sdk/dvd/DVD.h"
#include "tools/objectfile/RegionFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
constexpr cGUID kRegions[gcMap::kNumRegionSlots] = {cGUID(0x11A7, 0x1), cGUID(0x11A7, 0x2)};
// High half of the GUIDs the scene gives its own objects; m_guids counts the low half, so they
// differ from each other and from the regions.
constexpr uint32_t kGuidHigh = 0x11A70000;

// Reaches a region's lighting object, which it otherwise takes only from
// its file.
struct LightingAccess : gcRegionBase
{
    // Naming the member through the derived struct satisfies protected access, and the resulting
    // member pointer applies to any gcRegionBase, so region need not be a LightingAccess.
    static void Set(gcRegionBase& region, const eMeshInstanceDataManager* lighting)
    {
        region.*(&LightingAccess::m_instanceData) = cHandleT<eMeshInstanceDataManager>(lighting);
    }
};
} // namespace

LightOpScene::LightOpScene(unsigned budget)
{
    m_previousConfig = gcConfig::s_pInstance;
    m_previousMap = gcMap::s_pMap;
    std::string pattern = (std::filesystem::temp_directory_path() / "light-op-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, hence the writable string. m_discRoot is assigned only
    // after success, and the destructor takes an empty one to mean there is no directory to
    // remove.
    if (!::mkdtemp(pattern.data()))
        return;
    m_discRoot = pattern;
    for (const cGUID& guid : kRegions)
    {
        const std::filesystem::path path =
            std::filesystem::path(m_discRoot) / StoredWriter::PathOf(gcRegion::Type(), guid);
        std::error_code error;
        // The error is not examined here; a directory that could not be made shows up as a failed
        // fopen.
        std::filesystem::create_directories(path.parent_path(), error);
        const std::vector<uint8_t> bytes = RegionFiles::RegionFile(guid, RegionFiles::Region());
        std::FILE* out = std::fopen(path.string().c_str(), "wb");
        if (!out)
            return;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose stands first in the condition so that the file is closed even after a short
        // write, and a failure while flushing counts too.
        if (std::fclose(out) != 0 || !written)
            return;
    }
    // The old root has to be read before the new one is set; m_bDiscSet tells the destructor that
    // there is a root to restore.
    m_previousRoot = DVDHostGetRoot();
    m_bDiscSet = true;
    DVDInit();
    DVDHostSetRoot(m_discRoot.c_str());
    DVDHostSetDriveStatus(DVD_STATE_END);
    m_config = std::make_unique<gcConfig>();
    m_config->m_nRegionBudget = budget;
    m_pool = std::make_unique<cDynamicMemPool>("light op map", budget, 0);
    m_templatePool = std::make_unique<cDynamicMemPool>("light op templates", 64 * 1024, 0);

    m_kind = cPoolNew<eOmniLightTemplate>(m_templatePool.get(), nullptr);
    m_lightTemplate = cPoolNew<eLightTemplate>(m_templatePool.get(), nullptr);
    if (!m_kind || !m_lightTemplate)
        return;
    m_kind->SetGUID(cGUID(kGuidHigh, ++m_guids));
    m_lightTemplate->SetGUID(cGUID(kGuidHigh, ++m_guids));
    if (!cManager::Add(m_kind) || !cManager::Add(m_lightTemplate))
        return;
    m_lightTemplate->SetKindTemplate(cHandleT<eGeomTemplate>(m_kind));

    m_map = cPoolNew<gcMap>(m_pool.get(), nullptr, gcConfig::kRegionPreset1);
    if (!m_map)
        return;
    m_pool->SetFactory(m_map);
    m_map->CreateGroups(true, false, false);
    m_map->SetMapFlags(gcMap::kFlagRunning);
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
        if (!m_map->LoadRegion(kRegions[slot], slot, true))
            return;
    // Needs the regions loaded, since Region and Pool look up slot place - 1 for every place above
    // 0.
    for (int place = 0; place < kNumPlaces; ++place)
    {
        gcRegionBase* region = Region(place);
        auto* lighting = cPoolNew<eMeshInstanceDataManager>(Pool(place), region);
        if (!lighting)
            return;
        lighting->SetGUID(cGUID(kGuidHigh, ++m_guids));
        // Recorded before the checks below, so DropLighting can still free it if one of them
        // fails.
        m_lighting[place] = lighting;
        if (!cManager::Add(lighting) || !lighting->FindGroup(eLightInstance::Type()) ||
            !region->FindGroup(gcPrefab::Type()))
            return;
        LightingAccess::Set(*region, lighting);
    }
    gcMap::s_pMap = m_map;
    m_bOk = true;
}

void LightOpScene::DropLighting(int place)
{
    // A cleared entry makes a second call do nothing, so the destructor can run over a slot that a
    // test has already unloaded.
    if (!m_lighting[place])
        return;
    // The region's handle is cleared before the object is deleted, so it is not left referring to
    // freed memory.
    if (gcRegionBase* region = Region(place))
        LightingAccess::Set(*region, nullptr);
    delete m_lighting[place];
    m_lighting[place] = nullptr;
}

void LightOpScene::UnloadRegion(int slot)
{
    // Slot 0 is place 1. The lighting was made in the region's pool, so it goes before the region
    // does.
    DropLighting(slot + 1);
    m_map->DeleteRegion(slot);
}

LightOpScene::~LightOpScene()
{
    gcMap::s_pMap = m_previousMap;
    if (m_map)
    {
        // Regions go first, then the map's own lighting, then the groups and the map. m_pool, a
        // member, outlives this body and so still holds the map's memory.
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
            UnloadRegion(slot);
        DropLighting(0);
        m_map->DeleteGroups();
        delete m_map;
    }
    // The templates go after the map because the lights placed in it were given handles to m_kind.
    delete m_lightTemplate;
    delete m_kind;
    // The config is destroyed before the saved pointer is written back, so the restored value is
    // the one that remains.
    m_config.reset();
    gcConfig::s_pInstance = m_previousConfig;
    if (m_discRoot.empty())
        return;
    if (m_bDiscSet)
    {
        DVDHostSetDriveStatus(DVD_STATE_END);
        DVDHostFlush();
        // The root is switched back before the directory is removed, so the disc layer no longer
        // points at it when it goes.
        DVDHostSetRoot(m_previousRoot.c_str());
    }
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::filesystem::remove_all(m_discRoot, ignored);
}

gcRegionBase* LightOpScene::Region(int place) const
{
    if (!m_map)
        return nullptr;
    return place == 0 ? static_cast<gcRegionBase*>(m_map) : m_map->GetLoadedRegion(place - 1);
}

cMemPool* LightOpScene::Pool(int place) const
{
    return place == 0 ? m_pool.get() : m_map->GetRegionPool(place - 1);
}

bool LightOpScene::Place(gcLightInstance& light, cMemPool* pool, uint32_t mask, bool dynamic)
{
    eLightInstance::eSettings& settings = light.GetSettings();
    settings.m_nLightMode = eLight::kModeTemplate;
    settings.m_nLightOpMask = mask;
    light.SetScriptControl(dynamic);
    light.SetKindTemplate(cHandleT<eGeomTemplate>(m_kind));
    light.SetWorld(&m_world);
    // Settings, kind and world are all given before Reset. If there is still no light afterwards,
    // activation is not tried.
    light.Reset(pool, false);
    if (!light.GetLight())
        return false;
    light.Activate(true);
    return light.IsActive();
}

gcLightInstance* LightOpScene::Light(int place, uint32_t mask, bool dynamic)
{
    // Once DropLighting has run for this place there is no group, and the result is null with
    // nothing created.
    cGroup* group = m_lighting[place] ? m_lighting[place]->FindGroup(eLightInstance::Type()) : nullptr;
    auto* light = group ? static_cast<gcLightInstance*>(group->CreateObject(
                              gcLightInstance::Type(), cGUID(kGuidHigh, ++m_guids), Pool(place), false, false))
                        : nullptr;
    return light && Place(*light, Pool(place), mask, dynamic) ? light : nullptr;
}

gcPrefab* LightOpScene::Prefab(int place, uint32_t prefabMask, const std::vector<uint32_t>& lightMasks)
{
    cMemPool* pool = Pool(place);
    cGroup* group = Region(place)->FindGroup(gcPrefab::Type());
    auto* prefab = group ? static_cast<gcPrefab*>(
                               group->CreateObject(gcPrefab::Type(), cGUID(kGuidHigh, ++m_guids), pool, false, false))
                         : nullptr;
    if (!prefab)
        return nullptr;
    prefab->SetLightMask(prefabMask);
    const int count = static_cast<int>(lightMasks.size());
    cBaseArrayT<gcPrefabInstance>& instances = prefab->GetInstances();
    // Two slots follow the lights: with three masks the size is 5, slots 0 to 2 hold lights, slot
    // 3 is null and slot 4 holds a static instance.
    instances.SetSize(count + 2);
    // The size is read back because the array may not have grown, and the Set calls below rely on
    // it.
    if (instances.GetSize() != count + 2)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        auto* placed = cPoolNew<gcLightInstancePrefabInstance>(pool, prefab);
        instances.Set(i, placed);
        // The order of the tests matters: Create has to succeed before GetLight is dereferenced.
        if (!placed || !placed->Create(cHandle(m_lightTemplate), nullptr, cGUID(kGuidHigh, ++m_guids)) ||
            !Place(*placed->GetLight(), pool, lightMasks[i], true))
            return nullptr;
    }
    instances.Set(count, nullptr);
    instances.Set(count + 1, cPoolNew<gcStaticInstancePrefabInstance>(pool, prefab));
    return prefab;
}

gcLightInstance* LightOpScene::PrefabLight(const gcPrefab& prefab, int i)
{
    const cBaseArrayT<gcPrefabInstance>& instances = prefab.GetInstances();
    // An index out of range becomes null here, and the IsA test guards the downcast, so the null
    // and static slots that Prefab appends also give null.
    const gcPrefabInstance* instance = i >= 0 && i < instances.GetSize() ? instances[i] : nullptr;
    return instance && instance->IsA(gcLightInstancePrefabInstance::Type())
               ? static_cast<const gcLightInstancePrefabInstance*>(instance)->GetLight()
               : nullptr;
}
