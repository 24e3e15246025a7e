/*
 * Builds a small but complete game disc in memory and writes it out as a folder of object files.
 * Most functions here return or write the description of one object, such as a room, mesh, light
 * or material; DemoDiscFiles serialises them into one list of paths and bytes, and WriteDemoDisc
 * clears the previous run's files and stores that list. Objects point at one another by GUID
 * constants, so a GUID used in a description has to be the one its file is stored under.
 * Placements, rooms and meshes are recomputed by the same functions wherever they are needed, and
 * that is what keeps instance GUIDs, vertex counts and baked colours in step.
 */
#include "tools/demodisc/DemoDisc.h"

#include "core/cConfigBase.h"
#include "core/cLanguage.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "core/cUpdateOS.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eLightInstanceGroup.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/material/eEnvironment.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTextureMap.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eRenderPass.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererLightSet.h"
#include "engine/world/ePortal.h"
#include "engine/world/eSky.h"
#include "engine/world/eRoom.h"
#include "engine/world/eRoomSet.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGroup.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcConfiguration.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcLoadingScreen.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcStaticInstance.h"
#include "network/nwConfigBase.h"
#include "tools/objectfile/CollisionMeshFiles.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/LevelFiles.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/RendererFiles.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoConnection.h"
#include "tools/demodisc/DemoJoining.h"
#include "tools/demodisc/DemoNavigation.h"
#include "tools/demodisc/DemoOpening.h"
#include "tools/demodisc/DemoPause.h"
#include "tools/demodisc/DemoSave.h"
#include "tools/demodisc/DemoScript.h"
#include "tools/demodisc/DemoWalker.h"
#include "tools/tpl/TplFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <type_traits>

namespace
{
// Each number opens its block, ahead of fields that are passed to the writer without names. Number
// and field order therefore belong together: a field added, dropped or moved in one of the writers
// below changes the layout that the number stands for.
constexpr uint32_t kCoreConfigVersion = 2;
constexpr uint32_t kEngineConfigVersion = 39;
constexpr uint32_t kConsoleConfigVersion = 1;
// Room for the default records while the disc is written.
constexpr unsigned kRecordPoolSize = 256 * 1024;

// Writes the element count and then the values, so an empty array is stored as a lone zero count
// and the fields after it still follow directly.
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
    // The type comes from the declared instance pointer, which may point to a base of T, so it can
    // be saved and restored without a cast. It has to be read before the constructor below
    // replaces it.
    Base* const current = T::s_pInstance;
    {
        // The pool lives in this inner scope and is declared before the record, so the record is
        // deleted while its memory still exists.
        cDynamicMemPool pool("demo record", kRecordPoolSize, 0);
        const T* record = new (&pool) T();
        // Nothing is written when the record cannot be made: use is skipped, and deleting a null
        // pointer does nothing.
        if (record)
            use(*record);
        delete record;
    }
    // Restored last, after the record's destructor has run, so that nothing the constructor or the
    // destructor did to the pointer survives this call.
    T::s_pInstance = current;
}

// Returns false in every case, which lets callers report and leave in one statement. The error
// pointer may be null, and then the message is dropped.
bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

// What the disc writes into one of its folders.
struct DiscFolder
{
    // Exact file names of the current run. WriteDemoDisc fills both sets from the finished file
    // list before it removes anything.
    std::set<std::filesystem::path> names;
    // Extensions as std::filesystem gives them, with the leading dot, so they compare directly
    // with the extension of a directory entry.
    std::set<std::filesystem::path> extensions;

    // A name the disc writes there, or an object file of a kind it writes
    // there: sixteen hex digits and one of the extensions.
    bool Wrote(const std::filesystem::path& name) const
    {
        // The exact match comes first because not every disc file is named by a GUID: the warning
        // pages start with "warning", which fails the hex test below and is recognised only here.
        if (names.count(name))
            return true;
        // A file left by another disc matches by shape: 0000000B00000001 with an extension this
        // folder uses counts as written, even if the current run has no such object. The same name
        // with a foreign extension does not, nor does a stem of fifteen or seventeen digits.
        const std::string stem = name.stem().string();
        return stem.size() == 16 && std::all_of(stem.begin(), stem.end(), [](char c) { return std::isxdigit(c); }) &&
               extensions.count(name.extension());
    }
};
} // namespace

// Writes the engine fields in one fixed sequence. The reserved members are written too, since
// leaving one out would shift every field behind it. It takes the base type, so the console block
// can pass its own configuration and have the shared part written here.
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
    // The three float lists store their own length, so the offsets of all later fields depend on
    // how many values they hold.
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
    // The language count is written once and stands for both lists that follow, the text flags and
    // the voice languages, so both have to hold kNumLanguages entries.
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
    // The engine block is nested whole, with its own version, inside the console block. The
    // console's three fields come after it and are covered by the outer version only.
    WriteEngineConfigBlock(w, config);
    w.Bool(config.m_bClassicControllerSupport).S32(config.m_nMaxControllers).Bool(config.m_bCropWideMovies);
    w.EndBlock();
}

void WriteNetworkConfigBlock(ObjectFileWriter& w, const nwConfigBase& config, uint32_t version)
{
    w.BeginBlock(version);
    w.U32(config.m_nSessionValue).U16(config.m_nPort).S32(config.m_nBufferSize).Bool(config.m_bLockStep);
    // A version 1 block ends with the lock-step flag; from version 2 on the scoreboard rows follow
    // it.
    if (version >= 2)
        w.S32(config.m_nScoreboardRows);
    w.EndBlock();
}

void WriteGameCoreConfigBlock(ObjectFileWriter& w, const gcConfig& config, uint32_t version)
{
    w.BeginBlock(version);
    // The order in the braces is the order on disc. A braced list in a range-for needs a single
    // element type, so a member of a different integer type would not compile here.
    for (uint32_t field : {config.m_nGamePoolBudget, config.m_nGameVideoBudget, config.m_nGameAudioSeconds,
                           config.m_nLoadingBudget, config.m_nLoadingVideoBudget, config.m_nLoadingAudioSeconds,
                           config.m_nMapPoolBaseBudget, config.m_nMapVideoBaseBudget, config.m_nMapAudioSeconds,
                           config.m_nRegionBudget, config.m_nDynamicInstanceBudget, config.m_nSettingsStateSize,
                           config.m_nMapStateSize, config.m_nProfileSize})
        w.U32(field);
    // The versions differ only in this tail. Version 1 has neither part, version 2 only the zeros,
    // version 3 the zeros and then the flag, and version 4 and later only the flag.
    if (version == 2 || version == 3)
        w.Zeros(16);
    if (version >= 3)
        w.Bool(config.m_bMultithreaded);
    w.EndBlock();
}

// Gives a path relative to the disc's root, whose first component WriteDemoDisc takes as the
// sub-folder to clean. The text is copied into the returned string, so it outlives the local cStr.
std::string DiscPath(const cType* type, const cGUID& guid)
{
    cStr path;
    cObject::BuildFilename(type, guid, false, false, &path, true);
    return path.Get();
}

// Uses the same two GUID constants that ConfigurationFile puts into the header, so the file's name
// and its content agree.
std::string ConfigurationPath()
{
    return DiscPath(gcConfiguration::Type(), cGUID(gcConfiguration::kGUIDHigh, gcConfiguration::kGUIDLow));
}

// Writes two nested blocks: the outer one carries the file header, the inner one has the given
// version and holds the four records. A record is identified by the type id in front of it and is
// written in array order.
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
        // A record without a writer is stored as its type id alone.
        if (record.write)
            record.write(w);
    }
    // Closes the inner block and then the outer one; both have to be closed before Finish hands
    // out the bytes.
    w.EndBlock();
    w.EndBlock();
    return w.Finish();
}

// Only fills in type ids and callbacks. The default objects are made later, one at a time, when
// ConfigurationFile calls a record's writer, so at most one of them replaces the runtime's
// instance at any moment.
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

// Makes twelve triangles, two for each face, wound counter-clockwise as seen from outside. The
// corners are whole vertex units and have to fit in 16 signed bits, because they are narrowed
// without a check.
std::vector<SceneFiles::StaticTriangle> DemoBoxTriangles(const std::array<int, 3>& lo, const std::array<int, 3>& hi,
                                                         uint16_t topAndBottom, uint16_t upright)
{
    // Each face's corners, 1 for hi and 0 for lo on each axis: top, bottom,
    // +x, -x, +y, -y.
    static constexpr int kFaces[6][4][3] = {
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    };
    std::vector<SceneFiles::StaticTriangle> out;
    for (int f = 0; f < 6; ++f)
    {
        SceneFiles::StaticVertex c[4];
        for (int i = 0; i < 4; ++i)
        {
            // The table's 0 and 1 pick lo or hi separately on each axis. With lo 0, 0, 0 and hi
            // 64, 64, 32 the top face becomes (0,0,32), (64,0,32), (64,64,32), (0,64,32).
            c[i].x = static_cast<int16_t>(kFaces[f][i][0] ? hi[0] : lo[0]);
            c[i].y = static_cast<int16_t>(kFaces[f][i][1] ? hi[1] : lo[1]);
            c[i].z = static_cast<int16_t>(kFaces[f][i][2] ? hi[2] : lo[2]);
            // The first two rows of the table are the top and the bottom; the other four are
            // upright.
            c[i].color = f < 2 ? topAndBottom : upright;
        }
        // Texture coordinates have to be set before the triangles are made, since the triangles
        // take copies of the corners. Both halves then share the same values along the diagonal
        // from corner 0 to corner 2.
        DemoFaceTexCoords(c, 4);
        out.push_back({c[0], c[1], c[2]});
        out.push_back({c[0], c[2], c[3]});
    }
    return out;
}

