// Material types, templates, materials and material sets: their stored
// blocks, the property list that follows the template's revision stamp,
// cull flags, pixel formats, the diffuse map and the shader records.
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialPropertyColor.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialPropertyVec.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eTextureMap.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/render/eRendererConfig.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/material/MaterialFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace eMaterialTestNs
{
// Follows each block written below. Reading it back proves that a refused block is skipped to its
// end just like an accepted one.
constexpr uint32_t kMarker = 0x600DF00D;

// A texture property of a derived type: not a diffuse map.
class DerivedTextureProperty : public eMaterialPropertyTexture
{
    // Gives the class a Type() of its own, which is what sets it apart from its base when types
    // are compared exactly.
    C_REFLECTED_CLASS(DerivedTextureProperty, eMaterialPropertyTexture)
public:
    explicit DerivedTextureProperty(cBase* owner = nullptr) : eMaterialPropertyTexture(owner) {}
};
} // namespace eMaterialTestNs

// Stands at global scope with qualified names, which is why the namespace is closed before it and
// reopened after it.
C_REFLECTED_TYPE(eMaterialTestNs::DerivedTextureProperty, "Derived Texture Property", 0x7E5B0201,
                 &eMaterialTestNs::DerivedTextureProperty::New, nullptr, nullptr, 0)

namespace eMaterialTestNs
{
// Objects from Make belong to the fixture and are deleted in TearDown, so a test must not delete
// them itself. They live in m_pool, a member, and therefore have to go before the fixture is
// destroyed.
class MaterialTest : public ObjectFileFixture
{
protected:
    void TearDown() override
    {
        // Reverse order of creation, so a material made after its template is deleted before it.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            delete *it;
        // Also runs for tests that never set up a configuration or have already dropped it. It
        // keeps the pass count of one test from reaching the next.
        eRendererConfig::Uninitialize();
    }

    // Pass true for an object that others refer to by handle: a handle such as m_template resolves
    // to an object known to cManager.
    template <class T>
    T* Make(bool registered = false)
    {
        T* object = new (&m_pool) T(nullptr);
        m_objects.push_back(object);
        if (registered)
            cManager::Add(object);
        return object;
    }

    // A property of kind T owned by owner, with an id and a value.
    template <class T>
    static T* Property(cBase* owner, cMemPool* pool, uint16_t id, float value = 0)
    {
        T* p = new (pool) T(owner);
        p->m_nPropertyId = id;
        // Decided at compile time. A colour property has no m_value, so the value is ignored and
        // the colour keeps its default; for vectors just the first component is set.
        if constexpr (requires { p->m_value[0]; })
            p->m_value[0] = value;
        return p;
    }

    // Renderer configuration with n render passes.
    void Passes(int n)
    {
        // Has to succeed before Get() is used on the next line.
        ASSERT_TRUE(eRendererConfig::Initialize());
        // The number of entries is what matters to these tests; their contents are left as
        // created.
        eRendererConfig::Get()->m_renderPasses.SetSize(n);
    }

