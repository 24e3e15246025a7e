/*
 * Runs the game from start-up to quit and owns the memory pools it plays in. Each pass of Run
 * makes a gcGame in a fresh game pool, has the background loader read its file and enters Loop.
 * Loop chooses the first map, shows the front end, then loads, runs and deletes one map after
 * another. A map is asked for through SetNextMapToLoad, which just stores the request in members
 * that Loop looks at on its next pass. Pool sizes come from gcConfig, and are 0 when no
 * configuration exists at that time.
 */
#include "game/runtime/gcGame.h"

#include "core/cBuildInfo.h"
#include "core/cCommandLine.h"
#include "core/cGroup.h"
#include "core/cHostMargin.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/audio/eAudio.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputMouse.h"
#include "engine/platform/wii/eMovie.h"
#include "engine/platform/wii/eUser.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/world/ePointGroup.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGameCore.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcLoadFailure.h"
#include "game/runtime/gcLoadingScreen.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRenderLoop.h"
#include "game/runtime/gcSystemUI.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcGroups.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcViewport.h"
#include "game/value/gcValControllerState.h"
#include "game/value/gcValUserStatus.h"
#include "game/save/gcBackgroundSave.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcProfile.h"
#include "network/nwNetworkManager.h"
#include "sdk/os/OSReport.h"

#include <algorithm>

C_REFLECTED_TYPE(gcGame, "Game", 0x64, &gcGame::New, "Games", "gam", 1)

gcGame* gcGame::s_pGame = nullptr;
char gcGame::s_loadFailure[320] = {};