// Projects a face onto the two axes it spans: the axis on which all its corners agree is dropped,
// and the other two give s and t. Neighbouring faces in the same plane therefore continue the same
// texture pattern.
void DemoFaceTexCoords(SceneFiles::StaticVertex* corners, int count)
{
    const auto axis = [](const SceneFiles::StaticVertex& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); };
    // The starting value serves faces that are level on no axis. The ramp's slope is such a face,
    // and it is mapped by x and y like a floor.
    int flat = 2;
    for (int a = 0; a < 3; ++a)
    {
        bool shared = true;
        for (int i = 1; i < count; ++i)
            shared = shared && axis(corners[i], a) == axis(corners[0], a);
        if (shared)
        {
            flat = a;
            // The lowest shared axis wins, so a face that has collapsed onto a line still gets one
            // definite answer.
            break;
        }
    }
    // Upright faces run up the texture as they run up the world.
    const int s = flat == 0 ? 1 : 0;
    // A face of constant x takes s from y and t from -z, one of constant y takes s from x and t
    // from -z, and a level face takes s from x and t from y.
    const int t = flat == 2 ? 1 : 2;
    // Texture rows count downwards while z counts upwards, hence the negative sign on upright
    // faces.
    const float sign = flat == 2 ? 1.0f : -1.0f;
    const auto coord = [](float units) {
        // The clamp has to come before the cast, because converting a float outside the 16-bit
        // range is undefined. Inside the range the fraction is cut off towards zero.
        return static_cast<int16_t>(std::clamp(units * kDemoTexCoordsPerUnit, -32768.0f, 32767.0f));
    };
    for (int i = 0; i < count; ++i)
    {
        corners[i].s = coord(axis(corners[i], s));
        corners[i].t = coord(sign * axis(corners[i], t));
    }
}

namespace
{
using LevelFiles::Vec;

// The y of a wall between rooms: wall 0 is the first room's low side.
float WallY(int wall)
{
    // Continues the first room's y range in equal steps, so room n lies between walls n and n + 1.
    // If a room were 10 deep and began at 0, wall 3 would stand at 30.
    return kDemoRoomMin[1] + (kDemoRoomMax[1] - kDemoRoomMin[1]) * static_cast<float>(wall);
}

// The capitals of the warning pages, 5 dots wide and 7 high, '#' a dot.
struct Capital
{
    char code;
    // Each row has to be exactly five characters long, because DrawCapitals indexes columns 0 to 4
    // without looking at the string's length.
    const char* rows[7];
};
constexpr Capital kCapitals[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
};
constexpr int kCapitalColumns = 5;
constexpr int kCapitalRows = 7;
// Five dots of letter and one empty dot between letters.
constexpr int kCapitalAdvance = 6;

// Draws the line centred across the image, its top at top, each dot
// scale x scale texels, in the colour (a space and a character without a
// capital leave their cell empty).
void DrawCapitals(TplImage& image, const char* line, int top, int scale, const uint8_t* colour)
{
    const int length = static_cast<int>(std::strlen(line));
    // The gap after the last letter is not counted, so the visible dots are what gets centred. Two
    // letters at scale 2 take (2 * 6 - 1) * 2 = 22 texels.
    const int width = (length * kCapitalAdvance - 1) * scale;
    // A line wider than the image gives a negative left edge; the bounds test below then cuts it
    // evenly at both sides.
    int left = (static_cast<int>(image.width) - width) / 2;
    for (const char* c = line; *c; ++c, left += kCapitalAdvance * scale)
    {
        const Capital* capital = nullptr;
        for (const Capital& candidate : kCapitals)
            if (candidate.code == *c)
                capital = &candidate;
        // The loop header still advances left on this path, and that is what gives a space its
        // width.
        if (!capital)
            continue;
        for (int row = 0; row < kCapitalRows * scale; ++row)
            for (int column = 0; column < kCapitalColumns * scale; ++column)
            {
                // Dividing by the scale turns texels back into dots: at scale 2, texel rows 0 to
                // 13 map to dot rows 0 to 6, two each.
                if (capital->rows[row / scale][column / scale] != '#')
                    continue;
                const int x = left + column, y = top + row;
                // Compared as signed numbers, since x can be negative here. The test has to stand
                // before the index is formed.
                if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height))
                    continue;
                uint8_t* texel = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
                // Only red, green and blue are copied; the alpha that WarningPage has already set
                // to opaque stays.
                std::copy(colour, colour + 3, texel);
            }
    }
}

// A warning page: a dark field in an amber frame with its words, the title
// in the frame's colour and the lines in white; the extra page is the same
// in blue.
TplImage WarningPage(bool extra)
{
    TplImage image;
    image.width = kDemoWarningWidth;
    image.height = kDemoWarningHeight;
    image.rgba.resize(size_t(image.width) * image.height * 4);
    const uint8_t accent[3] = {static_cast<uint8_t>(extra ? 0x40 : 0xF0), static_cast<uint8_t>(extra ? 0x90 : 0xB0),
                               static_cast<uint8_t>(extra ? 0xF0 : 0x20)};
    constexpr uint8_t kWhite[3] = {0xF0, 0xF0, 0xF0};
    const uint32_t border = 8;
    // Fills the whole image before any text is drawn, since a later fill would cover the letters.
    // The frame takes texels 0 to 7 and the last eight on each axis.
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const bool frame = x < border || y < border || x >= image.width - border || y >= image.height - border;
            uint8_t* texel = &image.rgba[(size_t(y) * image.width + x) * 4];
            for (int c = 0; c < 3; ++c)
                texel[c] = frame ? accent[c] : 0x18;
            texel[3] = 0xFF;
        }
    }
    // Entry 0 holds the words of the normal page and entry 1 those of the extra page. The closing
    // line is the same on both.
    const DemoWarningWords& words = kDemoWarningWords[extra ? 1 : 0];
    // The title's letters are drawn at scale 2 and so are 14 texels high, against 7 for the lines
    // below it.
    DrawCapitals(image, words.title, kDemoWarningTitleTop, 2, accent);
    for (int i = 0; i < kDemoWarningLines; ++i)
        DrawCapitals(image, words.lines[i], kDemoWarningLineTops[i], 1, kWhite);
    DrawCapitals(image, kDemoWarningLast, kDemoWarningLastTop, 1, accent);
    return image;
}

// --- Static meshes ---------------------------------------------------------------

using SceneFiles::StaticTriangle;
using SceneFiles::StaticVertex;
using Corner = std::array<int, 3>;

