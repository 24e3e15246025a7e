// Builds the seed inputs of the light fuzz target and checks that the
// committed corpus matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write
// them.
//   fuzz_lights: the reader's selector byte (0 light template, 1 kind
//     template through the test kind, 2 placed light, 3 network form, 4 omni,
//     5 spot, 6 surface, 7 spot-omni and 8 sun light template), then an object file
//     or, for 3, the bit stream; a kind seed ends with the light's radius and
//     the camera's heading and position (floats in host order), the spot
//     kinds' seeds with the spot's angle, width and height and the second
//     radius before them.
#include "core/cOutStream.h"
#include "tests/engine/geom/TestLight.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{
SceneFiles::LightSettings Settings()
{
    SceneFiles::LightSettings s;
    s.color = 0xFF8040C0;
    s.words = {2.0f, 6.0f, 0.25f, 0.5f, 8.0f, 0.125f, 1.0f, 50.0f, 45.0f};
    s.noSpecular = true;
    return s;
}

std::vector<uint8_t> TemplateSeed()
{
    return SelectorSeed(0, [](ObjectFileWriter& w) {
        SceneFiles::LightTemplate t;
        t.base.name = "Lamp";
        t.lightMode = 1;
        t.settings = Settings();
        SceneFiles::LightTemplateBlock(w, t);
    });
}

std::vector<uint8_t> KindSeed(uint32_t version)
{
    return SelectorSeed(1, [version](ObjectFileWriter& w) {
        SceneFiles::LightTypeTemplate t;
        t.version = version;
        t.base.name = "Bulb";
        t.word = 7;
        SceneFiles::LightTypeTemplateBlock(w, t);
    });
}

std::vector<uint8_t> InstanceSeed(uint32_t version)
{
    return SelectorSeed(2, [version](ObjectFileWriter& w) {
        SceneFiles::LightInstance l;
        l.version = version;
        l.name = "Porch";
        l.lightMode = 0;
        l.settings = Settings();
        l.lightTypeId = TestLight::Type()->GetTypeId();
        l.light = [](ObjectFileWriter& o) {
            o.BeginBlock(1);
            SceneFiles::LightBlock(o, SceneFiles::Light());
            o.EndBlock();
        };
        SceneFiles::LightInstanceBlock(w, l);
    });
}

std::vector<uint8_t> NetworkSeed()
{
    TestLight light;
    light.SetColor(eColor(0xFF204080u), {}, 1.5f, false, cTimeValue(600));
    light.SetIntensity(2.0f, {}, 1.0f, 0.5f, false, cTimeValue(300));
    light.Activate(false, cTimeValue(900));
    light.Update(cTimeValue(20), cTimeValue());
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    light.Write(out);
    // The selector in front of the stream.
    std::vector<uint8_t> seed(static_cast<size_t>(out.NumBytesWritten()) + 1);
    seed[0] = 3;
    std::copy(bytes, bytes + out.NumBytesWritten(), seed.begin() + 1);
    return seed;
}

std::vector<uint8_t> OmniSeed(uint32_t version, int32_t shadowType, float cameraY)
{
    std::vector<uint8_t> seed = SelectorSeed(4, [=](ObjectFileWriter& w) {
        SceneFiles::OmniLightTemplate t;
        t.version = version;
        t.base.base.name = "Bulb";
        t.shadowType = shadowType;
        t.soft = shadowType == 2;
        t.shadowSize = 256;
        SceneFiles::OmniLightTemplateBlock(w, t);
    });
    const float tail[6] = {2.0f, 0.0f, 0.0f, cameraY, 0.5f, 0.0f};
    const size_t at = seed.size();
    seed.resize(at + sizeof tail);
    std::memcpy(seed.data() + at, tail, sizeof tail);
    return seed;
}

// A spot kind's seed: the template, then the spot's angle, width, height
// and second radius, the light's radius 10 and a camera behind the light
// looking along +Y.
std::vector<uint8_t> SpotKindSeed(uint8_t selector, const std::function<void(ObjectFileWriter&)>& body)
{
    std::vector<uint8_t> seed = SelectorSeed(selector, body);
    const float tail[10] = {60.0f, 2.0f, 1.0f, 4.0f, 10.0f, 0.0f, 0.0f, -8.0f, 0.5f, 0.0f};
    const size_t at = seed.size();
    seed.resize(at + sizeof tail);
    std::memcpy(seed.data() + at, tail, sizeof tail);
    return seed;
}

