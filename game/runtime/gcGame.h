#pragma once
// The game: the root of the game's content and of its memory, read from the
// game file. It owns the game's 45 events, the dialogs the runtime itself
// opens, the list of maps and their loading screens, the pools of everything
// loaded later (the game's own video and audio, the loading screen or
// streamed cinematics with their two carved halves, the running map, the
// objects made at run time), the game settings and the next-map request.
//
// The game phase (Run) makes a game in the game pool, has the background
// loader read it behind its own loading screen, and runs the map loop
// (Loop), once more with a fresh game after each soft restart. Update is the
// game's part of every frame.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cFactory.h"
#include "core/cFileSystem.h"
#include "core/cHandle.h"
#include "core/cMemPool.h"
#include "core/cTimeValue.h"
#include "engine/sprite/eSprite.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/camera/gcStreamedCinematicConfigGroup.h"
#include "game/runtime/gcConfig.h"
#include "game/script/gcEvent.h"
#include "game/ui/gcUITemplate.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class eDrawContext;
class gcCinematic;
class gcStreamedCinematic;

class gcGame : public cFactory
{
    C_REFLECTED_CLASS(gcGame, cFactory)
public:
    static constexpr unsigned kOldestVersion = 30;
    static constexpr unsigned kVersion = 46;
    // Flag bits.
    static constexpr uint32_t kFlagInitialCinematic = 0x1;
    static constexpr int kCinematicSlots = 2;

    // The game events, by index.
    enum gcGameEvent : int
    {
        kOnGameStarted = 0,
        kOnMapStarted = 1,
        kOnMapEnded = 2,
        kOnUIShown = 3,
        kOnUIHidden = 4,
        kOnUIFocusedChanged = 5,
        kOnUIConfirm = 6,
        kOnUIBack = 7,
        kOnGamePaused = 8,
        kOnGameUnpaused = 9,
        kOnControllerChanged = 10,
        kOnControllerBatteryLow = 11,
        kOnPlayerAssigned = 12,
        kOnGameCanSave = 13,
        kOnGameSaved = 14,
        kOnGameRestored = 15,
        kOnProfileReset = 16,
        kOnProfileLoaded = 17,
        kOnConsoleUserChanged = 18,
        kOnConsoleUI = 19,
        kOnStreamedCinematicCanPlay = 20,
        kOnStreamedCinematicPlayed = 21,
        kOnStreamedCinematicStarted = 22,
        kOnStreamedCinematicEnding = 23,
        kOnStreamedCinematicEnded = 24,
        kOnStreamedCinematicChained = 25,
        kOnCinematicStarted = 26,
        kOnCinematicEnding = 27,
        kOnCinematicEnded = 28,
        kOnCinematicChained = 29,
        kOnCinematicVOStarted = 30,
        kOnCinematicVOEnded = 31,
        kOnContactStartRigidBody = 32,
        kOnContactUpdateRigidBody = 33,
        kOnContactEndRigidBody = 34,
        kOnContactBiped = 35,
        kOnInGameLobbyStarted = 36,
        kOnConnectionError = 37,
        kOnLobbyInviteAccepted = 38,
        kOnNetworkError = 39,
        kOnNetworkConnectionEstablished = 40,
        kOnInitialNetUpdateComplete = 41,
        kOnPlayerJoining = 42,
        kOnPlayerJoined = 43,
        kOnPlayerLeft = 44,
        kNumEvents = 45,
    };

    // A UI template and the widget of it that shows text.
    struct gcTextBox
    {
        cHandleT<gcUITemplate> uiTemplate;
        uint32_t widget = 0;
    };

    // Named "Game" with GUID (1, 1); becomes the game. Its pools are made
    // with the sizes of the game configuration (none without one): the
    // cinematic pools each take half of the loading pools' memory.
    explicit gcGame(cBase* owner = nullptr);
    // Deletes the running map, the loading screen and the groups; clears
    // s_pGame when this is the game.
    ~gcGame() override;

    // The game block, versions 30 to 46; another version is skipped and the
    // read fails, as does a failing factory part or broken data. Read at any
    // time other than the loader's game load, it first deletes the running
    // map and the loading screen. Then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // Resets the settings.
    void Reset(cMemPool* pool, bool full) override;
    // The viewports, the user interfaces and audio let go of what a reset
    // of pool under mark deletes.
    void OnMemPoolReset(const cMemPool* pool, unsigned mark) override;
    // The factory's references, then the events, the text boxes, the dialog
    // templates, the cursor, the surface-property table and the streamed-
    // cinematic configurations.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // Copies nothing.
    void AssignCopy(const cBase*) override {}
    // The running map, when there is one.
    void GetChildFactories(cFactory** out, int& count) override;
    // The extra groups: the external variables, and the points its file
    // names (regions hold them: stand-ins until theirs load).
    static int CreateGroupsExtra(const cType** list);