// Packs five bits of red, six of green and five of blue, dropping the low bits. 0xF0, 0xE0, 0x40
// become 30, 56 and 8, which gives 0xF708. The inputs have to stay within 0 to 255, or green would
// run over into the red bits.
constexpr uint16_t Rgb565(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The quad a, b, c, d (counter-clockwise seen from its front) as two
// triangles, its corners in 64ths, each corner's colour from colour and
// texture coordinates along the quad.
template <class Colour>
void Quad(std::vector<StaticTriangle>& out, const Corner& a, const Corner& b, const Corner& c, const Corner& d,
          Colour colour)
{
    const auto v = [&](const Corner& p) {
        StaticVertex vertex;
        vertex.x = static_cast<int16_t>(p[0]);
        vertex.y = static_cast<int16_t>(p[1]);
        vertex.z = static_cast<int16_t>(p[2]);
        // The colour function sees the corner's position, so one function can shade a whole shape
        // by height without knowing the faces.
        vertex.color = colour(p);
        return vertex;
    };
    StaticVertex corners[4] = {v(a), v(b), v(c), v(d)};
    // Repeating c as d asks for a triangle: only three corners then take part in the mapping, and
    // the second half is left out below.
    DemoFaceTexCoords(corners, d != c ? 4 : 3);
    out.push_back({corners[0], corners[1], corners[2]});
    if (d != c)
        out.push_back({corners[0], corners[2], corners[3]});
}

// The six faces of the box of half-size h (in 64ths) around the origin,
// facing out, or in for a box seen from inside; colour gives each corner its
// own colour.
template <class Colour>
std::vector<StaticTriangle> BoxTriangles(int h, bool inward, Colour colour)
{
    // Each face's corners as signs, counter-clockwise seen from outside.
    static constexpr int kFaces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    std::vector<StaticTriangle> out;
    for (const auto& face : kFaces)
    {
        Corner c[4];
        // Filling the corners from the back reverses their winding, which turns the face towards
        // the inside. The positions themselves stay the same.
        for (int i = 0; i < 4; ++i)
            c[inward ? 3 - i : i] = {face[i][0] * h, face[i][1] * h, face[i][2] * h};
        Quad(out, c[0], c[1], c[2], c[3], colour);
    }
    return out;
}

// A wedge on the square of half-size h, rising from the floor at -y to
// height h at +y; its own colours run from red at the floor to yellow at
// the top.
std::vector<StaticTriangle> RampTriangles(int h)
{
    // Only corners at full height are yellow. The slope has red corners at the bottom and yellow
    // ones at the top, so its blend comes from interpolation between the vertices.
    const auto colour = [h](const Corner& p) {
        return p[2] >= h ? Rgb565(0xF0, 0xE0, 0x40) : Rgb565(0xC0, 0x30, 0x20);
    };
    std::vector<StaticTriangle> out;
    Quad(out, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, colour); // bottom
    Quad(out, {-h, -h, 0}, {h, -h, 0}, {h, h, h}, {-h, h, h}, colour); // slope
    Quad(out, {-h, h, 0}, {-h, h, h}, {h, h, h}, {h, h, 0}, colour);   // back
    // The last two corners are equal on both sides, so each is a single triangle. The ramp has 3 *
    // 2 + 2 = 8 triangles in all.
    Quad(out, {h, -h, 0}, {h, h, 0}, {h, h, h}, {h, h, h}, colour);    // sides
    Quad(out, {-h, -h, 0}, {-h, h, h}, {-h, h, 0}, {-h, h, 0}, colour);
    return out;
}

// The mesh of the triangles: a root node holding the first half of them as
// one item and a child node holding the rest, both drawn with the material
// set's material of the index.
SceneFiles::StaticMeshLayout TwoNodeMesh(const std::vector<StaticTriangle>& triangles, uint16_t material)
{
    // Rounds up, so the root gets the odd one: 12 triangles split 6 and 6, and 3 would split 2 and
    // 1. At least two are needed for the child to have something to draw.
    const size_t half = (triangles.size() + 1) / 2;
    SceneFiles::StaticItem first, second;
    first.material = second.material = material;
    first.triangles.assign(triangles.begin(), triangles.begin() + static_cast<std::ptrdiff_t>(half));
    second.triangles.assign(triangles.begin() + static_cast<std::ptrdiff_t>(half), triangles.end());
    SceneFiles::StaticNode root{0, 1, 0x80000000u | 1u};
    SceneFiles::StaticNode child{1, 1, 0};
    return SceneFiles::BuildStaticMesh({root, child}, {first, second}, kDemoPositionScale);
}

// Sizes in 64ths: the box and the ramp are 2 m across, the floor slab a
// room's width, the sky box 100 m.
constexpr int kBoxHalf = 64;
// A half-size of 3200 units, well inside the 16-bit vertex range.
constexpr int kSkyHalf = 50 * 64;
// The multiplication by 64 happens before the cast, so a half-width with a fraction keeps it to
// the nearest lower 64th. The same half-size is used for x and y, which makes the slab square.
constexpr int kFloorHalf = static_cast<int>((kDemoRoomMax[0] - kDemoRoomMin[0]) / 2 * 64);

// A reference the reader loads from the object's own file when missing.
MaterialReference Load(const cType* type, const cGUID& guid)
{
    return {type->GetTypeId(), guid.m_high, guid.m_low, true};
}

// A stand-alone file of an object whose block write writes.
template <class Write>
std::vector<uint8_t> FileOf(const cType* type, const cGUID& guid, Write write)
{
    // The callers pass the same type and GUID to DiscPath, so the header inside the file and the
    // file's name speak of the same object.
    return ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), write);
}
} // namespace

GameFiles::Game DemoGame()
{
    GameFiles::Game game;
    game.version = gcGame::kVersion;
    // The start map is named twice, once in the list of maps and once as the start. DemoDiscFiles
    // writes the files for this GUID and for both loading screens.
    game.maps = {kDemoMap};
    game.start = kDemoMap;
    game.defaultScreen = kDemoGameScreen;
    game.mapScreens = {kDemoMapScreen};
    game.surfaceTable = kDemoSurfaceTable;
    game.cinematicGroups = DemoOpeningConfigGroups; // DemoOpening.h
    game.settings = DemoSaveSettings();             // DemoSave.h
    // A player who joins without an entity gets a guest (DemoJoining.h).
    AddDemoJoining(game);
    AddDemoConnectionError(game);                   // DemoConnection.h
    return game;
}

// The list's order is the order in which the actions are stored. DemoMap uses its length as the
// event's action count, so each body has to write exactly one action.
std::vector<ScriptWriter::Body> DemoMapStartedActions()
{
    // Beat on, from zero (DemoScript.h), then the opening's cinematic
    // (DemoOpening.h).
    std::vector<ScriptWriter::Body> actions{DemoBeatActivate};
    AddDemoOpeningStartedActions(actions);
    // The list dialog opens on viewport 0 (DemoDialog.h).
    AddDemoDialogStartedActions(actions);
    // The campfire comes alive (DemoCampfire.h).
    actions.push_back(DemoCampfireActivate);
    return actions;
}

MapFiles::Map DemoMap()
{
    MapFiles::Map map;
    map.version = gcMap::kVersion;
    // The id has to be the one given to the set below; both use the same constant. That single set
    // names both regions.
    map.initialSet = kDemoRegionSetId;
    RegionFiles::Group group;
    group.name = "Main";
    group.sets.push_back({kDemoRegionSetId, {kDemoRegions[0], kDemoRegions[1]}});
    map.groups.push_back(group);
    map.environment = Load(eEnvironment::Type(), kDemoEnvironment);
    AddDemoScript(map); // DemoScript.h
    AddDemoSave(map);   // DemoSave.h
    // Asked for one event at a time by its index. Event 0 alone has actions, and any other index
    // gets an event as it is default-made.
    map.event = [](int event) {
        ScriptWriter::Event e;
        if (event == 0)
        {
            const std::vector<ScriptWriter::Body> actions = DemoMapStartedActions();
            e.count = static_cast<uint32_t>(actions.size());
            // The list is captured by copy because the callback is used after this function's
            // local vector has gone.
            e.actions = [actions](ObjectFileWriter& w) {
                for (const ScriptWriter::Body& action : actions)
                    action(w);
            };
        }
        return e;
    };
    return map;
}

