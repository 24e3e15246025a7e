#include "tools/demodisc/DemoDisc.h"

#include "core/cConfigBase.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/world/ePortal.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcConfiguration.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcLoadingScreen.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "network/nwConfigBase.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/LevelFiles.h"
#include "tools/objectfile/MapFiles.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <type_traits>

namespace
{
constexpr uint32_t kCoreConfigVersion = 2;
constexpr uint32_t kEngineConfigVersion = 39;
constexpr uint32_t kConsoleConfigVersion = 1;
// Room for the default records while the disc is written.
constexpr unsigned kRecordPoolSize = 256 * 1024;

void FloatArray(ObjectFileWriter& w, const cArray<float>& values)
{
    w.U32(static_cast<uint32_t>(values.GetSize()));
    for (int i = 0; i < values.GetSize(); ++i)
        w.F32(values[i]);
}

// Hands a record with the runtime's defaults to use. Making a record makes
// it the one in use: the one in use before is put back afterwards.
template <class T, class Use>
void WithDefault(Use use)
{
    using Base = std::remove_pointer_t<decltype(T::s_pInstance)>;
    Base* const current = T::s_pInstance;
    {
        cDynamicMemPool pool("demo record", kRecordPoolSize, 0);
        const T* record = new (&pool) T();
        if (record)
            use(*record);
        delete record;
    }
    T::s_pInstance = current;
}

bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}
} // namespace

void WriteEngineConfigBlock(ObjectFileWriter& w, const eConfigBase& c)
{
    w.BeginBlock(kEngineConfigVersion);
    w.S32(c.m_nRendererConfigMemPoolSize).S32(c.m_nRendererConfigVideoMemPoolSize).S32(c.m_nGeomMemPoolSize);
    w.S32(c.m_eUpdateRate).S32(c.m_nDisplayListSize).S32(c.m_nSkinnedVertexCacheSize);
    w.S32(c.m_nReserved1).S32(c.m_nReserved2);
    w.Bool(c.m_bReserved1).S32(c.m_eResolution).F32(c.m_vSafeFrame.x).F32(c.m_vSafeFrame.y);
    w.S32(c.m_eImageFileFormat).Bool(c.m_bReserved2);
    w.Bool(c.m_bUseVirtualResolution).Bool(c.m_bVirtualResolutionKeepsAspect);
    w.Bool(c.m_bScreenRectIsVirtualResolution).S32(c.m_nVirtualWidth).S32(c.m_nVirtualHeight);
    w.F32(c.m_fReserved3).F32(c.m_fCameraFOV).F32(c.m_fCameraNear).F32(c.m_fCameraFar);
    w.F32(c.m_fCameraFarAlternate).S32(c.m_nMaxDrawInfos).S32(c.m_nMaxPrimaryCulls);
    w.U8(c.m_nStickDeadZone).U8(c.m_nButtonDeadZone).F32(c.m_fSimulatedPointerSpeed);
    w.F32(c.m_fLowBatteryWarningTime).S32(c.m_nAudioStreamerCount).S32(c.m_nAudioMemPoolSize);
    w.U32(c.m_nSoundOcclusionBitmask).S32(c.m_eAudioDopplerPref).S32(c.m_nPhysicsMemPoolBaseSize);
    w.S32(c.m_nMaxSolverRows).S32(c.m_nMaxSolverBodies).S32(c.m_nMaxSolverIslands).S32(c.m_nReserved3);
    w.S32(c.m_nAnimationMemPoolSize).S32(c.m_nMaxParticles).S32(c.m_nReserved4).S32(c.m_nMaxDecals);
    w.S32(c.m_nMaxDecalTriangles).S32(c.m_nMaxTrianglesPerDecal).S32(c.m_maxDecalLife);
    w.S32(c.m_nReserved5).F32(c.m_fReserved4).F32(c.m_fReserved5).F32(c.m_fReserved6);
    FloatArray(w, c.m_reservedList1);
    w.F32(c.m_fLodDistanceScale).F32(c.m_fLodMinDistance);
    FloatArray(w, c.m_lodDistances);
    w.F32(c.m_fReserved1).F32(c.m_fReserved2).Bool(c.m_bReserved3);
    FloatArray(w, c.m_reservedList2);
    w.S32(c.m_nNavMeshMemPoolSize).U32(c.m_nNavMeshWalkableMask).U32(c.m_nNavMeshColliderMask);
    w.F32(c.m_fNavMeshProjectDistance).F32(c.m_fNavMeshPadding);
    w.S32(c.m_eStaticMeshBakeMode).S32(c.m_eDynamicMeshBakeMode).Bool(c.m_bReserved4).F32(c.m_fReserved7);
    w.EndBlock();
}