std::vector<uint8_t> SpotSeed(uint32_t version, bool ortho)
{
    return SpotKindSeed(5, [=](ObjectFileWriter& w) {
        SceneFiles::SpotLightTemplate t;
        t.version = version;
        t.base.base.name = "Beam";
        t.shadow.shadowType = 1;
        t.shadow.shadowSize = 128;
        t.ortho = ortho;
        SceneFiles::SpotLightTemplateBlock(w, t);
    });
}

std::vector<uint8_t> SurfaceSeed(uint32_t version)
{
    return SpotKindSeed(6, [=](ObjectFileWriter& w) {
        SceneFiles::SurfaceLightTemplate t;
        t.version = version;
        t.base.base.name = "Panel";
        t.shadow.shadowType = 2;
        t.shadow.soft = 1;
        SceneFiles::SurfaceLightTemplateBlock(w, t);
    });
}

std::vector<uint8_t> SpotOmniSeed(uint32_t version, std::array<int32_t, 2> types, std::array<uint8_t, 2> soft)
{
    return SpotKindSeed(7, [=](ObjectFileWriter& w) {
        SceneFiles::SpotOmniLightTemplate t;
        t.version = version;
        t.base.base.name = "Lantern";
        t.shadowTypes = types;
        t.soft = soft;
        t.shadowSizes = {128, 64};
        SceneFiles::SpotOmniLightTemplateBlock(w, t);
    });
}

std::vector<uint8_t> SunSeed(uint32_t version, bool preview)
{
    std::vector<uint8_t> seed = SelectorSeed(8, [=](ObjectFileWriter& w) {
        SceneFiles::SunLightTemplate t;
        t.version = version;
        t.base.base.name = "Sun";
        t.shadowSize = 256;
        t.splitCount = 2;
        t.splits = {10.0f, 30.0f};
        SceneFiles::SunLightTemplateBlock(w, t);
    });
    // Sun intensity, camera heading, camera position, sun heading; the
    // length picks the sun kind and the preview.
    const float tail[6] = {1.0f, 20.0f, 0.0f, -10.0f, 2.0f, 35.0f};
    while (((seed.size() + sizeof tail) % 3 == 0) != preview || ((seed.size() + sizeof tail) & 6) == 0)
        seed.push_back(0);
    const size_t at = seed.size();
    seed.resize(at + sizeof tail);
    std::memcpy(seed.data() + at, tail, sizeof tail);
    return seed;
}

TEST(LightFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_lights";
    CheckOrWriteSeed(dir / "light_template", TemplateSeed());
    CheckOrWriteSeed(dir / "kind_v21", KindSeed(21));
    CheckOrWriteSeed(dir / "kind_v22", KindSeed(22));
    CheckOrWriteSeed(dir / "instance_v1", InstanceSeed(1));
    CheckOrWriteSeed(dir / "instance_v2", InstanceSeed(2));
    CheckOrWriteSeed(dir / "network_form", NetworkSeed());
    CheckOrWriteSeed(dir / "omni_v4", OmniSeed(4, 0, -10.0f));
    CheckOrWriteSeed(dir / "omni_v6_cached", OmniSeed(6, 1, -10.0f));
    CheckOrWriteSeed(dir / "omni_v8_dynamic_inside", OmniSeed(8, 2, -1.0f));
    CheckOrWriteSeed(dir / "spot_v10_cached", SpotSeed(10, false));
    CheckOrWriteSeed(dir / "spot_v12_ortho_cached", SpotSeed(12, true));
    CheckOrWriteSeed(dir / "surface_v3_soft_dynamic", SurfaceSeed(3));
    CheckOrWriteSeed(dir / "spot_omni_v1_soft_cube", SpotOmniSeed(1, {1, 2}, {0, 1}));
    // A hard-shadowed omni part: no material, so the light takes no part.
    CheckOrWriteSeed(dir / "spot_omni_v2_hard_cube", SpotOmniSeed(2, {0, 1}, {0, 0}));
    CheckOrWriteSeed(dir / "sun_v8", SunSeed(8, false));
    CheckOrWriteSeed(dir / "sun_v5_preview", SunSeed(5, true));
}
} // namespace