    static gcGame* Get() { return s_pGame; }
    const gcEvent& GetEvent(gcGameEvent event) const { return m_events[event]; }
    gcEvent& GetEvent(gcGameEvent event) { return m_events[event]; }
    const gcEvent& GetEvent(int event) const { return m_events[event]; }
    // Runs an event with empty parameters and the given stack data.
    void RunEvent(gcGameEvent event, const gcEventStackData& stackData = gcEventStackData()) const;
    // Its name, as the game file's events carry it.
    static const char* GetEventName(int event);

    // The map's index in the map list; -1 for a null GUID or a map not
    // listed.
    int GetMapIndex(const cGUID& map) const;
    void DeleteMap();
    void DeleteLoadingScreen() { ResetLoadingCinematicPools(); }
    // Deletes the streamed cinematics and the loading screen, resets the
    // loading pools and marks the cinematic pools reset-pending; answers
    // the loading pool.
    cMemPool* ResetLoadingCinematicPools();
    // Gives the three map pools fresh memory of the preset's sizes.
    void RenewMapPools(gcConfig::gcMapRegionPreset preset);

    // Streamed cinematics and movies (gcGameMovie.cpp).
    //
    // Where a search for streamed-cinematic configurations looks: the
    // game's groups, the running map's, or those of an object's owner.
    enum gcFindStreamedCinematicContext : int
    {
        kFindInGame = 0,
        kFindInMap = 1,
        kFindInOwner = 2,
    };
    using gcConfigGroups = cBaseArrayT<gcStreamedCinematicConfigGroup>;
    // The first configuration of the GUID in the groups, in order (null
    // groups and entries skipped); group and entry, when given, receive its
    // indices, or -1 when there is none (or no array).
    static gcStreamedCinematicConfig* FindStreamedCinematic(const cGUID& cinematic, const gcConfigGroups* groups,
                                                            int* group, int* entry);
    // The configuration of the GUID in the game's groups, then the running
    // map's, then those of the regions in slots 0 and 1; null when none.
    static gcStreamedCinematicConfig* FindStreamedCinematicAll(const cGUID& cinematic);
    // The groups of the first factory up the object's owner chain when it
    // is the game, the running map or a loaded region; null otherwise.
    static const gcConfigGroups* FindStreamedCinematicConfigGroups(const cBase* object);
    // The groups of a context (the object is used by kFindInOwner); null
    // without an object, for another context or when there are none.
    static const gcConfigGroups* FindStreamedCinematicConfigGroups(gcFindStreamedCinematicContext context,
                                                                   const cBase* object);
    // The configuration at (group, entry) of a context's groups; null
    // without an object or when either index is out of range.
    static gcStreamedCinematicConfig* FindStreamedCinematic(int group, int entry,
                                                            gcFindStreamedCinematicContext context,
                                                            const cBase* object);
    // On the loader's thread: the streamed cinematic of the configuration,
    // loaded into the whole loading pool or, with its half-pool flag, into
    // the free slot's half. The current one when it has that GUID already.
    // Null for no configuration, a zero GUID, no memory or a failed load.
    gcStreamedCinematic* LoadStreamedCinematic(const gcStreamedCinematicConfig* config);
    // Plays a movie ("Movies/<name>.thp") over the whole screen in a frame
    // loop of its own, with sounds paused, an accompanying cinematic (the
    // streamed cinematic's, or cinematic's instance for object) whose
    // interface draws over it and, when skippable, the skip input after
    // 1.5 s. 0: the movie cannot be opened (or its name leaves the movie
    // folder); 1: it played to its end or the program is leaving; 2: the
    // player skipped it; 3: refused, a movie is paused. started (when
    // given) runs with user once the movie has opened, before anything of
    // it plays: what is due only for a movie that plays.
    static int PlayMovie(const char* name, bool skippable, gcCinematic* cinematic, const cGUID& streamed,
                         cHandle object, float time, void (*started)(void* user) = nullptr, void* user = nullptr);
    // The movie player's draw callback: the interface of the instance (user,
    // may be null) over the movie.
    static void OnMovieDraw(eDrawContext& dc, void* user);
    // Whether a movie name stays inside the movie folder: not empty, no
    // ".." component, no backslash, no leading slash or drive, and short
    // enough for the player's path.
    static bool IsMovieNameSafe(const char* name);

