#pragma once
// The demo disc: a small game the runtime boots into its map loop, written
// as the game's tools store it, each file named by the runtime itself
// (cObject::BuildFilename). The configuration's records are written from
// the runtime's own objects, so the disc holds the runtime's defaults
// (30 updates a second, multithreaded) unless a caller changes them first.
//
// What the disc holds:
//   Configurations/0000000100000001.cfg  the configuration with its core,
//                                        engine, network and game-core records
//   Games/0000000100000001.gam           the game: one map, its list and start
//                                        map; loading screen (1, 1) and one
//                                        for the map; empty events; the
//                                        saves' settings (below); its
//                                        surface-property table
//   SurfacePropertyTables/               the table: the default pair of
//                                        contact values only
//   LoadingScreens/...                   the two loading screens
//   Maps/0000000200000001.map            the map (region preset 1): group
//                                        "Main" with set 1 of both regions,
//                                        its initial region set
//   Regions/...                          two regions, each naming its room set
//   RoomSets/, Rooms/, Portals/          two sets of two box rooms in a row
//                                        along y, each pair joined by a
//                                        portal, and a portal between the sets
//   RenderConfig/0000000100000001.rcfg   the renderer configuration: its two
//                                        render passes (geometry, then
//                                        lights), its renderer, the three
//                                        light-pass layers, the defaults; no
//                                        occlusion culling
//   RenderPasses/, Renderers/            the passes, and the renderer whose
//                                        steps are a bin of each, naming the
//                                        light set
//   RendererLightSet/                    the light set: the light-quad
//                                        material in the omni slots (variants
//                                        0-2, plain and attenuated) and the
//                                        mask material of dynamic lights
//   MaterialLayers/                      the light-pass layers: added to
//                                        what is drawn, no depth test
//   Materials/, MaterialSets/,           the material the static models draw
//   MaterialTemplates/, MaterialTypes/   with (their vertex colours), its set,
//                                        template and type; the renderer's bin
//                                        draws that type
//   Meshes/, GeomTemplates/              static meshes (a box and a floor slab
//                                        baked per instance, a ramp with its
//                                        own colours, an inward box for the
//                                        sky) and their static-model templates
//   Regions/ (inside)                    static instances placing two boxes
//                                        and a ramp in each room
//   InstanceData/                        each region's lighting object: the
//                                        boxes' and floors' baked colours, a
//                                        gradient (the floor slab is each
//                                        room's geometry)
//   GeomTemplates/                       the omni light kind (no shadow)
//                                        and two light templates of it, a
//                                        warm and a cool lamp
//   InstanceData/ (inside)               each region's placed lights, one
//                                        over each of its rooms, in its
//                                        lighting object's group of lights:
//                                        lit in the world (light mode 1),
//                                        on from the start
//   EntityTemplates/                     the entity template (no geometry)
//   Regions/ (inside)                    two entities of it placed in the
//                                        second region, on its first floor
//   CollisionMasks/, CollisionMaskSets/  the mask of everything solid and its
//                                        set, named by the static models'
//                                        templates (but the sky's) and by the
//                                        skin of the skeletal models
//   Meshes/, GeomTemplates/, Skins/      two skeletal meshes and their model
//                                        templates, drawn through the skin of
//                                        the geometry's material set: the
//                                        figure (four nodes, three bones under
//                                        one skin, a keyframed main
//                                        controller) and the falling box (one
//                                        node with a box collider, keyframed
//                                        and simulated controllers; its
//                                        simulated config reports contacts)
//   AnimationClips/, Animations/,        the figure's looping two-second swing,
//   AnimationTransitionTables/           the animation playing it and its
//                                        transition table
//   StateMachines/, EntityTemplates/     the figure's and the falling box's
//                                        machines and templates: entering its
//                                        first state an entity activates
//                                        itself, the figure plays the swing,
//                                        a box selects its rigid-body
//                                        controller and wakes its body
//   Regions/ (inside)                    the figure and four boxes placed in
//                                        the first room of the first region,
//                                        where a camera at its reset pose
//                                        sees them; the boxes start two to
//                                        three metres above the floor
//   Skies/, Environments/                the sky, built from the inward box's
//                                        template, and the environment naming
//                                        it, which the map names
//   Maps/, Regions/, SoundEffects/,      the script (DemoScript.h): the
//   Sounds/                              map's timer and variables, its
//                                        started event, a second region set
//                                        with a small third region, three
//                                        tones and their samples
//   Sounds/, SoundEffects/, SoundDSPs/,  the first room's reverb and ambience
//   DataGraphs/, GeomTemplates/,         (streamed music) and the campfire
//   EntityTemplates/, Regions/           (DemoCampfire.h): its crackle, its
//                                        smoke and its template, placed in
//                                        the first room and activated by the
//                                        map's started event
//   Fonts/, FontStyles/, Materials/,     the list dialog (DemoDialog.h): its
//   Textures/, Sprites/,                 font and style, the frame's grid
//   StringTables/, UITemplates/          sprite, the strings and the dialog
//                                        template, opened on viewport 0 by
//                                        the map's started event
//   Games/, Regions/ (inside),           a joining player's guest
//   EntityTemplates/                     (DemoJoining.h): the game's
//                                        player-joining event, the guest's
//                                        template and the join point
//   Games/, Enumerations/,               the saves (DemoSave.h): the game's
//   StringTables/, Maps/                 settings (the save-game variable
//                                        "Runs", the save title), and the
//                                        map's checkpoint timer, which loads,
//                                        restores, counts, captures and saves
//                                        slot 0
//   Games/                               a failed network game
//                                        (DemoConnection.h): the game's
//                                        "OnConnectionError" event quits
//   Warning/warning[Ext]_<language>[_wide].tpl
//                                        the health-and-safety screen's two
//                                        pages, for every language and shape
#include "core/cGUID.h"
#include "tools/demodisc/DemoGUID.h"
#include "tools/objectfile/AnimationFiles.h"
#include "tools/objectfile/EntityFiles.h"
#include "tools/objectfile/GameFiles.h"
#include "tools/objectfile/LevelFiles.h"
#include "tools/objectfile/MapFiles.h"
#include "tools/objectfile/MaterialFiles.h"
#include "tools/objectfile/ModelFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"
#include "tools/objectfile/RenderFiles.h"
#include "tools/objectfile/SceneFiles.h"
#include "tools/objectfile/StateMachineFiles.h"
#include "tools/objectfile/SurfaceFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cConfigBase;
struct StoredRenderState;
class cType;
class eConfigBase;
class eConfigWii;
class gcConfig;
class nwConfigBase;