RegionFiles::StoredObject DemoStaticInstance(const DemoPlacement& placement)
{
    RegionFiles::StaticInstance instance;
    instance.templateTypeId = eStaticModelTemplate::Type()->GetTypeId();
    instance.modelTemplate = kDemoModelTemplates[placement.mesh];
    instance.geometryTypeId = eStaticModel::Type()->GetTypeId();
    // The position is copied into the callback, which runs when the region is written and may
    // outlive the placement passed in. The twelve numbers are the position followed by three unit
    // axes, so the model stands unrotated.
    instance.geometry = [position = placement.position](ObjectFileWriter& w) {
        SceneFiles::StaticModel model;
        model.placement = {position[0], position[1], position[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
        SceneFiles::StaticModelBlock(w, model);
    };
    // Uses the placement's own GUID. DemoLighting files the baked colours of the boxes under the
    // same GUIDs, which is how colours and instance belong together.
    return {gcStaticInstance::Type()->GetTypeId(), placement.guid,
            [instance](ObjectFileWriter& w) { RegionFiles::StaticInstanceBlock(w, instance); }};
}

RegionFiles::Region DemoRegion(int region)
{
    RegionFiles::Region r;
    r.version = 4;
    r.base.roomSet = kDemoRoomSets[region];
    r.base.instanceData = kDemoLighting[region];
    r.base.instanceDataTypeId = eMeshInstanceDataManager::Type()->GetTypeId();
    RegionFiles::StoredGroup statics;
    statics.typeId = gcStaticInstanceGroup::Type()->GetTypeId();
    for (const DemoPlacement& placement : DemoPlacements(region))
        statics.objects.push_back(DemoStaticInstance(placement));
    // The opening's walls join the same group as the boxes and ramps, after them.
    for (RegionFiles::StoredObject& wall : DemoWallInstances(region)) // DemoOpening.h
        statics.objects.push_back(std::move(wall));
    r.base.groups.push_back(statics);
    RegionFiles::StoredGroup entities;
    entities.typeId = gcEntityGroup::Type()->GetTypeId();
    // Copies the entity into the stored callback, so temporaries such as DemoFigureEntity() can be
    // passed directly.
    const auto place = [&entities](const cGUID& guid, const EntityFiles::Entity& entity) {
        entities.objects.push_back(
            {gcEntity::Type()->GetTypeId(), guid, [entity](ObjectFileWriter& w) { EntityFiles::EntityBlock(w, entity); }});
    };
    // The entities are spread over the regions by constants. Several of these constants may name
    // the same region, so the tests are independent and the entities of a region collect in one
    // group.
    if (region == kDemoFigureRegion)
    {
        place(kDemoFigure, DemoFigureEntity());
        for (int i = 0; i < kDemoNumCrates; ++i)
            place(kDemoCrates[i], DemoCrateEntity(i));
    }
    if (region == kDemoEntityRegion)
        for (int i = 0; i < kDemoNumEntities; ++i)
            place(kDemoEntities[i], DemoEntity(i));
    if (region == kDemoWalkerRegion)
        place(kDemoWalker, DemoWalkerEntity()); // DemoWalker.h
    if (region == kDemoCampfireRegion)
        place(kDemoCampfire, DemoCampfireEntity()); // DemoCampfire.h
    if (region == kDemoPathfinderRegion)
        place(kDemoPathfinder, DemoPathfinderEntity()); // DemoNavigation.h
    // A region without entities gets no entity group at all instead of an empty one. It has to be
    // decided here, after the last call to place.
    if (!entities.objects.empty())
        r.base.groups.push_back(entities);
    if (region == kDemoPauseRegion)
        r.base.groups.push_back(DemoPauseTimerGroup()); // DemoPause.h
    if (region == kDemoOpeningRegion)
        r.base.groups.push_back(DemoOpeningPointGroup()); // DemoOpening.h
    if (region == kDemoJoinPointRegion)
        r.base.groups.push_back(DemoJoinPointGroup()); // DemoJoining.h
    // Handed the region last, when its statics, entities and other groups are already in it.
    AddDemoNavigation(region, r); // DemoNavigation.h
    return r;
}

EntityFiles::Template DemoEntityTemplate()
{
    EntityFiles::Template t;
    t.name = "Demo entity";
    return t;
}

EntityFiles::Entity DemoEntity(int entity)
{
    EntityFiles::Entity e;
    e.name = "Demo entity " + std::to_string(entity + 1);
    e.entityTemplate = {gcEntityTemplate::Type()->GetTypeId(), kDemoEntityTemplate};
    e.loadTemplate = true;
    // Left and right of the room's middle, on its floor.
    const float pose[12] = {entity == 0 ? -1.5f : 1.5f, WallY(2 * kDemoEntityRegion) + 4.0f, kDemoRoomMin[2],
                            1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The position comes first and three unit axes follow, so the entity is unrotated. Its y lies
    // 4 beyond the low wall of the region's first room, which is room 2 * kDemoEntityRegion.
    std::copy(std::begin(pose), std::end(pose), std::begin(e.pose));
    return e;
}

LevelFiles::Portal DemoPortal(int portal)
{
    // Inside the first set, inside the second, between the sets.
    static constexpr int kWalls[3] = {1, 3, 2};
    // Each portal fills the full cross-section of the rooms at its wall. Wall 1 lies between rooms
    // 0 and 1, wall 3 between rooms 2 and 3, and wall 2 between rooms 1 and 2, where the two sets
    // meet.
    LevelFiles::Portal p =
        LevelFiles::PortalAtY(WallY(kWalls[portal]), kDemoRoomMin[0], kDemoRoomMax[0], kDemoRoomMin[2], kDemoRoomMax[2]);
    p.version = ePortal::kVersion;
    p.name = "Portal " + std::to_string(portal + 1);
    return p;
}

// Describes one of four equal box rooms in a row along y. Bounds come first, because the hull and
// the frame are worked out from them.
LevelFiles::Room DemoRoom(int room)
{
    LevelFiles::Room r;
    r.version = eRoom::kVersion;
    r.name = "Room " + std::to_string(room + 1);
    r.min = {kDemoRoomMin[0], WallY(room), kDemoRoomMin[2]};
    r.max = {kDemoRoomMax[0], WallY(room + 1), kDemoRoomMax[2]};
    r.hull = LevelFiles::BoxBsp(r.min, r.max, true);
    // The origin is centred in x and y but lies on the floor in z, because the floor slab is
    // modelled around its own centre at height 0.
    r.frame.position = {(r.min[0] + r.max[0]) / 2, (r.min[1] + r.max[1]) / 2, r.min[2]};
    // The floor slab is the room's geometry, placed at its frame.
    r.geomTemplate = kDemoModelTemplates[kDemoFloor];
    r.geomTemplateTypeId = eStaticModelTemplate::Type()->GetTypeId();
    // Its portals with the side it lies on (1: behind the portal, which
    // faces +y).
    const cGUID& between = kDemoPortals[2];
    // Integer division pairs the rooms: 0 and 1 share portal 0, and 2 and 3 share portal 1.
    const cGUID& inner = kDemoPortals[room / 2];
    // Portals and sides run in parallel, entry for entry. Room 1 lies beyond wall 1, so it is in
    // front of the inner portal (0), and short of wall 2, so it is behind the one between the sets
    // (1).
    switch (room)
    {
    case 0:
        r.portals = {inner};
        r.sides = {1};
        break;
    case 1:
        r.portals = {inner, between};
        r.sides = {0, 1};
        break;
    case 2:
        r.portals = {between, inner};
        r.sides = {0, 1};
        break;
    default:
        r.portals = {inner};
        r.sides = {0};
        break;
    }
    // Every portal of a room sees every other.
    r.visibility.assign(r.portals.size(), std::vector<uint8_t>(r.portals.size(), 1));
    r.loads = true;
    // The rooms' one reverb and ambience (DemoCampfire.h).
    r.data = DemoAmbientRoomData();
    return r;
}

LevelFiles::RoomSet DemoRoomSet(int set)
{
    LevelFiles::RoomSet s;
    s.version = eRoomSet::kVersion;
    s.name = "Rooms " + std::to_string(set + 1);
    const LevelFiles::Room first = DemoRoom(2 * set);
    const LevelFiles::Room second = DemoRoom(2 * set + 1);
    // The first room's low corner and the second room's high corner bound both, because the rooms
    // touch along y and have the same x and z range.
    s.tree.nodes = {{0, 2, first.min, second.max}};
    s.tree.rooms = {kDemoRooms[2 * set], kDemoRooms[2 * set + 1]};
    // The portal between the sets is listed by both of them, next to the set's own inner one.
    s.portals = {kDemoPortals[set], kDemoPortals[2]};
    s.loads = true;
    return s;
}

RenderFiles::RendererConfig DemoRendererConfig()
{
    RenderFiles::RendererConfig c;
    // Box rooms hide nothing from each other: no occluders to draw first.
    c.occlusion = false;
    // Order counts: the material types state by position which passes they are drawn in.
    // DemoMaterialTypeBlock sets the first flag and DemoLightMaterialTypeBlock the second, so
    // swapping these two would swap geometry and lights.
    c.passes = {kDemoRenderPass, kDemoLightPass};
    c.renderers = {kDemoRenderer};
    c.defaultRenderer = kDemoRenderer;
    c.defaultPass = kDemoRenderPass;
    for (int i = 0; i < 3; ++i)
        c.lightLayers[i] = kDemoLightLayers[i];
    return c;
}

RenderFiles::Renderer DemoRenderer()
{
    RenderFiles::Renderer r;
    r.name = "Forward";
    // The geometry first, then the lights over it.
    r.binPasses = {kDemoRenderPass, kDemoLightPass};
    // Runs in parallel with the passes above: bin 0 takes the geometry's material type, bin 1 the
    // lights'.
    r.binMaterialTypes = {kDemoMaterialType, kDemoLightMaterialType};
    r.lightSet = kDemoLightSet;
    return r;
}

SceneFiles::StaticMesh DemoStaticMesh(DemoMesh mesh)
{
    // Indexed by the mesh's enumerator, so the names have to stay in the order of DemoMesh.
    static const char* const kNames[kDemoNumMeshes] = {"Box", "Ramp", "Floor", "Sky Box"};
    SceneFiles::StaticMesh m;
    m.mesh.objectName = kNames[mesh];
    m.mesh.name = kNames[mesh];
    m.mesh.positionScale = kDemoPositionScale;
    m.mesh.meshId = kDemoMeshIds[mesh];
    // The box and the floor take their colours from each instance's baked
    // lighting, the ramp and the sky from their own vertices.
    m.mesh.bakeMode = mesh == kDemoBox || mesh == kDemoFloor ? 2 : 1;
    // Kept as a plain list because it is used twice, once for the drawn layout and once for the
    // collision shape.
    std::vector<StaticTriangle> triangles;
    switch (mesh)
    {
    case kDemoBox:
        // Plain white, since this mesh is shown with the colours that DemoLighting stores for each
        // instance.
        triangles = BoxTriangles(kBoxHalf, false, [](const Corner&) { return uint16_t(0xFFFF); });
        break;
    case kDemoRamp:
        triangles = RampTriangles(kBoxHalf);
        break;
    case kDemoFloor:
        // One quad facing up, which TwoNodeMesh splits into one triangle for each node.
        Quad(triangles, {-kFloorHalf, -kFloorHalf, 0}, {kFloorHalf, -kFloorHalf, 0}, {kFloorHalf, kFloorHalf, 0},
             {-kFloorHalf, kFloorHalf, 0}, [](const Corner&) { return uint16_t(0xFFFF); });
        break;
    default:
        // Deep blue overhead, pale at and below the horizon.
        triangles = BoxTriangles(kSkyHalf, true, [](const Corner& p) {
            return p[2] > 0 ? Rgb565(0x30, 0x60, 0xC0) : Rgb565(0xB0, 0xC8, 0xE8);
        });
        break;
    }
    // Everything in the rooms shows the tiles; the sky only its colours.
    m.layout = TwoNodeMesh(triangles, mesh == kDemoSkyBox ? 0 : kDemoTexturedMaterialIndex);
    // The radius is taken from the layout's own bounding sphere, so it can only be set once the
    // layout is built.
    m.mesh.radius = m.layout.sphere[3];
    // What stands in the rooms collides as it is drawn; the sky does not.
    if (mesh != kDemoSkyBox)
    {
        std::vector<MeshFile::Triangle> soup;
        for (const StaticTriangle& t : triangles)
        {
            MeshFile::Triangle c;
            // Brings the whole-number corners back to world units with the same scale that the
            // mesh stores, so the collision surface lies exactly on the drawn one.
            for (int i = 0; i < 3; ++i)
                c.corners[i] = {t[i].x * kDemoPositionScale, t[i].y * kDemoPositionScale, t[i].z * kDemoPositionScale};
            soup.push_back(c);
        }
        // The shape is built once, here in the capture, and the callback only writes it. Its type
        // id goes first, ahead of the shape's data.
        m.platformObject = [shape = MeshFile::Build(soup)](ObjectFileWriter& w) {
            w.TypeId(eMeshShape::Type()->GetTypeId());
            MeshFile::Write(w, shape);
        };
    }
    return m;
}

SceneFiles::StaticModelTemplate DemoModelTemplate(DemoMesh mesh)
{
    SceneFiles::StaticModelTemplate t;
    // Builds the whole mesh only to read its name, so the template and its mesh cannot drift apart
    // in naming.
    t.name = DemoStaticMesh(mesh).mesh.name;
    t.mesh = {eStaticMesh::Type()->GetTypeId(), kDemoMeshes[mesh].m_high, kDemoMeshes[mesh].m_low, true};
    t.materialSet = {eMaterialSet::Type()->GetTypeId(), kDemoMaterialSet.m_high, kDemoMaterialSet.m_low, true};
    // What stands in the rooms collides with the simulated bodies.
    if (mesh != kDemoSkyBox)
        t.maskSet = {eCollisionMaskSet::Type()->GetTypeId(), kDemoCollisionMaskSet.m_high, kDemoCollisionMaskSet.m_low,
                     true};
    return t;
}

// Lists the boxes and ramps of a region's two rooms. DemoRegion places them and DemoLighting looks
// them up again, so the GUIDs have to come out the same on every call; they depend on the room
// number alone.
std::vector<DemoPlacement> DemoPlacements(int region)
{
    std::vector<DemoPlacement> out;
    for (int room = 2 * region; room < 2 * region + 2; ++room)
    {
        // The room's floor is at its low z; the boxes stand on it left and
        // right of the middle, the ramp between them nearer the camera.
        const float y = WallY(room);
        const float floor = kDemoRoomMin[2];
        // Numbers run on from room to room. With three placements a room, room 0 has 1 to 3, room
        // 1 has 4 to 6 and room 2 starts at 7. A fourth object needs a larger
        // kDemoPlacementsPerRoom, or it would take the next room's first GUID.
        const uint32_t first = static_cast<uint32_t>(room * kDemoPlacementsPerRoom + 1);
        // A box is modelled around its centre with a half-size of 1, so lifting it by 1 sets its
        // underside on the floor. The ramp has its base at height 0 and needs no lift.
        out.push_back({cGUID(11, first), kDemoBox, {-2.0f, y + 5.0f, floor + 1.0f}});
        out.push_back({cGUID(11, first + 1), kDemoBox, {2.5f, y + 6.5f, floor + 1.0f}});
        out.push_back({cGUID(11, first + 2), kDemoRamp, {0.0f, y + 3.0f, floor}});
    }
    return out;
}

std::vector<DemoLight> DemoLights(int region)
{
    // Over the middle of the room, beyond the ramp and between the boxes,
    // a metre and a half above the floor: its reach takes in the boxes'
    // tops and a round of the floor, all in front of a camera at the room's
    // near end.
    std::vector<DemoLight> out;
    // The templates alternate by room number: with two of them, rooms 0 and 2 use the first and
    // rooms 1 and 3 the second. The GUID's low part is the room number plus one.
    for (int room = 2 * region; room < 2 * region + 2; ++room)
        out.push_back({cGUID(23, static_cast<uint32_t>(room + 1)), room % kDemoNumLightTemplates,
                       {0.0f, WallY(room) + 6.5f, kDemoRoomMin[2] + 1.5f}});
    return out;
}

SceneFiles::OmniLightTemplate DemoLightKind()
{
    SceneFiles::OmniLightTemplate t;
    t.base.base.name = "Omni";
    // No shadow map: the console's stand-in allocates no shadow targets.
    t.shadowType = 0;
    return t;
}

SceneFiles::LightTemplate DemoLightTemplate(int lightTemplate)
{
    SceneFiles::LightTemplate t;
    t.base.name = lightTemplate == 0 ? "Warm Lamp" : "Cool Lamp";
    t.kind = {eOmniLightTemplate::Type()->GetTypeId(), kDemoLightKind.m_high, kDemoLightKind.m_low, true};
    // Lit in the world, not only in the baked-lighting preview.
    t.lightMode = 1;
    // Index 0 is the warm lamp and any other index the cool one, matching the choice of name
    // above.
    t.settings.color = lightTemplate == 0 ? 0xFFFFD080u : 0xFF80C0FFu;
    // Intensity 1.5, radius 4 m.
    t.settings.words[0] = 1.5f;
    t.settings.words[1] = kDemoLightRadius;
    return t;
}

SceneFiles::LightInstance DemoLightInstance(const DemoLight& light, bool on)
{
    // The values are copied from the template, so an instance starts out equal to it. Only the
    // active state, the position and the identity are the instance's own.
    const SceneFiles::LightTemplate lamp = DemoLightTemplate(light.lightTemplate);
    SceneFiles::LightInstance l;
    l.name = lamp.base.name;
    l.kind = lamp.kind;
    l.lightMode = lamp.lightMode;
    l.startsActive = on;
    l.materialLayer = lamp.materialLayer;
    l.settings = lamp.settings;
    l.lightTypeId = eOmniLight::Type()->GetTypeId();
    // Captures the position by value, since the callback runs after the light passed in may be
    // gone. The frame holds the position and three unit axes.
    l.light = [p = light.position](ObjectFileWriter& w) {
        SceneFiles::Light stored;
        stored.frame = {p[0], p[1], p[2], 1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The omni kind's block around the light's.
        w.BeginBlock(1);
        SceneFiles::LightBlock(w, stored);
        w.EndBlock();
    };
    return l;
}

SceneFiles::Lighting DemoLighting(int region, bool lightsOn)
{
    // The usual case, with the region's own lamps; the overload below takes any other list of
    // lights.
    return DemoLighting(region, DemoLights(region), lightsOn);
}

SceneFiles::Lighting DemoLighting(int region, const std::vector<DemoLight>& placed, bool lightsOn)
{
    SceneFiles::Lighting lighting;
    lighting.name = "Lighting " + std::to_string(region + 1);
    // Dark at the foot of a box or the near end of a floor, light at its top
    // or far end; each record its own tint.
    int index = 0;
    auto add = [&](const cGUID& guid, DemoMesh mesh, int axis) {
        // The mesh is built again to learn its vertices: the entry needs exactly one colour for
        // each colour in the layout, in the same order. A change to a mesh's shape is picked up
        // here by itself.
        const SceneFiles::StaticMeshLayout layout = DemoStaticMesh(mesh).layout;
        SceneFiles::InstanceData entry;
        entry.guidHigh = guid.m_high;
        entry.guidLow = guid.m_low;
        entry.meshId = kDemoMeshIds[mesh];
        // The counter runs on across all entries of the region, so tints repeat every three. The
        // four boxes get 0, 1, 2, 0 and the two floors 1 and 2.
        const unsigned tint = static_cast<unsigned>(index++ % 3);
        for (size_t v = 0; v < layout.colors.size(); ++v)
        {
            // Positions lie three to a vertex, and axis picks one of them: 2 is the height of a
            // box, 1 the length of a floor. Corners on the positive side are light, the others
            // dark.
            const unsigned base = layout.positions[3 * v + static_cast<size_t>(axis)] > 0 ? 0xE0 : 0x50;
            // The tinted channel keeps the full value and the others get half, with blue lifted by
            // 0x30 unless it is the tint. Tint 0 at the light end gives 0xE0, 0x70, 0xA0, stored
            // as 0xE394.
            entry.rigid.push_back(Rgb565(tint == 0 ? base : base / 2, tint == 1 ? base : base / 2,
                                         tint == 2 ? base : base / 2 + 0x30));
        }
        lighting.entries.push_back(entry);
    };
    // Ramps are passed over because they show their own vertex colours and have no baked record.
    for (const DemoPlacement& placement : DemoPlacements(region))
        if (placement.mesh == kDemoBox)
            add(placement.guid, kDemoBox, 2);
    // A floor is the room's own geometry and no placed instance, so its record goes under the
    // room's GUID.
    for (int room = 2 * region; room < 2 * region + 2; ++room)
        add(kDemoRooms[room], kDemoFloor, 1);
    // The region's placed lights: the game's light, its block around the
    // engine's.
    RegionFiles::StoredGroup lights;
    lights.typeId = eLightInstanceGroup::Type()->GetTypeId();
    // Each light is turned into its stored form now and kept by value in the callback, so the list
    // passed in need not outlive this call.
    for (const DemoLight& light : placed)
        lights.objects.push_back({gcLightInstance::Type()->GetTypeId(), light.guid,
                                  [stored = DemoLightInstance(light, lightsOn)](ObjectFileWriter& w) {
                                      w.BeginBlock(gcLightInstance::kVersion);
                                      SceneFiles::LightInstanceBlock(w, stored);
                                      w.EndBlock();
                                  }});
    // The group is copied into the callback, since it is a local that is gone when the lighting is
    // written.
    lighting.groups = [lights](ObjectFileWriter& w) { RegionFiles::StoredGroups(w, {lights}); };
    return lighting;
}

SceneFiles::Sky DemoSky()
{
    SceneFiles::Sky sky;
    sky.name = "Sky";
    sky.geometry = Load(eStaticModelTemplate::Type(), kDemoModelTemplates[kDemoSkyBox]);
    return sky;
}

SceneFiles::Environment DemoEnvironment()
{
    SceneFiles::Environment environment;
    environment.name = "Environment";
    environment.sky = Load(eSky::Type(), kDemoSky);
    return environment;
}

void DemoMaterialBlock(ObjectFileWriter& w)
{
    // No properties of its own; its colours are the vertices'.
    WriteMaterialBlock(w, eMaterial::kNewestVersion, [](ObjectFileWriter& out) { out.U32(0); }, 0,
                       Load(eMaterialTemplate::Type(), kDemoMaterialTemplate));
}

// Writes a material whose console part is spelled out: name, template, layer, properties, render
// state, then one nested record with texture and colours. Optional parts leave a marker or a zero
// count in their place, so the order is the same for every material.
void DemoConsoleMaterial(ObjectFileWriter& w, const char* name, const cGUID& materialTemplate,
                         const StoredRenderState* state, const MaterialReference& texture, uint32_t color,
                         uint32_t ambient, const std::function<void(ObjectFileWriter&)>& properties)
{
    w.BeginBlock(eMaterial::kNewestVersion);
    WriteObjectPart(w, name);
    WriteMaterialReference(w, Load(eMaterialTemplate::Type(), materialTemplate));
    w.U32(0);         // no extra materials
    WriteNoHandle(w); // no layer of its own
    // A given function has to write its own count as well, because it replaces the zero that
    // stands for no properties.
    if (properties)
        properties(w);
    else
        w.U32(0); // no properties
    // Without a state of its own the material stores 0xFFFFFFFF where the state would be, the same
    // marker that ends the console record below.
    if (state)
        WriteRenderState(w, *state);
    else
        w.TypeId(0xFFFFFFFFu);
    w.BeginBlock(1).U32(1);
    WriteMaterialReference(w, texture);
    w.U32(color).U32(ambient).TypeId(0xFFFFFFFFu);
    // Ends the console record first and the material's block after it.
    w.EndBlock();
    w.EndBlock();
}

// The RGBA8 texels of an RGBA image as the pipe reads them: tiles of 4 x 4,
// each 16 alpha-red pairs, then 16 green-blue pairs.
void DemoAppendTiledRGBA8(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    // Walks the tiles row by row, left to right. Existing content of out is kept, which lets the
    // caller append one mip level after another.
    for (uint32_t ty = 0; ty < height; ty += 4)
        for (uint32_t tx = 0; tx < width; tx += 4)
        {
            // Starts at zero because texels beyond the image's edge are skipped. Levels of 2 x 2
            // or 1 x 1 still take a whole 64-byte tile.
            uint8_t tile[64] = {};
            for (uint32_t i = 0; i < 16; ++i)
            {
                // i counts along the rows of the tile: 6 is column 2 of row 1.
                const uint32_t x = tx + i % 4, y = ty + i / 4;
                if (x >= width || y >= height)
                    continue;
                const uint8_t* texel = &rgba[(size_t(y) * width + x) * 4];
                // For texel 6, alpha goes to byte 12 and red to 13, while green goes to 44 and
                // blue to 45 in the second half.
                tile[2 * i] = texel[3];
                tile[2 * i + 1] = texel[0];
                tile[32 + 2 * i] = texel[1];
                tile[32 + 2 * i + 1] = texel[2];
            }
            out.insert(out.end(), tile, tile + 64);
        }
}

std::vector<uint8_t> DemoTileImage()
{
    // Two tiles a side, alternately light and a shade darker, in joints of
    // a sixteenth of the side.
    constexpr uint32_t n = kDemoTileTexels;
    // Whole-number parts of the side, so it has to be a multiple of 16 for the joints to be exact.
    // At a side of 64 a tile is 32 wide and its joint 4.
    constexpr uint32_t tile = n / 2, joint = n / 16;
    static constexpr uint8_t kLight[3] = {0xF8, 0xF0, 0xE0};
    static constexpr uint8_t kDark[3] = {0xB8, 0xB0, 0xA0};
    static constexpr uint8_t kJoint[3] = {0x60, 0x58, 0x50};
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x)
        {
            // The joint runs along the low edges of each tile only. Where the texture repeats, the
            // next copy's joint closes the high edge.
            const bool inJoint = x % tile < joint || y % tile < joint;
            // The sum of the tile's column and row decides: (0,0) and (1,1) are light, (1,0) and
            // (0,1) dark. With two tiles a side, the pattern carries on across a repeat.
            const uint8_t* c = inJoint ? kJoint : ((x / tile + y / tile) % 2 ? kDark : kLight);
            uint8_t* texel = &rgba[(size_t(y) * n + x) * 4];
            std::copy(c, c + 3, texel);
            texel[3] = 0xFF;
        }
    return rgba;
}

void DemoTileTextureBlock(ObjectFileWriter& w)
{
    // The image and each half-size level down to one texel, every level
    // the mean of the four texels above it.
    std::vector<uint8_t> level = DemoTileImage();
    // Halved for each level, so the sizes stored in the map below are taken before the loop
    // changes it. The side has to be a power of two to reach 1 without dropping a row.
    uint32_t side = kDemoTileTexels;
    StoredTextureMap map;
    map.texture.name = "Tiles";
    map.texture.wrap = 0; // repeats
    map.texture.filter = 1;
    map.texture.width = static_cast<uint16_t>(side);
    map.texture.height = static_cast<uint16_t>(side);
    map.kind = eTextureMap::kStorageRGBA8;
    map.mipMapped = true;
    map.image.width = side;
    map.image.height = side;
    map.image.mipCount = 0;
    for (;;)
    {
        // The level is stored before the size is tested, so the single-texel level is included. A
        // side of 4 would give three levels of 64 bytes each, 192 in all.
        DemoAppendTiledRGBA8(level, side, side, map.image.data);
        ++map.image.mipCount;
        if (side == 1)
            break;
        const uint32_t half = side / 2;
        std::vector<uint8_t> next(size_t(half) * half * 4);
        for (uint32_t y = 0; y < half; ++y)
            for (uint32_t x = 0; x < half; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const auto at = [&](uint32_t dx, uint32_t dy) {
                        return unsigned{level[((size_t(2 * y + dy) * side) + 2 * x + dx) * 4 + size_t(c)]};
                    };
                    // Adding 2 before the division rounds to the nearest value: 1, 2, 2, 2 sum to
                    // 7 and give 2, where plain division would give 1. Alpha is averaged like the
                    // colours and stays 0xFF.
                    next[(size_t(y) * half + x) * 4 + size_t(c)] =
                        static_cast<uint8_t>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
                }
        // Replaced only after the last texel is computed, as each of them reads four from the old
        // level.
        level = std::move(next);
        side = half;
    }
    // The total over all levels, padding included, so it is known only after the loop.
    map.image.byteSize = static_cast<int32_t>(map.image.data.size());
    WriteTextureMapBlock(w, map);
}

void DemoTexturedMaterialBlock(ObjectFileWriter& w)
{
    // The tiles times the vertex colours, in the geometry's render state.
    DemoConsoleMaterial(w, "Tiles", kDemoMaterialTemplate, nullptr, Load(eTextureMap::Type(), kDemoTileTexture),
                    0xFFFFFFFFu, 0);
}

void DemoMaterialTemplateBlock(ObjectFileWriter& w)
{
    WriteTemplateBlock(
        w, eMaterialTemplate::kNewestVersion, nullptr, 0, 0, [](ObjectFileWriter& out) { out.U32(0); },
        Load(eMaterialType::Type(), kDemoMaterialType));
}

void DemoMaterialTypeBlock(ObjectFileWriter& w)
{
    // Drawn in the one render pass.
    WriteMaterialTypeBlock(w, eMaterialType::kNewestVersion, {true});
}

namespace
{
// What the light quads and the light-pass layers draw with: added to what is
// there, on both sides, neither tested against depth nor writing it.
constexpr StoredRenderState kLightState{eMaterialRenderState::kBlendAdditive,
                                        eMaterialRenderState::kCullNone,
                                        eMaterialRenderState::kDepthOff,
                                        (1u << eMaterialRenderState::kGroupDepth) |
                                            (1u << eMaterialRenderState::kGroupBlend) |
                                            (1u << eMaterialRenderState::kGroupCull),
                                        1,
                                        eMaterialRenderState::kFlagNoDepthWrite,
                                        64};

// A material of the light material template: its own render state, when
// given, and its console record (no texture, the colour, a white ambient
// colour).
void LightMaterial(ObjectFileWriter& w, const char* name, const StoredRenderState* state, uint32_t color)
{
    DemoConsoleMaterial(w, name, kDemoLightMaterialTemplate, state, {}, color, 0xFFFFFFFFu);
}
} // namespace

void DemoLightMaterialBlock(ObjectFileWriter& w)
{
    LightMaterial(w, "Light", &kLightState, kDemoLightTint);
}

void DemoLightMaskMaterialBlock(ObjectFileWriter& w)
{
    // Files the lights' records into the light pass; the light volumes drawn
    // with it mark only where a stencil would be, writing neither colour
    // nor depth.
    constexpr StoredRenderState kMask{eMaterialRenderState::kBlendNone,
                                      eMaterialRenderState::kCullNone,
                                      eMaterialRenderState::kDepthLessEqual,
                                      (1u << eMaterialRenderState::kGroupDepth) |
                                          (1u << eMaterialRenderState::kGroupWrites) |
                                          (1u << eMaterialRenderState::kGroupCull),
                                      1,
                                      eMaterialRenderState::kFlagNoDepthWrite |
                                          eMaterialRenderState::kFlagNoColorWrite |
                                          eMaterialRenderState::kFlagNoAlphaWrite,
                                      64};
    LightMaterial(w, "Light Mask", &kMask, 0xFFFFFFFFu);
}

void DemoLightMaterialTemplateBlock(ObjectFileWriter& w)
{
    WriteTemplateBlock(
        w, eMaterialTemplate::kNewestVersion, nullptr, 0, 0, [](ObjectFileWriter& out) { out.U32(0); },
        Load(eMaterialType::Type(), kDemoLightMaterialType));
}

void DemoLightMaterialTypeBlock(ObjectFileWriter& w)
{
    // Drawn in the second render pass, the lights'.
    WriteMaterialTypeBlock(w, eMaterialType::kNewestVersion, {false, true});
}

void DemoLightLayerBlock(ObjectFileWriter& w, int layer)
{
    WriteLayerBlock(w, 5, layer, &kLightState, 1, "Light Pass " + std::to_string(layer + 1));
}

std::vector<cGUID> DemoLightSetSlots()
{
    // All slots start out with a default-made GUID, and the ones not filled below stay that way.
    std::vector<cGUID> slots(eRendererLightSet::kNumSlots);
    // Omni variants 0-2, without and with an attenuation texture.
    for (int i = 0; i < 6; ++i)
        slots[static_cast<size_t>(i)] = kDemoLightMaterial;
    slots[eRendererLightSet::kMask] = kDemoLightMaskMaterial;
    return slots;
}

// Collects every file of the disc as finished bytes. The lights' state goes no further than the
// lighting of the two regions; all else is the same with lights on or off.
std::vector<DemoFile> DemoDiscFiles(bool lightsOn)
{
    DemoRecord records[4];
    DefaultConfigurationRecords(records);
    std::vector<DemoFile> files;
    files.push_back({ConfigurationPath(), ConfigurationFile(records)});
    files.push_back({DiscPath(eRendererConfig::Type(), kDemoRendererConfig),
                     RenderFiles::RendererConfigFile(DemoRendererConfig())});
    files.push_back({DiscPath(eRenderPass::Type(), kDemoRenderPass),
                     RenderFiles::RenderPassFile(kDemoRenderPass, "Opaque", std::vector<uint8_t>(eRenderPass::kNumFlags))});
    files.push_back({DiscPath(eRenderPass::Type(), kDemoLightPass),
                     RenderFiles::RenderPassFile(kDemoLightPass, "Lights", std::vector<uint8_t>(eRenderPass::kNumFlags))});
    files.push_back({DiscPath(eRenderer::Type(), kDemoRenderer), RenderFiles::RendererFile(kDemoRenderer, DemoRenderer())});
    files.push_back({DiscPath(eRendererLightSet::Type(), kDemoLightSet),
                     FileOf(eRendererLightSet::Type(), kDemoLightSet, [](ObjectFileWriter& w) {
                         renderer_files::LightSetBlock(w, 3, DemoLightSetSlots(), {}, true);
                     })});
    for (int i = 0; i < 3; ++i)
        files.push_back({DiscPath(eMaterialLayer::Type(), kDemoLightLayers[i]),
                         FileOf(eMaterialLayer::Type(), kDemoLightLayers[i],
                                [i](ObjectFileWriter& w) { DemoLightLayerBlock(w, i); })});
    files.push_back({DiscPath(eMaterial::Type(), kDemoLightMaterial),
                     FileOf(eMaterial::Type(), kDemoLightMaterial, DemoLightMaterialBlock)});
    files.push_back({DiscPath(eMaterial::Type(), kDemoLightMaskMaterial),
                     FileOf(eMaterial::Type(), kDemoLightMaskMaterial, DemoLightMaskMaterialBlock)});
    files.push_back({DiscPath(eMaterialTemplate::Type(), kDemoLightMaterialTemplate),
                     FileOf(eMaterialTemplate::Type(), kDemoLightMaterialTemplate, DemoLightMaterialTemplateBlock)});
    files.push_back({DiscPath(eMaterialType::Type(), kDemoLightMaterialType),
                     FileOf(eMaterialType::Type(), kDemoLightMaterialType, DemoLightMaterialTypeBlock)});
    files.push_back({DiscPath(gcGame::Type(), kDemoGame), GameFiles::GameFile(kDemoGame, DemoGame())});
    files.push_back({DiscPath(eMaterial::Type(), kDemoGeometryMaterial),
                     FileOf(eMaterial::Type(), kDemoGeometryMaterial, DemoMaterialBlock)});
    files.push_back({DiscPath(eMaterial::Type(), kDemoTexturedMaterial),
                     FileOf(eMaterial::Type(), kDemoTexturedMaterial, DemoTexturedMaterialBlock)});
    files.push_back({DiscPath(eTextureMap::Type(), kDemoTileTexture),
                     FileOf(eTextureMap::Type(), kDemoTileTexture, DemoTileTextureBlock)});
    files.push_back({DiscPath(eMaterialTemplate::Type(), kDemoMaterialTemplate),
                     FileOf(eMaterialTemplate::Type(), kDemoMaterialTemplate, DemoMaterialTemplateBlock)});
    files.push_back({DiscPath(eMaterialType::Type(), kDemoMaterialType),
                     FileOf(eMaterialType::Type(), kDemoMaterialType, DemoMaterialTypeBlock)});
    files.push_back({DiscPath(eMaterialSet::Type(), kDemoMaterialSet),
                     FileOf(eMaterialSet::Type(), kDemoMaterialSet, [](ObjectFileWriter& w) {
                         w.BeginBlock(1);
                         WriteObjectPart(w, "Geometry");
                         // The count has to match the list below, and the list's order is the
                         // material index that the meshes use: 0 is the untextured material of the
                         // sky, and the tiles are the other entry.
                         w.U32(2);
                         for (const cGUID& material : {kDemoGeometryMaterial, kDemoTexturedMaterial})
                             w.StoredHandle(0, eMaterial::Type()->GetTypeId(), material.m_high, material.m_low, 0, "",
                                            true);
                         w.EndBlock();
                     })});
    for (int i = 0; i < kDemoNumMeshes; ++i)
    {
        // Captured by reference in the two writers below. That holds because FileOf returns
        // finished bytes, so both have run before this variable goes out of scope.
        const DemoMesh mesh = static_cast<DemoMesh>(i);
        files.push_back({DiscPath(eStaticMesh::Type(), kDemoMeshes[i]),
                         FileOf(eStaticMesh::Type(), kDemoMeshes[i],
                                [&](ObjectFileWriter& w) { SceneFiles::StaticMeshBlock(w, DemoStaticMesh(mesh)); })});
        files.push_back({DiscPath(eStaticModelTemplate::Type(), kDemoModelTemplates[i]),
                         FileOf(eStaticModelTemplate::Type(), kDemoModelTemplates[i], [&](ObjectFileWriter& w) {
                             SceneFiles::StaticModelTemplateBlock(w, DemoModelTemplate(mesh));
                         })});
    }
    files.push_back({DiscPath(eSky::Type(), kDemoSky), FileOf(eSky::Type(), kDemoSky, [](ObjectFileWriter& w) {
                         SceneFiles::SkyBlock(w, DemoSky());
                     })});
    files.push_back({DiscPath(eEnvironment::Type(), kDemoEnvironment),
                     FileOf(eEnvironment::Type(), kDemoEnvironment,
                            [](ObjectFileWriter& w) { SceneFiles::EnvironmentBlock(w, DemoEnvironment()); })});
    files.push_back({DiscPath(eOmniLightTemplate::Type(), kDemoLightKind),
                     FileOf(eOmniLightTemplate::Type(), kDemoLightKind,
                            [](ObjectFileWriter& w) { SceneFiles::OmniLightTemplateBlock(w, DemoLightKind()); })});
    for (int i = 0; i < kDemoNumLightTemplates; ++i)
        files.push_back({DiscPath(eLightTemplate::Type(), kDemoLightTemplates[i]),
                         FileOf(eLightTemplate::Type(), kDemoLightTemplates[i], [i](ObjectFileWriter& w) {
                             SceneFiles::LightTemplateBlock(w, DemoLightTemplate(i));
                         })});
    files.push_back({DiscPath(gcEntityTemplate::Type(), kDemoEntityTemplate),
                     EntityFiles::TemplateFile(kDemoEntityTemplate, DemoEntityTemplate())});
    AddDemoModelFiles(files);
    // The walker's files (DemoWalker.h).
    for (DemoFile& file : DemoWalkerFiles())
        files.push_back(std::move(file));
    // The script's region and tones (DemoScript.h).
    for (DemoFile& file : DemoScriptFiles())
        files.push_back(std::move(file));
    // The pause dialog's files (DemoPause.h).
    for (DemoFile& file : DemoPauseFiles())
        files.push_back(std::move(file));
    // The opening's files (DemoOpening.h).
    for (DemoFile& file : DemoOpeningFiles())
        files.push_back(std::move(file));
    // The music, the crackle, the smoke and the campfire (DemoCampfire.h).
    for (DemoFile& file : DemoCampfireFiles())
        files.push_back(std::move(file));
    // The list dialog's font, frame, strings and template (DemoDialog.h).
    for (DemoFile& file : DemoDialogFiles())
        files.push_back(std::move(file));
    // The pathfinder's template and machine (DemoNavigation.h).
    for (DemoFile& file : DemoPathfinderFiles())
        files.push_back(std::move(file));
    // The joining players' guest (DemoJoining.h).
    for (DemoFile& file : DemoJoiningFiles())
        files.push_back(std::move(file));
    // The saves' enumerations and the save title (DemoSave.h).
    for (DemoFile& file : DemoSaveFiles())
        files.push_back(std::move(file));
    for (const cGUID& screen : {kDemoGameScreen, kDemoMapScreen})
        files.push_back({DiscPath(gcLoadingScreen::Type(), screen),
                         GameFiles::LoadingScreenFile(screen, gcLoadingScreen::kVersion)});
    files.push_back({DiscPath(gcMap::Type(), kDemoMap), MapFiles::MapFile(kDemoMap, kDemoRegionPreset, DemoMap())});
    // The region, its lighting and its room set share an index, the same one DemoRegion uses to
    // refer to the other two.
    for (int i = 0; i < 2; ++i)
    {
        files.push_back({DiscPath(gcRegion::Type(), kDemoRegions[i]),
                         RegionFiles::RegionFile(kDemoRegions[i], DemoRegion(i))});
        files.push_back({DiscPath(eMeshInstanceDataManager::Type(), kDemoLighting[i]),
                         FileOf(eMeshInstanceDataManager::Type(), kDemoLighting[i],
                                [&](ObjectFileWriter& w) { SceneFiles::LightingBlock(w, DemoLighting(i, lightsOn)); })});
        files.push_back({DiscPath(eRoomSet::Type(), kDemoRoomSets[i]),
                         FileOf(eRoomSet::Type(), kDemoRoomSets[i],
                                [&](ObjectFileWriter& w) { LevelFiles::RoomSetBlock(w, DemoRoomSet(i)); })});
    }
    for (int i = 0; i < 4; ++i)
        files.push_back({DiscPath(eRoom::Type(), kDemoRooms[i]),
                         FileOf(eRoom::Type(), kDemoRooms[i],
                                [&](ObjectFileWriter& w) { LevelFiles::RoomBlock(w, DemoRoom(i)); })});
    for (int i = 0; i < 3; ++i)
        files.push_back({DiscPath(ePortal::Type(), kDemoPortals[i]),
                         FileOf(ePortal::Type(), kDemoPortals[i],
                                [&](ObjectFileWriter& w) { LevelFiles::PortalBlock(w, DemoPortal(i)); })});
    // The health-and-safety screen's pages for every language and both
    // screen shapes.
    const std::vector<uint8_t> pages[2] = {BuildTpl(WarningPage(false)), BuildTpl(WarningPage(true))};
    // Four files for each language: normal and extra, each in both shapes. The two pages were
    // built once above, and their bytes are copied, so all languages and shapes show the same
    // picture.
    for (int language = 0; language < cLanguage::kNumLanguages; ++language)
        for (const char* shape : {"", "_wide"})
            for (int extra = 0; extra < 2; ++extra)
                files.push_back({std::string("Warning/") + (extra ? "warningExt_" : "warning_") +
                                     cLanguage::GetLanguageShortName(language) + shape + ".tpl",
                                 pages[extra]});
    return files;
}

bool WriteDemoDisc(const std::string& folder, std::string* error, bool lightsOn)
{
    namespace fs = std::filesystem;
    // An empty name would otherwise leave the root to be worked out from the current directory.
    if (folder.empty())
        return Fail(error, "no folder given");
    std::error_code ec;
    // A folder that already exists is no error here; the test below also catches a path that turns
    // out to be something other than a folder.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return Fail(error, "cannot make the folder " + folder);

    // The whole disc is built in memory before anything is removed, so the earlier files are still
    // in place while the new ones are made.
    const std::vector<DemoFile> files = DemoDiscFiles(lightsOn);
    // Made absolute and normal, because the test before each write compares paths purely as text.
    const fs::path root = fs::absolute(folder, ec).lexically_normal();
    // What an earlier run wrote goes first, and nothing else: in each folder
    // the disc writes into, its own files and the object files of the
    // disc's kinds there (a GUID name with the extension of a disc file in
    // that folder), which an earlier disc may have held and this one does
    // not. Anything else in the folder stays.
    std::map<fs::path, DiscFolder> folders;
    for (const DemoFile& file : files)
    {
        const fs::path path(file.path);
        // Keyed by the first component of the path, so all files below one sub-folder of the root
        // share a record.
        DiscFolder& disc = folders[*path.begin()];
        disc.names.insert(path.filename());
        disc.extensions.insert(path.extension());
    }
    for (const auto& [sub, disc] : folders)
    {
        // Tested before anything in that sub-folder is removed: an empty, parent or absolute name
        // could lead outside the root.
        if (sub.empty() || sub == ".." || sub.is_absolute())
            return Fail(error, "refusing to empty " + sub.string());
        for (const fs::directory_entry& entry : fs::directory_iterator(root / sub, ec))
        {
            // Sub-folders and other entries that are not regular files are passed over, whatever
            // their name.
            if (!entry.is_regular_file(ec) || !disc.Wrote(entry.path().filename()))
                continue;
            fs::remove(entry.path(), ec);
            if (ec)
                return Fail(error, "cannot remove " + entry.path().string());
        }
        // On a first run the sub-folder does not exist yet. The iteration then has no entries, and
        // that one error is let through.
        if (ec && ec != std::errc::no_such_file_or_directory)
            return Fail(error, "cannot look into " + (root / sub).string());
        // Drops the tolerated error, so it is not carried into the next folder.
        ec.clear();
    }
    for (const DemoFile& file : files)
    {
        // Names come from the runtime's types and GUIDs; still, nothing
        // leaves the folder.
        const fs::path target = (root / file.path).lexically_normal();
        // Compared after normalising: with the root /d, the path ../x becomes /x, whose relative
        // form ../x starts with the parent and is refused. The result is empty when the two paths
        // have no common root.
        const fs::path relative = target.lexically_relative(root);
        if (relative.empty() || *relative.begin() == "..")
            return Fail(error, "refusing to write " + file.path + " outside " + folder);
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return Fail(error, "cannot make the folder " + target.parent_path().string());
        WriteFileBytes(target, file.bytes);
        // The result is checked on disc: the file has to exist with exactly the expected number of
        // bytes, which catches a write cut short. A failed size query returns the largest value
        // and so does not match either.
        if (!fs::is_regular_file(target, ec) || fs::file_size(target, ec) != file.bytes.size())
            return Fail(error, "cannot write " + target.string());
    }
    return true;
}