namespace
{
constexpr const char* kEventNames[gcGame::kNumEvents] = {
    "OnGameStarted",
    "OnMapStarted",
    "OnMapEnded",
    "OnUIShown",
    "OnUIHidden",
    "OnUIFocusedChanged",
    "OnUIConfirm",
    "OnUIBack",
    "OnGamePaused",
    "OnGameUnpaused",
    "OnControllerChanged",
    "OnControllerBatteryLow",
    "OnPlayerAssigned",
    "OnGameCanSave",
    "OnGameSaved",
    "OnGameRestored",
    "OnProfileReset",
    "OnProfileLoaded",
    "OnConsoleUserChanged",
    "OnConsoleUI",
    "OnStreamedCinematicCanPlay",
    "OnStreamedCinematicPlayed",
    "OnStreamedCinematicStarted",
    "OnStreamedCinematicEnding",
    "OnStreamedCinematicEnded",
    "OnStreamedCinematicChained",
    "OnCinematicStarted",
    "OnCinematicEnding",
    "OnCinematicEnded",
    "OnCinematicChained",
    "OnCinematicVOStarted",
    "OnCinematicVOEnded",
    "OnContactStartRigidBody",
    "OnContactUpdateRigidBody",
    "OnContactEndRigidBody",
    "OnContactBiped",
    "OnInGameLobbyStarted",
    "OnConnectionError",
    "OnLobbyInviteAccepted",
    "OnNetworkError",
    "OnNetworkConnectionEstablished",
    "OnInitialNetUpdateComplete",
    "OnPlayerJoining",
    "OnPlayerJoined",
    "OnPlayerLeft",
};

// The events in the order the game file stores them, each with the first
// version that stores it.
struct cStoredEvent
{
    int event;
    unsigned since;
};
// The order is the file's, not the numbering: 25 follows 28, 44 precedes 43, and 32 to 35 come
// last. A version 40 file, for example, lacks 8, 9, 17, 41 and 32 to 35, so 37 of the 45 events
// are read from it.
constexpr cStoredEvent kStoredEvents[] = {
    {0, 30},  {1, 30},  {2, 30},  {3, 39},  {4, 39},  {5, 30},  {6, 30},  {7, 30},  {8, 42},  {9, 42},
    {10, 30}, {11, 36}, {12, 30}, {13, 30}, {14, 30}, {15, 30}, {16, 30}, {17, 45}, {18, 33}, {19, 33},
    {20, 30}, {21, 30}, {22, 30}, {23, 30}, {24, 30}, {26, 30}, {27, 30}, {28, 30}, {25, 30}, {29, 30},
    {30, 30}, {31, 30}, {36, 30}, {37, 30}, {38, 30}, {39, 30}, {40, 35}, {41, 46}, {42, 30}, {44, 30},
    {43, 30}, {32, 41}, {33, 41}, {34, 41}, {35, 41},
};
// This proves the count alone. Each index must also appear exactly once, or one event would be
// read twice and another not at all.
static_assert(sizeof(kStoredEvents) / sizeof(kStoredEvents[0]) == gcGame::kNumEvents);

constexpr int kControllers = 4;
constexpr int kUsers = 4;

// A budget of the game configuration with the host margin; 0 without one.
unsigned Budget(uint32_t gcConfig::*field)
{
    const gcConfig* config = gcConfig::Get();
    return config ? cHostPoolSize(config->*field) : 0;
}

// The preset is used as an index without a check, so it must lie between 0 and 3.
unsigned MapBudget(uint32_t (gcConfig::*field)[gcConfig::kNumRegionPresets], gcConfig::gcMapRegionPreset preset)
{
    const gcConfig* config = gcConfig::Get();
    return config ? cHostPoolSize((config->*field)[preset]) : 0;
}

// Records under the video and audio keys which pools go with this one. The pool keeps bare
// pointers, so an entry must be replaced before the companion it names is destroyed.
void SetCompanions(cMemPool& pool, cMemPool& video, cMemPool& audio)
{
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    pool.SetValue(eAudio::GetAudioPoolId(), &audio);
}

// Puts back a companion the pool held before, unless another has taken
// the place of ours since.
void RestoreCompanion(cMemPool& pool, const cGUID& key, const cMemPool& ours, void* before)
{
    void* now = nullptr;
    if (pool.GetValue(key, &now) && now == &ours)
        pool.SetValue(key, before);
}

// Gives a pool half of a parent's memory at *cursor, names it and moves the
// cursor past what it took.
void Carve(cStaticMemPool& pool, const cMemAllocator& parent, char*& cursor, const char* format, int index,
           unsigned kind)
{
    // The cursor advances by what the allocator reports having taken, so the next slot starts
    // where this one ends. For a parent of 0x60000 bytes each half is 0x30000, and slot 1 starts
    // 0x30000 after slot 0. An empty parent gives a size of 0 and a null address.
    cMemAllocator* allocator = pool.GetAllocator();
    if (kind)
        allocator->SetFlagsOnOff(kind, 0);
    const unsigned half = parent.GetAllocatedSize() / 2;
    allocator->AllocPoolMemory(half, half ? cursor : nullptr);
    cursor += allocator->GetAllocatedSize();
    cStr name;
    name.Set(format, index);
    pool.SetName(name.Get());
}
} // namespace

// The index pack expands to one gcEvent per name, each built in place with this game as its owner.
// The three map pools start with size 0 because their budget depends on the map's preset;
// RenewMapPools gives them memory later.
template <size_t... I>
gcGame::gcGame(cBase* owner, std::index_sequence<I...>)
    : cFactory(owner), m_events{gcEvent(this, kEventNames[I])...},
      m_gameVideoPool("Game Video", Budget(&gcConfig::m_nGameVideoBudget), 2),
      m_gameAudioPool("Game Audio", Budget(&gcConfig::m_nGameAudioBudget), 4),
      m_loadingPool("Loading/Cinematic", Budget(&gcConfig::m_nLoadingBudget), 0),
      m_loadingVideoPool("Loading/Cinematic Video", Budget(&gcConfig::m_nLoadingVideoBudget), 2),
      m_loadingAudioPool("Loading/Cinematic Audio", Budget(&gcConfig::m_nLoadingAudioBudget), 4),
      m_mapPool("Map", 0, 0), m_mapAudioPool("Map Audio", 0, 4), m_mapVideoPool("Map Video", 0, 2),
      m_dynamicInstancePool("Dynamic Instances", Budget(&gcConfig::m_nDynamicInstanceBudget), 0), m_settings(this),
      m_configGroups(this)
{
}