// The core configuration's block (version 2).
void WriteCoreConfigBlock(ObjectFileWriter& w, const cConfigBase& config);
// The engine configuration's block (version 39).
void WriteEngineConfigBlock(ObjectFileWriter& w, const eConfigBase& config);
// The engine configuration's block of this console: the console's block
// (version 1) around the engine's.
void WriteConsoleConfigBlock(ObjectFileWriter& w, const eConfigWii& config);
// The network configuration's block of a version from 1 to 3, with the
// fields that version stores.
void WriteNetworkConfigBlock(ObjectFileWriter& w, const nwConfigBase& config, uint32_t version = 3);
// The game-core configuration's block of a version from 1 to 4, with the
// fields that version stores (the four spare words of versions 2 and 3 are
// zero).
void WriteGameCoreConfigBlock(ObjectFileWriter& w, const gcConfig& config, uint32_t version = 4);

// A stored record of the configuration: its type id (0xFFFFFFFF for none)
// and the writer of its block (one of the above, usually).
struct DemoRecord
{
    uint32_t typeId = 0xFFFFFFFF;
    std::function<void(ObjectFileWriter&)> write;
};

// The file of a configuration holding the given records in the order core,
// engine, network, game-core (a configuration block of another version
// when version says so).
std::vector<uint8_t> ConfigurationFile(const DemoRecord (&records)[4], uint32_t version = 1);
// The four records of the default configuration. Writing them makes
// records with the runtime's defaults for a moment; the configurations in
// use stay as they were.
void DefaultConfigurationRecords(DemoRecord (&records)[4]);

// The disc path of the configuration ("Configurations/<GUID>.cfg").
std::string ConfigurationPath();

// The disc path of an object of the type ("Maps/<GUID>.map" and the like).
std::string DiscPath(const cType* type, const cGUID& guid);

