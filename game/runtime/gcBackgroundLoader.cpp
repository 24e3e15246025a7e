#include "game/runtime/gcBackgroundLoader.h"

#include "core/cCommandLine.h"
#include "core/cHostMargin.h"
#include "core/cMemPool.h"
#include "core/cStandIn.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcLoadingScreen.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRenderLoop.h"
#include "sdk/os/OSReport.h"
#include "sdk/os/OSThread.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int kWaitPriority = 31;
// Ranges of this many rows or fewer are finished by selection sort.
constexpr int kSelectionSortRows = 8;
constexpr cGUID kGlobalsLoadingScreen(1, 1);

// One row of an object batch.
struct cLoadRow
{
    cGUID guid;
    const cType* type;
    unsigned mark;
    int index;
    cObject* object;
};

bool RowLess(const cLoadRow& a, const cLoadRow& b)
{
    return a.guid.m_high != b.guid.m_high ? a.guid.m_high < b.guid.m_high : a.guid.m_low < b.guid.m_low;
}

bool SameObject(const cLoadRow& a, const cLoadRow& b)
{
    return a.type == b.type && a.guid == b.guid;
}

// Ascending by GUID: quicksort with median-of-three pivots and a stack of
// pending ranges; short ranges by selection sort.
void SortRows(cLoadRow* rows, int count)
{
    struct cRange
    {
        int lo, hi; // inclusive
    };
    cRange stack[gcMap::kMaxObjectLoads];
    int depth = 0;
    if (count > 1)
        stack[depth++] = {0, count - 1};
    while (depth > 0)
    {
        const cRange range = stack[--depth];
        int lo = range.lo;
        int hi = range.hi;
        if (hi - lo + 1 <= kSelectionSortRows)
        {
            for (int end = hi; end > lo; --end)
            {
                int largest = lo;
                for (int i = lo + 1; i <= end; ++i)
                    if (RowLess(rows[largest], rows[i]))
                        largest = i;
                std::swap(rows[largest], rows[end]);
            }
            continue;
        }
        const int mid = lo + (hi - lo) / 2;
        if (RowLess(rows[mid], rows[lo]))
            std::swap(rows[mid], rows[lo]);
        if (RowLess(rows[hi], rows[lo]))
            std::swap(rows[hi], rows[lo]);
        if (RowLess(rows[hi], rows[mid]))
            std::swap(rows[hi], rows[mid]);
        const cLoadRow pivot = rows[mid];
        int i = lo;
        int j = hi;
        while (i <= j)
        {
            while (RowLess(rows[i], pivot))
                ++i;
            while (RowLess(pivot, rows[j]))
                --j;
            if (i <= j)
                std::swap(rows[i++], rows[j--]);
        }
        // Both parts are smaller than the range, so at most one range per
        // row is ever pending.
        if (lo < j)
            stack[depth++] = {lo, j};
        if (i < hi)
            stack[depth++] = {i, hi};
    }
}

// Locked allocation on a pool's allocator for the scope (the flag is changed
// under the allocator's own lock).
class cLockedAllocation
{
public:
    explicit cLockedAllocation(cMemPool* pool) : m_allocator(pool ? pool->GetAllocator() : nullptr)
    {
        if (m_allocator)
            m_allocator->SetFlagsOnOff(cMemAllocator::kLocking, 0);
    }
    ~cLockedAllocation()
    {
        if (m_allocator)
            m_allocator->SetFlagsOnOff(0, cMemAllocator::kLocking);
    }
    cLockedAllocation(const cLockedAllocation&) = delete;
    cLockedAllocation& operator=(const cLockedAllocation&) = delete;

private:
    cMemAllocator* m_allocator;
};

// The pool the running map allocates from.
cMemPool* MapPoolOf(const gcMap* map)
{
    if (gcGame* game = gcGame::s_pGame)
        return &game->GetMapPool();
    return map ? cMemPool::GetPoolFromPtr(map) : nullptr;
}

// The line a loaded game or map reports.
void Loaded(const char* what, const cGUID& guid)
{
    char text[17];
    guid.GetText(text);
    OSReport("loaded %s %s", what, text);
}
} // namespace

void gcBackgroundLoader::YieldAtLowPriority()
{
    OSThread* self = OSGetCurrentThread();
    const int priority = OSGetThreadPriority(self);
    OSSetThreadPriority(self, kWaitPriority);
    OSYieldThread();
    OSSetThreadPriority(self, priority);
}

gcBackgroundLoader::gcBackgroundLoader() : cThread(0, kPriorityLoader, kStackSize, nullptr, 0) {}

gcBackgroundLoader::~gcBackgroundLoader()
{
    cThread::WaitForFinish();
    delete m_pMap;
    delete m_pStreamedCinematic;
    delete m_pRegions[0];
    delete m_pRegions[1];
}