    cDynamicMemPool m_pool{"materials", 256 * 1024, 0};
    std::vector<cBase*> m_objects;
};

// Reset compares the material's stamp with the template's. If they differ, the list is brought in
// line with the template's order, ids and types, keeping the material's own values where a
// property matches, and the stamp is taken over.
TEST_F(MaterialTest, PropertiesFollowTheTemplateWhenItsStampChanges)
{
    auto* t = Make<eMaterialTemplate>(true);
    t->m_properties.SetSize(3);
    t->m_properties.Set(0, Property<eMaterialPropertyVec1>(t, &m_pool, 1, 10));
    t->m_properties.Set(1, Property<eMaterialPropertyColor>(t, &m_pool, 2));
    // The template's 10 and 30 differ from the material's 11 and 33 for the same ids, so the
    // checks can tell whose value survived.
    t->m_properties.Set(2, Property<eMaterialPropertyVec3>(t, &m_pool, 3, 30));
    t->m_nPropertyCount = 3;
    t->m_nRevisionStamp = 5;

    auto* m = Make<eMaterial>();
    m->m_template = t;
    m->m_properties.SetSize(3);
    // The material's list is out of step on purpose: id 3 comes before id 1, id 2 is missing and
    // id 9 is unknown to the template. After Reset it reads id 1 with 11, id 2 as a copy from the
    // template, id 3 with 33, and id 9 is gone.
    m->m_properties.Set(0, Property<eMaterialPropertyVec3>(m, &m_pool, 3, 33));
    m->m_properties.Set(1, Property<eMaterialPropertyVec1>(m, &m_pool, 1, 11));
    m->m_properties.Set(2, Property<eMaterialPropertyVec4>(m, &m_pool, 9, 99));
    // Kept for its address alone. Reset replaces the object, so the pointer is compared later but
    // not dereferenced.
    const eMaterialProperty* old0 = m->m_properties[0];
    m->Reset(&m_pool, false);
    EXPECT_EQ(m->m_nRevisionStamp, 5u);
    ASSERT_EQ(m->m_properties.GetSize(), 3);
    auto* p0 = m->m_properties[0];
    auto* p1 = m->m_properties[1];
    auto* p2 = m->m_properties[2];
    ASSERT_EQ(p0->GetType(), eMaterialPropertyVec1::Type());
    EXPECT_EQ(static_cast<eMaterialPropertyVec1*>(p0)->m_value[0], 11.0f) << "its own value";
    ASSERT_EQ(p1->GetType(), eMaterialPropertyColor::Type());
    EXPECT_EQ(static_cast<eMaterialPropertyColor*>(p1)->m_color.GetARGB(), 0xFFFFFFFFu) << "the default";
    EXPECT_NE(p1, t->m_properties[1]) << "a copy";
    ASSERT_EQ(p2->GetType(), eMaterialPropertyVec3::Type());
    EXPECT_EQ(static_cast<eMaterialPropertyVec3*>(p2)->m_value[0], 33.0f);
    EXPECT_NE(p2, old0) << "copies replace the old list";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->m_properties[i]->GetOwner(), m);

    // Equal stamps leave the list alone, even one that no longer matches.
    m->m_properties.SetSize(1);
    // Both stamps are 5, so the single entry stays although the template lists three.
    m->Reset(&m_pool, false);
    EXPECT_EQ(m->m_properties.GetSize(), 1);

    // A new stamp with a list that matches keeps the very objects.
    m->m_properties.SetSize(0);
    t->m_nRevisionStamp = 6;
    // The stamps are 5 and 6 and the list is empty, so it is rebuilt from the template and gives
    // the next step a matching list.
    m->Reset(&m_pool, false);
    const eMaterialProperty* kept = m->m_properties[1];
    t->m_nRevisionStamp = 7;
    // Just the stamp moves from 6 to 7; pointers to the properties stay valid across such a Reset.
    m->Reset(&m_pool, false);
    EXPECT_EQ(m->m_properties[1], kept);
    EXPECT_EQ(m->m_nRevisionStamp, 7u);

    // A count beyond the list takes the list's length.
    t->m_nPropertyCount = 8;
    t->m_nRevisionStamp = 8;
    m->Reset(&m_pool, false);
    // The count says 8 but the template holds 3 properties, so 3 is the limit and nothing past the
    // end is read.
    EXPECT_EQ(m->m_properties.GetSize(), 3);

    // Without a template the list goes.
    m->m_template = cHandleT<eMaterialTemplate>();
    // An empty handle clears the list and puts the stamp back to 0.
    m->Reset(&m_pool, false);
    EXPECT_EQ(m->m_properties.GetSize(), 0);
    EXPECT_EQ(m->m_nRevisionStamp, 0u);
}