// What the demo disc names.
constexpr cGUID kDemoGame(1, 1);
constexpr cGUID kDemoGameScreen(1, 1);
constexpr cGUID kDemoMapScreen(1, 2);
constexpr cGUID kDemoMap(2, 1);
constexpr uint32_t kDemoRegionPreset = 1;
constexpr uint32_t kDemoRegionSetId = 1;
constexpr cGUID kDemoRegions[2] = {cGUID(3, 1), cGUID(3, 2)};
constexpr cGUID kDemoRoomSets[2] = {cGUID(4, 1), cGUID(4, 2)};
// Rooms 1 and 2 make the first set, 3 and 4 the second.
constexpr cGUID kDemoRooms[4] = {cGUID(5, 1), cGUID(5, 2), cGUID(5, 3), cGUID(5, 4)};
// The portal inside each set, then the one between the sets.
constexpr cGUID kDemoPortals[3] = {cGUID(6, 1), cGUID(6, 2), cGUID(6, 3)};
// The renderer configuration (always 1:1), its render passes (geometry,
// then lights) and renderer.
constexpr cGUID kDemoRendererConfig(1, 1);
constexpr cGUID kDemoRenderPass(7, 1);
constexpr cGUID kDemoLightPass(7, 2);
constexpr cGUID kDemoRenderer(8, 1);
// The renderer's light set; the material of the light quads (added to what
// is drawn, tinted) and the dynamic lights' mask material, whose records
// the light pass's bin draws, with their template and type; the three
// light-pass layers of the configuration.
constexpr cGUID kDemoLightSet(24, 1);
constexpr cGUID kDemoLightMaterial(13, 2);
constexpr cGUID kDemoLightMaskMaterial(13, 3);
constexpr cGUID kDemoLightMaterialType(15, 2);
constexpr cGUID kDemoLightMaterialTemplate(16, 2);
constexpr cGUID kDemoLightLayers[3] = {cGUID(25, 1), cGUID(25, 2), cGUID(25, 3)};
// The light quads' colour, which each light's colour and intensity tint.
constexpr uint32_t kDemoLightTint = 0xFF505050u;
// The first room's bounds; each next room lies one room further along y.
// The world origin, where a camera at its reset pose stands looking along
// +y, is inside the first room at mid-height.
constexpr float kDemoRoomMin[3] = {-5.0f, -2.0f, -2.0f};
constexpr float kDemoRoomMax[3] = {5.0f, 8.0f, 2.0f};

// The box from lo to hi (in 64ths) as triangles facing out (counter-clockwise
// seen from outside): its top and bottom in one colour, its upright faces in
// the other; texture coordinates along each face.
std::vector<SceneFiles::StaticTriangle> DemoBoxTriangles(const std::array<int, 3>& lo, const std::array<int, 3>& hi,
                                                         uint16_t topAndBottom, uint16_t upright);
// Gives the corners of a flat face texture coordinates along the face: the
// two axes other than the one all corners share (x and y for a face that
// shares none), kDemoTexCoordsPerUnit to a 64th, held to 16 bits.
void DemoFaceTexCoords(SceneFiles::StaticVertex* corners, int count);