void WriteCoreConfigBlock(ObjectFileWriter& w, const cConfigBase& config)
{
    w.BeginBlock(kCoreConfigVersion);
    w.StrBlock(config.m_companyName.Get()).StrBlock(config.m_gameTitle.Get());
    w.S32(config.m_defaultLanguage).U32(cLanguage::kNumLanguages);
    for (bool supported : config.m_textSupported)
        w.Bool(supported);
    for (cLanguage::cLanguages voice : config.m_voiceLanguage)
        w.S32(voice);
    w.EndBlock();
}

void WriteConsoleConfigBlock(ObjectFileWriter& w, const eConfigWii& config)
{
    w.BeginBlock(kConsoleConfigVersion);
    WriteEngineConfigBlock(w, config);
    w.Bool(config.m_bClassicControllerSupport).S32(config.m_nMaxControllers).Bool(config.m_bCropWideMovies);
    w.EndBlock();
}

void WriteNetworkConfigBlock(ObjectFileWriter& w, const nwConfigBase& config, uint32_t version)
{
    w.BeginBlock(version);
    w.U32(config.m_nSessionValue).U16(config.m_nPort).S32(config.m_nBufferSize).Bool(config.m_bLockStep);
    if (version >= 2)
        w.S32(config.m_nScoreboardRows);
    w.EndBlock();
}

void WriteGameCoreConfigBlock(ObjectFileWriter& w, const gcConfig& config, uint32_t version)
{
    w.BeginBlock(version);
    for (uint32_t field : {config.m_nGamePoolBudget, config.m_nGameVideoBudget, config.m_nGameAudioSeconds,
                           config.m_nLoadingBudget, config.m_nLoadingVideoBudget, config.m_nLoadingAudioSeconds,
                           config.m_nMapPoolBaseBudget, config.m_nMapVideoBaseBudget, config.m_nMapAudioSeconds,
                           config.m_nRegionBudget, config.m_nDynamicInstanceBudget, config.m_nSettingsStateSize,
                           config.m_nMapStateSize, config.m_nProfileSize})
        w.U32(field);
    if (version == 2 || version == 3)
        w.Zeros(16);
    if (version >= 3)
        w.Bool(config.m_bMultithreaded);
    w.EndBlock();
}

std::string DiscPath(const cType* type, const cGUID& guid)
{
    cStr path;
    cObject::BuildFilename(type, guid, false, false, &path, true);
    return path.Get();
}

std::string ConfigurationPath()
{
    return DiscPath(gcConfiguration::Type(), cGUID(gcConfiguration::kGUIDHigh, gcConfiguration::kGUIDLow));
}

