// The engine types registered before main (looked up by id only, so the
// static registrations are what is tested). Add each new engine type here.
#include "core/cBase.h"
#include "tests/support/TestHeap.h"
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

#include <map>

// Nothing here names an engine class in code: apart from GoogleTest and the standard library, the
// includes bring in only core/cBase.h and test support, and names such as eGraph appear just as
// strings. The rows can match only if the object files that define the types are linked into this
// program and their static initialisers have run. A linker that takes objects from a static
// library leaves out those that nothing refers to, so a change to the build can make rows fail
// although no engine source was touched.
TEST(EngineTypes, EveryEngineTypeIsRegisteredAtStartUp)
{
    using Expected = ExpectedType;
    // Each row starts with the id and the class name; the fourth value is the parent's id. For
    // eTextureMap (0xC) that is 0x27A, the row of eTexture2D, whose own is 0xA, eTexture, whose
    // own is 3. Ids 1 to 5 have no row here, so they refer to types outside the table. Rows under
    // 0x4 have no display name, and most carry kGroupOfExternal; ePathGroup, ePointGroup and
    // eEnvironmentMapGroup have 0, and eLightInstanceGroup has kOnDemandGroup. eSoundGroup,
    // despite its name, sits under 3, while eSoundGroupGroup is the row under 0x4.
    const Expected expected[] = {
        {0x28B, "eConfigBase", "Engine Config", 1, nullptr, nullptr, 0, true},
        {0x6, "eConfigWii", "Engine Config (wii)", 0x28B, nullptr, nullptr, 0, true},
        {0x173F005E, "eGraph", "Graph", 1, nullptr, nullptr, 0, true},
        {0x4EB3AE7D, "eDataGraph", "Data Graph", 0x173F005E, nullptr, nullptr, 0, true},
        {0xE4F242B6, "eColorGraph", "Color Graph", 0x173F005E, nullptr, nullptr, 0, true},
        {0x8, "eGraphObject", "Graph Object", 3, "Graphs", "gr", 5, false},
        {0xD, "eDataGraphObject", "Data Graph Object", 0x8, "DataGraphs", "dgr", 5, true},
        {0x15, "eColorGraphObject", "Color Graph Object", 0x8, "ColorGraphs", "cgr", 5, true},
        {0x9, "eGraphObjectGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x1FBFA496, "eMaterialRenderState", "MaterialRenderState", 1, nullptr, nullptr, 0, true},
        {0x26E, "eMaterialLayer", "Material Layer", 3, "MaterialLayers", "mly", 5, true},
        {0x10, "eMaterial", "Material", 3, "Materials", "mtl", 5, true},
        {0xE11B2A4A, "eMaterialTemplate", "MaterialTemplate", 3, "MaterialTemplates", "mtt", 5, true},
        {0x31A, "eEnvironment", "Environment", 3, "Environments", "env", 5, true},
        {0x4C, "eSprite", "Sprite", 3, "Sprites", "spr", 5, false},
        {0x2B7, "eSurfaceProperty", "Surface Property", 2, nullptr, nullptr, 0, true},
        {0x46275ED8, "eSurfacePropertyPair", "Surface Property Pair", 1, nullptr, nullptr, 0, true},
        {0x2B8, "eSurfacePropertyTable", "Surface Property Table", 3, "SurfaceProperties", "spt", 3, true},
        {0x2B9, "eSurfacePropertyTableGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x5245EFE1, "eSurfacePropertySet", "Surface Set", 3, "SurfaceSets", "ss", 5, true},
        {0x811B48D6, "eSurfacePropertySetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x18, "ePath", "Path", 3, "Paths", "pth", 0, true},
        {0x19, "ePathGroup", nullptr, 0x4, nullptr, nullptr, 0, true},
        {0x43, "ePoint", "Point", 3, "Points", "pnt", 0, true},
        {0x44, "ePointGroup", nullptr, 0x4, nullptr, nullptr, 0, true},
        {0xBF0CB776, "eTexCoordGen", "Texture Coordinate Generator", 1, nullptr, nullptr, 0, true},
        {0xA, "eTexture", "Texture", 3, "Textures", "txr", 5, false},
        {0x27A, "eTexture2D", "2D Texture", 0xA, "Textures", "txr", 5, false},
        {0xC, "eTextureMap", "Texture Map", 0x27A, "Textures", "txr", 5, true},
        {0x35A1D483, "eRenderer", "Renderer", 3, "Renderers", "ren", 5, true},
        {0x21E, "ePortal", "Portal", 3, "Portals", "prt", 3, true},
        {0x45, "eSkin", "Skin", 3, "Skins", "skn", 5, true},
        {0xA41FB74F, "eSoundGroup", "Sound Group", 3, "SoundGroups", "sgp", 5, true},
        {0x308, "eSoundEffect", "Sound Effect", 3, "SoundEffects", "sfx", 5, true},
        {0x196, "eAnimation", "Animation", 3, "Animations", "ani", 5, true},
        {0x2E, "eAnimationClip", "Animation Clip", 3, "AnimationClips", "anc", 1, true},
        {0x2F8, "eAnimationClipConfig", "Animation Clip Config", 1, nullptr, nullptr, 0, true},
        {0x2F9, "eAnimationBlendNode", "Animation Blend Node", 1, nullptr, nullptr, 0, true},
        {0x2FA, "eAnimationEvent", "Animation Event", 1, nullptr, nullptr, 0, false},
        {0xF2565170, "eAnimationIkInterval", "Animation IK Interval", 1, nullptr, nullptr, 0, true},
        {0x2FB, "eAnimationTransitionTable", "Animation Transition Table", 3, "AnimationTransitionTables", "att", 1,
         true},
        {0xDF9DCBA6, "eAnimationBlendNodeConfig", "Animation Blend Node Config", 3, "AnimationBlendNodeConfigs", "abn",
         5, true},
        {0x82A6432D, "eDynamicModelIkTemplate", "Dynamic Model IK Template", 1, nullptr, nullptr, 0, true},
        {0x5F6E828F, "eAnimationBlendNodeEntry", "Animation Blend Node Entry", 2, nullptr, nullptr, 0, true},
        {0x87841E56, "eAnimationBlendNodeConfigGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x2F, "eAnimationClipGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x2FC, "eAnimationGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x301, "eAnimationTransition", "Animation Transition", 1, nullptr, nullptr, 0, true},
        {0x2FE, "eAnimationTransitionCategory", "Animation Transition Category", 2, nullptr, nullptr, 0, true},
        {0x302, "eAnimationTransitionTableGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x48, "eDynamicModelLookAtTemplate", "Dynamic Model LookAt Template", 1, nullptr, nullptr, 0, true},
        {0x5E8A5E00, "eLightInstance", "Light", 3, "Lights", "lte", 0x26, true},
        {0x16, "eGeom", "Geom", 1, nullptr, nullptr, 0, false},
        {0x227, "eShape", "Shape", 1, nullptr, nullptr, 0, false},
        {0x228, "eSphereShape", "SphereShape", 0x227, nullptr, nullptr, 0, true},
        {0x229, "eBoxShape", "BoxShape", 0x227, nullptr, nullptr, 0, true},
        {0x22A, "eCapsuleShape", "CapsuleShape", 0x227, nullptr, nullptr, 0, true},
        {0x22B, "eCylinderShape", "CylinderShape", 0x227, nullptr, nullptr, 0, true},
        {0x22C, "eMeshShape", "MeshShape", 0x227, nullptr, nullptr, 0, true},
        {0x22E, "eConvexHullShape", "ConvexHullShape", 0x227, nullptr, nullptr, 0, true},
        {0x1DB, "eMultiSphereShape", "MultiSphereShape", 0x227, nullptr, nullptr, 0, true},
        {0x22D, "eCompoundShape", "CompoundShape", 0x227, nullptr, nullptr, 0, true},
        {0x2D5, "eTriangleShape", "TriangleShape", 0x227, nullptr, nullptr, 0, true},
        {0x2D7, "eConstrainedShape", "ConstrainedShape", 0x227, nullptr, nullptr, 0, true},
        {0x7E, "eCollisionMask", "Collision Mask", 3, "CollisionMasks", "srf", 5, true},
        {0x3A, "eCollisionMaskGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x3B, "eCollisionMaskSet", "Collision Mask Set", 3, "CollisionMaskSets", "ss", 5, true},
        {0x3C, "eCollisionMaskSetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x29F3415A, "eRenderPass", "Render Pass", 3, "RenderPasses", "rps", 5, true},
        {0x2C282733, "eRenderPassGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x5D, "eSound", "Sound", 1, nullptr, nullptr, 0, true},
        {0x26, "eSoundData", "Sound Data", 3, "Sounds", "snd", 1, false},
        {0x1A, "eStaticGeom", "Static Geom", 0x16, nullptr, nullptr, 0, false},
        {0x17, "eDynamicGeom", "Dynamic Geom", 0x16, nullptr, nullptr, 0, false},
        {0x20, "eGeomTemplate", "Geom Template", 3, "GeomTemplates", "gt", 5, false},
        {0x1F, "eGeomTemplateGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x0E, "eMesh", "Mesh", 3, "Meshes", "msh", 1, true},
        {0x0F, "eMeshGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x14, "eStaticMesh", "Static Mesh", 0x0E, "Meshes", "msh", 1, true},
        {0x21, "eStaticGeomTemplate", "Static Geom Template", 0x20, "GeomTemplates", "gt", 5, false},
        {0x1E, "eStaticModelTemplate", "Static Model Template", 0x21, "GeomTemplates", "gt", 5, true},
        {0x1D, "eStaticModel", "Static Model", 0x1A, nullptr, nullptr, 0, true},
        {0x22, "eDynamicGeomTemplate", "Dynamic Geom Template", 0x20, "GeomTemplates", "gt", 5, false},
        {0x2C, "eDynamicModelTemplate", "Dynamic Model Template", 0x22, "GeomTemplates", "gt", 5, true},
        {0x1C, "eDynamicMesh", "Dynamic Mesh", 0x0E, "Meshes", "msh", 1, true},
        {0x2D, "eDynamicModel", "Dynamic Model", 0x17, nullptr, nullptr, 0, true},
        {0x4A, "eEnvironmentMap", "Environment Map", 3, "EnvironmentMaps", "env", 0, true},
        {0x30D, "eSoundDSP", "Sound DSP", 3, "SoundDSPs", "dsp", 5, false},
        {0x30E, "eSoundDSPReverb", "Sound DSP Reverb", 0x30D, "SoundDSPs", "dsp", 5, true},
        {0x30F, "eSoundDSPFilter", "Sound DSP Filter", 0x30D, "SoundDSPs", "dsf", 5, true},
        {0x2A, "eSoundDataMap", "Sound Data", 0x26, "Sounds", "snd", 1, true},
        {0x309, "eSoundGraph", "Sound Graph", 3, "SoundGraphs", "sgr", 5, true},
        {0x30B, "eSoundGraphConfig", "Sound Graph Config", 1, nullptr, nullptr, 0, true},
        {0x304, "eSoundTrack", "Sound Track", 1, nullptr, nullptr, 0, false},
        {0x305, "eSoundTrackData", "Sound Track Data", 0x304, nullptr, nullptr, 0, true},
        {0x306, "eSoundTrackEffect", "Sound Track Effect", 0x304, nullptr, nullptr, 0, true},
        {0x0ABF9AEE, "eSoundGroupGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x27, "eSoundDataGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x307, "eSoundGraphGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x310, "eSoundDSPGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x30A, "eSoundEffectGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x25B, "eFluidVolume", "FluidVolume", 1, nullptr, nullptr, 0, true},
        {0x232, "ePhysicsController", "PhysicsController", 1, nullptr, nullptr, 0, false},
        {0x23A, "eKeyframedController", "Keyframed Controller", 0x232, nullptr, nullptr, 0, true},
        {0x23D, "ePhysicsControllerConfig", "ePhysicsControllerConfig", 1, nullptr, nullptr, 0, false},
        {0x265, "eKeyframedControllerConfig", "KeyframedControllerConfig", 0x23D, nullptr, nullptr, 0, true},
        {0x22F, "ePhysicsControllerTemplate", "PhysicsControllerTemplate", 1, nullptr, nullptr, 0, false},
        {0x239, "eKeyframedControllerTemplate", "KeyframedControllerTemplate", 0x22F, nullptr, nullptr, 2, true},
        {0x233, "eSimulatedController", "Simulated Controller", 0x232, nullptr, nullptr, 0, true},
        {0x1363F5B0, "eSimulatedBipedController", "Simulated Biped Controller", 0x233, nullptr, nullptr, 0, true},
        {0x23F, "eSimulatedControllerConfig", "Rigid Body Controller Config", 0x23D, nullptr, nullptr, 0, true},
        {0xAE393073, "eSimulatedBipedControllerConfig", "Simulated Biped Controller Config", 0x23F, nullptr, nullptr, 0, true},
        {0x231, "eSimulatedControllerTemplate", "Rigid Body Controller Template", 0x22F, nullptr, nullptr, 0, true},
        {0xA16918A3, "eSimulatedBipedControllerTemplate", "Simulated Biped Controller Template", 0x231, nullptr, nullptr, 0, true},
        {0x96DE8065, "eVehicleController", "Vehicle Controller", 0x233, nullptr, nullptr, 0, false},
        {0xC08516E8, "eVehicleControllerConfig", "Vehicle Controller Config", 0x23F, nullptr, nullptr, 0, false},
        {0xE5E5C99E, "eVehicleControllerTemplate", "Vehicle Controller Template", 0x231, nullptr, nullptr, 0, false},
        {0x6312899F, "eAirVehicleController", "Air Vehicle Controller", 0x96DE8065, nullptr, nullptr, 0, true},
        {0x091C0C84, "eAirVehicleControllerConfig", "Air Vehicle Controller Config", 0xC08516E8, nullptr, nullptr, 0, true},
        {0xDC44A7E2, "eAirVehicleControllerTemplate", "Air Vehicle Controller Template", 0xE5E5C99E, nullptr, nullptr, 0, true},
        {0x89AB18DC, "eGroundVehicleController", "Ground Vehicle Controller", 0x96DE8065, nullptr, nullptr, 0, true},
        {0x2DFEEA92, "eGroundVehicleSupportConfig", "Ground Vehicle Support Config", 1, nullptr, nullptr, 0, true},
        {0x5A2E6B68, "eGroundVehicleControllerConfig", "Ground Vehicle Controller Config", 0xC08516E8, nullptr, nullptr, 0, true},
        {0x2F72462E, "eGroundVehicleControllerTemplate", "Ground Vehicle Controller Template", 0xE5E5C99E, nullptr, nullptr, 0, true},
        {0x259, "eDynamicFluid", "Dynamic Fluid", 0x17, nullptr, nullptr, 0, true},
        {0x258, "eDynamicFluidTemplate", "Dynamic Fluid Template", 0x22, "GeomTemplates", "gt", 5, true},
        {0x25A, "eBspTree", "BspTree", 1, nullptr, nullptr, 0, true},
        {0x21F, "ePortalGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x21C, "eRoom", "Room", 3, "Rooms", "rm", 3, true},
        {0x21D, "eRoomGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x31D, "eRoomData", "Room Data", 1, nullptr, nullptr, 0, true},
        {0xC2692D74, "eRoomGeom", "RoomGeom", 0x1A, nullptr, nullptr, 0, true},
        {0x222, "eRoomSet", "RoomSet", 3, "RoomSets", "rst", 3, true},
        {0x223, "eRoomSetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x38, "eVolume", "Volume", 1, nullptr, nullptr, 0, true},
        {0x1BA, "eSky", "Sky", 3, "Skies", "sky", 1, true},
        {0x1BB, "eSkyGeomTemplate", "Sky Geom Template", 1, nullptr, nullptr, 0, true},
        {0x1DA, "eSkyGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x27B, "eTextureCube", "Cube Texture", 0xA, "Textures", "txr", 5, false},
        {0x284, "eCubeMap", "Cube Map", 0x27B, "Textures", "txr", 5, true},
        {0x281, "eInstanceTexture", "Instance Texture", 0xA, "Textures", "txr", 5, true},
        {0x2ED, "eInternalTexture", "Internal Texture", 1, nullptr, nullptr, 0, true},
        {0xB, "eTextureGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x270, "eMaterialProperty", "Material Property", 1, nullptr, nullptr, 0, false},
        {0x267, "eMaterialPropertyTexture", "2D Texture", 0x270, nullptr, nullptr, 0, true},
        {0x312, "eMaterialPropertyRendererVariable", "Enumeration Entry", 0x270, nullptr, nullptr, 0, true},
        {0x269, "eMaterialPropertyColor", "Color", 0x270, nullptr, nullptr, 0, true},
        {0x26D, "eMaterialPropertyVec1", "Vec1", 0x270, nullptr, nullptr, 0, true},
        {0x26C, "eMaterialPropertyVec2", "Vec2", 0x270, nullptr, nullptr, 0, true},
        {0x26B, "eMaterialPropertyVec3", "Vec3", 0x270, nullptr, nullptr, 0, true},
        {0x26A, "eMaterialPropertyVec4", "Vec4", 0x270, nullptr, nullptr, 0, true},
        {0x2972FEE0, "eMaterialPropertyDataGraph", "Data Graph", 0x270, nullptr, nullptr, 0, true},
        {0xF0EC85B0, "eMaterialPropertyColorGraph", "Color Graph", 0x270, nullptr, nullptr, 0, true},
        {0xE5ED4604, "eMaterialPropertyTexGen", "TexGen", 0x270, nullptr, nullptr, 0, true},
        {0x8BFC8E18, "eMaterialType", "Material Type", 3, "MaterialTypes", "mtp", 5, true},
        {0x23, "eMaterialSet", "Material Set", 3, "MaterialSets", "ms", 5, true},
        {0xD2DE13D8, "eMaterialTypeGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x91A2800F, "eMaterialTemplateGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x11, "eMaterialGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x28, "eMaterialSetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x26F, "eMaterialLayerGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x46, "eSkinGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x2DA, "eJoint", "Joint", 1, nullptr, nullptr, 0, false},
        {0x2DB, "eBallSocketJoint", "BallSocketJoint", 0x2DA, nullptr, nullptr, 0, true},
        {0x2DC, "eHingeJoint", "HingeJoint", 0x2DA, nullptr, nullptr, 0, true},
        {0x2E4, "eFixedJoint", "FixedJoint", 0x2DA, nullptr, nullptr, 0, true},
        {0x2E2, "eJointState", "JointState", 1, nullptr, nullptr, 0, true},
        {0x3D, "eSpriteSimple", "Sprite", 0x4C, "Sprites", "spr", 5, true},
        {0x4D, "eSpriteGrid", "Sprite Grid", 0x4C, "Sprites", "spr", 5, true},
        {0x3E, "eSpriteGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x40, "eFont", "Font", 3, "Fonts", "fnt", 5, true},
        {0x41, "eFontGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0xD7E6D82A, "eFontStyle", "Font Style", 3, "FontStyles", "fst", 5, true},
        {0x1CCC5042, "eFontStyleGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x4D69006B, "eRenderEntry", "Render Entry", 2, nullptr, nullptr, 0, false},
        {0x5713E590, "eRenderBufferSurface", "Render Surface", 2, nullptr, nullptr, 0, true},
        {0xDAABB8AF, "eRenderBuffer", "Render Buffer", 2, nullptr, nullptr, 0, true},
        {0x2BC45880, "eRendererGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x8217718B, "eRenderBin", "Render Bin", 0x4D69006B, nullptr, nullptr, 0, true},
        {0x2225728C, "eRenderQuad", "Fullscreen Quads", 0x4D69006B, nullptr, nullptr, 0, true},
        {0x93DB055D, "eRenderFixedFunction", "Fixed Function Op", 0x4D69006B, nullptr, nullptr, 0, true},
        {0x507E7DA2, "eRendererLightSet", "Renderer Light Set", 3, "RendererLightSet", "rls", 5, true},
        {0x21122ABB, "eRendererLightSetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x279, "eRendererConfig", "Renderer Config", 5, "RenderConfig", "rcfg", 1, true},
        {0x313, "eRendererConfigGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x2EC, "eIBLProbeTree", "Light Probe Tree", 1, nullptr, nullptr, 0, true},
        {0x2B, "eCameraEffectLayer", "Camera Effect Layer", 1, nullptr, nullptr, 0, true},
        {0x61, "eCameraEffect", "Camera Effect", 3, "CameraEffects", "cfx", 5, true},
        {0x1B1, "eCameraEffectGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x1B9, "eCameraEffectGeom", "Camera Effect Geom", 0x16, nullptr, nullptr, 0, true},
        {0x31B, "eEnvironmentGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x4B, "eEnvironmentMapGroup", nullptr, 0x4, nullptr, nullptr, 0, true},
        {0x85D09245, "eOffscreenTexture", "Offscreen Texture", 0x27A, "Textures", "txr", 5, true},
        {0x139, "eFrameBufferTexture", "FrameBuffer Texture", 0x27A, "Textures", "txr", 5, true},
        {0x120, "eReflectionTexture", "Reflection Texture", 0x27A, "Textures", "txr", 5, true},
        {0x280, "eProceduralTexture", "Procedural Texture", 0x27A, "Textures", "txr", 5, true},
        {0x282, "eProceduralCube", "Procedural Cube", 0x27B, "Textures", "txr", 5, true},
        {0x5A, "eLight", "Dynamic Light", 0x17, nullptr, nullptr, 0, false},
        {0x1553E3, "eLightTemplate", "Light Template", 0x22, "GeomTemplates", "gt", 5, true},
        {0x2F5, "eMeshInstanceDataManager", "Lighting", 0x5, "InstanceData", "light", 1, true},
        {0x5B, "eLightTypeTemplate", "Light Type Template", 0x22, "GeomTemplates", "gt", 5, false},
        {0x2E9, "eSunLight", "Sun Light", 0x5A, nullptr, nullptr, 0, true},
        {0x2E8, "eSunLightTemplate", "Sun Light Template", 0x5B, "GeomTemplates", "gt", 5, true},
        {0x273, "eOmniLightTemplate", "Omni Light Template", 0x5B, "GeomTemplates", "gt", 5, true},
        {0x274, "eOmniLight", "Omni Light", 0x5A, nullptr, nullptr, 0, true},
        {0x277, "eSpotLightTemplate", "Spot Light Template", 0x5B, "GeomTemplates", "gt", 5, true},
        {0x278, "eSpotLight", "Spot Light", 0x5A, nullptr, nullptr, 0, true},
        {0x2EA, "eSurfaceLightTemplate", "Area Light Template", 0x5B, "GeomTemplates", "gt", 5, true},
        {0x2EB, "eSurfaceLight", "Surface Light", 0x5A, nullptr, nullptr, 0, true},
        {0x73CEB6A4, "eSpotOmniLightTemplate", "Spot-Omni Light Template", 0x5B, "GeomTemplates", "gt", 5, true},
        {0x60D6C773, "eSpotOmniLight", "Spot Light", 0x5A, nullptr, nullptr, 0, true},
        {0x276, "eLightInstanceGroup", nullptr, 0x4, nullptr, nullptr, cType::kOnDemandGroup, true},
        {0x2F6, "eMeshInstanceData", "Mesh Instance Data", 1, nullptr, nullptr, 0, true},
        {0x2F7, "eMeshInstanceDataManagerGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x30, "eParticleSystem", "Particle System", 0x17, nullptr, nullptr, 0, true},
        {0x31, "eParticleSystemTemplate", "Particle System Template", 0x22, "GeomTemplates", "gt", 5, true},
        {0x34, "eGeomTrail", "Geom Trail", 0x17, nullptr, nullptr, 0, true},
        {0x1D4, "eGeomCurve", "Geom Curve", 0x17, nullptr, nullptr, 0, true},
    };
    // A child row spells out its own strings even where they equal its parent's, and they may
    // differ: eSoundDSPFilter has "dsf" where its parent eSoundDSP has "dsp". The strings do not
    // identify a type either. "Sound Data" stands in the rows of both eSoundData and
    // eSoundDataMap, "Spot Light" in those of eSpotLight and eSpotOmniLight, and "env" in those of
    // eEnvironment and eEnvironmentMap, which is why the lookup rests on the id. When a
    // neighbour's row is copied for a new type, check every column, above all the id and the
    // parent id.
    ExpectTypesRegistered(expected);
}

// Start-up registers a type only after its parent.
TEST(EngineTypes, EveryRecordFollowsItsParent)
{
    // No filter on the class name follows, so despite the test's name the check covers every
    // record in the registry, not just the engine's. C++ leaves the order of static initialisation
    // across source files open, so link order cannot be relied on to put a parent first; the
    // registration has to bring that about itself, and this test reads the order that resulted.
    const cTypeRegistry& registry = cTypeRegistry::Global();
    // The key is the address of the cType record, not its id or name, so the lookup below works
    // only because GetParent yields the same record that the registry lists. A separate copy of
    // the parent would not be found, even with equal contents.
    std::map<const cType*, int> place;
    // The whole map is filled before anything is compared. If it were built in the same pass as
    // the check, a parent standing after its child would not be in it yet, and at() would throw
    // instead of giving a position to report. Filled first, a parent at 7 with a child at 3 is
    // found, and the check fails on 7 < 3. Were a record listed twice, the later index would
    // overwrite the earlier one.
    for (int i = 0; i < registry.GetCount(); ++i)
        place[registry.GetByIndex(i)] = i;
    // Comparing each record with its direct parent is enough for a whole chain. If eTexture comes
    // before eTexture2D and eTexture2D before eTextureMap, then eTexture also comes before
    // eTextureMap, so there is no need to walk up to the root.
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        // The index is the record's position in the same numbering that filled the map, so both
        // sides of the comparison can be set against each other directly. That holds only while
        // nothing registers a type between the two passes.
        const cType* t = registry.GetByIndex(i);
        // A root type has no parent and so nothing to come after. Without this guard its null
        // pointer would be looked up in the map, which has no such key, and at() would throw.
        if (t->GetParent())
        {
            // The comparison is strict, so a record that is its own parent fails as well. With
            // operator[] a parent missing from the registry would be inserted at position 0, and
            // nearly every child would pass; at() throws std::out_of_range instead, which ends the
            // test as a failure. A wrong order is only noted by EXPECT_LT, and the loop goes on to
            // name the other offenders.
            EXPECT_LT(place.at(t->GetParent()), i) << t->GetClassName();
        }
    }
}

// Every engine type with a factory makes an object of exactly its own type in
// a heap of its own, without an owner, and the object goes again cleanly.
// (The game's types, linked in too, are made by their own owners: a map or
// region files its pools with the game that holds them.)
TEST(EngineTypes, EveryFactoryMakesItsOwnTypeWithoutAnOwner)
{
    // One heap serves the whole loop, created with the size 1u << 20, that is 1,048,576. The
    // objects do not pile up in it, since each is deleted before the next is made. Because it is
    // declared outside the loop, the heap outlives every object made from its pool; a delete after
    // the heap had gone would touch memory that no longer belongs to it.
    TestHeap heap(1u << 20);
    // The loop works on the live registry, not on the table in the first test. A newly registered
    // engine type is therefore tried here as soon as it is linked in, with or without a row above.
    const cTypeRegistry& registry = cTypeRegistry::Global();
    // Records are taken in registration order. As long as the test above holds, a base type comes
    // up before the types derived from it, so when a fault in the base affects them all, the base
    // is the first to be reported.
    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const cType* type = registry.GetByIndex(i);
        // Two kinds of record are skipped. A type with no factory cannot be made through New, and
        // one whose class name does not begin with a lower-case 'e' is not taken for an engine
        // type: eFont passes this part, a name such as cEnumeration does not. The prefix is the
        // only sign of where a type belongs, so a game type with a leading 'e' would be made here
        // too, without the owner it may need, and an engine type named otherwise would be passed
        // over silently. The name is read only once a factory has been found.
        if (!type->GetFactory() || type->GetClassName()[0] != 'e')
            continue;
        // The null second argument is the owner, so a constructor that reads through its owner
        // without checking it would crash here. The object comes back as a cBase pointer whatever
        // its class, which lets one loop handle all the types without including their headers.
        cBase* object = type->New(&heap.pool, nullptr);
        // ASSERT_NE rather than EXPECT_NE, because the next statement calls through the pointer. A
        // null leaves the test at once, so types later in the registry are not tried in that run,
        // and further failures may show up only after the first is mended.
        ASSERT_NE(object, nullptr) << type->GetClassName();
        // The addresses of type records are compared, so an object of a parent or derived class
        // does not pass. If the factory of eTextureMap made a plain eTexture2D, GetType() would
        // give the record of eTexture2D and the check would fail under the name eTextureMap.
        // EXPECT_EQ lets the round go on, so the object is still deleted.
        EXPECT_EQ(object->GetType(), type) << type->GetClassName();
        // The delete goes through a cBase pointer, so it relies on cBase having a virtual
        // destructor: the destructor of the real class then runs first, followed by those of its
        // bases. It is also part of the test. Nothing has been read into the object since it was
        // made, so a destructor that counts on an owner, or on data that only a read would fill
        // in, comes to grief here.
        delete object;
    }
}