    // The game phase: runs games until the program is to end.
    static void Run();
    // Why the last game phase ended early: the game or its start map could
    // not be loaded. The line names the file (gcDescribeLoadFailure); empty
    // when the phase ran to its end. The program reports it with its end.
    static const char* GetLoadFailure() { return s_loadFailure; }
    // The map loop of one game.
    void Loop();
    // The game's part of every frame: controller and user events, the
    // background save, the system-UI result. The step is not used.
    void Update(cTimeValue step);

    // Next-map requests. A zero instance id gets a random odd one.
    void SetNextMapToLoad(const cGUID& map, const cGUID& loadingScreen, const cGUID* regions, unsigned instanceId);
    void SetNextMapToLoadRegionSetIndex(const cGUID& map, const cGUID& loadingScreen, int regionSetGroup,
                                        int regionSet, unsigned instanceId);
    const cGUID& GetNextMap() const { return m_nextMap; }
    const cGUID& GetNextLoadingScreen() const { return m_nextLoadingScreen; }
    unsigned GetNextMapInstanceId() const { return m_nNextMapInstanceId; }
    // The network game and checkpoint restores set the request directly.
    void SetNextMapRequest(const cGUID& map, const cGUID& loadingScreen, unsigned instanceId)
    {
        m_nextMap = map;
        m_nextLoadingScreen = loadingScreen;
        m_nNextMapInstanceId = instanceId;
    }

    // Replication (gcGameReplication.cpp). The game's two groups: the update
    // time scale (interval 1; a field only in save passes, where reading it
    // sets the scale and the scaled step, rounded half away from zero), and
    // the values of the external variables (interval 30) in their group's
    // object order as 17.11 fixed point, compact, no count: both sides hold
    // the same game data.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // A whole save pass (save-write or save-read visitor): with game events
    // held off throughout, the map's streamed-cinematic loads, audio, the
    // game's groups, the user interfaces' and entities' dynamic passes 0
    // and 1, the streamed cinematics and the map, players, the full-screen
    // interface's dialogs and faders, the viewports' cameras and the
    // running cinematic instances. Nothing on a network client or without
    // a running map.
    void MemCardReplicate(gcReplicationVisitor& visitor);
    gcReplicationGroup& GetTimeScaleGroup() { return m_timeScaleGroup; }
    gcReplicationGroup& GetExternalVariablesGroup() { return m_externalVariablesGroup; }

    // The map ended: "OnMapEnded", then no capture or restore is pending.
    void OnMapEnded();

    // The file-error notifier: while the drive reports an error, the disc-
    // error dialog's loop (or the plain disc-error screen) runs with sound,
    // movie and rumble stopped. A call made while another runs returns at
    // once. The status is not used: the handler reads the current one.
    static void FileSystemError(cFileSystem::cFileStatus status);
    // The network layer's callbacks: run their events (nothing without a
    // game).
    static void NetworkError();
    static void OnNetworkConnectionEstablished();

    // Queries of the stored members.
    const cArray<cGUID>& GetMaps() const { return m_maps; }
    const cArray<cGUID>& GetMapLoadingScreens() const { return m_mapLoadingScreens; }
    const cGUID& GetStartMap() const { return m_startMap; }
    const cGUID& GetSpareLoadingScreen() const { return m_spareLoadingScreen; }
    const cGUID& GetDefaultLoadingScreen() const { return m_defaultLoadingScreen; }
    uint32_t GetGameFlags() const { return m_nFlags; }
    // With the initial-cinematic flag: clears it and queues the streamed
    // cinematic of the "cinematic" option (two groups of up to 8 hex
    // digits; zero when missing or malformed) on the running map; true.
    // False without the flag.
    bool PlayInitialCinematic();
    bool IsInitialCinematic() const { return (m_nFlags & kFlagInitialCinematic) != 0; }
    void SetInitialCinematic(bool on) { m_nFlags = on ? (m_nFlags | kFlagInitialCinematic) : (m_nFlags & ~kFlagInitialCinematic); }
    const gcTextBox& GetVOTextBox() const { return m_voTextBox; }
    const gcTextBox& GetStreamedVOTextBox() const { return m_streamedVoTextBox; }
    void SetVOTextBoxes(const gcTextBox& cinematic, const gcTextBox& streamed)
    {
        m_voTextBox = cinematic;
        m_streamedVoTextBox = streamed;
    }
    const cHandleT<gcUITemplate>& GetDiscErrorDialog() const { return m_discErrorDialog; }
    const cHandleT<gcUITemplate>& GetRegionLoadingDialog() const { return m_regionLoadingDialog; }
    const cHandleT<gcUITemplate>& GetRestoreDialog() const { return m_restoreDialog; }
    const cHandleT<gcUITemplate>& GetCinematicSkipDialog() const { return m_cinematicSkipDialog; }
    const cHandleT<eSprite>& GetCursor() const { return m_cursor; }
    const cHandleT<eSurfacePropertyTable>& GetSurfacePropertyTable() const { return m_surfaceTable; }
    const gcConfigGroups& GetStreamedCinematicConfigGroups() const { return m_configGroups; }
    gcConfigGroups& GetStreamedCinematicConfigGroups() { return m_configGroups; }
    gcGameSettings& GetSettings() { return m_settings; }
    const gcGameSettings& GetSettings() const { return m_settings; }

