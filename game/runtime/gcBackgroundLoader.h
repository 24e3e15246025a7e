#pragma once
// The one thread that reads game data while the main thread keeps drawing.
// It serves one request at a time: the game's contents, a loading screen, a
// map, one or two regions, a streamed cinematic, or a batch of up to 100
// objects. The main thread posts a request (PreLoad, fill one field, Start)
// while the thread is idle, then waits in a full-screen wait loop (game,
// loading screen, map) or looks at it once a frame (regions, objects,
// streamed cinematics). Results stay here until the main thread takes them;
// whatever is left when the loader is stopped (OnExit) is deleted.
//
// The request fields are written only while the thread is idle, and the
// results read only after it went idle again: the busy flag is the
// hand-over.
#include "core/cGUID.h"
#include "core/cTimeValue.h"
#include "core/cThread.h"
#include "game/runtime/gcMap.h"

#include <atomic>
#include <cstdint>

class gcRegion;
class gcStreamedCinematic;

class gcBackgroundLoader : public cThread
{
public:
    static constexpr unsigned kStackSize = 0x1B800;
    // Marks of what the loader creates (cObject flag bits).
    static constexpr unsigned kMarkLoadingScreen = 0x1000000;
    static constexpr unsigned kMarkMap = 0x200000;

    gcBackgroundLoader();
    // Deletes the results not taken (the thread must be idle).
    ~gcBackgroundLoader() override;

    // The loader, made on the first call.
    static gcBackgroundLoader& Get();

    // Clears the request record; only while the thread is idle.
    void PreLoad();
    // The thread's body: serves the posted request (the first of load-game,
    // loading screen, map, regions, streamed cinematic, objects); an empty
    // request fails.
    void Run() override;
    // Hands the posted request to the thread, with the entity clock's value
    // now: what the thread resets counts from it.
    void Start() override;
    // Waits until the thread is idle, then drives the running map's pending
    // loads to their end.
    void WaitForFinish() override;

    // Main thread: the game's own loading screen, then the game's contents,
    // behind it. The failed flag then tells whether the game failed.
    void LoadGame();
    // Main thread: chooses and loads a loading screen, then the map behind
    // it; the map stays here for the caller to take.
    void Load(const cGUID& map, const cGUID& loadingScreen);
    // Loads a batch of objects into the running map (up to 100 records;
    // more are not looked at), in GUID order, each object once however
    // often it is listed. Every loaded object and what it references gets
    // its record's mark, and each record its object (null when it could not
    // be loaded). True when every object was there or loaded.
    bool LoadObjects(int count, gcMap::cObjectLoad* list);
    // The same into the given map (the loader thread's map being built).
    bool LoadObjects(gcMap* map, int count, gcMap::cObjectLoad* list);
    // Waits for the thread, then deletes the results not taken: map,
    // streamed cinematic, region 0, region 1.
    void OnExit();

    // One slice of a polling wait: the calling thread yields at the lowest
    // priority, so the loader and the render thread run meanwhile.
    static void YieldAtLowPriority();
    // True on the loader's own thread (a map made there is not the running
    // one until the main thread takes it over).
    static bool IsLoaderThread() { return t_bLoaderThread; }

    // The request record.
    void RequestLoadGame() { m_bLoadGame.store(true, std::memory_order_release); }
    void RequestMap(const cGUID& map) { m_mapRequest = map; }
    void RequestLoadingScreen(const cGUID& screen) { m_loadingScreenRequest = screen; }
    void RequestStreamedCinematic(const cGUID& cinematic) { m_streamedCinematicRequest = cinematic; }
    const cGUID& GetStreamedCinematicRequest() const { return m_streamedCinematicRequest; }
    // Copies up to 100 records to load.
    void RequestObjects(int count, const gcMap::cObjectLoad* list);
    const gcMap::cObjectLoad* GetObjectRequests() const { return m_objectRequests; }
    int GetNumObjectRequests() const { return m_nObjects; }
    // Forgets the object requests and their results: count 0, failed flag
    // cleared, every record zero.
    void ClearObjectRequests();

    // Region request i (0 or 1): the region and the slot it goes to.
    void RequestRegion(int i, const cGUID& region, int slot)
    {
        m_regionRequests[i] = region;
        m_nRegionSlots[i] = slot;
    }
    const cGUID& GetRegionRequest(int i) const { return m_regionRequests[i]; }
    const cGUID& GetMapRequest() const { return m_mapRequest; }
    // Region result i; null when none was read.
    gcRegion* GetRegion(int i) const { return m_pRegions[i]; }
    // The region results, taken by the map (not deleted here).
    void ClearRegions() { m_pRegions[0] = m_pRegions[1] = nullptr; }
    void ClearFailed() { m_bFailed = false; }
    // Waits until the thread is idle, nothing more.
    void WaitForIdle() { cThread::WaitForFinish(); }

    // Set while the game object itself is being loaded; read from any
    // thread.
    bool IsLoadGameRequested() const { return m_bLoadGame.load(std::memory_order_acquire); }
    bool HasFailed() const { return m_bFailed; }
    int GetStep() const { return m_nStep; }
    void SetStep(int step) { m_nStep = step; }
    gcMap* GetMap() const { return m_pMap; }
    // The map result, taken: the loader no longer holds it (the step
    // counter is cleared too).
    gcMap* TakeMap();
    gcStreamedCinematic* GetStreamedCinematic() const { return m_pStreamedCinematic; }
    // The streamed-cinematic result, taken by the map (not deleted here).
    void ClearStreamedCinematic() { m_pStreamedCinematic = nullptr; }
    // Set by region requests: a streamed cinematic the map holds back is
    // taken at once. Main thread only; PreLoad clears it.
    bool IsHurried() const { return m_bHurry; }
    void SetHurry(bool on) { m_bHurry = on; }

private:
    void LoadLoadingScreen();
    gcMap* LoadMap();
    void LoadRegions();
    // The wait loop over this loader, then the wait for an idle thread even
    // when the loop ended early (quit or restart requested).
    void WaitLoop();
    // The loading screen that the map's load shows.
    cGUID ChooseLoadingScreen(const cGUID& map, const cGUID& loadingScreen) const;
    // Fires the current loading screen's started event with value.
    static void StartLoadingScreen(float value);
    // After a load behind a loading screen: the pools let go of it.
    static void EndLoadingScreen(bool hadScreen);

    int32_t m_nStep = 0;
    std::atomic<bool> m_bLoadGame{false};
    // The entity clock when the request was handed over.
    cTimeValue m_entityClock;
    cGUID m_mapRequest;
    cGUID m_loadingScreenRequest;
    cGUID m_regionRequests[2];
    cGUID m_streamedCinematicRequest;
    gcMap::cObjectLoad m_objectRequests[gcMap::kMaxObjectLoads];
    gcMap* m_pMap = nullptr;
    gcRegion* m_pRegions[2] = {};
    gcStreamedCinematic* m_pStreamedCinematic = nullptr;
    int32_t m_nObjects = 0;
    int32_t m_nRegionSlots[2] = {};
    bool m_bFailed = false;
    bool m_bHurry = false;
    // A running map of another GUID than the one requested, no longer named
    // as running, for the thread to delete before it builds the new one.
    gcMap* m_pReplacedMap = nullptr;

    static thread_local bool t_bLoaderThread;
};
