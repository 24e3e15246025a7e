// Builds the seed inputs of the engine-object fuzz target (the reader's
// selector byte, then an object file) and checks that the committed corpus
// matches them. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eCubeMap.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eOffscreenTexture.h"
#include "engine/material/eProceduralTexture.h"
#include "engine/material/eInternalTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialPropertyColor.h"
#include "engine/material/eMaterialPropertyGraph.h"
#include "engine/material/eMaterialPropertyRendererVariable.h"
#include "engine/material/eMaterialPropertyTexGen.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialPropertyVec.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eSkin.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTextureMap.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/material/eTexCoordGen.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCameraEffect.h"
#include "engine/render/eRenderPass.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/EnvironmentFiles.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/material/ProbeTreeFiles.h"
#include "tools/objectfile/RenderPassFiles.h"
#include "tools/objectfile/RendererConfigFile.h"
#include "tools/objectfile/RendererFiles.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The reader number must be the one the fuzz target maps to the matching class. Renumbering there
// means changing the calls below and rewriting the corpus.
std::vector<uint8_t> Seed(uint8_t reader, const ObjectFileWriter& w)
{
    std::vector<uint8_t> out{reader};
    const std::vector<uint8_t> file = w.Finish();
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// The oldest configuration block: version 1 holds the fewest fields.
ObjectFileWriter ConfigVersion1()
{
    ObjectFileWriter w;
    w.BeginBlock(1);
    w.BeginBlock(1);
    // The leading 1 is the rate that ReadWhole expects back as kUpdateRate60.
    w.S32(1).S32(0x6000).S32(0x4800);  // rate, display list, skin cache
    w.Bool(false).S32(0).F32(85).F32(85); // reserved, resolution, safe frame
    for (float f : {7.0f, 75.0f, 0.05f, 600.0f, 1024.0f})
        w.F32(f);
    w.U8(25).U8(10);
    w.EndBlock();
    // The inner block is closed by now, so these belong to the outer one. The 2 comes back as
    // m_nMaxControllers.
    w.Bool(true).S32(2).Bool(false);
    w.EndBlock();
    return w;
}

// Writes the part both graph kinds share: three keys at x = 0, 1 and 3, two type entries and one
// loop region. Each list is its count followed by that many entries, so a list and its count have
// to change together.
void Keys(ObjectFileWriter& w, bool wordTypes, int32_t repeats = 2)
{
    w.U32(3).F32(0).F32(1).F32(3);
    w.U32(2);
    if (wordTypes)
        w.U32(1).U32(257);
    else
        w.U8(1).U8(2);
    // One region of three numbers, the last of which comes back as m_nRepeatCount.
    w.U32(1).S32(0).S32(1).S32(repeats);
}

// The two versions put the keys in different places. Version 1 writes them as words straight into
// the object's inner block and stores no looping flag. Version 2 closes that block first and wraps
// the curve in three blocks of its own, with byte types and a looping flag. The values follow in
// both.
ObjectFileWriter DataGraphObject(uint32_t version)
{
    ObjectFileWriter w;
    w.BeginBlock(version);
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.BeginBlock(1).Name("flame", 0).EndBlock();
    w.EndBlock();
    if (version == 1)
        Keys(w, true);
    w.EndBlock();
    if (version == 2)
    {
        // Of these three blocks the first closing call below ends only the innermost, which holds
        // the keys and the flag. The other two stay open for the values and are closed after them.
        w.BeginBlock(1).BeginBlock(1).BeginBlock(2);
        Keys(w, false);
        w.Bool(true);
        w.EndBlock();
    }
    // One value for each of the three keys that Keys writes.
    w.U32(3).F32(0).F32(10).F32(30);
    if (version == 2)
        w.EndBlock().EndBlock();
    w.EndBlock();
    return w;
}

// Uses the curve layout of a version 2 data graph, without the named object around it and with
// colours as values. The parameters exist for the seed with an extreme repeat count; the defaults
// give a plain curve that does not loop.
ObjectFileWriter ColorGraph(int32_t repeats = 2, bool looping = false)
{
    ObjectFileWriter w;
    w.BeginBlock(1).BeginBlock(1).BeginBlock(2);
    Keys(w, false, repeats);
    w.Bool(looping);
    w.EndBlock();
    w.U32(3).U32(0xFF000000u).U32(0x80FF0000u).U32(0xFFFFFFFFu);
    w.EndBlock().EndBlock();
    return w;
}

// A material's render state that sets its blend and cull groups.
const StoredRenderState kSeedState{2, 1, 3, 0x60, 1, 0x020, 64};

// The 0x60 in kSeedState is what the reader returns as m_nOverrideMask.
ObjectFileWriter RenderState()
{
    ObjectFileWriter w;
    WriteRenderStateBlock(w, kSeedState);
    return w;
}

// The render state is passed for either version, but after reading only the version 5 layer has
// one; version 3 leaves the pointer null. The 3 is the draw order.
ObjectFileWriter Layer(uint32_t version)
{
    ObjectFileWriter w;
    WriteLayerBlock(w, version, 3, &kSeedState);
    return w;
}

// A flip-book, and a transform with a scrolling and a rotating channel.
StoredTexCoordGen SeedTexCoordGen(uint32_t mode)
{
    StoredTexCoordGen g;
    g.mode = mode;
    if (mode == 1)
    {
        // The first byte comes back as m_nColumns, so mode 1 gives 4 columns, while mode 0 leaves
        // these bytes alone and gives 1.
        const uint8_t bytes[5] = {4, 2, 0, 7, 10};
        std::copy(bytes, bytes + 5, g.bytes);
    }
    else
    {
        // Only channels 0 and 4 are set; the others keep the defaults of StoredTexCoordGen.
        g.channels[0] = {1, 0.25f};
        g.channels[4] = {1, -0.5f};
    }
    return g;
}

ObjectFileWriter TexCoordGen(uint32_t mode)
{
    ObjectFileWriter w;
    WriteTexCoordGenBlock(w, SeedTexCoordGen(mode));
    return w;
}

// The same eight values go in for either version but read back differently: the pass ends up with
// six flags, and the first of them is set for version 2 and clear for version 1.
ObjectFileWriter RenderPass(uint32_t version)
{
    ObjectFileWriter w;
    WriteRenderPassBlock(w, version, {1, 0, 1, 0, 0, 1, 1, 1});
    return w;
}

} // namespace

