#include "game/runtime/gcMap.h"

#include "game/runtime/gcBackgroundLoader.h"

C_REFLECTED_TYPE(gcMap, "Map", 0x65, &gcMap::New, "Maps", "map", 1)

gcMap* gcMap::s_pMap = nullptr;
gcMap::cObjectLoad gcMap::s_objectsToLoad[kMaxObjectLoads];
int gcMap::s_nObjectsToLoad = 0;
cGUID gcMap::s_initialRegionsToLoad[2];
int gcMap::s_nInitialRegionSetGroup = -1;
int gcMap::s_nInitialRegionSetIndex = -1;

gcMap::gcMap(cBase* owner) : gcMap(owner, gcConfig::kRegionPreset0) {}

gcMap::gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset) : gcRegionBase(owner), m_nRegionPreset(preset)
{
    s_pMap = this;
}

gcMap::~gcMap()
{
    if (s_pMap == this)
        s_pMap = nullptr;
}

void gcMap::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcMap::Type()))
        return;
    cFactory::AssignCopy(source);
    m_entity = static_cast<const gcMap*>(source)->m_entity;
}

bool gcMap::Load(bool)
{
    if (!cFactory::Load())
        return false;
    if (s_nObjectsToLoad > 0)
        gcBackgroundLoader::Get().LoadObjects(s_nObjectsToLoad, s_objectsToLoad);
    return true;
}

gcMap* gcMap::LoadBackground(const cGUID& map, const cGUID& loadingScreen, unsigned instanceId)
{
    if (!map.IsValid())
        return nullptr;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(map, loadingScreen);
    gcMap* result = loader.TakeMap();
    if (result)
    {
        result->m_nInstanceId = instanceId;
        result->m_nFlags &= ~kFlagLoading;
    }
    return result;
}