gcBackgroundLoader& gcBackgroundLoader::Get()
{
    static gcBackgroundLoader s_loader;
    return s_loader;
}

void gcBackgroundLoader::PreLoad()
{
    m_nStep = 0;
    m_bLoadGame.store(false, std::memory_order_release);
    m_mapRequest = cGUID();
    m_loadingScreenRequest = cGUID();
    m_regionRequests[0] = m_regionRequests[1] = cGUID();
    m_streamedCinematicRequest = cGUID();
    m_pMap = nullptr;
    m_pRegions[0] = m_pRegions[1] = nullptr;
    m_pStreamedCinematic = nullptr;
    ClearObjectRequests();
    m_nRegionSlots[0] = m_nRegionSlots[1] = 0;
    m_bFailed = false;
    m_bHurry = false;
}

void gcBackgroundLoader::RequestObjects(int count, const gcMap::cObjectLoad* list)
{
    m_nObjects = std::clamp(count, 0, static_cast<int>(gcMap::kMaxObjectLoads));
    for (int i = 0; i < m_nObjects; ++i)
        m_objectRequests[i] = list[i];
}

void gcBackgroundLoader::ClearObjectRequests()
{
    m_nObjects = 0;
    m_bFailed = false;
    for (gcMap::cObjectLoad& request : m_objectRequests)
        request = gcMap::cObjectLoad();
}

gcMap* gcBackgroundLoader::TakeMap()
{
    gcMap* map = m_pMap;
    m_pMap = nullptr;
    m_nStep = 0;
    // What the thread read takes the places of the stand-ins it found.
    cStandIn::CompleteHandOvers();
    return map;
}

thread_local bool gcBackgroundLoader::t_bLoaderThread = false;

void gcBackgroundLoader::Start()
{
    m_entityClock = gcEntity::s_updateTime;
    cThread::Start();
}

void gcBackgroundLoader::Run()
{
    t_bLoaderThread = true;
    // What this thread reads takes the place of stand-ins the main thread
    // holds in its groups and resolves every frame: the main thread
    // completes those hand-overs once the read is done.
    cStandIn::SetHandOversWait(true);
    const gcEntity::cClockCopy clock(m_entityClock);
    m_bFailed = false;
    if (IsLoadGameRequested())
    {
        gcGame* game = gcGame::s_pGame;
        if (!game || !game->Load())
            m_bFailed = true;
        else
            Loaded("game", game->GetGUID());
        return;
    }
    if (m_loadingScreenRequest.IsValid())
    {
        LoadLoadingScreen();
        return;
    }
    if (m_mapRequest.IsValid())
    {
        m_pMap = LoadMap();
        if (!m_pMap)
            m_bFailed = true;
        return;
    }
    if (m_regionRequests[0].IsValid() || m_regionRequests[1].IsValid())
    {
        LoadRegions();
        return;
    }
    if (m_streamedCinematicRequest.IsValid())
    {
        gcGame* game = gcGame::s_pGame;
        const gcStreamedCinematicConfig* config = gcGame::FindStreamedCinematicAll(m_streamedCinematicRequest);
        m_pStreamedCinematic = game && config ? game->LoadStreamedCinematic(config) : nullptr;
        if (!m_pStreamedCinematic)
            m_bFailed = true;
        else
            Loaded("streamed cinematic", m_streamedCinematicRequest);
        return;
    }
    if (m_nObjects >= 1)
    {
        if (!LoadObjects(m_nObjects, m_objectRequests))
            m_bFailed = true;
        return;
    }
    m_bFailed = true;
}

void gcBackgroundLoader::LoadLoadingScreen()
{
    gcLoadingScreen* current = gcLoadingScreen::s_pLoadingScreen;
    if (current && current->GetGUID() == m_loadingScreenRequest)
        return;
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return;
    cMemPool* pool = game->ResetLoadingCinematicPools();
    cBase* owner = game;
    if (m_loadingScreenRequest == kGlobalsLoadingScreen)
        owner = gcGameGlobals::s_pInstance;
    gcLoadingScreen* screen = gcLoadingScreen::Create(pool, owner);
    if (!screen)
        return;
    screen->SetGUID(m_loadingScreenRequest);
    screen->AddFlags(kMarkLoadingScreen);
    // Reading sets the stored flags word, which holds no marks: the mark is
    // given again once the screen has loaded.
    if (!screen->Load())
        delete screen;
    else
        screen->AddFlags(kMarkLoadingScreen);
}