namespace
{
using LevelFiles::Vec;

// A box room of the demo: its bounds, and the portals in its walls with the
// side of each it lies on (1: behind the portal).
struct DemoRoom
{
    Vec min;
    Vec max;
    std::vector<std::pair<cGUID, uint8_t>> portals;
};

std::vector<uint8_t> RoomFile(const cGUID& guid, const std::string& name, const DemoRoom& spec)
{
    LevelFiles::Room room;
    room.version = eRoom::kVersion;
    room.name = name;
    room.min = spec.min;
    room.max = spec.max;
    room.hull = LevelFiles::BoxBsp(spec.min, spec.max, true);
    room.frame.position = {(spec.min[0] + spec.max[0]) / 2, (spec.min[1] + spec.max[1]) / 2, spec.min[2]};
    for (const auto& [portal, side] : spec.portals)
    {
        room.portals.push_back(portal);
        room.sides.push_back(side);
    }
    // Every portal of a room sees every other.
    room.visibility.assign(spec.portals.size(), std::vector<uint8_t>(spec.portals.size(), 1));
    room.loads = true;
    return ObjectFile(guid.m_high, guid.m_low, eRoom::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { LevelFiles::RoomBlock(w, room); });
}

std::vector<uint8_t> PortalFile(const cGUID& guid, const std::string& name, float x)
{
    LevelFiles::Portal portal = LevelFiles::PortalAtX(x, kDemoRoomMin[1], kDemoRoomMax[1], kDemoRoomMin[2],
                                                      kDemoRoomMax[2]);
    portal.name = name;
    return ObjectFile(guid.m_high, guid.m_low, ePortal::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { LevelFiles::PortalBlock(w, portal); });
}

std::vector<uint8_t> RoomSetFile(const cGUID& guid, const std::string& name, const std::vector<cGUID>& rooms,
                                 const std::vector<cGUID>& portals, const Vec& min, const Vec& max)
{
    LevelFiles::RoomSet set;
    set.version = eRoomSet::kVersion;
    set.name = name;
    set.tree.nodes = {{0, static_cast<uint16_t>(rooms.size()), min, max}};
    set.tree.rooms = rooms;
    set.portals = portals;
    set.loads = true;
    return ObjectFile(guid.m_high, guid.m_low, eRoomSet::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { LevelFiles::RoomSetBlock(w, set); });
}
} // namespace

std::vector<DemoFile> DemoDiscFiles()
{
    DemoRecord records[4];
    DefaultConfigurationRecords(records);
    std::vector<DemoFile> files;
    files.push_back({ConfigurationPath(), ConfigurationFile(records)});

    GameFiles::Game game;
    game.version = gcGame::kVersion;
    game.maps = {kDemoMap};
    game.start = kDemoMap;
    game.defaultScreen = kDemoGameScreen;
    game.mapScreens = {kDemoMapScreen};
    files.push_back({DiscPath(gcGame::Type(), kDemoGame), GameFiles::GameFile(kDemoGame, game)});
    for (const cGUID& screen : {kDemoGameScreen, kDemoMapScreen})
        files.push_back({DiscPath(gcLoadingScreen::Type(), screen),
                         GameFiles::LoadingScreenFile(screen, gcLoadingScreen::kVersion)});

    MapFiles::Map map;
    map.version = gcMap::kVersion;
    map.initialSet = kDemoRegionSetId;
    RegionFiles::Group group;
    group.name = "Main";
    group.sets.push_back({kDemoRegionSetId, {kDemoRegions[0], kDemoRegions[1]}});
    map.groups.push_back(group);
    files.push_back({DiscPath(gcMap::Type(), kDemoMap), MapFiles::MapFile(kDemoMap, kDemoRegionPreset, map)});

    // Two regions side by side along x, each a room set of two box rooms
    // joined by a portal; the third portal joins the sets.
    for (int r = 0; r < 2; ++r)
    {
        RegionFiles::Region region;
        region.base.roomSet = kDemoRoomSets[r];
        files.push_back({DiscPath(gcRegion::Type(), kDemoRegions[r]), RegionFiles::RegionFile(kDemoRegions[r], region)});
    }
    const float width = kDemoRoomMax[0] - kDemoRoomMin[0];
    auto x = [&](int wall) { return kDemoRoomMin[0] + width * static_cast<float>(wall); };
    const cGUID& inner0 = kDemoPortals[0];
    const cGUID& inner1 = kDemoPortals[1];
    const cGUID& between = kDemoPortals[2];
    const DemoRoom rooms[4] = {
        {{x(0), kDemoRoomMin[1], kDemoRoomMin[2]}, {x(1), kDemoRoomMax[1], kDemoRoomMax[2]}, {{inner0, 1}}},
        {{x(1), kDemoRoomMin[1], kDemoRoomMin[2]}, {x(2), kDemoRoomMax[1], kDemoRoomMax[2]}, {{inner0, 0}, {between, 1}}},
        {{x(2), kDemoRoomMin[1], kDemoRoomMin[2]}, {x(3), kDemoRoomMax[1], kDemoRoomMax[2]}, {{between, 0}, {inner1, 1}}},
        {{x(3), kDemoRoomMin[1], kDemoRoomMin[2]}, {x(4), kDemoRoomMax[1], kDemoRoomMax[2]}, {{inner1, 0}}},
    };
    const float portalX[3] = {x(1), x(3), x(2)};
    for (int p = 0; p < 3; ++p)
        files.push_back({DiscPath(ePortal::Type(), kDemoPortals[p]),
                         PortalFile(kDemoPortals[p], "Portal " + std::to_string(p + 1), portalX[p])});
    for (int i = 0; i < 4; ++i)
        files.push_back({DiscPath(eRoom::Type(), kDemoRooms[i]),
                         RoomFile(kDemoRooms[i], "Room " + std::to_string(i + 1), rooms[i])});
    for (int r = 0; r < 2; ++r)
    {
        const Vec min = rooms[2 * r].min;
        const Vec max = rooms[2 * r + 1].max;
        files.push_back({DiscPath(eRoomSet::Type(), kDemoRoomSets[r]),
                         RoomSetFile(kDemoRoomSets[r], "Rooms " + std::to_string(r + 1),
                                     {kDemoRooms[2 * r], kDemoRooms[2 * r + 1]},
                                     {kDemoPortals[r], between}, min, max)});
    }
    return files;
}