TEST_F(MaterialTest, TemplateBlocks)
{
    // Must come before the reads, because Read sizes the shader records by the render passes
    // configured at that moment.
    Passes(4);
    const StoredRenderState state{1, 2, 3, 0, 6, 0x10, 99};
    // Writes the property count, then the two properties with their payloads: a float for the
    // vector, a 32-bit value for the colour.
    auto properties = [](ObjectFileWriter& w) {
        w.U32(2);
        WriteProperty(w, eMaterialPropertyVec1::Type()->GetTypeId(), 1, 0, [](ObjectFileWriter& o) { o.F32(4); });
        WriteProperty(w, eMaterialPropertyColor::Type()->GetTypeId(), 2, 0, [](ObjectFileWriter& o) { o.U32(7); });
    };
    struct Case
    {
        const char* name;
        uint32_t version;
        bool withState;
        bool ok;
    };
    // Version 1 has no count, stamp or render state to give, so those fields keep their defaults.
    // Version 3 is refused, but its block is still passed over.
    const Case cases[] = {
        {"version 2", 2, true, true},
        {"version 1 without a render state", 1, false, true},
        {"version 3", 3, true, false},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        // The 2 and the 41 are the property count and the revision stamp that a version 2 read
        // must return.
        WriteTemplateBlock(w, c.version, c.withState ? &state : nullptr, 2, 41, properties).U32(kMarker);
        auto* t = Make<eMaterialTemplate>();
        auto file = Open(w);
        EXPECT_EQ(t->Read(*file, &m_pool), c.ok) << c.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        const eMaterialRenderState* s = t->m_renderState.Get();
        // The state exists even after a refused read, so code that uses a template need not expect
        // null here.
        ASSERT_NE(s, nullptr) << c.name;
        if (!c.ok)
            continue;
        // In version 1 the count stays 0 although two properties are read into the list, so the
        // count and the list's length can differ.
        EXPECT_EQ(t->m_nPropertyCount, c.version == 2 ? 2 : 0) << c.name;
        EXPECT_EQ(t->m_nRevisionStamp, c.version == 2 ? 41u : 0u) << c.name;
        EXPECT_EQ(t->m_nTemplateValues[1], 3);
        EXPECT_TRUE(t->m_bEngineTime);
        EXPECT_EQ(t->m_nTemplateBytes[1], 5);
        ASSERT_EQ(t->m_properties.GetSize(), 2) << c.name;
        EXPECT_EQ(t->m_properties[1]->GetType(), eMaterialPropertyColor::Type());
        EXPECT_EQ(t->m_properties[0]->GetOwner(), t);
        // The right-hand values, blend 0, depth function 2, cull flags 1 and reference 64, are
        // those of a state that was never read.
        EXPECT_EQ(s->m_eBlendMode, c.withState ? 1 : 0) << c.name;
        EXPECT_EQ(s->m_nDepthFunc, c.withState ? 3 : 2) << c.name;
        EXPECT_EQ(s->m_nCullFlags, c.withState ? 6 : 1) << c.name;
        EXPECT_EQ(s->m_nAlphaRef, c.withState ? 99 : 64) << c.name;
        EXPECT_EQ(s->GetOwner(), t);
        // One shader record per render pass.
        ASSERT_EQ(t->m_passRecords.GetSize(), 4) << c.name;
        EXPECT_TRUE(t->HasPrograms(0, 0, 0));
        // With four passes the first index runs from 0 to 3. The other two accept 2, while 3 in
        // the second place and -1 in the third are refused.
        EXPECT_TRUE(t->HasPrograms(3, 2, 2));
        EXPECT_FALSE(t->HasPrograms(4, 0, 0)) << "beyond the records";
        EXPECT_FALSE(t->HasPrograms(-1, 0, 0));
        EXPECT_FALSE(t->HasPrograms(0, 3, 0));
        EXPECT_FALSE(t->HasPrograms(0, 0, -1));
    }

    // Without a configuration there are no records.
    eRendererConfig::Uninitialize();
    ObjectFileWriter w;
    WriteTemplateBlock(w, 2, nullptr, 2, 41, properties);
    auto* t = Make<eMaterialTemplate>();
    ASSERT_TRUE(t->Read(*Open(w), &m_pool));
    EXPECT_EQ(t->m_passRecords.GetSize(), 0);
    EXPECT_FALSE(t->HasPrograms(0, 0, 0));

    // A copy has the template's properties and state, and its own stamp.
    auto* copy = Make<eMaterialTemplate>();
    copy->AssignCopy(t);
    // The source's stamp is 41. The copy starts from 0 instead of claiming that revision, while
    // the property count is copied.
    EXPECT_EQ(copy->m_nRevisionStamp, 0u);
    EXPECT_EQ(copy->m_nPropertyCount, 2);
    ASSERT_EQ(copy->m_properties.GetSize(), 2);
    EXPECT_NE(copy->m_properties[0], t->m_properties[0]);
    EXPECT_EQ(copy->m_properties[0]->GetOwner(), copy);
    EXPECT_NE(copy->m_renderState.Get(), t->m_renderState.Get());
    EXPECT_TRUE(copy->m_bEngineTime);
}