    // The pools.
    cStaticMemPool& GetGameVideoPool() { return m_gameVideoPool; }
    cStaticMemPool& GetGameAudioPool() { return m_gameAudioPool; }
    cStaticMemPool& GetLoadingPool() { return m_loadingPool; }
    cStaticMemPool& GetLoadingVideoPool() { return m_loadingVideoPool; }
    cStaticMemPool& GetLoadingAudioPool() { return m_loadingAudioPool; }
    cStaticMemPool& GetCinematicPool(int i) { return m_cinematicPools[i]; }
    cStaticMemPool& GetCinematicVideoPool(int i) { return m_cinematicVideoPools[i]; }
    cStaticMemPool& GetCinematicAudioPool(int i) { return m_cinematicAudioPools[i]; }
    cDynamicMemPool& GetMapPool() { return m_mapPool; }
    cDynamicMemPool& GetMapAudioPool() { return m_mapAudioPool; }
    cDynamicMemPool& GetMapVideoPool() { return m_mapVideoPool; }
    cDynamicMemPool& GetDynamicInstancePool() { return m_dynamicInstancePool; }

    static gcGame* s_pGame;
    static char s_loadFailure[320];
    // The pool named "Game" that holds the game; the game phase gives it its
    // memory. Built by the game area's start-up.
    static cStaticMemPool s_gamePool;

private:
    template <size_t... I>
    gcGame(cBase* owner, std::index_sequence<I...>);
    // Construction: the pools' companions and factories, and the cinematic
    // halves.
    void SetUpPools();
    bool ReadStored(cReadBlock& block, cFile& file, cMemPool* pool);

    gcEvent m_events[kNumEvents];
    gcTextBox m_voTextBox;
    gcTextBox m_streamedVoTextBox;
    cHandleT<gcUITemplate> m_discErrorDialog;
    cHandleT<gcUITemplate> m_regionLoadingDialog;
    cHandleT<gcUITemplate> m_restoreDialog;
    cHandleT<gcUITemplate> m_cinematicSkipDialog;
    cHandleT<eSprite> m_cursor;
    cArray<cGUID> m_mapLoadingScreens;
    cGUID m_spareLoadingScreen;
    cGUID m_defaultLoadingScreen;
    cHandleT<eSurfacePropertyTable> m_surfaceTable;
    uint32_t m_nFlags = 0;
    cArray<cGUID> m_maps;
    cGUID m_startMap;
    cStaticMemPool m_gameVideoPool;
    cStaticMemPool m_gameAudioPool;
    cStaticMemPool m_loadingPool;
    cStaticMemPool m_loadingVideoPool;
    cStaticMemPool m_loadingAudioPool;
    cStaticMemPool m_cinematicPools[kCinematicSlots];
    cStaticMemPool m_cinematicVideoPools[kCinematicSlots];
    cStaticMemPool m_cinematicAudioPools[kCinematicSlots];
    cDynamicMemPool m_mapPool;
    cDynamicMemPool m_mapAudioPool;
    cDynamicMemPool m_mapVideoPool;
    cDynamicMemPool m_dynamicInstancePool;
    // The pool the game was made in and the companions it held before the
    // game gave it its own (put back when the game is deleted).
    cMemPool* m_pOwnPool = nullptr;
    void* m_pOwnPoolVideo = nullptr;
    void* m_pOwnPoolAudio = nullptr;
    unsigned m_nNextMapInstanceId = 0;
    cGUID m_nextMap;
    cGUID m_nextLoadingScreen;
    gcGameSettings m_settings;
    gcReplicationGroup m_timeScaleGroup;
    gcReplicationGroup m_externalVariablesGroup;
    gcConfigGroups m_configGroups;
};