// The static meshes, each with the static-model template of the same index.
enum DemoMesh
{
    kDemoBox,
    kDemoRamp,
    kDemoFloor,
    kDemoSkyBox,
    kDemoNumMeshes
};
constexpr cGUID kDemoMeshes[kDemoNumMeshes] = {cGUID(9, 1), cGUID(9, 2), cGUID(9, 3), cGUID(9, 4)};
constexpr cGUID kDemoModelTemplates[kDemoNumMeshes] = {cGUID(10, 1), cGUID(10, 2), cGUID(10, 3), cGUID(10, 4)};
constexpr uint32_t kDemoMeshIds[kDemoNumMeshes] = {0xB0C5, 0x7A3B, 0xF100, 0x5C1E};
// The material the static models draw with (its colours are the vertices'),
// and the one-material set their templates name; the material's template
// and its type, whose records the renderer's opaque bin draws.
constexpr cGUID kDemoGeometryMaterial(13, 1);
constexpr cGUID kDemoMaterialSet(14, 1);
// The floors, walls, boxes and ramps draw with the set's second material:
// the tile texture over their vertex colours. The texture is an RGBA8
// texture map with its mip levels, one repeat a metre.
constexpr cGUID kDemoTexturedMaterial(13, 4);
constexpr uint16_t kDemoTexturedMaterialIndex = 1;
constexpr cGUID kDemoTileTexture(36, 1);
constexpr uint32_t kDemoTileTexels = 64;
// Texture coordinates are stored with 11 fraction bits: 32 to a 64th of a
// metre makes one repeat a metre.
constexpr int kDemoTexCoordsPerUnit = 32;
constexpr cGUID kDemoMaterialType(15, 1);
constexpr cGUID kDemoMaterialTemplate(16, 1);
// The sky built from the inward box's template, the environment naming it
// and the map naming the environment.
constexpr cGUID kDemoSky(17, 1);
constexpr cGUID kDemoEnvironment(18, 1);
// The entity template and the two entities of it, placed in the second
// region.
constexpr cGUID kDemoEntityTemplate = DemoKeyedGUID(19, 1);
constexpr int kDemoNumEntities = 2;
constexpr cGUID kDemoEntities[kDemoNumEntities] = {DemoKeyedGUID(20, 1), DemoKeyedGUID(20, 2)};
constexpr int kDemoEntityRegion = 1;
// The figure and the falling boxes ("crates"), placed in the first room of
// the first region: their skeletal meshes and model templates, the skin
// that draws them with the geometry's material set, the figure's clip,
// animation and transition table, the state machines and entity templates.
constexpr cGUID kDemoFigureMesh(26, 1);
constexpr cGUID kDemoCrateMesh(26, 2);
constexpr cGUID kDemoFigureTemplate(27, 1);
constexpr cGUID kDemoCrateTemplate(27, 2);
constexpr cGUID kDemoSkin(28, 1);
constexpr cGUID kDemoSwingClip(29, 1);
constexpr cGUID kDemoSwingAnimation(30, 1);
constexpr cGUID kDemoTransitionTable(31, 1);
constexpr cGUID kDemoFigureMachine(32, 1);
constexpr cGUID kDemoCrateMachine(32, 2);
constexpr cGUID kDemoFigureEntityTemplate = DemoKeyedGUID(19, 2);
constexpr cGUID kDemoCrateEntityTemplate = DemoKeyedGUID(19, 3);
constexpr cGUID kDemoFigure = DemoKeyedGUID(20, 3);
constexpr int kDemoNumCrates = 4;
constexpr cGUID kDemoCrates[kDemoNumCrates] = {DemoKeyedGUID(20, 4), DemoKeyedGUID(20, 5), DemoKeyedGUID(20, 6),
                                               DemoKeyedGUID(20, 7)};
constexpr int kDemoFigureRegion = 0;
// The figure's nodes, the first its root; a bone on each further node.
constexpr int kDemoFigureNodes = 4;
constexpr const char* kDemoFigureNodeNames[kDemoFigureNodes] = {"root", "hips", "chest", "arm"};
// The swing: two seconds (in ticks of 1/600 s), looping.
constexpr int32_t kDemoSwingTicks = 1200;
// A falling box: its mass (kg) and half size (m).
constexpr float kDemoCrateMass = 8.0f;
constexpr float kDemoCrateHalf = 0.3f;
// The id the box's template gives its rigid-body controller (an entry of
// no enumeration), which its machine selects.
constexpr uint32_t kDemoRigidBodyControllerId = 1;

// The collision mask of everything solid (the static models but the sky,
// and the falling boxes) and the set of it, whose surface 0 it is.
constexpr cGUID kDemoCollisionMask(33, 1);
constexpr cGUID kDemoCollisionMaskSet(34, 1);
constexpr uint32_t kDemoCollisionBits = 0x1;
// The game's surface-property table: no properties of its own, and the
// default pair every contact takes (how much a landing bounces, how much
// friction holds).
constexpr cGUID kDemoSurfaceTable(35, 1);
constexpr float kDemoBounce = 0.3f;
constexpr float kDemoFriction = 0.6f;

// Mesh positions are stored in 64ths.
constexpr float kDemoPositionScale = 1.0f / 64.0f;