TEST_F(MaterialTest, MaterialTypesKeepOneFlagPerRenderPass)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        // -1 stands for no configuration at all, which is not the same as one with zero passes.
        int passes;
        bool ok;
        std::vector<bool> expected;
        uint32_t typeValue;
        bool typeFlag;
    };
    // The file holds three flags and the list takes the configured pass count: five passes add
    // false twice, two passes drop the third flag, and no configuration leaves the list empty. The
    // stored type value 7 is taken from version 3 on, the type flag from version 2 on; otherwise
    // they stay 3 and false, as in the refused version 5.
    const Case cases[] = {
        {"3 flags, 5 passes", 4, 5, true, {true, false, true, false, false}, 7, true},
        {"3 flags, 2 passes", 4, 2, true, {true, false}, 7, true},
        {"no configuration", 4, -1, true, {}, 7, true},
        {"version 3", 3, 3, true, {true, false, true}, 7, true},
        {"version 2", 2, 3, true, {true, false, true}, 3, true},
        {"version 1", 1, 3, true, {true, false, true}, 3, false},
        {"version 5", 5, 3, false, {}, 3, false},
    };
    for (const Case& c : cases)
    {
        if (c.passes >= 0)
            Passes(c.passes);
        ObjectFileWriter w;
        WriteMaterialTypeBlock(w, c.version, {true, false, true}).U32(kMarker);
        auto* type = Make<eMaterialType>();
        auto file = Open(w);
        EXPECT_EQ(type->Read(*file, &m_pool), c.ok) << c.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        // An ASSERT, because the loop below indexes the list by the expected size.
        ASSERT_EQ(type->m_renderPassFlags.GetSize(), static_cast<int>(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(type->m_renderPassFlags[static_cast<int>(i)], c.expected[i]) << c.name << " " << i;
        EXPECT_EQ(type->m_nTypeValue, c.typeValue) << c.name;
        EXPECT_EQ(type->m_bTypeFlag, c.typeFlag) << c.name;
        if (c.ok)
        {
            auto* copy = Make<eMaterialType>();
            copy->AssignCopy(type);
            EXPECT_EQ(copy->m_renderPassFlags.GetSize(), type->m_renderPassFlags.GetSize());
            EXPECT_EQ(copy->m_nTypeValue, c.typeValue);
        }
        // Done for each case, or the one without a configuration would still see the two passes of
        // the case before it.
        eRendererConfig::Uninitialize();
    }
}

TEST_F(MaterialTest, MaterialBlocks)
{
    auto oneColour = [](ObjectFileWriter& w) {
        w.U32(1);
        WriteProperty(w, eMaterialPropertyColor::Type()->GetTypeId(), 2, 0, [](ObjectFileWriter& o) { o.U32(7); });
    };
    struct Case
    {
        const char* name;
        uint32_t version;
        uint32_t platformFlags;
        bool ok;
        bool record;
    };
    // Versions 1 and 15 to 17 are accepted here, 0 and 18 refused. Version 17 alone creates the
    // platform record, and does so even when the flags are 0 and no record data follows.
    const Case cases[] = {
        {"version 17 with record data", 17, 0x30, true, true},
        {"version 17 without", 17, 0, true, true},
        {"version 16", 16, 0, true, false},
        {"version 15", 15, 0, true, false},
        {"version 1", 1, 0, true, false},
        {"version 18", 18, 0, false, false},
        {"version 0", 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        ObjectFileWriter w;
        WriteMaterialBlock(w, c.version, oneColour, c.platformFlags).U32(kMarker);
        auto* m = Make<eMaterial>();
        // A telltale value: a Reset without a template sets the stamp to 0, so a 3 that survives
        // means Read did not end in a Reset.
        m->m_nRevisionStamp = 3;
        auto file = Open(w);
        EXPECT_EQ(m->Read(*file, &m_pool), c.ok) << c.name;
        EXPECT_EQ(ReadMarker(*file), kMarker) << c.name;
        EXPECT_EQ(m->m_pPlatformData != nullptr, c.record) << c.name;
        if (c.ok)
        {
            EXPECT_STREQ(m->GetName(), "wall") << c.name;
        }
        if (c.version >= 16 && c.ok)
        {
            EXPECT_EQ(m->m_nRevisionStamp, 0u) << c.name << ": reset without a template";
            // The block did hold one colour property. It is dropped by the Reset, as there is no
            // template to match it against.
            EXPECT_EQ(m->m_properties.GetSize(), 0) << c.name;
            EXPECT_EQ(m->m_layerMaterials.GetSize(), 1) << c.name;
        }
        else
            EXPECT_EQ(m->m_nRevisionStamp, 3u) << c.name << ": not reset";
        if (c.record)
        {
            const eMaterial::ePlatformData& data = *m->m_pPlatformData;
            // With flags 0x30 the colours come from the file. With 0 they keep their defaults,
            // opaque white and an ambient colour of 0.
            EXPECT_EQ(data.m_nFlags, c.platformFlags) << c.name;
            EXPECT_EQ(data.m_color.GetARGB(), c.platformFlags ? 0x80FF0000u : 0xFFFFFFFFu) << c.name;
            EXPECT_EQ(data.m_ambientColor.GetARGB(), c.platformFlags ? 0x11223344u : 0u) << c.name;
            EXPECT_EQ(data.m_pTexCoordGen, nullptr) << c.name;
        }
    }
}

// A material answers from its own state if it has one, else from its template's, else with fixed
// values. Here these are cull flags 0x21, 0x6 and 0x1F, and pixel formats 2 for alpha test, 1 for
// no culling and 0 for neither.
TEST_F(MaterialTest, CullFlagsAndPixelFormatsComeFromTheAnsweringState)
{
    auto* t = Make<eMaterialTemplate>(true);
    t->m_renderState->m_nCullFlags = 0x6;
    t->m_renderState->m_nCullMode = eMaterialRenderState::kCullNone;
    auto* own = Make<eMaterial>();
    own->m_template = t;
    // Not reset before the first checks, so it answers with exactly the values set here and
    // nothing from the template.
    auto* state = new (&m_pool) eMaterialRenderState(own);
    state->m_nCullFlags = 0x21;
    state->m_nFlags = eMaterialRenderState::kFlagAlphaTest;
    own->m_renderState.Set(state);
    auto* inherits = Make<eMaterial>();
    inherits->m_template = t;
    auto* orphan = Make<eMaterial>();
    struct Case
    {
        const eMaterial* material;
        uint16_t cullFlags;
        int pixelFormat;
    };
    const Case cases[] = {{own, 0x21, 2}, {inherits, 0x6, 1}, {orphan, 0x1F, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.material->GetCullFlags(), c.cullFlags);
        EXPECT_EQ(c.material->GetPixelFormat(), c.pixelFormat);
    }
    // An own state with an empty mask answers the template's values once
    // reset.
    state->m_nOverrideMask = 0;
    // With mask 0 every group comes from the template: cull flags go from 0x21 to 0x6, and the
    // alpha test flag is lost, so the format drops from 2 to 1.
    own->Reset(&m_pool, false);
    EXPECT_EQ(own->GetCullFlags(), 0x6);
    EXPECT_EQ(own->GetPixelFormat(), 1);

    auto* registeredOwn = Make<eMaterial>(true);
    registeredOwn->m_template = t;
    auto* registeredOrphan = Make<eMaterial>(true);
    // Made without Make because the test deletes it itself; TearDown would delete it a second
    // time.
    auto* gone = new (&m_pool) eMaterial(nullptr);
    cManager::Add(gone);
    auto* set = Make<eMaterialSet>();
    EXPECT_EQ(set->GetCullFlags(), 0);
    set->m_materials.SetSize(3);
    set->m_materials[0] = registeredOwn;
    set->m_materials[1] = gone;
    set->m_materials[2] = registeredOrphan;
    delete gone;
    // The set combines the flags of the materials it can still resolve, and 0x6 | 0x1F is 0x1F.
    // The slot of the deleted material is passed over.
    EXPECT_EQ(set->GetCullFlags(), 0x6 | 0x1F);

    ObjectFileWriter w;
    WriteMaterialSetBlock(w, 1, 2).U32(kMarker);
    // A second block in the same file with a version that Read refuses. The marker between the two
    // shows that the first read stopped where this one begins.
    WriteMaterialSetBlock(w, 2, 2).U32(kMarker);
    auto file = Open(w);
    auto* read = Make<eMaterialSet>();
    EXPECT_TRUE(read->Read(*file, &m_pool));
    EXPECT_EQ(read->m_materials.GetSize(), 2);
    EXPECT_EQ(ReadMarker(*file), kMarker);
    EXPECT_FALSE(read->Read(*file, &m_pool));
    EXPECT_EQ(ReadMarker(*file), kMarker);
    auto* copy = Make<eMaterialSet>();
    copy->AssignCopy(set);
    EXPECT_EQ(copy->GetCullFlags(), set->GetCullFlags());
}

// The search wants the type itself, not one derived from it, and gives null when the material has
// no template, even if a matching property is in the list.
TEST_F(MaterialTest, TheDiffuseMapIsTheFirstExactTextureProperty)
{
    auto* t = Make<eMaterialTemplate>(true);
    auto* first = Make<eTextureMap>(true);
    auto* second = Make<eTextureMap>(true);
    auto* m = Make<eMaterial>();
    m->m_properties.SetSize(3);
    auto* derived = new (&m_pool) DerivedTextureProperty(m);
    // Has a texture that resolves, so it is the property's type and not an empty handle that rules
    // it out.
    derived->m_texture = first;
    m->m_properties.Set(0, derived);
    m->m_properties.Set(1, Property<eMaterialPropertyColor>(m, &m_pool, 1));
    auto* exact = Property<eMaterialPropertyTexture>(m, &m_pool, 2);
    exact->m_texture = second;
    m->m_properties.Set(2, exact);
    EXPECT_EQ(m->GetDiffuseMap(), nullptr) << "no template";
    m->m_template = t;
    // Slot 0 is passed over for its derived type and slot 1 for being a colour, so slot 2 supplies
    // the map.
    EXPECT_EQ(m->GetDiffuseMap(), second);
    m->m_properties.RemoveAt(2);
    EXPECT_EQ(m->GetDiffuseMap(), nullptr);

    // A copy takes the properties and everything else but the stamp.
    m->m_nRevisionStamp = 4;
    auto* copy = Make<eMaterial>();
    copy->AssignCopy(m);
    // The source has stamp 4; the copy starts from 0, so its next Reset compares its list with any
    // template whose stamp is not 0.
    EXPECT_EQ(copy->m_nRevisionStamp, 0u);
    EXPECT_EQ(copy->m_template.Get(), t);
    ASSERT_EQ(copy->m_properties.GetSize(), 2);
    // The copy keeps the derived type instead of falling back to the plain texture property.
    EXPECT_EQ(copy->m_properties[0]->GetType(), DerivedTextureProperty::Type());
    EXPECT_EQ(copy->m_properties[0]->GetOwner(), copy);
}
} // namespace eMaterialTestNs