gcGame::gcGame(cBase* owner) : gcGame(owner, std::make_index_sequence<kNumEvents>())
{
    s_pGame = this;
    SetName("Game");
    SetGUID(cGUID(1, 1));
    SetFactoryReloaded(false);
    SetUpPools();
    CreateGroups(false, true, false, &gcGame::CreateGroupsExtra);
    // The look-up has to come after CreateGroups, which is what makes the groups.
    if (cGroup* variables = FindGroup(gcExternalVariable::Type()))
        variables->SetForceRefed(true);
}

void gcGame::SetUpPools()
{
    if (cMemPool* own = cMemPool::GetPoolFromPtr(this))
    {
        // What the pool held is given back when the game goes.
        m_pOwnPool = own;
        // Both old companions must be fetched before SetCompanions overwrites them, since the
        // destructor puts these values back.
        own->GetValue(eVideo::GetVideoPoolId(), &m_pOwnPoolVideo);
        own->GetValue(eAudio::GetAudioPoolId(), &m_pOwnPoolAudio);
        own->SetFactory(this);
        SetCompanions(*own, m_gameVideoPool, m_gameAudioPool);
    }
    m_gameVideoPool.SetFactory(this);
    m_gameAudioPool.SetFactory(this);
    m_dynamicInstancePool.SetFactory(this);
    SetCompanions(m_loadingPool, m_loadingVideoPool, m_loadingAudioPool);

    // The two cinematic triples share the loading triple's memory, one half
    // each, one after the other.
    char* pool = m_loadingPool.GetAllocator()->GetStart();
    char* video = m_loadingVideoPool.GetAllocator()->GetStart();
    char* audio = m_loadingAudioPool.GetAllocator()->GetStart();
    for (int i = 0; i < kCinematicSlots; ++i)
    {
        // The three cursors are passed by reference and move on with each slot. The last argument
        // repeats the kind the parent pool was built with: 0 for the main pool, 2 for video, 4 for
        // audio.
        Carve(m_cinematicPools[i], *m_loadingPool.GetAllocator(), pool, "Cinematic[%i]", i, 0);
        Carve(m_cinematicVideoPools[i], *m_loadingVideoPool.GetAllocator(), video, "CinematicVideo[%i]", i, 2);
        Carve(m_cinematicAudioPools[i], *m_loadingAudioPool.GetAllocator(), audio, "CinematicAudio[%i]", i, 4);
        SetCompanions(m_cinematicPools[i], m_cinematicVideoPools[i], m_cinematicAudioPools[i]);
        // The halves start disabled, as a reset of the loading pools leaves
        // them: a look-up from a pointer into the loading memory finds only
        // the loading pool until a background load enables its half (and
        // disables the loading triple).
        m_cinematicPools[i].GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        m_cinematicVideoPools[i].GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        m_cinematicAudioPools[i].GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
    }
}

gcGame::~gcGame()
{
    // The map, loading screen and groups are deleted in the body because the member pools are
    // destroyed right after it, and nothing may still be using their memory by then.
    DeleteMap();
    DeleteLoadingScreen();
    DeleteGroups();
    // The pool the game lives in keeps no pointer to the game's own pools,
    // which go with it (its factory pointer goes with the factory).
    if (m_pOwnPool)
    {
        RestoreCompanion(*m_pOwnPool, eVideo::GetVideoPoolId(), m_gameVideoPool, m_pOwnPoolVideo);
        RestoreCompanion(*m_pOwnPool, eAudio::GetAudioPoolId(), m_gameAudioPool, m_pOwnPoolAudio);
    }
    // A game made later may already have put itself here, and its pointer must stay.
    if (s_pGame == this)
        s_pGame = nullptr;
}

int gcGame::CreateGroupsExtra(const cType** list)
{
    list[0] = gcExternalVariableGroup::Type();
    // Points are held by regions; the game's file may name one before any
    // region has loaded, which needs a group for its stand-in.
    list[1] = ePointGroup::Type();
    return 2;
}

const char* gcGame::GetEventName(int event)
{
    // A number outside the table gives null. RunEvent makes no such check, so its callers must
    // pass a valid event.
    return event >= 0 && event < kNumEvents ? kEventNames[event] : nullptr;
}

void gcGame::RunEvent(gcGameEvent event, const gcEventStackData& stackData) const
{
    m_events[event].Apply(gcEventParams(), stackData);
}