gcMap* gcBackgroundLoader::LoadMap()
{
    // The running map (published before the thread started) is the answer
    // when it is the one asked for; one of another GUID was handed here to
    // be replaced (Load).
    gcMap* running = gcMap::s_pMap;
    if (running && running->GetGUID() == m_mapRequest)
        return running;
    running = m_pReplacedMap;
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return nullptr;

    cStr name;
    cObject::BuildFilename(gcMap::Type(), m_mapRequest, false, false, &name);
    cObject::cFileInfo info;
    const unsigned preset = cObject::GetFileInfo(name.Get(), &info) ? info.userData : 0;
    // The preset indexes the configuration's four budgets: a header naming
    // another fails the map's load rather than reading past them.
    if (preset >= static_cast<unsigned>(gcConfig::kNumRegionPresets))
        return nullptr;

    m_pReplacedMap = nullptr;
    delete running;
    game->RenewMapPools(static_cast<gcConfig::gcMapRegionPreset>(preset));
    gcMap* map = cPoolNew<gcMap>(&game->GetMapPool(), game, static_cast<gcConfig::gcMapRegionPreset>(preset));
    if (!map)
        return nullptr;
    map->SetGUID(m_mapRequest);
    map->AddFlags(kMarkMap);
    if (!map->Load(true))
    {
        delete map;
        return nullptr;
    }
    map->AddFlags(kMarkMap);
    Loaded("map", m_mapRequest);
    return map;
}

void gcBackgroundLoader::LoadRegions()
{
    gcMap* map = gcMap::s_pMap;
    if (!map)
    {
        m_bFailed = true;
        return;
    }
    cLockedAllocation mapLock(MapPoolOf(map));
    for (int i = 0; i < 2; ++i)
    {
        if (!m_regionRequests[i].IsValid() || m_nRegionSlots[i] < 0)
            continue;
        cLockedAllocation slotLock(map->GetRegionPool(m_nRegionSlots[i]));
        m_pRegions[i] = map->LoadRegion(m_regionRequests[i], m_nRegionSlots[i], false);
        if (!m_pRegions[i])
            m_bFailed = true;
    }
}

bool gcBackgroundLoader::LoadObjects(int count, gcMap::cObjectLoad* list)
{
    return LoadObjects(gcMap::s_pMap, count, list);
}

bool gcBackgroundLoader::LoadObjects(gcMap* map, int count, gcMap::cObjectLoad* list)
{
    const int n = std::clamp(count, 0, static_cast<int>(gcMap::kMaxObjectLoads));
    cLoadRow rows[gcMap::kMaxObjectLoads];
    for (int i = 0; i < n; ++i)
        rows[i] = {list[i].guid, list[i].type, list[i].mark, i, nullptr};
    SortRows(rows, n);

    cMemPool* pool = MapPoolOf(map);
    // First pass: what the map holds already; the localized texts of what
    // it does not.
    for (int i = 0; map && i < n; ++i)
    {
        if (i > 0 && SameObject(rows[i], rows[i - 1]))
        {
            rows[i].object = rows[i - 1].object;
            continue;
        }
        rows[i].object = rows[i].type ? map->FindObject(rows[i].type, rows[i].guid, true) : nullptr;
        if (!rows[i].object && rows[i].type)
        {
            cStr path;
            cObject::GetLocalizedFilename(rows[i].type, rows[i].guid, &path);
            cLockedAllocation lock(pool);
            map->LoadLocalized(path.Get());
        }
    }
    // Second pass: load what is missing, in GUID order, and mark.
    bool ok = true;
    for (int i = 0; i < n; ++i)
    {
        cLoadRow& row = rows[i];
        if (i > 0 && SameObject(row, rows[i - 1]))
        {
            row.object = rows[i - 1].object;
        }
        else if (!row.object && map && row.type)
        {
            cStr path;
            cObject::BuildFilename(row.type, row.guid, false, false, &path, false, false);
            cObject::cFileInfo info;
            if (cObject::GetFileInfo(path.Get(), &info))
            {
                cLockedAllocation lock(pool);
                row.object = map->LoadObject(row.type, row.guid, info.memorySize, nullptr, false);
            }
        }
        // A read that failed leaves a placeholder: that object did not load.
        if (!row.object || row.object->DidLoadFail())
            ok = false;
        if (row.object)
            row.object->VisitReferences(row.mark, nullptr, nullptr, nullptr, 1);
    }
    for (int i = 0; i < n; ++i)
        list[rows[i].index].object = rows[i].object;
    return ok;
}

