// The engine types registered before main (looked up by id only, so the
// static registrations are what is tested). Add each new engine type here.
#include "tests/support/TypeTable.h"

#include <gtest/gtest.h>

TEST(EngineTypes, EveryEngineTypeIsRegisteredAtStartUp)
{
    using Expected = ExpectedType;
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
        {0x5E8A5E00, "eLightInstance", "Light", 3, "Lights", "lte", 0x26, true},
        {0x16, "eGeom", "Geom", 1, nullptr, nullptr, 0, false},
        {0x227, "eShape", "Shape", 1, nullptr, nullptr, 0, false},
        {0x228, "eSphereShape", "SphereShape", 0x227, nullptr, nullptr, 0, true},
        {0x229, "eBoxShape", "BoxShape", 0x227, nullptr, nullptr, 0, true},
        {0x7E, "eCollisionMask", "Collision Mask", 3, "CollisionMasks", "srf", 5, true},
        {0x3A, "eCollisionMaskGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x3B, "eCollisionMaskSet", "Collision Mask Set", 3, "CollisionMaskSets", "ss", 5, true},
        {0x3C, "eCollisionMaskSetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x29F3415A, "eRenderPass", "Render Pass", 3, "RenderPasses", "rps", 5, true},
        {0x2C282733, "eRenderPassGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x26, "eSoundData", "Sound Data", 3, "Sounds", "snd", 1, false},
    };
    ExpectTypesRegistered(expected);
}