std::vector<uint8_t> ConfigurationFile(const DemoRecord (&records)[4], uint32_t version)
{
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.FileHeader(gcConfiguration::kGUIDHigh, gcConfiguration::kGUIDLow, gcConfiguration::Type()->GetTypeId(),
                 cGetPlatformName(cGetCurrentPlatform()));
    w.BeginBlock(version);
    w.ObjectPart(cGetPlatformName(cGetCurrentPlatform()));
    for (const DemoRecord& record : records)
    {
        w.TypeId(record.typeId);
        if (record.write)
            record.write(w);
    }
    w.EndBlock();
    w.EndBlock();
    return w.Finish();
}

void DefaultConfigurationRecords(DemoRecord (&records)[4])
{
    records[0] = {cConfigBase::Type()->GetTypeId(), [](ObjectFileWriter& w) {
                      WithDefault<cConfigBase>([&](const cConfigBase& c) { WriteCoreConfigBlock(w, c); });
                  }};
    records[1] = {eConfigWii::Type()->GetTypeId(), [](ObjectFileWriter& w) {
                      WithDefault<eConfigWii>([&](const eConfigWii& c) { WriteConsoleConfigBlock(w, c); });
                  }};
    records[2] = {nwConfigBase::Type()->GetTypeId(), [](ObjectFileWriter& w) {
                      WithDefault<nwConfigBase>([&](const nwConfigBase& c) { WriteNetworkConfigBlock(w, c); });
                  }};
    records[3] = {gcConfig::Type()->GetTypeId(), [](ObjectFileWriter& w) {
                      WithDefault<gcConfig>([&](const gcConfig& c) { WriteGameCoreConfigBlock(w, c); });
                  }};
}

bool WriteDemoDisc(const std::string& folder, std::string* error)
{
    namespace fs = std::filesystem;
    if (folder.empty())
        return Fail(error, "no folder given");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return Fail(error, "cannot make the folder " + folder);

    const std::vector<DemoFile> files = DemoDiscFiles();
    const fs::path root = fs::absolute(folder, ec).lexically_normal();
    // What an earlier run wrote goes first: every folder the disc writes
    // into is emptied.
    std::set<fs::path> folders;
    for (const DemoFile& file : files)
        folders.insert(*fs::path(file.path).begin());
    for (const fs::path& sub : folders)
    {
        if (sub.empty() || sub == ".." || sub.is_absolute())
            return Fail(error, "refusing to empty " + sub.string());
        fs::remove_all(root / sub, ec);
        if (ec)
            return Fail(error, "cannot empty " + (root / sub).string());
    }
    for (const DemoFile& file : files)
    {
        // Names come from the runtime's types and GUIDs; still, nothing
        // leaves the folder.
        const fs::path target = (root / file.path).lexically_normal();
        const fs::path relative = target.lexically_relative(root);
        if (relative.empty() || *relative.begin() == "..")
            return Fail(error, "refusing to write " + file.path + " outside " + folder);
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return Fail(error, "cannot make the folder " + target.parent_path().string());
        WriteFileBytes(target, file.bytes);
        if (!fs::is_regular_file(target, ec) || fs::file_size(target, ec) != file.bytes.size())
            return Fail(error, "cannot write " + target.string());
    }
    return true;
}