void gcBackgroundLoader::WaitForFinish()
{
    while (IsBusy())
    {
        cUpdateOS();
        YieldAtLowPriority();
    }
    constexpr uint32_t kPending = gcMap::kFlagRegionStreaming | gcMap::kFlagCinematicLoading | gcMap::kFlagObjectLoading;
    constexpr uint32_t kObjects = gcMap::kFlagObjectLoading | gcMap::kFlagObjectDeletingGroup | gcMap::kFlagObjectDeleting;
    for (gcMap* map = gcMap::s_pMap; map && (map->GetMapFlags() & kPending) != 0; map = gcMap::s_pMap)
    {
        const uint32_t flags = map->GetMapFlags();
        if (flags & gcMap::kFlagCinematicLoading)
            map->HandleStreamedCinematicLoading();
        if (flags & gcMap::kFlagRegionStreaming)
        {
            map->HandleSingleRegionLoading();
            map->HandleMultiRegionLoading(false);
        }
        if (flags & kObjects)
            map->HandleObjectLoading();
        cUpdateOS();
        YieldAtLowPriority();
    }
}

void gcBackgroundLoader::WaitLoop()
{
    {
        gcUIFullscreenRenderLoopT<gcBackgroundLoader> loop(this, nullptr);
        gcRenderLoopT(&loop);
    }
    // A quit or restart ends the loop after one frame even while the thread
    // reads: nothing of the request may be looked at before it is idle.
    cThread::WaitForFinish();
}

void gcBackgroundLoader::StartLoadingScreen(float value)
{
    if (gcLoadingScreen* screen = gcLoadingScreen::s_pLoadingScreen)
        screen->GetStartedEvent().Apply(gcEventParams(), gcEventStackData(value));
}

void gcBackgroundLoader::EndLoadingScreen(bool hadScreen)
{
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return;
    if (hadScreen)
        game->OnMemPoolReset(&game->GetLoadingPool(), 0);
    game->ResetLoadingCinematicPools();
}

void gcBackgroundLoader::LoadGame()
{
    gcGame* game = gcGame::s_pGame;
    if (!game)
    {
        m_bFailed = true;
        return;
    }
    PreLoad();
    m_loadingScreenRequest = game->GetGUID();
    Start();
    WaitLoop();

    const bool hadScreen = gcLoadingScreen::s_pLoadingScreen != nullptr;
    PreLoad();
    m_bLoadGame.store(true, std::memory_order_release);
    Start();
    if (hadScreen)
        StartLoadingScreen(cGetCommandLineValue("map", nullptr) ? 0.0f : 1.0f);
    WaitLoop();
    EndLoadingScreen(hadScreen);
    m_bLoadGame.store(false, std::memory_order_release);
}

cGUID gcBackgroundLoader::ChooseLoadingScreen(const cGUID& map, const cGUID& loadingScreen) const
{
    const gcGame* game = gcGame::s_pGame;
    if (!game || game->IsInitialCinematic())
        return cGUID();
    if (loadingScreen.IsValid())
        return loadingScreen;
    cGUID chosen;
    const cArray<cGUID>& screens = game->GetMapLoadingScreens();
    if (screens.GetSize() == game->GetMaps().GetSize())
    {
        const int index = game->GetMapIndex(map);
        if (index >= 0)
            chosen = screens[index];
    }
    return chosen.IsValid() ? chosen : game->GetDefaultLoadingScreen();
}

void gcBackgroundLoader::Load(const cGUID& map, const cGUID& loadingScreen)
{
    const cGUID screen = ChooseLoadingScreen(map, loadingScreen);
    if (screen.IsValid())
    {
        PreLoad();
        m_loadingScreenRequest = screen;
        Start();
        WaitLoop();
    }
    const bool hadScreen = gcLoadingScreen::s_pLoadingScreen != nullptr;
    PreLoad();
    m_mapRequest = map;
    // The main thread stops naming a running map of another GUID before the
    // thread starts, since the thread deletes it (LoadMap); the map the
    // thread builds is named only once the thread is idle again. Nothing the
    // main thread does meanwhile sees a map being built or being deleted.
    gcMap* running = gcMap::s_pMap;
    if (running && running->GetGUID() != map)
    {
        m_pReplacedMap = running;
        gcMap::s_pMap = nullptr;
    }
    Start();
    if (hadScreen)
        StartLoadingScreen(0.0f);
    WaitLoop();
    // A map the thread did not replace (its load stopped before) runs on.
    if (m_pReplacedMap)
        gcMap::s_pMap = std::exchange(m_pReplacedMap, nullptr);
    if (m_pMap)
        gcMap::s_pMap = m_pMap;
    EndLoadingScreen(hadScreen);
}

void gcBackgroundLoader::OnExit()
{
    WaitForFinish();
    delete m_pMap;
    m_pMap = nullptr;
    delete m_pStreamedCinematic;
    m_pStreamedCinematic = nullptr;
    for (gcRegion*& region : m_pRegions)
    {
        delete region;
        region = nullptr;
    }
}