// A static instance of the demo: its GUID, mesh and position (the mesh's
// origin; no rotation).
struct DemoPlacement
{
    cGUID guid;
    DemoMesh mesh;
    std::array<float, 3> position;
};
// Per room, two boxes (kDemoBox) and a ramp; those of region 0 or 1 are
// those of its two rooms.
constexpr int kDemoPlacementsPerRoom = 3;
std::vector<DemoPlacement> DemoPlacements(int region);

// Each region's lighting object: a colour record per placed box, found by
// the box's GUID and the box mesh's id, then one per room of the region for
// its floor slab, found by the room's GUID and the floor mesh's id.
constexpr cGUID kDemoLighting[2] = {cGUID(12, 1), cGUID(12, 2)};

// The omni light kind (shadow type 0), the two light templates of it and
// the placed lights: one in each room, over its middle, of the template of
// the room's parity, stored in the lighting object of the room's region.
constexpr cGUID kDemoLightKind(21, 1);
constexpr int kDemoNumLightTemplates = 2;
constexpr cGUID kDemoLightTemplates[kDemoNumLightTemplates] = {cGUID(22, 1), cGUID(22, 2)};
struct DemoLight
{
    cGUID guid;
    int lightTemplate;
    std::array<float, 3> position;
};
// The lights of region 0 or 1, those of its two rooms in order, and the
// radius of every light.
std::vector<DemoLight> DemoLights(int region);
constexpr float kDemoLightRadius = 4.0f;
SceneFiles::OmniLightTemplate DemoLightKind();
SceneFiles::LightTemplate DemoLightTemplate(int lightTemplate);
// A placed light with its template's settings and its light at its place;
// it starts on in the world unless on is false.
SceneFiles::LightInstance DemoLightInstance(const DemoLight& light, bool on = true);

// What the disc's objects hold, as the writers take it: the game, the map,
// region 0 or 1, room set 0 or 1, room 0 to 3 and portal 0 to 2.
GameFiles::Game DemoGame();
// The actions of the map's started event, in order.
std::vector<ScriptWriter::Body> DemoMapStartedActions();
MapFiles::Map DemoMap();
RegionFiles::Region DemoRegion(int region);
// A region's stored static instance of a placement (DemoRegion's statics).
RegionFiles::StoredObject DemoStaticInstance(const DemoPlacement& placement);
LevelFiles::RoomSet DemoRoomSet(int set);
LevelFiles::Room DemoRoom(int room);
LevelFiles::Portal DemoPortal(int portal);
RenderFiles::RendererConfig DemoRendererConfig();
RenderFiles::Renderer DemoRenderer();
SceneFiles::StaticMesh DemoStaticMesh(DemoMesh mesh);
SceneFiles::StaticModelTemplate DemoModelTemplate(DemoMesh mesh);
// With on false, its lights start off.
SceneFiles::Lighting DemoLighting(int region, bool lightsOn = true);
// The same with the given lights placed in it instead of the region's.
SceneFiles::Lighting DemoLighting(int region, const std::vector<DemoLight>& placed, bool lightsOn = true);
SceneFiles::Sky DemoSky();
SceneFiles::Environment DemoEnvironment();
EntityFiles::Template DemoEntityTemplate();
// Entity 0 or 1: its template loads from its own file; it stands on the
// floor of the second region's first room.
EntityFiles::Entity DemoEntity(int entity);
// The figure's stand (on the floor of the first room, beyond the ramp) and
// each falling box's starting place (its centre).
std::array<float, 3> DemoFigurePosition();
std::array<float, 3> DemoCratePosition(int crate);
ModelFiles::DynamicMesh DemoFigureMesh();
ModelFiles::DynamicMesh DemoCrateMesh();
ModelFiles::DynamicModelTemplate DemoFigureTemplate();
ModelFiles::DynamicModelTemplate DemoCrateTemplate();
AnimationFiles::Clip DemoSwingClip();
AnimationFiles::Animation DemoSwingAnimation();
AnimationFiles::TransitionTable DemoTransitionTable();
StateMachineFiles::Machine DemoFigureMachine();
StateMachineFiles::Machine DemoCrateMachine();
EntityFiles::Template DemoFigureEntityTemplate();
EntityFiles::Template DemoCrateEntityTemplate();
EntityFiles::Entity DemoFigureEntity();
EntityFiles::Entity DemoCrateEntity(int crate);
void DemoSkinBlock(ObjectFileWriter& w);
SurfaceFiles::Table DemoSurfaceTable();

