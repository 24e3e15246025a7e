// The engine types registered before main (looked up by id only, so the
// static registrations are what is tested). Add each new engine type here.
#include "core/cType.h"

#include <gtest/gtest.h>

TEST(EngineTypes, EveryEngineTypeIsRegisteredAtStartUp)
{
    struct Expected
    {
        unsigned id;
        const char* className;
        const char* displayName;
        unsigned parentId;
        const char* directory;
        const char* extension;
        unsigned flags;
        bool factory;
    };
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
        {0x16, "eGeom", "Geom", 1, nullptr, nullptr, 0, false},
        {0x1A, "eStaticGeom", "Static Geom", 0x16, nullptr, nullptr, 0, false},
        {0x17, "eDynamicGeom", "Dynamic Geom", 0x16, nullptr, nullptr, 0, false},
        {0x20, "eGeomTemplate", "Geom Template", 3, "GeomTemplates", "gt", 5, false},
        {0x227, "eShape", "Shape", 1, nullptr, nullptr, 0, false},
        {0x7E, "eCollisionMask", "Collision Mask", 3, "CollisionMasks", "srf", 5, true},
        {0x4A, "eEnvironmentMap", "Environment Map", 3, "EnvironmentMaps", "env", 0, true},
        {0x30D, "eSoundDSP", "Sound DSP", 3, "SoundDSPs", "dsp", 5, false},
        {0x308, "eSoundEffect", "Sound Effect", 3, "SoundEffects", "sfx", 5, true},
        {0x25B, "eFluidVolume", "FluidVolume", 1, nullptr, nullptr, 0, true},
        {0x259, "eDynamicFluid", "Dynamic Fluid", 0x17, nullptr, nullptr, 0, true},
        {0x25A, "eBspTree", "BspTree", 1, nullptr, nullptr, 0, true},
        {0x21E, "ePortal", "Portal", 3, "Portals", "prt", 3, true},
        {0x21F, "ePortalGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x21C, "eRoom", "Room", 3, "Rooms", "rm", 3, true},
        {0x21D, "eRoomGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x31D, "eRoomData", "Room Data", 1, nullptr, nullptr, 0, true},
        {0xC2692D74, "eRoomGeom", "RoomGeom", 0x1A, nullptr, nullptr, 0, true},
        {0x222, "eRoomSet", "RoomSet", 3, "RoomSets", "rst", 3, true},
        {0x223, "eRoomSetGroup", nullptr, 0x4, nullptr, nullptr, cType::kGroupOfExternal, true},
        {0x38, "eVolume", "Volume", 1, nullptr, nullptr, 0, true},
    };
    for (const Expected& e : expected)
    {
        const cType* t = cType::GetTypeFromId(e.id);
        ASSERT_NE(t, nullptr) << e.className;
        EXPECT_STREQ(t->GetClassName(), e.className);
        EXPECT_STREQ(t->GetDisplayName() ? t->GetDisplayName() : "", e.displayName ? e.displayName : "") << e.className;
        EXPECT_EQ(t->GetParent() ? t->GetParent()->GetTypeId() : 0u, e.parentId) << e.className;
        EXPECT_STREQ(t->GetDataDirectory() ? t->GetDataDirectory() : "", e.directory ? e.directory : "") << e.className;
        EXPECT_STREQ(t->GetFileExtension() ? t->GetFileExtension() : "", e.extension ? e.extension : "") << e.className;
        EXPECT_EQ(t->GetFlags(), e.flags) << e.className;
        EXPECT_EQ(t->GetFactory() != nullptr, e.factory) << e.className;
    }
}
