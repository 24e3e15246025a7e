// Material properties: the constants each kind writes, Get and Set, the
// stored blocks, copies, and the texture kind's link to its texture.
#include "engine/material/eMaterialPropertyColor.h"
#include "engine/material/eMaterialPropertyGraph.h"
#include "engine/material/eMaterialPropertyRendererVariable.h"
#include "engine/material/eMaterialPropertyTexGen.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialPropertyVec.h"

#include "core/cEnumeration.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eTextureMap.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace eMaterialPropertyTestNs
{
// Written after each stored property. Reading it back shows that a property used up its block,
// whether or not it accepted the contents.
constexpr uint32_t kMarker = 0x600DF00D;
using tConstants = eMaterialProperty::tConstant[eMaterialProperty::kMaxConstants];

// A 2-D texture that records where it is bound and how it is used.
class RecordingTexture : public eTexture2D
{
public:
    // Counts calls instead of touching the hardware. The flags come from the test, since they
    // decide whether the texture counts as procedural.
    explicit RecordingTexture(uint8_t flags) : eTexture2D(nullptr, flags) {}
    void GetSizeFormat(eDrawContext&, int*, int*, eRenderSurface::eFormat*, eRenderSurface::eFormat*) const override {}
    void Apply(eDrawContext&, int stage) const override { stages.push_back(stage); }
    void AllocTexture(eDrawContext&, const eCamera&) override { ++allocs; }
    // Apply is const, so the list it appends to has to be mutable.
    mutable std::vector<int> stages;
    int allocs = 0;
};

// Owns the objects a test makes and supplies the draw context and camera that the properties are
// evaluated with.
class MaterialPropertyTest : public ObjectFileFixture
{
protected:
    // The objects lie in m_pool, so they must go before the fixture's members do. The
    // configuration is shut down after them, also in tests that never started it.
    void TearDown() override
    {
        for (cBase* object : m_objects)
            delete object;
        eRendererConfig::Uninitialize();
    }

    // Makes an object in the pool and leaves its deletion to TearDown, so a test must not delete
    // it itself.
    template <class T>
    T* Make()
    {
        T* object = new (&m_pool) T(nullptr);
        m_objects.push_back(object);
        return object;
    }
    // As Make, but the object is also known to cManager, as objects that are found by handle need
    // to be.
    template <class T>
    T* Register()
    {
        T* object = Make<T>();
        cManager::Add(object);
        return object;
    }

    // Returns the number of constants written. An array parameter is really a pointer, so the
    // results land in the caller's array.
    int Compute(const eMaterialProperty& p, int slots, tConstants out)
    {
        return p.ComputeConstants(m_dc, m_camera, slots, out);
    }

    cDynamicMemPool m_pool{"properties", 64 * 1024, 0};
    std::vector<cBase*> m_objects;
    eDrawContext m_dc;
    eCamera m_camera;
};

TEST_F(MaterialPropertyTest, ValueKindsWriteOneConstant)
{
    auto* colour = Make<eMaterialPropertyColor>();
    // eColor takes alpha first, while the constant has red, green, blue and then alpha. That is
    // why 128 is expected in the last place.
    colour->m_color = eColor(128, 255, 0, 0);
    auto* v1 = Make<eMaterialPropertyVec1>();
    v1->m_value[0] = 7;
    auto* v2 = Make<eMaterialPropertyVec2>();
    v2->m_value[0] = 1;
    v2->m_value[1] = -2;
    auto* v3 = Make<eMaterialPropertyVec3>();
    v3->m_value[0] = 1;
    v3->m_value[1] = 2;
    v3->m_value[2] = 3;
    auto* v4 = Make<eMaterialPropertyVec4>();
    for (int i = 0; i < 4; ++i)
        v4->m_value[i] = static_cast<float>(i + 5);
    struct Case
    {
        const eMaterialProperty* property;
        float expected[4];
    };
    const Case cases[] = {
        {colour, {1, 0, 0, 128.0f / 255.0f}},
        {v1, {7, 0, 0, 0}},
        {v2, {1, -2, 0, 0}},
        {v3, {1, 2, 3, 0}},
        {v4, {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each property, so that no component of the one before can pass for a result.
        tConstants out = {};
        // Three slots are offered, yet a value kind reports one constant, whatever its number of
        // components.
        ASSERT_EQ(Compute(*c.property, 3, out), 1) << c.property->GetType()->GetClassName();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[0][i], c.expected[i]) << c.property->GetType()->GetClassName() << " " << i;
        // Apply also gets more slots than the property has constants and must cope with that.
        const unsigned short slots[] = {4, 5, 6};
        c.property->Apply(m_dc, m_camera, true, slots, 3);
    }
    EXPECT_NEAR(colour->m_color.A() / 255.0f, 0.50196f, 1e-5f);
}

// Get and Set take a bare address, so the caller has to know what the kind expects: a float for
// Vec1, a packed ARGB word for a colour, a handle for a texture.
TEST_F(MaterialPropertyTest, GetAndSetCopyTheValueOnlyWhereTheKindHasOne)
{
    auto* v1 = Make<eMaterialPropertyVec1>();
    const float x = 2.5f;
    v1->Set(&x);
    float y = 0;
    v1->Get(&y);
    EXPECT_EQ(y, 2.5f);

    auto* v2 = Make<eMaterialPropertyVec2>();
    v2->m_value[0] = 3;
    // Vec2 offers no value through Get and Set. The -1 must survive Get, and m_value must survive
    // Set.
    float untouched[2] = {-1, -1};
    v2->Get(untouched);
    v2->Set(&x);
    EXPECT_EQ(untouched[0], -1.0f);
    EXPECT_EQ(v2->m_value[0], 3.0f);

    auto* colour = Make<eMaterialPropertyColor>();
    const uint32_t argb = 0x80402010u;
    colour->Set(&argb);
    uint32_t back = 0;
    colour->Get(&back);
    EXPECT_EQ(back, argb);

    // Registered, because the property gets a handle and has to find the map from it.
    auto* map = Register<eTextureMap>();
    auto* texture = Make<eMaterialPropertyTexture>();
    const uint32_t handle = map->GetHandleValue();
    texture->Set(&handle);
    EXPECT_EQ(texture->m_texture.Get(), map);
    uint32_t out = 0;
    texture->Get(&out);
    EXPECT_EQ(out, handle);

    EXPECT_EQ(texture->GetPropertyTypeId(), -1);
    EXPECT_EQ(texture->GetPropertyParams(), nullptr);
}

TEST_F(MaterialPropertyTest, RendererVariablesComeFromTheCameraOrAreOne)
{
    auto* enumeration = Register<cEnumeration>();
    cEnumerationValue values[3];
    // Entries count from zero in the order they are made, so values[1] selects the second
    // variable.
    for (cEnumerationValue& v : values)
        ASSERT_NE(enumeration->CreateSubObject(cEnumerationEntry::Type(), &v), nullptr);
    auto* property = Make<eMaterialPropertyRendererVariable>();
    property->m_variable = values[1];
    tConstants out = {};
    EXPECT_EQ(Compute(*property, 1, out), 0) << "no configuration: no variables";

    ASSERT_TRUE(eRendererConfig::Initialize());
    // Two variables with default 0. The default differs from the expected 1, so the check below
    // can tell which of the two was used.
    eRendererConfig::Get()->m_rendererVariableDefaults.SetSize(2, 0.0f);
    ASSERT_EQ(Compute(*property, 1, out), 1);
    EXPECT_EQ(out[0][0], 1.0f) << "no camera variables: 1, not the default";
    EXPECT_EQ(out[0][1], 0.0f);

    const float variables[] = {0.25f, 0.75f, 9.0f};
    m_camera.SetRendererVariables(variables);
    ASSERT_EQ(Compute(*property, 1, out), 1);
    EXPECT_EQ(out[0][0], 0.75f);

    // Entry 2 is past the two configured variables. The camera's array does have a third value, 9,
    // but the configuration's count decides first.
    property->m_variable = values[2];
    EXPECT_EQ(Compute(*property, 1, out), 0) << "beyond the configuration's variables";
    // A default-made value refers to no entry, so there is no index to look up.
    property->m_variable = cEnumerationValue();
    EXPECT_EQ(Compute(*property, 1, out), 0) << "no entry";
    m_camera.SetRendererVariables(nullptr);
}

// A camera holds values for fewer variables than the configuration names
// (a game camera holds 16): a variable past the camera's array is 1, as
// for a camera without values; the ones it holds are its own.
TEST_F(MaterialPropertyTest, RendererVariablesPastTheCamerasArrayAreOne)
{
    auto* enumeration = Register<cEnumeration>();
    cEnumerationValue values[4];
    for (cEnumerationValue& v : values)
        ASSERT_NE(enumeration->CreateSubObject(cEnumerationEntry::Type(), &v), nullptr);
    ASSERT_TRUE(eRendererConfig::Initialize());
    eRendererConfig::Get()->m_rendererVariableDefaults.SetSize(4, 0.0f);
    auto* property = Make<eMaterialPropertyRendererVariable>();
    const float held[2] = {0.25f, 0.75f};
    // The count comes from the array's size, here 2, as the expected values for entries 2 and 3
    // show.
    m_camera.SetRendererVariables(held);
    const float expected[] = {0.25f, 0.75f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        property->m_variable = values[i];
        tConstants out = {};
        ASSERT_EQ(Compute(*property, 1, out), 1) << i;
        EXPECT_EQ(out[0][0], expected[i]) << i;
    }
    // An explicit count of 0 outweighs the array: entry 0 gives 1 although held[0] is 0.25.
    m_camera.SetRendererVariables(held, 0);
    EXPECT_EQ(m_camera.GetRendererVariableCount(), 0);
    property->m_variable = values[0];
    tConstants out = {};
    ASSERT_EQ(Compute(*property, 1, out), 1);
    EXPECT_EQ(out[0][0], 1.0f) << "a camera that holds none";
    m_camera.SetRendererVariables(nullptr);
}

TEST_F(MaterialPropertyTest, GraphsLoopOverTheirKeysAtTheMaterialTime)
{
    auto* data = Register<eDataGraphObject>();
    // Keys lie at 0 and 2, so one pass of the loop is 2 long. The values have an array of their
    // own, which needs one entry for each key.
    data->m_graph.AddPoint(0.0f);
    data->m_graph.AddPoint(2.0f);
    data->m_graph.m_values.SetSize(2);
    data->m_graph.m_values[0] = 0.0f;
    data->m_graph.m_values[1] = 10.0f;
    auto* colours = Register<eColorGraphObject>();
    colours->m_graph.AddPoint(0.0f);
    colours->m_graph.AddPoint(2.0f);
    colours->m_graph.m_colors.SetSize(2);
    colours->m_graph.m_colors[0] = eColor(0, 0, 0, 0);
    // Halfway to this colour the alpha is 127.5 and blue 25.5. Both are cut to whole numbers, 127
    // and 25, before they are divided by 255.
    colours->m_graph.m_colors[1] = eColor(255, 200, 100, 51);

    auto* dataProperty = Make<eMaterialPropertyDataGraph>();
    auto* colourProperty = Make<eMaterialPropertyColorGraph>();
    tConstants out = {};
    EXPECT_EQ(Compute(*dataProperty, 1, out), 0) << "no graph";
    EXPECT_EQ(Compute(*colourProperty, 1, out), 0) << "no graph";
    dataProperty->m_graph = data;
    colourProperty->m_graph = colours;
    // The x component of the material constant is the time at which the graphs are read. Time 3 is
    // one past the end of a loop of 2, so it falls midway between the keys.
    m_dc.m_materialConstant.x = 3.0f;
    ASSERT_EQ(Compute(*dataProperty, 1, out), 1);
    EXPECT_FLOAT_EQ(out[0][0], 5.0f) << "time 3 is time 1 of the loop";
    ASSERT_EQ(Compute(*colourProperty, 1, out), 1);
    EXPECT_FLOAT_EQ(out[0][0], 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(out[0][1], 50.0f / 255.0f);
    EXPECT_FLOAT_EQ(out[0][2], 25.0f / 255.0f) << "25.5 truncated";
    EXPECT_FLOAT_EQ(out[0][3], 127.0f / 255.0f);
}

TEST_F(MaterialPropertyTest, GeneratorsWriteTheirMatrixColumns)
{
    auto* property = Make<eMaterialPropertyTexGen>();
    tConstants out = {};
    // Without a generator the property still writes a whole matrix, the identity.
    ASSERT_EQ(Compute(*property, 4, out), 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[j][i], i == j ? 1.0f : 0.0f) << j << " " << i;
    // Fewer slots give fewer columns, and more than four slots change nothing.
    EXPECT_EQ(Compute(*property, 2, out), 2);
    EXPECT_EQ(Compute(*property, 9, out), 4) << "four columns at most";

    auto* generator = new (&m_pool) eTexCoordGen(property);
    generator->m_channels[eTexCoordGen::kOffsetU].m_fValue = 0.25f;
    property->m_generator.Set(generator);
    m_dc.m_materialConstant.x = 1.0f;
    mMatrix4 m;
    // The expected matrix comes from the generator itself, at the same time value as the draw
    // context holds.
    generator->GetTextureMatrix(1.0f, &m);
    ASSERT_EQ(Compute(*property, 4, out), 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[j][i], m[i][j]) << j << " " << i;

    // Copying onto itself, or setting its own field, keeps the generator.
    property->AssignCopy(property);
    EXPECT_EQ(property->m_generator.Get(), generator);
    const cBasePtrT<eTexCoordGen>* field = nullptr;
    // Get hands out the address of the property's own field, not a new generator. Passing that
    // address to Set is therefore another case of assignment to itself.
    property->Get(&field);
    EXPECT_EQ(field, &property->m_generator);
    property->Set(field);
    EXPECT_EQ(property->m_generator.Get(), generator);

    auto* other = Make<eMaterialPropertyTexGen>();
    // Setting a field that belongs to another property makes a second generator owned by the
    // receiver, so the two can change and be deleted apart.
    other->Set(field);
    ASSERT_NE(other->m_generator.Get(), nullptr);
    EXPECT_NE(other->m_generator.Get(), generator) << "a copy of its own";
    EXPECT_EQ(other->m_generator->m_channels[eTexCoordGen::kOffsetU].m_fValue, 0.25f);
    EXPECT_EQ(other->m_generator->GetOwner(), other);
    auto* empty = Make<eMaterialPropertyTexGen>();
    const cBasePtrT<eTexCoordGen>* emptyField = &empty->m_generator;
    // An empty field is a value too: it removes the generator that other just received.
    other->Set(emptyField);
    EXPECT_EQ(other->m_generator.Get(), nullptr);
}

TEST_F(MaterialPropertyTest, TexturePropertiesBindAndProduceTheirTexture)
{
    auto* stored = Register<eTextureMap>();
    // The constructor takes flags instead of an owner, so Make does not fit. The texture has to be
    // listed for deletion and registered by hand.
    auto* produced = new (&m_pool) RecordingTexture(eTexture::kFlagProcedural);
    m_objects.push_back(produced);
    cManager::Add(produced);
    auto* instance = Register<eInstanceTexture>();
    auto* property = Make<eMaterialPropertyTexture>();

    EXPECT_FALSE(property->IsProcedural()) << "no texture";
    const unsigned short slots[] = {1};
    // With no texture set, Apply has to return without using one.
    property->Apply(m_dc, m_camera, false, slots, 1);
    property->m_texture = stored;
    EXPECT_FALSE(property->IsProcedural());
    property->m_texture = instance;
    // An instance texture counts as procedural even though this one was given no flags by the
    // test.
    EXPECT_TRUE(property->IsProcedural());

    property->m_texture = produced;
    property->Apply(m_dc, m_camera, false, slots, 1);
    ASSERT_EQ(produced->stages.size(), 1u);
    // The stage is the slot passed in, 1, and not the slot's position in the array.
    EXPECT_EQ(produced->stages[0], 1);
    property->RefTexture(m_dc);
    // RefTexture and UnrefTexture pass the count on to the texture, so each call needs its
    // counterpart.
    EXPECT_EQ(produced->m_nRefCount, 1);
    property->GenerateTexture(m_dc, m_camera);
    // GenerateTexture leads to one allocation in the texture.
    EXPECT_EQ(produced->allocs, 1);
    property->UnrefTexture();
    EXPECT_EQ(produced->m_nRefCount, 0);
    // Left without values, because a texture property writes no constants and nothing reads the
    // array.
    tConstants out;
    EXPECT_EQ(Compute(*property, 1, out), 0) << "textures write no constants";
}

TEST_F(MaterialPropertyTest, StoredBlocksAndCopies)
{
    // The four bytes are alpha, red, green and blue, so 128, 255, 0, 1 reads back as 0x80FF0001.
    auto colourValue = [](ObjectFileWriter& w) { w.U8(128).U8(255).U8(0).U8(1); };
    auto vec3Value = [](ObjectFileWriter& w) { w.F32(1).F32(2).F32(3); };
    struct Case
    {
        const char* name;
        uint32_t version, headerVersion;
        bool ok;
    };
    // A property block carries two version numbers, its own and that of its header. Each failing
    // case changes one of them and keeps the other valid.
    const Case cases[] = {
        {"current", 1, 3, true},
        {"header of version 2", 1, 2, false},
        {"block of version 2", 2, 3, false},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        WritePropertyBlock(w, 0x1234, 6, colourValue, c.version, c.headerVersion).U32(kMarker);
        auto* colour = Make<eMaterialPropertyColor>();
        auto file = Open(w);
        EXPECT_EQ(colour->Read(*file, &m_pool), c.ok) << c.name;
        // Checked before failed cases are left, because a refused property must still be passed
        // over whole.
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(colour->m_nPropertyId, 0x1234);
        // This byte is not an argument above: the helper that writes the block supplies it.
        EXPECT_EQ(colour->m_nPropertyByte, 0x5A);
        EXPECT_EQ(colour->m_nPropertyIndex, 6);
        EXPECT_EQ(colour->m_color.GetARGB(), 0x80FF0001u);
        auto* copy = Make<eMaterialPropertyColor>();
        copy->AssignCopy(colour);
        EXPECT_TRUE(copy->Matches(*colour));
        EXPECT_EQ(copy->m_color, colour->m_color);
    }

    ObjectFileWriter w;
    // Five properties share one file with a marker after each. The reads below must follow the
    // same order, as each one begins where the last marker ended.
    WritePropertyBlock(w, 7, 1, vec3Value).U32(kMarker);
    // One float where the reader needs three, so the block ends in the middle of the value.
    WritePropertyBlock(w, 8, 2, [](ObjectFileWriter& out) { out.F32(1); }).U32(kMarker);
    WritePropertyBlock(w, 9, 3, WriteNoHandle).U32(kMarker);
    // A renderer variable is stored as a handle and a further word; here both are empty, and the
    // read still succeeds.
    WritePropertyBlock(w, 10, 4, [](ObjectFileWriter& out) {
        WriteNoHandle(out);
        out.U32(0);
    }).U32(kMarker);
    // A generator is stored as its type id and then its block, so the reader can make the object
    // before it fills it.
    WritePropertyBlock(w, 11, 5, [](ObjectFileWriter& out) {
        StoredTexCoordGen g;
        g.channels[0].value = 0.5f;
        out.TypeId(eTexCoordGen::Type()->GetTypeId());
        WriteTexCoordGenBlock(out, g);
    }).U32(kMarker);
    auto file = Open(w);
    auto* v3 = Make<eMaterialPropertyVec3>();
    EXPECT_TRUE(v3->Read(*file, &m_pool));
    EXPECT_EQ(v3->m_value[2], 3.0f);
    EXPECT_EQ(ReadMarker(*file), kMarker);
    auto* shortVec = Make<eMaterialPropertyVec3>();
    EXPECT_FALSE(shortVec->Read(*file, &m_pool)) << "one float of three";
    // The failed read must not take floats from the next property. If it did, the marker would not
    // be found, and the reads after it would go astray.
    EXPECT_EQ(ReadMarker(*file), kMarker);
    auto* texture = Make<eMaterialPropertyTexture>();
    EXPECT_TRUE(texture->Read(*file, &m_pool));
    EXPECT_EQ(texture->m_nPropertyId, 9);
    EXPECT_EQ(ReadMarker(*file), kMarker);
    auto* variable = Make<eMaterialPropertyRendererVariable>();
    EXPECT_TRUE(variable->Read(*file, &m_pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    auto* generator = Make<eMaterialPropertyTexGen>();
    EXPECT_TRUE(generator->Read(*file, &m_pool));
    ASSERT_NE(generator->m_generator.Get(), nullptr);
    // The generator made while reading belongs to the property that read it.
    EXPECT_EQ(generator->m_generator->GetOwner(), generator);
    EXPECT_EQ(generator->m_generator->m_channels[0].m_fValue, 0.5f);
    EXPECT_EQ(ReadMarker(*file), kMarker);

    // Kinds match by class, id and index only.
    auto* other = Make<eMaterialPropertyVec4>();
    // Id 7 and index 1 are those of v3, so the class alone keeps these two from matching.
    other->m_nPropertyId = 7;
    other->m_nPropertyIndex = 1;
    EXPECT_FALSE(other->Matches(*v3));
    auto* same = Make<eMaterialPropertyVec3>();
    // Starting from a full copy, which matches, changing the index alone is enough to end the
    // match.
    same->AssignCopy(v3);
    EXPECT_TRUE(same->Matches(*v3));
    EXPECT_EQ(same->m_value[1], 2.0f);
    same->m_nPropertyIndex = 9;
    EXPECT_FALSE(same->Matches(*v3));
    other->AssignCopy(v3);
    EXPECT_EQ(other->m_nPropertyIndex, 1) << "another kind is not copied";
}
} // namespace eMaterialPropertyTestNs