// A texture map of a version with a 16 x 16 image of the storage kind.
ObjectFileWriter TextureMap(uint32_t version, uint32_t kind)
{
    StoredTextureMap m;
    m.version = version;
    m.kind = kind;
    m.customMips = true;
    m.mipNames = {"brick_1"};
    // Bytes of one 16 x 16 level: 256 pixels make 1024 bytes for kind 3, 256 for kinds from 4 up
    // and 128 for the rest. Kind 1 stores two such levels' worth, 2 * 128 = 256, as the next line
    // adds. The size has to agree with the kind for the image to be read whole.
    const int32_t levelBytes = kind == 3 ? 16 * 16 * 4 : kind >= 4 ? 16 * 16 : 16 * 16 / 2;
    m.image = {1, true, 16, 16, 1, kind == 1 ? 2 * levelBytes : levelBytes};
    ObjectFileWriter w;
    WriteTextureMapBlock(w, m);
    return w;
}

// Kind 0 is a cube map, 1 an instance texture and anything else an internal texture. These numbers
// are local to this helper and are not the selector bytes, which are 10, 11 and 12 for the same
// three. The internal texture holds four different values so that a mix-up in their order shows.
ObjectFileWriter OtherTexture(int kind)
{
    ObjectFileWriter w;
    if (kind == 0)
        WriteCubeMapBlock(w, {"sky", 0, 1, 1, 64, 32});
    else if (kind == 1)
        WriteInstanceTextureBlock(w, {"scene", 0, 0, 0, 16, 16}, 1);
    else
        w.BeginBlock(2).U32(1).U32(2).U32(3).U32(4).BeginBlock(1).EndBlock().EndBlock();
    return w;
}