bool gcGame::ReadStored(cReadBlock& block, cFile& file, cMemPool* pool)
{
    // Fields are read strictly in file order, with the version deciding which are present; the
    // first failure ends the read and lets Read skip the block. A version 38 file, for instance,
    // has the spare loading screen, lacks the configuration groups and the camera effect list, has
    // one dropped reference near the end, and stops before the surface table.
    const unsigned version = block.GetVersion();
    if (!block.Read(m_maps) || !block.Read(m_startMap))
        return false;
    if (version >= 31 && !block.Read(m_spareLoadingScreen))
        return false;
    if (!block.Read(m_defaultLoadingScreen) || !block.Read(m_mapLoadingScreens))
        return false;
    // Files up to version 33 hold two references here that are no longer kept. They still have to
    // be consumed, or the fields after them would be read from the wrong place.
    if (version <= 33 && (!cHandle().SkipRead(block, pool) || !cHandle().SkipRead(block, pool)))
        return false;
    if (!m_voTextBox.uiTemplate.Read(block, pool) || !block.Read(m_voTextBox.widget) ||
        !m_streamedVoTextBox.uiTemplate.Read(block, pool) || !block.Read(m_streamedVoTextBox.widget))
        return false;
    if (version >= 44 && !m_configGroups.Read(block))
        return false;
    if (!m_discErrorDialog.Read(block, pool) || !m_regionLoadingDialog.Read(block, pool) ||
        !m_restoreDialog.Read(block, pool) || !m_cinematicSkipDialog.Read(block, pool) || !m_cursor.Read(block, pool))
        return false;
    if (!m_settings.Read(file, pool))
        return false;
    for (const cStoredEvent& stored : kStoredEvents)
        if (version >= stored.since && !m_events[stored.event].Read(file, pool))
            return false;
    if (version <= 37)
    {
        // A former list of camera effects.
        int count = 0;
        // The count is checked against the data left, at 4 bytes or more an entry, so a broken
        // count is refused before the loop starts.
        if (!block.Read(count) || count < 0 || !block.CanHold(static_cast<uint64_t>(count), 4))
            return false;
        for (int i = 0; i < count; ++i)
            if (!cHandle().SkipRead(block, pool))
                return false;
    }
    // The same place in the file has had three forms: a nested block up to version 36, a single
    // reference from 37 to 42, and nothing from 43 on. The old forms are passed over.
    if (version <= 36)
    {
        cReadBlock nested(file);
        if (!nested.IsValid())
            return false;
        nested.Skip();
    }
    else if (version <= 42 && !cHandle().SkipRead(block, pool))
    {
        return false;
    }
    // Before version 40 there is no surface table, and the read ends here with success.
    return version < 40 || m_surfaceTable.Read(block, pool);
}

