#pragma once
// A running map with regions loaded in both slots, for the light action's
// tests and benchmarks. The map and each region (places 0, 1 and 2: the
// map, slot 0, slot 1) have a lighting object whose group holds their
// placed lights, and a group of prefabs; the lights are omni lights of one
// kind, in the scene's world, switched on when made. The scene is the
// running map while it lives.
#include "core/cMemPool.h"
#include "engine/world/eWorld.h"
#include "game/runtime/gcConfig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cFactory;
class eLightTemplate;
class eMeshInstanceDataManager;
class eOmniLightTemplate;
class gcLightInstance;
class gcMap;
class gcPrefab;
class gcRegionBase;

class LightOpScene
{
public:
    static constexpr int kNumPlaces = 3;

    // Budget: the pool of the map and of each region.
    explicit LightOpScene(unsigned budget = 1u << 20);
    ~LightOpScene();
    LightOpScene(const LightOpScene&) = delete;
    LightOpScene& operator=(const LightOpScene&) = delete;

    // False when the scene could not be built.
    bool Ok() const { return m_bOk; }

    gcMap* Map() const { return m_map; }
    gcRegionBase* Region(int place) const;
    cMemPool* Pool(int place) const;
    eWorld& World() { return m_world; }

    // A light placed directly in the place: its group mask and dynamic
    // (script-controlled) flag. Null when it could not be made.
    gcLightInstance* Light(int place, uint32_t mask, bool dynamic = true);
    // A prefab of the place with its own light mask and, per entry of
    // lightMasks, one light prefab instance placing a dynamic light of that
    // mask; an empty entry and an entry of another kind follow them.
    gcPrefab* Prefab(int place, uint32_t prefabMask, const std::vector<uint32_t>& lightMasks);
    // Deletes the region of a slot with its lighting object: the slot is
    // empty afterwards.
    void UnloadRegion(int slot);
    // The light placed by entry i of a prefab (null when there is none).
    static gcLightInstance* PrefabLight(const gcPrefab& prefab, int i);

private:
    // Deletes the lighting object of a place (its lights go with it).
    void DropLighting(int place);
    // Gives a placed light its kind, world and flags, and switches it on.
    bool Place(gcLightInstance& light, cMemPool* pool, uint32_t mask, bool dynamic);

    bool m_bOk = false;
    eWorld m_world;
    // A host folder that is the disc while the scene lives.
    std::string m_discRoot;
    std::string m_previousRoot;
    bool m_bDiscSet = false;
    gcConfig* m_previousConfig = nullptr;
    std::unique_ptr<gcConfig> m_config;
    std::unique_ptr<cDynamicMemPool> m_pool;
    std::unique_ptr<cDynamicMemPool> m_templatePool;
    gcMap* m_map = nullptr;
    gcMap* m_previousMap = nullptr;
    eOmniLightTemplate* m_kind = nullptr;
    eLightTemplate* m_lightTemplate = nullptr;
    eMeshInstanceDataManager* m_lighting[kNumPlaces] = {};
    uint32_t m_guids = 0;
};