// One property of every kind, as a template's console block holds them.
void EveryProperty(ObjectFileWriter& w)
{
    auto id = [](const cType* type) { return type->GetTypeId(); };
    // The count must equal the number of WriteProperty calls below. Each property gets its own
    // number, 1 to 10, and TemplateAndMaterial reuses some of them to refer back to these.
    w.U32(10);
    WriteProperty(w, id(eMaterialPropertyTexture::Type()), 1, 0, WriteNoHandle);
    // The callback writes the property's value, and its length has to suit the type: here a handle
    // and one more word, below one to four floats for the vector types.
    WriteProperty(w, id(eMaterialPropertyRendererVariable::Type()), 2, 0, [](ObjectFileWriter& o) {
        WriteNoHandle(o);
        o.U32(0x10001);
    });
    WriteProperty(w, id(eMaterialPropertyColor::Type()), 3, 0, [](ObjectFileWriter& o) { o.U32(0x80FF0000u); });
    WriteProperty(w, id(eMaterialPropertyVec1::Type()), 4, 0, [](ObjectFileWriter& o) { o.F32(1); });
    WriteProperty(w, id(eMaterialPropertyVec2::Type()), 5, 0, [](ObjectFileWriter& o) { o.F32(1).F32(2); });
    WriteProperty(w, id(eMaterialPropertyVec3::Type()), 6, 0, [](ObjectFileWriter& o) { o.F32(1).F32(2).F32(3); });
    WriteProperty(w, id(eMaterialPropertyVec4::Type()), 7, 0,
                  [](ObjectFileWriter& o) { o.F32(1).F32(2).F32(3).F32(4); });
    WriteProperty(w, id(eMaterialPropertyDataGraph::Type()), 8, 0, WriteNoHandle);
    WriteProperty(w, id(eMaterialPropertyColorGraph::Type()), 9, 0, WriteNoHandle);
    // The value is a whole object, so its type id goes first and its block after it.
    WriteProperty(w, id(eMaterialPropertyTexGen::Type()), 10, 0, [](ObjectFileWriter& o) {
        o.TypeId(eTexCoordGen::Type()->GetTypeId());
        WriteTexCoordGenBlock(o, StoredTexCoordGen{});
    });
}

// Serves as a seed by itself and as the first half of TemplateAndMaterial, so a change here alters
// both corpus files.
ObjectFileWriter Template()
{
    const StoredRenderState state{1, 2, 3, 0, 6, 0x10, 99};
    ObjectFileWriter w;
    WriteTemplateBlock(w, 2, &state, 10, 3, EveryProperty);
    return w;
}

// A template, then a material of version 17 with three of its properties.
ObjectFileWriter TemplateAndMaterial()
{
    // The material is appended to the same writer, which makes one file with two objects in a row.
    // A reader has to take the template first.
    ObjectFileWriter w = Template();
    WriteMaterialBlock(
        w, 17,
        [](ObjectFileWriter& o) {
            o.U32(3);
            // Number 6 is a Vec3 in the template as well, and number 3 below is a colour there
            // too, so these two have a counterpart of the same type.
            WriteProperty(o, eMaterialPropertyVec3::Type()->GetTypeId(), 6, 0,
                          [](ObjectFileWriter& v) { v.F32(5).F32(6).F32(7); });
            WriteProperty(o, eMaterialPropertyColor::Type()->GetTypeId(), 3, 0,
                          [](ObjectFileWriter& v) { v.U32(0x11223344u); });
            // The template's numbers end at 10, so 99 has no counterpart and covers a stored
            // property the template does not know.
            WriteProperty(o, eMaterialPropertyVec1::Type()->GetTypeId(), 99, 0, [](ObjectFileWriter& v) { v.F32(9); });
        },
        0x30);
    return w;
}

ObjectFileWriter TypeOrSet(bool type)
{
    ObjectFileWriter w;
    if (type)
        WriteMaterialTypeBlock(w, 4, {true, false, true});
    else
        WriteMaterialSetBlock(w, 1, 2);
    return w;
}

