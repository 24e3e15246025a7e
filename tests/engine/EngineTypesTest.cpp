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
        {0x26, "eSoundData", "Sound Data", 3, "Sounds", "snd", 1, false},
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