// The blocks of the geometry's material, its template and its type.
void DemoMaterialBlock(ObjectFileWriter& w);
// The textured material's block, and the tile texture's: its image (RGBA,
// row by row, kDemoTileTexels a side) is square tiles in two shades
// between darker joints.
void DemoTexturedMaterialBlock(ObjectFileWriter& w);
void DemoTileTextureBlock(ObjectFileWriter& w);
std::vector<uint8_t> DemoTileImage();
// Appends the RGBA8 texels of an RGBA image (row by row) as the pipe reads
// them: tiles of 4 x 4, each 16 alpha-red pairs, then 16 green-blue pairs.
void DemoAppendTiledRGBA8(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
void DemoMaterialTemplateBlock(ObjectFileWriter& w);
// A material block of the template with its properties (their count and
// elements, none when null), its own render state (when given) and its
// console record: flags 1, the texture (none when its type id is 0), the
// colour and the ambient colour, no coordinate generator.
void DemoConsoleMaterial(ObjectFileWriter& w, const char* name, const cGUID& materialTemplate,
                         const StoredRenderState* state, const AnimationFiles::Reference& texture, uint32_t color,
                         uint32_t ambient, const std::function<void(ObjectFileWriter&)>& properties = nullptr);
void DemoMaterialTypeBlock(ObjectFileWriter& w);
// The light quads' material, the mask material, their template and type,
// and light-pass layer 0 to 2.
void DemoLightMaterialBlock(ObjectFileWriter& w);
void DemoLightMaskMaterialBlock(ObjectFileWriter& w);
void DemoLightMaterialTemplateBlock(ObjectFileWriter& w);
void DemoLightMaterialTypeBlock(ObjectFileWriter& w);
void DemoLightLayerBlock(ObjectFileWriter& w, int layer);
// The light set's slots: the light-quad material in the omni slots, the
// mask material in the dynamic lights' mask slot.
std::vector<cGUID> DemoLightSetSlots();

// The size of the warning pages in texels, and their words: a title drawn
// twice the size of the lines below it, the last line saying how the screen
// ends; the main page's, then the extra page's. Each line is drawn centred,
// in capitals 5 x 7 texels (the title's 10 x 14) on a grid of 6 (12), its
// top at kDemoWarningTitleTop, kDemoWarningLineTops[i] or
// kDemoWarningLastTop.
constexpr uint32_t kDemoWarningWidth = 256;
constexpr uint32_t kDemoWarningHeight = 128;
constexpr int kDemoWarningLines = 3;
struct DemoWarningWords
{
    const char* title;
    const char* lines[kDemoWarningLines];
};
constexpr DemoWarningWords kDemoWarningWords[2] = {
    {"HEALTH AND SAFETY", {"REST YOUR EYES AND HANDS", "FOR A FEW MINUTES AFTER", "EVERY HOUR OF PLAY."}},
    {"HEALTH AND SAFETY", {"PLAY IN A WELL-LIT ROOM", "AND SIT WELL BACK", "FROM THE SCREEN."}},
};
constexpr const char* kDemoWarningLast = "PRESS A TO CONTINUE";
constexpr int kDemoWarningTitleTop = 18;
constexpr int kDemoWarningLineTops[kDemoWarningLines] = {48, 62, 76};
constexpr int kDemoWarningLastTop = 100;

// A file of the disc: its disc path and its bytes.
struct DemoFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};
// Appends the files of the figure and the boxes (everything of theirs but
// their placements, which the region holds).
void AddDemoModelFiles(std::vector<DemoFile>& files);
// Every file of the demo disc; with lightsOn false its placed lights start
// off (everything else alike).
std::vector<DemoFile> DemoDiscFiles(bool lightsOn = true);

// Writes the demo disc below folder, which is made when missing; nothing is
// written outside it. What an earlier run wrote is removed first: in the
// folders of the disc's files, the disc's own files and the object files of
// the kinds it writes there (a GUID name with the extension of a disc file
// in that folder); anything else there stays. False, with a message in
// error, when it cannot.
bool WriteDemoDisc(const std::string& folder, std::string* error, bool lightsOn = true);