// Both versions get the same arguments, but only version 2 comes back with two surface property
// sets; version 1 has none.
ObjectFileWriter Skin(uint32_t version)
{
    ObjectFileWriter w;
    WriteSkinBlock(w, version, 2, 1, 2);
    return w;
}

// The seeds are files the readers take whole.
using EngineFuzzSeeds = ObjectFileFixture;
// Reads the object files without their selector byte and checks a few fields of each, so that a
// seed is known to get through its reader and not stop at the first field. It covers the
// configuration up to the skins. The renderer, probe tree, camera effect, environment and produced
// texture seeds are only compared with the corpus in the next test.
TEST_F(EngineFuzzSeeds, ReadWhole)
{
    {
        eConfigWii config;
        EXPECT_TRUE(config.Read(*Open(ConfigVersion1()), nullptr));
        EXPECT_EQ(config.m_nMaxControllers, 2);
        EXPECT_EQ(config.m_eUpdateRate, eConfigBase::kUpdateRate60);
    }
    // Both are static members, so they are given fixed values after the configuration was read and
    // before the graphs are. The frame time equals 1 / 29.97.
    eConfigBase::s_updateTime = cTimeValue(20);
    eConfigBase::s_fMaxFrameTime = 0.033366700033366704;
    for (uint32_t version : {1u, 2u})
    {
        eDataGraphObject object;
        EXPECT_TRUE(object.Read(*Open(DataGraphObject(version)), nullptr));
        EXPECT_EQ(object.m_graph.GetNumKeys(), 3);
        EXPECT_EQ(object.m_graph.m_values.GetSize(), 3);
        EXPECT_EQ(object.m_graph.m_bLooping, version == 2);
    }
    eColorGraph graph;
    EXPECT_TRUE(graph.Read(*Open(ColorGraph()), nullptr));
    EXPECT_EQ(graph.m_colors.GetSize(), 3);

    eMaterialRenderState state;
    EXPECT_TRUE(state.Read(*Open(RenderState()), nullptr));
    EXPECT_EQ(state.m_nOverrideMask, 0x60);
    // The objects below are allocated from this pool, so each has to be deleted before the pool
    // goes out of scope at the end of the test.
    cDynamicMemPool pool("seed layers", 16 * 1024, 0);
    for (uint32_t version : {3u, 5u})
    {
        auto* layer = new (&pool) eMaterialLayer(nullptr);
        EXPECT_TRUE(layer->Read(*Open(Layer(version)), &pool));
        EXPECT_EQ(layer->m_nDrawOrder, 3);
        EXPECT_EQ(layer->m_renderState.Get() != nullptr, version == 5);
        delete layer;
    }
    // Found by fuzzing: a looping curve whose region repeats INT32_MIN times.
    eColorGraph fewest;
    EXPECT_TRUE(fewest.Read(*Open(ColorGraph(INT32_MIN, true)), nullptr));
    EXPECT_EQ(fewest.m_loopRegions[0].m_nRepeatCount, INT32_MIN);
    // The keys end at x = 3, and the negative count adds no length to that.
    EXPECT_EQ(fewest.GetMaxXLooped(), 3.0f) << "no region";
    for (uint32_t mode : {0u, 1u})
    {
        eTexCoordGen generator;
        EXPECT_TRUE(generator.Read(*Open(TexCoordGen(mode)), &pool));
        EXPECT_EQ(generator.m_eMode, mode);
        EXPECT_EQ(generator.m_nColumns, mode == 1 ? 4 : 1);
    }
    for (uint32_t version : {1u, 2u})
    {
        auto* pass = new (&pool) eRenderPass(nullptr);
        EXPECT_TRUE(pass->Read(*Open(RenderPass(version)), &pool));
        EXPECT_EQ(pass->m_flags.GetSize(), 6);
        EXPECT_EQ(pass->m_flags[0], version == 2);
        delete pass;
    }

    cDynamicMemPool video("seed video", 16 * 1024, 0);
    // Registers the second pool under the video pool's id before the first texture is read. The
    // entry is a plain pointer to a local, so it has to be removed again before that local is
    // destroyed.
    pool.SetValue(eVideo::GetVideoPoolId(), &video);
    // These kinds take each size rule in TextureMap once: 128, 256, 1024 and 256 bytes. Kind 4
    // would follow the same rule as 5.
    for (uint32_t kind : {0u, 1u, 3u, 5u})
    {
        auto* map = new (&pool) eTextureMap(nullptr);
        EXPECT_TRUE(map->Read(*Open(TextureMap(7, kind)), &pool));
        EXPECT_NE(map->m_pPlatformData, nullptr) << kind;
        delete map;
    }
    {
        auto* map = new (&pool) eTextureMap(nullptr);
        EXPECT_TRUE(map->Read(*Open(TextureMap(4, 3)), &pool));
        // The number stored for a kind depends on the version: 3 in a version 4 file comes back as
        // 1.
        EXPECT_EQ(map->m_nStorageKind, 1u);
        delete map;
        auto* cube = new (&pool) eCubeMap(nullptr);
        EXPECT_TRUE(cube->Read(*Open(OtherTexture(0)), &pool));
        EXPECT_EQ(cube->m_nHeight, 64);
        delete cube;
        eInstanceTexture instance;
        EXPECT_TRUE(instance.Read(*Open(OtherTexture(1)), &pool));
        EXPECT_EQ(instance.m_nTargetSource, 1u);
        eInternalTexture internal;
        EXPECT_TRUE(internal.Read(*Open(OtherTexture(2)), &pool));
        EXPECT_EQ(internal.m_nValues[3], 4u);
    }
    {
        auto* materialTemplate = new (&pool) eMaterialTemplate(nullptr);
        // One open file serves both reads. The material starts where the template's read stopped,
        // and opening the file again would hand it the template's block.
        auto file = Open(TemplateAndMaterial());
        EXPECT_TRUE(materialTemplate->Read(*file, &pool));
        EXPECT_EQ(materialTemplate->m_properties.GetSize(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_NE(materialTemplate->m_properties[i], nullptr) << i;
        cManager::Add(materialTemplate);
        auto* material = new (&pool) eMaterial(nullptr);
        // The template is set on both sides of Read: before, so that it is there while the
        // properties are read, and after, so that Reset works with this one whatever Read left in
        // the field.
        material->m_template = materialTemplate;
        EXPECT_TRUE(material->Read(*file, &pool));
        material->m_template = materialTemplate;
        material->Reset(&pool, false);
        // The file stores three properties for the material, but after Reset it has ten, as many
        // as the template.
        EXPECT_EQ(material->m_properties.GetSize(), 10);
        EXPECT_NE(material->m_pPlatformData, nullptr);
        // The material goes first because it still refers to the template.
        delete material;
        delete materialTemplate;
    }
    for (bool type : {true, false})
    {
        // The casts give both branches of the conditional one type, which two unrelated pointer
        // types would not have.
        auto* object = type ? static_cast<cObject*>(new (&pool) eMaterialType(nullptr))
                            : static_cast<cObject*>(new (&pool) eMaterialSet(nullptr));
        EXPECT_TRUE(object->Read(*Open(TypeOrSet(type)), &pool)) << type;
        delete object;
    }
    for (uint32_t version : {1u, 2u})
    {
        auto* skin = new (&pool) eSkin(nullptr);
        EXPECT_TRUE(skin->Read(*Open(Skin(version)), &pool)) << version;
        EXPECT_EQ(skin->m_surfacePropertySets.GetSize(), version == 2 ? 2 : 0);
        delete skin;
    }
    // The video pool was declared last and is destroyed first, so without this line the outer pool
    // would be left holding a pointer to a dead one.
    pool.SetValue(eVideo::GetVideoPoolId(), nullptr);
}

// Passes each seed to CheckOrWriteSeed, which compares it with the committed file or rewrites it.
// The builders must therefore give the same bytes on every run, and any change to them needs the
// corpus written again. The first number given to Seed picks the reader.
TEST(EngineFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    // Without a source directory there is nothing to compare with, so the test is skipped and does
    // not fail.
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_engine_objects";
    CheckOrWriteSeed(dir / "config_v1", Seed(0, ConfigVersion1()));
    CheckOrWriteSeed(dir / "data_graph_object_v1", Seed(1, DataGraphObject(1)));
    CheckOrWriteSeed(dir / "data_graph_object_v2", Seed(1, DataGraphObject(2)));
    CheckOrWriteSeed(dir / "color_graph", Seed(4, ColorGraph()));
    CheckOrWriteSeed(dir / "material_render_state", Seed(5, RenderState()));
    CheckOrWriteSeed(dir / "material_layer_v3", Seed(6, Layer(3)));
    CheckOrWriteSeed(dir / "material_layer_v5", Seed(6, Layer(5)));
    // Keeps the input that fuzzing found in the corpus, so that later runs start from it too.
    CheckOrWriteSeed(dir / "color_graph_repeats_int_min", Seed(4, ColorGraph(INT32_MIN, true)));
    CheckOrWriteSeed(dir / "texcoordgen_transform", Seed(7, TexCoordGen(0)));
    CheckOrWriteSeed(dir / "texcoordgen_flipbook", Seed(7, TexCoordGen(1)));
    CheckOrWriteSeed(dir / "render_pass_v1", Seed(8, RenderPass(1)));
    CheckOrWriteSeed(dir / "render_pass_v2", Seed(8, RenderPass(2)));
    for (uint32_t kind : {0u, 1u, 3u, 5u})
        CheckOrWriteSeed(dir / ("texture_map_v7_kind" + std::to_string(kind)), Seed(9, TextureMap(7, kind)));
    CheckOrWriteSeed(dir / "texture_map_v4", Seed(9, TextureMap(4, 3)));
    CheckOrWriteSeed(dir / "cube_map", Seed(10, OtherTexture(0)));
    CheckOrWriteSeed(dir / "instance_texture", Seed(11, OtherTexture(1)));
    CheckOrWriteSeed(dir / "internal_texture", Seed(12, OtherTexture(2)));
    CheckOrWriteSeed(dir / "material_template", Seed(13, Template()));
    CheckOrWriteSeed(dir / "material_with_template", Seed(14, TemplateAndMaterial()));
    CheckOrWriteSeed(dir / "material_type", Seed(15, TypeOrSet(true)));
    CheckOrWriteSeed(dir / "material_set", Seed(16, TypeOrSet(false)));
    CheckOrWriteSeed(dir / "skin_v1", Seed(17, Skin(1)));
    CheckOrWriteSeed(dir / "skin_v2", Seed(17, Skin(2)));

    // Renderers and their parts: the selector byte also picks the kind.
    using namespace renderer_files;
    // Kind k gets selector 18 + 19 * k, so dividing by 19 leaves 18 and gives k: kind 7 makes 151,
    // and 151 / 19 is 7 remainder 18. The result must fit in a byte and stay clear of the
    // selectors used further down; kind 12 would already give 246, which is 0xF6.
    auto rendererPart = [](int kind, const std::function<void(ObjectFileWriter&)>& body) {
        ObjectFileWriter w;
        body(w);
        return Seed(static_cast<uint8_t>(18 + 19 * kind), w);
    };
    Renderer renderer;
    // The last number of each surface is its id. The buffer below names its two colour surfaces
    // and its depth surface by these ids, so they have to agree.
    renderer.surfaces = {{0, 1, 1, true, 2, 1, 0xA}, {1, 0, 0, false, 21, 0, 0xB}, {2, 0, 0, false, 4, 0, 0xC}};
    Buffer buffer;
    buffer.colorIds[0] = 0xA;
    buffer.colorIds[1] = 0xB;
    buffer.depthId = 0xC;
    buffer.id = 0x77;
    renderer.buffers = {buffer};
    // Must equal the number of elements the callback below writes: two bins, a quad and a
    // fixed-function step.
    renderer.numSteps = 4;
    renderer.steps = [](ObjectFileWriter& w) {
        Entry e;
        // Points at the buffer with id 0x77 declared above, so that the reference can be resolved
        // within the same file.
        e.bufferId = 0x77;
        BinElement(w, 15, e);
        BinElement(w, 11);
        QuadElement(w, 1);
        FixedFunctionElement(w, 1, e, 1);
    };
    {
        renderer_config_file::Content content;
        content.passes = {cGUID(0x21, 1), cGUID(0x21, 2)};
        content.renderer = cGUID(0x22, 1);
        // Repeats the first pass from the list, so this has to come after the list is filled.
        content.triple[0] = content.passes[0];
        for (uint32_t version : {89u, 92u})
            CheckOrWriteSeed(dir / ("renderer_config_v" + std::to_string(version)),
                             rendererPart(7, [&](ObjectFileWriter& w) {
                                 renderer_config_file::ConfigBlock(w, version, content, {1.0f, 2.0f}, 4);
                             }));
    }
    CheckOrWriteSeed(dir / "renderer_v11", rendererPart(6, [&](ObjectFileWriter& w) { RendererBlock(w, renderer); }));
    // The same description is written again as version 8. rendererPart runs its callback at once,
    // so the version 11 seed above is already finished when this changes.
    renderer.version = 8;
    CheckOrWriteSeed(dir / "renderer_v8", rendererPart(6, [&](ObjectFileWriter& w) { RendererBlock(w, renderer); }));
    CheckOrWriteSeed(dir / "render_surface_v1",
                     rendererPart(0, [](ObjectFileWriter& w) { SurfaceBlock(w, {1, 0, 0, false, 3, 0, 5}, 1); }));
    CheckOrWriteSeed(dir / "render_buffer", rendererPart(1, [&](ObjectFileWriter& w) { BufferBlock(w, buffer); }));
    CheckOrWriteSeed(dir / "render_bin_v15", rendererPart(2, [](ObjectFileWriter& w) { BinBlock(w, 15); }));
    CheckOrWriteSeed(dir / "render_bin_v4", rendererPart(2, [](ObjectFileWriter& w) { BinBlock(w, 4); }));
    CheckOrWriteSeed(dir / "render_quad", rendererPart(3, [](ObjectFileWriter& w) { QuadBlock(w, 2); }));
    CheckOrWriteSeed(dir / "render_fixed_function",
                     rendererPart(4, [](ObjectFileWriter& w) { FixedFunctionBlock(w, 0, {}, 2); }));
    CheckOrWriteSeed(dir / "renderer_light_set_v2",
                     rendererPart(5, [](ObjectFileWriter& w) { LightSetBlock(w, 2, {}); }));

    // Probe trees (selector 0xFF) of every version.
    eIBLProbeTree tree;
    // The probes look random but come from fixed arguments. They have to be the same in each run,
    // because the bytes are compared with committed files.
    probe_tree_files::Build(tree, probe_tree_files::RandomProbes(24, 8.0f, 5), 1.0f, 4);
    for (uint32_t version : {3u, 4u, 5u})
    {
        ObjectFileWriter w;
        probe_tree_files::WriteBlock(w, tree, version);
        CheckOrWriteSeed(dir / ("probe_tree_v" + std::to_string(version)), Seed(0xFF, w));
    }
    // Sub-objects: a plain one, and stored objects the tree passes over (a
    // texture map, the game).
    for (const auto& [name, type] : {std::pair{"probe_tree_internal_texture", eInternalTexture::Type()->GetTypeId()},
                                     std::pair{"probe_tree_texture_map", eTextureMap::Type()->GetTypeId()},
                                     std::pair{"probe_tree_game", 0x64u}})
    {
        ObjectFileWriter w;
        // A plain copy, since a lambda could not capture a structured binding before C++20.
        const uint32_t id = type;
        probe_tree_files::WriteBlock(w, tree, 5, [id](ObjectFileWriter& o) {
            o.TypeId(id);
            // The body has the layout of an internal texture, as in OtherTexture, whichever type
            // id precedes it. It fits the first of the three names; for the other two the tree
            // passes over it.
            o.BeginBlock(2).U32(7).U32(8).U32(9).U32(10).BeginBlock(1).EndBlock().EndBlock();
        });
        CheckOrWriteSeed(dir / name, Seed(0xFF, w));
    }

    // Camera effects (0xF4), their layers (0xF5) and quad geoms (0xF6).
    {
        const auto layer = [](ObjectFileWriter& w, uint32_t version) {
            w.BeginBlock(version);
            StoredWriter::Reference(w, eMaterial::Type()->GetTypeId(), cGUID(0xCF, 1), false);
            w.EndBlock();
        };
        ObjectFileWriter effect;
        effect.BeginBlock(5);
        StoredWriter::ObjectPart(effect, "flash");
        // The layer count, which has to match the loop below.
        effect.U32(2);
        for (int i = 0; i < 2; ++i)
        {
            // Inside an effect each layer is preceded by its type id. The single-layer seed
            // further down leaves it out, because there the selector already names the class.
            effect.U32(eCameraEffectLayer::Type()->GetTypeId());
            layer(effect, 4);
        }
        effect.U8(1).EndBlock();
        CheckOrWriteSeed(dir / "camera_effect", Seed(0xF4, effect));
        ObjectFileWriter one;
        layer(one, 4);
        CheckOrWriteSeed(dir / "camera_effect_layer", Seed(0xF5, one));
        ObjectFileWriter geom;
        geom.BeginBlock(1).BeginBlock(1).EndBlock().EndBlock();
        CheckOrWriteSeed(dir / "camera_effect_geom", Seed(0xF6, geom));
    }
    // Environments (0xF7) of every stored version and environment maps (0xF8).
    for (uint32_t version = 1; version <= 8; ++version)
    {
        ObjectFileWriter w;
        WriteEnvironmentBlock(w, version);
        CheckOrWriteSeed(dir / ("environment_v" + std::to_string(version)), Seed(0xF7, w));
    }
    {
        ObjectFileWriter w;
        WriteEnvironmentMapBlock(w, 6);
        CheckOrWriteSeed(dir / "environment_map", Seed(0xF8, w));
    }

    // Textures produced while drawing: selector 0xFA, then the kind.
    auto produced = [](uint8_t kind, const ObjectFileWriter& w) {
        std::vector<uint8_t> seed = Seed(0xFA, w);
        // The kind goes between the selector and the file, so an off-screen texture starts with
        // 0xFA, 0x00. Kinds 0 to 2 come from the table below, 3 is a procedural texture and 4 its
        // cube form.
        seed.insert(seed.begin() + 1, kind);
        return seed;
    };
    const StoredTexture view{"view", 0, 1, 1, 512, 256};
    for (const auto& [kind, version, plane, name] :
         {std::tuple{uint8_t{0}, 1u, false, "offscreen"}, std::tuple{uint8_t{1}, 4u, false, "frame_buffer"},
          std::tuple{uint8_t{2}, 3u, true, "reflection"}})
    {
        ObjectFileWriter w;
        WriteProducedTextureBlock(w, version, view, plane);
        CheckOrWriteSeed(dir / (std::string("produced_") + name), produced(kind, w));
    }
    for (uint32_t version = 1; version <= 6; ++version)
        for (bool cube : {false, true})
        {
            // A fresh description for each of the twelve combinations, so nothing carries over
            // from the one before.
            StoredProcedural p;
            p.cube = cube;
            p.version = version;
            p.instance = true;
            p.clearBytes[0] = 1;
            ObjectFileWriter w;
            WriteProceduralBlock(w, p);
            // The brackets round the conditional matter: + binds tighter than ?:, so without them
            // the version would be added to the flat name only, and all six cube versions would
            // share one file.
            CheckOrWriteSeed(dir / ((cube ? "procedural_cube_v" : "procedural_v") + std::to_string(version)),
                             produced(cube ? 4 : 3, w));
        }
}