bool gcGame::Read(cFile& file, cMemPool* pool)
{
    // A block with an unsuitable version or a broken factory part is turned away before the
    // current map and loading screen are touched. A failure further down comes after that clean-up
    // and leaves the members read so far with their new values.
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (!block.IsValid() || version < kOldestVersion || version > kVersion || !cFactory::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // A game read at any other time than the loader's game load leaves no
    // map or loading screen of the old contents behind.
    if (!gcBackgroundLoader::Get().IsLoadGameRequested())
    {
        DeleteMap();
        ResetLoadingCinematicPools();
    }
    if (!ReadGroups(block, pool) || !ReadStored(block, file, pool))
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

void gcGame::Reset(cMemPool* pool, bool)
{
    m_settings.Reset(pool, false);
}

void gcGame::OnMemPoolReset(const cMemPool* pool, unsigned mark)
{
    for (gcUI* ui = gcUI::s_pFirst; ui; ui = ui->GetNext())
        ui->OnMemPoolReset(pool, mark);
    gcSystemUI::s_instance.OnMemPoolReset(pool, mark);
    eAudio::OnMemPoolReset(pool, mark);
}

void gcGame::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    // A member handle that should be seen by a reference pass has to be listed here by hand.
    // Events are members of the game, so their addresses are passed; templates, cursor, surface
    // table and groups are passed as the objects they refer to.
    cFactory::VisitReferences(mark, from, callback, user, pass);
    for (gcEvent& event : m_events)
        cObject::VisitReference(&event, mark, this, callback, user, pass);
    cObject::VisitReference(m_voTextBox.uiTemplate.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_streamedVoTextBox.uiTemplate.Get(), mark, this, callback, user, pass);
    for (const cHandleT<gcUITemplate>* dialog :
         {&m_discErrorDialog, &m_regionLoadingDialog, &m_restoreDialog, &m_cinematicSkipDialog})
        cObject::VisitReference(dialog->Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_cursor.Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_surfaceTable.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_configGroups.GetSize(); ++i)
        cObject::VisitReference(m_configGroups[i], mark, this, callback, user, pass);
}

void gcGame::GetChildFactories(cFactory** out, int& count)
{
    // The output count restarts at 0, and the map in play is the one child reported.
    count = 0;
    if (gcMap::s_pMap && count < kMaxChildFactories)
        out[count++] = gcMap::s_pMap;
}

int gcGame::GetMapIndex(const cGUID& map) const
{
    // An invalid GUID is refused before the search, so it cannot match an empty entry in the list.
    // When a map is listed twice, the first place is returned.
    if (!map.IsValid())
        return -1;
    for (int i = 0; i < m_maps.GetSize(); ++i)
        if (m_maps[i] == map)
            return i;
    return -1;
}

void gcGame::DeleteMap()
{
    delete gcMap::s_pMap;
}

cMemPool* gcGame::ResetLoadingCinematicPools()
{
    // Objects living in the loading memory must be deleted before the allocators are reset beneath
    // them. Each slot is emptied with an atomic exchange, so a thread that looks at it afterwards
    // finds null and no cinematic can be taken out twice.
    for (std::atomic<gcStreamedCinematic*>& slot : gcStreamedCinematic::s_pStreamedCinematics)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    delete gcLoadingScreen::s_pLoadingScreen;
    m_loadingPool.GetAllocator()->Reset();
    m_loadingVideoPool.GetAllocator()->Reset();
    m_loadingAudioPool.GetAllocator()->Reset();
    // Returns the halves to the state SetUpPools left them in, so that the loading triple is the
    // one found for its memory.
    for (int i = 0; i < kCinematicSlots; ++i)
    {
        m_cinematicPools[i].GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        m_cinematicVideoPools[i].GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
        m_cinematicAudioPools[i].GetAllocator()->SetFlagsOnOff(cMemAllocator::kInactive, 0);
    }
    return &m_loadingPool;
}

void gcGame::RenewMapPools(gcConfig::gcMapRegionPreset preset)
{
    // All three pools give up their memory before any takes new memory, so the old and new budgets
    // are not needed side by side. Nothing may still live in the map pools at this point.
    m_mapAudioPool.GetAllocator()->FreePoolMemory();
    m_mapVideoPool.GetAllocator()->FreePoolMemory();
    m_mapPool.GetAllocator()->FreePoolMemory();
    m_mapPool.GetAllocator()->AllocPoolMemory(MapBudget(&gcConfig::m_nMapPoolBudget, preset), nullptr);
    m_mapVideoPool.GetAllocator()->AllocPoolMemory(MapBudget(&gcConfig::m_nMapVideoBudget, preset), nullptr);
    m_mapAudioPool.GetAllocator()->AllocPoolMemory(MapBudget(&gcConfig::m_nMapAudioBudget, preset), nullptr);
}

void gcGame::SetNextMapToLoad(const cGUID& map, const cGUID& loadingScreen, const cGUID* regions,
                              unsigned instanceId)
{
    // Nothing is loaded here; the request waits in these members, and a later call replaces it.
    m_nextMap = map;
    m_nextLoadingScreen = loadingScreen;
    // Without a region list both initial regions are cleared, so those of an earlier request do
    // not carry over.
    gcMap::s_initialRegionsToLoad[0] = regions ? regions[0] : cGUID();
    gcMap::s_initialRegionsToLoad[1] = regions ? regions[1] : cGUID();
    // An instance id of 0 asks for a random one. Setting the lowest bit keeps the result from
    // being 0: a random 0x1234 becomes 0x1235, and 0 becomes 1.
    m_nNextMapInstanceId = instanceId != 0 ? instanceId : (cIRand() | 1u);
}

void gcGame::SetNextMapToLoadRegionSetIndex(const cGUID& map, const cGUID& loadingScreen, int regionSetGroup,
                                            int regionSet, unsigned instanceId)
{
    // The null region list clears the two single regions, leaving the set and its group to say
    // what to load.
    SetNextMapToLoad(map, loadingScreen, nullptr, instanceId);
    gcMap::s_nInitialRegionSetGroup = regionSetGroup;
    gcMap::s_nInitialRegionSetIndex = regionSet;
}

void gcGame::OnMapEnded()
{
    RunEvent(kOnMapEnded);
    // Cleared after the event call, so a capture or restore request that is raised during that
    // call is dropped too.
    m_settings.ClearRequestFlags(gcGameSettings::kRequestCapture | gcGameSettings::kRequestRestore);
}

void gcGame::Update(cTimeValue)
{
    using State = gcValControllerState;
    if (State::Evaluate(State::kPresenceChanged, eInputJoystick::kA, State::kAllControllers) != 0.0f)
        RunEvent(kOnControllerChanged);
    if (State::Evaluate(State::kBatteryWarning, eInputJoystick::kA, State::kAllControllers) != 0.0f)
        RunEvent(kOnControllerBatteryLow);
    for (int user = 0; user < kUsers; ++user)
    {
        // The user number travels as the event's float value, so user 2 arrives as 2.0.
        if (gcValUserStatus::Evaluate(gcValUserStatus::kStatusChanged, user) != 0.0f)
            RunEvent(kOnConsoleUserChanged, gcEventStackData(static_cast<float>(user)));
        // The change mark is cleared after it has been tested, whether or not the event ran, so
        // one change is not reported again on the next update.
        eUser::ChangeMask(user, false, eUser::s_nUserChangedMask);
    }
    gcBackgroundSave::Get()->Update();
    gcSystemUI::s_instance.DeliverResult();
}

void gcGame::NetworkError()
{
    // The network manager holds this as a plain function and may call it at a time when no game
    // exists.
    if (s_pGame)
        s_pGame->RunEvent(kOnNetworkError);
}

void gcGame::OnNetworkConnectionEstablished()
{
    if (s_pGame)
        s_pGame->RunEvent(kOnNetworkConnectionEstablished);
}

void gcGame::FileSystemError(cFileSystem::cFileStatus)
{
    // The error loop runs system updates itself, which report the error
    // again: those calls return at once.
    static bool s_bInHandler = false;
    if (s_bInHandler)
        return;
    // From here the call blocks until the file status is good again or a quit is asked for. Sound,
    // movies and rumble are halted first because the normal game frames that would manage them do
    // not run meanwhile.
    s_bInHandler = true;
    eAudio::PauseAllSounds();
    eAudio::Update(cTimeValue(0), 0, nullptr, nullptr);
    eAudio::Update(cTimeValue(0), 0, nullptr, nullptr);
    eMovie::Pause();
    for (int i = 0; i < kControllers; ++i)
        eInputJoystick::StopRumble(i);

    // An error can arrive before a game exists or before its file has named a dialog; both cases
    // take the plain screen in the other branch.
    gcUITemplate* dialogTemplate = s_pGame ? s_pGame->m_discErrorDialog.Get() : nullptr;
    if (dialogTemplate)
    {
        gcUIDialogInstance* dialog = gcUI::s_fullscreenUI.OpenDialog(dialogTemplate);
        fileSystemErrorLoop loop(dialog);
        gcRenderLoopT(&loop);
        if (dialog)
        {
            gcEventParams params;
            gcUI::s_fullscreenUI.CloseDialog(dialog, nullptr, params, gcEventStackData());
        }
    }
    else
    {
        // The three screen functions are optional, and each is tested before its call. Without
        // them the wait still works, since it depends on the file status and the quit flag.
        if (cFileSystem::s_errorBegin)
            cFileSystem::s_errorBegin();
        // On the console a reset or power request served by the screen never
        // returns; here it asks the program to quit, which ends the wait too.
        while (cFileSystem::GetFileStatus() != cFileSystem::kFileStatusOk && !s_bQuit)
        {
            if (cFileSystem::s_errorDisplay)
                cFileSystem::s_errorDisplay();
            gcBackgroundLoader::YieldAtLowPriority();
        }
        if (cFileSystem::s_errorEnd)
            cFileSystem::s_errorEnd();
    }
    eMovie::Resume();
    eAudio::ResumeAllSounds();
    s_bInHandler = false;
}

// The game is made with the pool's operator new and deleted through the
// class's destroying delete, which hands it back to that pool; GCC, inlining
// the destructor here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void gcGame::Run()
{
    // Emptied first, so text found here after Run describes a failure of this call and not an
    // earlier one.
    s_loadFailure[0] = '\0';
    gcViewport::Initialize();
    gcViewport::SetFullscreen(true);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // One pass is one life of the game. When a restart is what ended Loop, the condition at the
    // bottom starts over with new pool memory and a new game object.
    do
    {
        cRestartApp(false);
        // The old game lives in the game pool, so it must be gone before that pool's memory is
        // freed.
        delete s_pGame;
        cMemAllocator* allocator = s_gamePool.GetAllocator();
        allocator->FreePoolMemory();
        allocator->AllocPoolMemory(Budget(&gcConfig::m_nGamePoolBudget), nullptr);
        allocator->Reset();
        gcGame* game = cPoolNew<gcGame>(&s_gamePool, gcGameGlobals::s_pInstance);
        if (!game)
            return;
        // A quit asked for during start-up (Ctrl-C on the health-and-safety
        // screen, say) ends the game phase before its file is loaded.
        if (!cUpdateOS())
        {
            delete game;
            return;
        }
        loader.LoadGame();
        // Both answers are needed: the loader may report a failure, or finish without the game
        // counting as loaded.
        if (loader.HasFailed() || !game->IsLoaded())
        {
            // The description is written while the game still exists, because it uses the game's
            // GUID. The loader is closed here as well, since Loop, which does it on the normal way
            // out, is not reached.
            gcDescribeLoadFailure(s_loadFailure, sizeof s_loadFailure, "game", Type(), game->GetGUID(), nullptr);
            loader.OnExit();
            delete game;
            return;
        }
        game->Loop();
        delete game;
        cRestartedApp(cIsAppRestarting());
    } while (cIsAppRestarting());
}
#pragma GCC diagnostic pop

void gcGame::Loop()
{
    // These are static functions that find the game through s_pGame, so they carry no pointer to
    // this object.
    cFileSystem::SetFileErrorNotify(&gcGame::FileSystemError);
    nwNetworkManager::SetErrorNotify(&gcGame::NetworkError);
    nwNetworkManager::SetNetworkConnectionEstablishedCallback(&gcGame::OnNetworkConnectionEstablished);

    cGUID first = m_startMap;
    cStr value;
    if (cGetCommandLineValue("map", &value))
    {
        // The option is a place in the map list, not a GUID. With five maps, 4 picks the last one,
        // while 5 or a negative number leaves the start map in place.
        const int index = cAtoI(value.Get());
        if (index >= 0 && index < m_maps.GetSize())
            first = m_maps[index];
    }
    // Naming another map on the command line skips the usual way in, so the controller and profile
    // a player would have chosen there are settled here.
    if (first != m_startMap)
    {
        // A controller that is no channel counts as no option.
        int controller = 0;
        if (cGetCommandLineValue("controller", &value))
        {
            const int asked = cAtoI(value.Get());
            if (asked >= 0 && asked < kControllers)
                controller = asked;
        }
        // The higher of the two channels wins: asking for 1 when the first controller present is 2
        // gives 2, and asking for 3 when it is 0 gives 3.
        gcPlayer::SetDefaultController(std::max(controller, eInputJoystick::GetFirstPresentController()));
        gcBackgroundSave* save = gcBackgroundSave::Get();
        // The listing runs in the background, and its result has to be complete before the quick
        // start number is asked for.
        if (m_settings.ProfileList(0))
        {
            save->WaitForAsyncOp();
            m_settings.OnProfileListComplete();
        }
        // The listing holds profile numbers; the quick start loads the
        // number of the newest entry (the first when no times are known).
        const int number = m_settings.ProfileGetQuickStartNumber();
        // A negative number means there is no profile to load. Otherwise the load is waited for,
        // so that it has ended before the first map is requested.
        if (number >= 0)
        {
            if (gcProfile* profile = m_settings.GetProfile(0))
                profile->Load(0, number);
            save->WaitForAsyncOp();
        }
    }

    cGUID regions[2];
    for (int i = 0; i < 2; ++i)
    {
        cStr option;
        option.Set("region%i", i);
        if (cGetCommandLineValue(option.Get(), &value))
            regions[i].Set(value.Get());
    }
    const int regionSetGroup = cGetCommandLineValue("regionSetGroup", &value) ? cAtoI(value.Get()) : -1;
    const int regionSet = cGetCommandLineValue("regionSet", &value) ? cAtoI(value.Get()) : -1;
    // A region set takes precedence: when it is given, region0 and region1 are read but not used.
    if (regionSet >= 0)
        SetNextMapToLoadRegionSetIndex(first, cGUID(), regionSetGroup, regionSet, 0);
    else
        SetNextMapToLoad(first, cGUID(), regions, 0);
    if (cGetCommandLineValue("cinematic", nullptr))
        m_nFlags |= kFlagInitialCinematic;

    gcGameCore::Update(cTimeValue(0), true);
    gcViewport::ResetAll();
    eInputMouse::SetCursor(m_cursor);
    // The value tells reactions how the game began: 1 for the ordinary start map, 0 for a map
    // picked on the command line. It compares m_nextMap, so the request above must already be
    // stored.
    RunEvent(kOnGameStarted, gcEventStackData(m_nextMap == m_startMap ? 1.0f : 0.0f));

    // The front end: user-interface frames while a dialog has the focus.
    gcUIOpenDialogExitCheck frontEndCheck;
    gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck> frontEnd(&frontEndCheck, nullptr);
    gcRenderLoopT(&frontEnd);

    gcNetGame::HandleCommandLine();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    while (cUpdateOS())
    {
        if (!m_nextMap.IsValid())
        {
            // The pass presents two empty frames (eVideo::Flush), so it
            // lasts two frame steps: the network's clocks, a guest's connect
            // time-out among them, follow the time that passes.
            gcNetGame::Update(cTimeValue(2 * static_cast<int>(eConfigBase::GetUpdateTime())));
            gcNetGame::SendAllBufferedMessages();
            eVideo::Flush();
            continue;
        }
        // The request can change while the load is under way, which is why it is compared again
        // below.
        gcMap* map = gcMap::LoadBackground(m_nextMap, m_nextLoadingScreen, m_nNextMapInstanceId);
        // A failed load has three outcomes. A quit leaves the loop, a failed start map records its
        // description and leaves too, and another map keeps its request and is tried again.
        if (!map)
        {
            if (!cUpdateOS())
                break;
            if (m_nextMap == m_startMap)
            {
                gcDescribeLoadFailure(s_loadFailure, sizeof s_loadFailure, "start map", gcMap::Type(), m_nextMap,
                                      nullptr);
                break;
            }
            // Tried again next pass; the load's wait loop drew its frames.
            gcReportLoadFailure("map", gcMap::Type(), m_nextMap, "tried again");
            continue;
        }
        // A map that no longer matches the request is deleted without being run, and the next pass
        // loads the newer one. The instance id tells apart two requests for the same map.
        if (map->GetGUID() == m_nextMap && map->GetInstanceId() == m_nNextMapInstanceId)
            map->Run();
        delete map;
    }

    // Close-down runs while the game and its pools still exist; Run deletes the game after this
    // returns. Dialogs are closed first, so that the call after it can free the interface objects
    // this leaves destroyed.
    gcViewport::CloseAllDialogs(true);
    gcUI::FreeAllDestroyed();
    eAudio::StopAllSounds(true);
    gcNetGame::Stop();
    loader.OnExit();
    gcBackgroundSave::Get()->OnExit();
    // The error handlers are removed last, so a disc or network error during the steps above still
    // reaches them.
    cFileSystem::SetFileErrorNotify(nullptr);
    nwNetworkManager::SetErrorNotify(nullptr);
}
