// Placed content: static instances (stored forms, geometry, scale, world
// procedures), lights (older stored forms, replication), prefab templates
// and prefabs (derived GUIDs, placement, Reset), prefab instance kinds, and
// the seeds of the placed-content fuzz target.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/geom/eStaticModel.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcStaticInstance.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/game/runtime/PlacedScene.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

#include <cstdio>
#include <functional>
#include <string>

namespace gcPlacedContentTestNs
{
using namespace PlacedScene;

// Gives the two halves of a GUID as sixteen upper-case hex digits, high half first. Both halves
// are padded with zeros, so the text has a fixed length and can be compared with a literal:
// cGUID(0, 0) gives sixteen zeros.
std::string GuidText(const cGUID& guid)
{
    // Two halves of eight digits and the closing zero need exactly 17 characters.
    char text[17];
    std::snprintf(text, sizeof text, "%08X%08X", guid.m_high, guid.m_low);
    return text;
}

// Builds a frame from a position and three axes. The default axes are the unrotated ones, so a
// call with only a position makes a pure translation. The axes are taken as given, neither
// normalised nor checked for being perpendicular, so a caller that turns a frame must pass a
// matching set.
mOCS Frame(mVec3 position, mVec3 right = mVec3(1, 0, 0), mVec3 forward = mVec3(0, 1, 0), mVec3 up = mVec3(0, 0, 1))
{
    mOCS f = mOCS::Identity();
    f.position = position;
    f.basis.right = right;
    f.basis.forward = forward;
    f.basis.up = up;
    return f;
}

class PlacedContentTest : public ObjectFileFixture
{
protected:
    // Checks the scene before each test. A fatal failure in SetUp keeps the test body from
    // running, so the bodies use the scene's mesh, model, kind, light and entity without checking
    // them for null.
    void SetUp() override
    {
        ASSERT_TRUE(m_scene.IsReady());
        ASSERT_NE(m_scene.mesh, nullptr);
        ASSERT_NE(m_scene.model, nullptr);
        ASSERT_NE(m_scene.kind, nullptr);
        ASSERT_NE(m_scene.light, nullptr);
        ASSERT_NE(m_scene.entity, nullptr);
    }

    // Makes a prefab under the given GUID and points it at the scene's template. It does not call
    // Reset, so a test can still change the template's entries before the objects are built. The
    // result is null if the scene could not make the prefab, which callers must check.
    gcPrefab* MakePrefab(const cGUID& guid)
    {
        gcPrefab* prefab = m_scene.Make<gcPrefab>(guid);
        if (prefab)
            prefab->SetTemplate(cHandleT<gcPrefabTemplate>(m_scene.prefabTemplate));
        return prefab;
    }

    // Declared before the world, so it is destroyed after it. Tests that put geometry into the
    // world call CleanGeomStateChangedList before they end.
    Scene m_scene;
    eWorld m_world;
};

// Pins the derivation to literal results. The other tests call DeriveGUID for their expected
// values, so they would still pass if the derivation changed; this one would fail. Objects are
// looked up by these GUIDs, so the same prefab and index must keep giving the same value.
TEST(PrefabGuids, DeriveFromThePrefabsGuidAndTheIndexOnly)
{
    struct Case
    {
        cGUID prefab;
        const char* slot0;
        const char* slot1;
    };
    for (const Case& c : {Case{cGUID(0, 0), "E9574F4E5208F10F", "8FBCB0D8E9574F4E"},
                          Case{cGUID(1, 2), "151BC0F6FEDE1487", "3A3ADF24E0F0C27E"}})
    {
        EXPECT_EQ(GuidText(gcPrefab::DeriveGUID(c.prefab, 0)), c.slot0);
        EXPECT_EQ(GuidText(gcPrefab::DeriveGUID(c.prefab, 1)), c.slot1);
    }
}

// Follows one prefab from Reset through AddToWorld to RemoveFromWorld. The scene's template has an
// entity, a static instance and a light in slots 0, 1 and 2, and the kind checks and casts rely on
// that order.
TEST_F(PlacedContentTest, ResetMakesOneObjectPerEntryWithDerivedGuidsOutsideTheWorld)
{
    const cGUID guid(0x1234, 0x5678);
    gcPrefab* prefab = MakePrefab(guid);
    ASSERT_NE(prefab, nullptr);
    prefab->Reset(&m_scene.pool, false);
    EXPECT_STREQ(prefab->GetName(), "Camp");
    // Fatal checks, because the loop below indexes the array up to 2.
    ASSERT_EQ(prefab->GetInstances().GetSize(), 3);
    ASSERT_EQ(prefab->GetEntries().GetSize(), 3);
    const cType* kinds[] = {gcEntityPrefabInstance::Type(), gcStaticInstancePrefabInstance::Type(),
                            gcLightInstancePrefabInstance::Type()};
    for (int i = 0; i < 3; ++i)
    {
        gcPrefabInstance* instance = prefab->GetInstances()[i];
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetType(), kinds[i]);
        ASSERT_NE(instance->GetInstance(), nullptr);
        EXPECT_EQ(instance->GetInstance()->GetGUID(), gcPrefab::DeriveGUID(guid, i));
        // The lookup uses the object's own type and the derived GUID, and must give back the very
        // object that the slot holds, not merely one with an equal GUID.
        EXPECT_EQ(cManager::Find(instance->GetInstance()->GetType(), gcPrefab::DeriveGUID(guid, i)),
                  instance->GetInstance())
            << "registered";
        // Only slot 0, the entity, counts as not static; the static instance and the light both
        // do.
        EXPECT_EQ(instance->IsStatic(), i != 0);
    }
    auto* entity = static_cast<gcEntityPrefabInstance*>(prefab->GetInstances()[0])->GetEntity();
    auto* statics = static_cast<gcStaticInstancePrefabInstance*>(prefab->GetInstances()[1])->GetStaticInstance();
    auto* light = static_cast<gcLightInstancePrefabInstance*>(prefab->GetInstances()[2])->GetLight();
    EXPECT_EQ(entity->GetWorld(), nullptr);
    EXPECT_EQ(entity->GetNetClientId(), 0);
    // rfind with start 0 can match only at the very beginning, so this tests for a prefix. The
    // name may go on after "Guard", unlike the static instance's name, which must match exactly.
    EXPECT_EQ(std::string(entity->GetName()).rfind("Guard", 0), 0u) << entity->GetName();
    ASSERT_NE(statics->GetGeom(), nullptr);
    EXPECT_TRUE(statics->GetGeom()->IsA(eStaticModel::Type()));
    EXPECT_EQ(statics->GetGeom()->GetWorld(), nullptr);
    EXPECT_FALSE(statics->IsInWorld());
    EXPECT_STREQ(statics->GetName(), "Crate");
    ASSERT_NE(light->GetLightGeom(), nullptr);
    EXPECT_TRUE(light->GetLightGeom()->IsA(PlacedLight::Type()));
    EXPECT_FALSE(light->IsActive());
    EXPECT_EQ(light->GetLightGeom()->GetWorld(), nullptr);

    // The world operations of the kinds.
    for (int i = 0; i < 3; ++i)
        prefab->GetInstances()[i]->AddToWorld(&m_world);
    EXPECT_EQ(entity->GetWorld(), &m_world);
    EXPECT_TRUE(statics->IsInWorld());
    EXPECT_TRUE(statics->GetGeom()->IsActive());
    EXPECT_TRUE(light->IsActive());
    EXPECT_TRUE(light->GetLightGeom()->IsActive());
    for (int i = 0; i < 3; ++i)
        prefab->GetInstances()[i]->RemoveFromWorld();
    // Removal differs by kind: the static instance and the light leave at once, while the entity
    // still points at the world afterwards.
    EXPECT_EQ(entity->GetWorld(), &m_world) << "entities leave with their region's pool";
    EXPECT_FALSE(statics->IsInWorld());
    EXPECT_FALSE(statics->GetGeom()->IsActive());
    EXPECT_FALSE(light->IsActive());
    m_world.CleanGeomStateChangedList();
}

// Checks that an object's frame is its entry's frame carried through the prefab's frame, first
// with a shift alone and then with a turn.
TEST_F(PlacedContentTest, EntriesArePlacedByThePrefabsFrame)
{
    // Set before Reset, so that the object is built from the moved entry. The offset lies along
    // the forward axis only, which makes a turn of the prefab easy to see in the result.
    m_scene.prefabTemplate->GetEntries()[1]->SetFrame(Frame(mVec3(0, 5, 0)));
    gcPrefab* prefab = MakePrefab(cGUID(7, 7));
    ASSERT_NE(prefab, nullptr);
    prefab->Reset(&m_scene.pool, false);
    eGeom* geom = static_cast<gcStaticInstancePrefabInstance*>(prefab->GetInstances()[1])->GetStaticInstance()->GetGeom();
    ASSERT_NE(geom, nullptr);

    prefab->SetLocalToWorld(Frame(mVec3(10, 0, 0)));
    // Without a turn the two positions just add up: (0, 5, 0) + (10, 0, 0) = (10, 5, 0).
    EXPECT_EQ(geom->GetUpdateLocalToWorld().position, mVec3(10, 5, 0));

    // A quarter turn about the up axis: right now points along +y and forward along -x.
    const mOCS turned = Frame(mVec3(10, 0, 0), mVec3(0, 1, 0), mVec3(-1, 0, 0), mVec3(0, 0, 1));
    prefab->SetLocalToWorld(turned);
    const mOCS& placed = geom->GetUpdateLocalToWorld();
    // The entry's offset is 5 along forward, which is now (-1, 0, 0), so it becomes (-5, 0, 0);
    // added to (10, 0, 0) this gives (5, 0, 0). Adding the positions without turning the offset
    // would give (10, 5, 0) again.
    EXPECT_EQ(placed.position, mVec3(5, 0, 0));
    // The entry itself is not turned, so the object takes over the prefab's axes unchanged.
    EXPECT_EQ(placed.basis.right, mVec3(0, 1, 0));
    EXPECT_EQ(placed.basis.forward, mVec3(-1, 0, 0));
    EXPECT_EQ(placed.basis.up, mVec3(0, 0, 1));
    // The second call replaces the prefab's frame; adding to the first one would give x = 20.
    EXPECT_EQ(prefab->GetLocalToWorld().position, mVec3(10, 0, 0));

    // The entity's model is placed the same way.
    eDynamicModel* model = static_cast<gcEntityPrefabInstance*>(prefab->GetInstances()[0])->GetEntity()->GetModel();
    ASSERT_NE(model, nullptr);
    // Slot 0 adds no offset of its own, so the model stands at the prefab's position.
    EXPECT_EQ(model->GetLocalToWorld().position, mVec3(10, 0, 0));
}

// Takes one prefab through repeated resets. For each slot the prefab's own entry comes first if
// its handle resolves, then the template's entry; an object is kept as long as that choice stays
// the same. The steps build on each other, so their order matters.
TEST_F(PlacedContentTest, ResetTwiceKeepsTheObjectsAndAnOwnEntryReplacesTheObject)
{
    const cGUID guid(0xAB, 0xCD);
    gcPrefab* prefab = MakePrefab(guid);
    ASSERT_NE(prefab, nullptr);
    prefab->Reset(&m_scene.pool, false);
    // Holds the objects of the first Reset, so that later checks can tell a kept object from a new
    // one with the same GUID.
    cObject* before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = prefab->GetInstances()[i]->GetInstance();
    prefab->Reset(&m_scene.pool, false);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(prefab->GetInstances()[i]->GetInstance(), before[i]) << i;
        EXPECT_EQ(before[i]->GetGUID(), gcPrefab::DeriveGUID(guid, i));
    }

    // An own entry that does not resolve falls back to the template entry.
    prefab->GetEntries()[0]->SetObject(cHandle());
    prefab->Reset(&m_scene.pool, false);
    EXPECT_EQ(prefab->GetInstances()[0]->GetInstance(), before[0]);

    // One that resolves replaces the object; the GUID stays the slot's.
    m_scene.prefabTemplate->GetEntries()[0]->SetFrame(Frame(mVec3(1, 2, 3)));
    // The model is a static model's template, so slot 0 changes from an entity to a static
    // instance. From here on before[0] is not used again, since the slot no longer holds that
    // object.
    prefab->GetEntries()[0]->SetObject(cHandle(m_scene.model));
    prefab->Reset(&m_scene.pool, false);
    gcPrefabInstance* replaced = prefab->GetInstances()[0];
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetType(), gcStaticInstancePrefabInstance::Type());
    EXPECT_EQ(replaced->GetInstance()->GetGUID(), gcPrefab::DeriveGUID(guid, 0));
    // The prefab's own frame was never set in this test, so the template entry's frame shows up
    // unchanged. The own entry was given an object but no frame, which proves that the position
    // comes from the template entry.
    EXPECT_EQ(static_cast<gcStaticInstancePrefabInstance*>(replaced)->GetStaticInstance()->GetGeom()
                  ->GetUpdateLocalToWorld()
                  .position,
              mVec3(1, 2, 3))
        << "at the template entry's frame";

    // A template that no longer resolves empties both arrays.
    prefab->SetTemplate(cHandleT<gcPrefabTemplate>());
    prefab->Reset(&m_scene.pool, false);
    EXPECT_EQ(prefab->GetInstances().GetSize(), 0);
    EXPECT_EQ(prefab->GetEntries().GetSize(), 0);
}

// Covers the two ways a slot can end up with nothing to place: a kind that is given another kind's
// template, and an entry whose object belongs to no kind at all.
TEST_F(PlacedContentTest, AKindRefusesATemplateOfAnotherKindAndPlacesNothingWithoutAnObject)
{
    struct Case
    {
        const cType* kind;
        cObject* wrong;
    };
    for (const Case& c : {Case{gcEntityPrefabInstance::Type(), m_scene.light},
                          Case{gcStaticInstancePrefabInstance::Type(), m_scene.entity},
                          Case{gcLightInstancePrefabInstance::Type(), m_scene.model}})
    {
        SCOPED_TRACE(c.kind->GetClassName());
        // Made directly from its type and not through a prefab, so the test owns it and deletes it
        // at the end of the pass.
        auto* instance = static_cast<gcPrefabInstance*>(c.kind->New(&m_scene.pool, nullptr));
        ASSERT_NE(instance, nullptr);
        EXPECT_FALSE(instance->Create(cHandle(c.wrong), nullptr, cGUID(1, 1)));
        EXPECT_EQ(instance->GetInstance(), nullptr);
        // A refused template is not kept either, so the instance looks as it did before Create.
        EXPECT_TRUE(instance->GetTemplate().IsEmpty());
        // With no object the radius is -1, which sets "no volume" apart from a real volume of
        // radius 0.
        EXPECT_EQ(instance->GetWorldVolume().radius, -1.0f);
        // Neither this call nor the next has a result to check. They must simply do nothing when
        // the instance has no object; touching the missing object would crash the test.
        instance->SetActive(true);
        instance->SetLocalToWorld(Frame(mVec3(1, 1, 1)));
        delete instance;
    }
    // A template entry of no placeable kind leaves its slot null.
    m_scene.prefabTemplate->GetEntries()[2]->SetObject(cHandle(m_scene.mesh));
    gcPrefab* prefab = MakePrefab(cGUID(3, 3));
    ASSERT_NE(prefab, nullptr);
    prefab->Reset(&m_scene.pool, false);
    // The slot stays in the array as null and is not dropped. Slot numbers feed the derived GUIDs,
    // so closing the gap would give later objects other GUIDs.
    EXPECT_EQ(prefab->GetInstances()[2], nullptr);
    // Placing the prefab walks its slots, so it has to step over the null one.
    prefab->SetLocalToWorld(Frame(mVec3(2, 0, 0)));
}

// The light pointer is fetched once and read again after the second Reset. The test therefore also
// relies on Reset keeping the object and only passing the entry's changed flag on to it.
TEST_F(PlacedContentTest, LightKindTakesTheEntrysScriptControlAgainOnReset)
{
    gcPrefabEntry* entry = m_scene.prefabTemplate->GetEntries()[2];
    gcPrefab* prefab = MakePrefab(cGUID(4, 4));
    ASSERT_NE(prefab, nullptr);
    prefab->Reset(&m_scene.pool, false);
    gcLightInstance* light = static_cast<gcLightInstancePrefabInstance*>(prefab->GetInstances()[2])->GetLight();
    EXPECT_FALSE(light->GetScriptControl());
    entry->SetScriptControl(true);
    prefab->Reset(&m_scene.pool, false);
    EXPECT_TRUE(light->GetScriptControl());
    EXPECT_STREQ(light->GetName(), "Lamp Kind") << "named after its light kind template";
}

// Version 1 gives no masks, version 2 the entity mask only, versions 3 and 4 both, and version 5
// is refused. The writer is handed both masks each time, so the zeros in the table show what a
// version leaves out.
TEST_F(PlacedContentTest, PrefabsReadEveryVersion)
{
    struct Case
    {
        uint32_t version;
        uint32_t entityMask;
        uint32_t lightMask;
        bool ok;
    };
    const mOCS frame = Frame(mVec3(4, 5, 6), mVec3(0, 1, 0), mVec3(-1, 0, 0));
    for (const Case& c : {Case{1, 0, 0, true}, Case{2, 0x11, 0, true}, Case{3, 0x11, 0x22, true},
                          Case{4, 0x11, 0x22, true}, Case{5, 0, 0, false}})
    {
        SCOPED_TRACE(c.version);
        ObjectFileWriter w;
        PrefabBlock(w, c.version, kPrefabTemplateGuid, {Entry{kStaticModelTemplateId, kModelGuid}}, frame, 0x11,
                    0x22);
        // A marker right behind the block. Reading it back proves that Read stopped exactly at the
        // block's end, also for the refused version; otherwise whatever follows in a file would be
        // read from the wrong place.
        w.U32(0x5AFE0000);
        auto file = Open(w);
        // The version is part of the GUID, so each pass makes a prefab under a GUID of its own.
        gcPrefab* prefab = m_scene.Make<gcPrefab>(cGUID(0x77, c.version));
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(prefab->Read(*file, &m_scene.pool), c.ok);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        if (!c.ok)
            continue;
        EXPECT_EQ(prefab->GetEntityMask(), c.entityMask);
        EXPECT_EQ(prefab->GetLightMask(), c.lightMask);
        EXPECT_EQ(prefab->GetLocalToWorld(), frame);
        // The file stores a single own entry, yet there are three slots, because the template sets
        // the count. No Reset is called here, so Read itself must already have built the objects.
        ASSERT_EQ(prefab->GetInstances().GetSize(), 3);
        // In the template slot 0 is an entity; finding a static instance shows that the stored own
        // entry won.
        EXPECT_EQ(prefab->GetInstances()[0]->GetType(), gcStaticInstancePrefabInstance::Type())
            << "the own entry's object";
    }
}

// Reads a template and then a lone entry of version 1 from the same file, in the order in which
// they were written.
TEST_F(PlacedContentTest, PrefabTemplatesAndEntriesRead)
{
    ObjectFileWriter w;
    const mOCS frame = Frame(mVec3(1, 2, 3), mVec3(0, 0, 1), mVec3(0, 1, 0), mVec3(-1, 0, 0));
    // The second entry is written as absent. It must come back as null at index 1, so that the
    // size stays 2 and later entries would keep their index.
    PrefabTemplateBlock(w, {Entry{0x7E5C0002, kKindGuid, frame, true}, Entry{0, cGUID(), frame, false, false}});
    w.U32(0x5AFE0000);
    // The flag is passed as true on purpose: reading false from version 1 then cannot be mistaken
    // for a stored false.
    EntryBlock(w, 1, 0x1553E3, kLightGuid, frame, true);
    auto file = Open(w);
    gcPrefabTemplate* prefabTemplate = m_scene.Make<gcPrefabTemplate>(cGUID(0x88, 1));
    ASSERT_NE(prefabTemplate, nullptr);
    ASSERT_TRUE(prefabTemplate->Read(*file, &m_scene.pool));
    EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
    ASSERT_EQ(prefabTemplate->GetEntries().GetSize(), 2);
    const gcPrefabEntry* entry = prefabTemplate->GetEntries()[0];
    EXPECT_EQ(entry->GetObject().Get(), m_scene.kind);
    EXPECT_TRUE(entry->GetScriptControl());
    EXPECT_EQ(entry->GetFrame(), frame);
    EXPECT_EQ(prefabTemplate->GetEntries()[1], nullptr);

    gcPrefabEntry old;
    EXPECT_TRUE(old.Read(*file, &m_scene.pool));
    EXPECT_FALSE(old.GetScriptControl()) << "version 1 stores no flag";
    EXPECT_EQ(old.GetObject().Get(), m_scene.light);
    gcPrefabEntry copy;
    // The source entry has script control set, so a false in the copy shows that the flag was left
    // out while the frame came across.
    copy.AssignCopy(entry);
    EXPECT_FALSE(copy.GetScriptControl()) << "the flag is not copied";
    EXPECT_EQ(copy.GetFrame(), frame);
}

using StaticInstanceTest = PlacedContentTest;
// The alias runs these tests on the same fixture under a suite name of their own. Versions 9 to 11
// are accepted, while 8 and 12, just outside that range, are refused but still skipped to their
// end.
TEST_F(StaticInstanceTest, ReadsVersionsNineToElevenAndPassesOverAStaleTemplatesGeometry)
{
    struct Case
    {
        uint32_t version;
        cGUID modelTemplate;
        float scale;
        bool ok;
        float geomScale; // 0: no geometry
    };
    // A scale of 0 or below reaches the geometry as 0.00001, so it never collapses or turns inside
    // out. The instance keeps the number as stored: with -3 in the file, GetScale gives -3 and the
    // geometry's scale is 0.00001.
    const Case cases[] = {
        {9, kModelGuid, 2.0f, true, 2.0f},
        {10, kModelGuid, 0.0f, true, 0.00001f},
        {11, kModelGuid, -3.0f, true, 0.00001f},
        {11, kMissingGuid, 1.5f, true, 0.0f},
        {12, kModelGuid, 1.0f, false, 0.0f},
        {8, kModelGuid, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.scale);
        ObjectFileWriter w;
        StaticInstanceBlock(w, c.version, c.modelTemplate, c.scale);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        auto* instance = m_scene.Make<gcStaticInstance>(cGUID(0x99, c.version));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->Read(*file, &m_scene.pool), c.ok);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u) << "the reader ends at its block's end";
        if (!c.ok)
            continue;
        EXPECT_EQ(instance->GetScale(), c.scale) << "read after the geometry's block";
        // A geomScale of 0 marks the row whose template is missing. Geometry is still there, but
        // its scale, flags and name are not checked.
        if (c.geomScale == 0.0f)
        {
            // Made from its stored type, but it never had a template.
            ASSERT_NE(instance->GetGeom(), nullptr);
            EXPECT_EQ(instance->GetGeom()->GetTemplate(), nullptr);
            continue;
        }
        ASSERT_NE(instance->GetGeom(), nullptr);
        EXPECT_EQ(instance->GetGeom()->GetScale(), c.geomScale);
        // Masking and comparing with the whole constant requires all of its bits to be set, where
        // a test against zero would accept one of several.
        EXPECT_EQ(instance->GetGeom()->GetGeomFlags() & eGeom::kFlagScaleAxes, eGeom::kFlagScaleAxes);
        EXPECT_STREQ(instance->GetName(), "Crate");
    }
}

// Follows one instance through add, add again, reset, remove and the loss of its template. The
// geom pointer is fetched once and used until the last step, which relies on the middle reset
// keeping the geometry.
TEST_F(StaticInstanceTest, AddingTwiceAddsTheGeometryOnceAndResetKeepsItsFrame)
{
    auto* instance = m_scene.Make<gcStaticInstance>(cGUID(0x9A, 1));
    ASSERT_NE(instance, nullptr);
    instance->SetTemplate(cHandleT<eGeomTemplate>(m_scene.model));
    instance->Reset(&m_scene.pool, false);
    eGeom* geom = instance->GetGeom();
    ASSERT_NE(geom, nullptr);
    geom->ApplyLocalToWorld(Frame(mVec3(3, 2, 1)));

    instance->AddToWorld(&m_world);
    EXPECT_EQ(geom->GetWorld(), &m_world);
    EXPECT_TRUE(geom->IsInStateChangedList());
    // Takes the geometry off the list by hand. Otherwise it would still be there from the first
    // add, and a second listing could not be noticed.
    geom->RemoveFromStateChangedList();
    instance->AddToWorld(&m_world);
    EXPECT_FALSE(geom->IsInStateChangedList()) << "not added again";
    EXPECT_TRUE(geom->IsActive());

    // A template without a name names the instance "( Unnamed )"; the
    // geometry keeps its frame through the reset.
    m_scene.model->SetName("");
    instance->Reset(&m_scene.pool, false);
    EXPECT_STREQ(instance->GetName(), "( Unnamed )");
    EXPECT_EQ(instance->GetGeom()->GetUpdateLocalToWorld().position, mVec3(3, 2, 1));

    instance->RemoveFromWorld();
    EXPECT_FALSE(instance->IsInWorld());
    EXPECT_FALSE(geom->IsActive());
    // Removal is marked by a flag on the geometry; the object itself still exists, as these reads
    // need.
    EXPECT_NE(geom->GetGeomFlags() & eGeom::kFlagRemove, 0u);
    m_world.CleanGeomStateChangedList();

    // A template that no longer resolves deletes the geometry.
    instance->SetTemplate(cHandleT<eGeomTemplate>());
    // The world's list is cleaned before this reset, while the geometry still exists. After it
    // geom points to a deleted object and must not be used.
    instance->Reset(&m_scene.pool, false);
    EXPECT_EQ(instance->GetGeom(), nullptr);
}

using LightInstanceTest = PlacedContentTest;

// The colour and the nine light words of stored settings, as stored.
std::array<uint32_t, 10> SettingWords(const eLightInstance::eSettings& s)
{
    const float words[9] = {s.m_fIntensity,    s.m_fRadius,        s.m_fFalloff,
                            s.m_fSecondColorScale, s.m_fSecondRadius, s.m_fSecondFalloff,
                            s.m_fSpotWidth,    s.m_fSpotHeight,    s.m_fSpotAngle};
    std::array<uint32_t, 10> out{};
    out[0] = s.m_color.GetARGB();
    for (size_t i = 0; i < 9; ++i)
        out[i + 1] = std::bit_cast<uint32_t>(words[i]);
    return out;
}

TEST_F(LightInstanceTest, ReadsEveryOlderFormFieldByField)
{
    const Light stored;
    // Settings as constructed, used as the expected value for each field that a version does not
    // store.
    const eLightInstance::eSettings built;
    // What each version holds: word 1, mask and on, script control, word 2,
    // the settings present, flag 2, flag 3, words 3 and 4.
    struct Case
    {
        uint32_t version;
        bool word1, maskOn, script;
        uint32_t word2;
        int settingsMask; // bit i: setting i+1 stored
        bool flag2, flag3, words34;
    };
    // Bit i of settingsMask belongs to index i of SettingWords. 0x387 has bits 0, 1, 2, 7, 8 and 9
    // set: version 4 stores the colour, intensity, radius and the three spot values, while the
    // falloff and the second group keep their defaults. 0x3FF is all ten. The word2 column is the
    // expected result itself, not a mark for whether it is stored.
    const Case cases[] = {
        {1, false, false, false, 0, 0, false, false, false},
        {4, false, true, true, 0, 0x387, true, false, false},
        {10, false, true, true, 1, 0x3FF, true, true, true},
        {12, true, true, true, 0x202, 0x3FF, true, true, true},
        {13, true, true, true, 0x202, 0x3FF, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Each pass starts from the same stored values and changes only the version, so
        // differences between passes come from the form alone.
        Light l = stored;
        l.version = c.version;
        ObjectFileWriter w;
        LightBlock(w, l);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        auto* light = static_cast<gcLightInstance*>(gcLightInstance::New(&m_scene.pool, nullptr));
        ASSERT_NE(light, nullptr);
        ASSERT_TRUE(light->Read(*file, &m_scene.pool));
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        const eLightInstance::eSettings& s = light->GetSettings();
        EXPECT_EQ(s.m_nLightMode, c.word1 ? int32_t(l.word1) : built.m_nLightMode);
        EXPECT_EQ(s.m_nLightOpMask, c.maskOn ? l.mask : built.m_nLightOpMask);
        EXPECT_EQ(s.m_bStartsActive, c.maskOn ? l.initiallyOn : built.m_bStartsActive);
        EXPECT_EQ(s.m_bScriptControlled, c.script ? l.scriptControl : built.m_bScriptControlled);
        EXPECT_EQ(uint32_t(s.m_nMaterialLayer), c.word2);
        const std::array<uint32_t, 10> read = SettingWords(s);
        const std::array<uint32_t, 10> defaults = SettingWords(built);
        for (int i = 0; i < 10; ++i)
        {
            // With 0x387 and i = 3 the shifted bit is 0, so the default falloff is expected; with
            // i = 7 it is 1, so the stored spot width is.
            const uint32_t expected = (c.settingsMask >> i) & 1 ? l.settings[i] : defaults[size_t(i)];
            EXPECT_EQ(read[size_t(i)], expected) << "setting " << i + 1;
        }
        // A light of mode 2 (the default) is drawn without specular.
        const bool noSpecular = (c.flag2 ? l.flag2 : built.m_bNoSpecular) || s.m_nLightMode == 2;
        EXPECT_EQ(s.m_bNoSpecular, noSpecular);
        EXPECT_EQ(s.m_bRandomGraphStart, c.flag3 ? l.flag3 : built.m_bRandomGraphStart);
        // Older forms must give a projection of exactly 1, which is written out here and not taken
        // from the default settings.
        EXPECT_EQ(std::bit_cast<uint32_t>(s.m_fProjectionX), c.words34 ? l.word3 : std::bit_cast<uint32_t>(1.0f));
        EXPECT_EQ(std::bit_cast<uint32_t>(s.m_fProjectionY), c.words34 ? l.word4 : std::bit_cast<uint32_t>(1.0f));
        ASSERT_NE(light->GetLightGeom(), nullptr);
        EXPECT_TRUE(light->GetLightGeom()->IsA(PlacedLight::Type()));
        delete light;
    }
}

// A missing kind is no error: Read succeeds, passes over the stored light and leaves none behind.
// A version outside 1 to 13 is an error, tested with 0 and 14, the nearest values on either side.
TEST_F(LightInstanceTest, AStaleKindPassesOverTheGeometryAndBadVersionsFail)
{
    for (uint32_t version : {3u, 13u})
    {
        Light l;
        l.version = version;
        l.kind = kMissingGuid;
        ObjectFileWriter w;
        LightBlock(w, l);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        gcLightInstance light;
        EXPECT_TRUE(light.Read(*file, &m_scene.pool));
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        EXPECT_EQ(light.GetLightGeom(), nullptr);
    }
    for (uint32_t version : {0u, 14u})
    {
        ObjectFileWriter w;
        // One word of content is enough, since the version is refused; the reader must still skip
        // that word to reach the marker.
        w.BeginBlock(version).U32(1).EndBlock().U32(0x5AFE0000);
        auto file = Open(w);
        gcLightInstance light;
        EXPECT_FALSE(light.Read(*file, &m_scene.pool));
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
    }
}

// A stored light of a class that is no light is passed over by its block's
// end, never read as one; the reset then builds the kind's own light.
TEST_F(LightInstanceTest, AStoredRecordThatIsNoLightLeavesTheInstanceWithoutOne)
{
    for (uint32_t version : {12u, 13u})
    {
        SCOPED_TRACE(version);
        Light l;
        l.version = version;
        l.geometryType = eStaticModel::Type()->GetTypeId(); // a geom, not a light
        ObjectFileWriter w;
        LightBlock(w, l);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        gcLightInstance light;
        EXPECT_TRUE(light.Read(*file, &m_scene.pool));
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        ASSERT_NE(light.GetLightGeom(), nullptr);
        // Compares the exact type. The stored type was a static model's, so this light can only
        // have come from the kind.
        EXPECT_EQ(light.GetLightGeom()->GetType(), PlacedLight::Type());
    }
}

// Writes a light in a known state, checks the first bits of the output by hand, then reads the
// whole into a second light. It runs for on and for off, so a bit stuck at either value fails one
// pass.
TEST_F(LightInstanceTest, ReplicationWritesTheOnBitThenTheCheckByteAndRoundTrips)
{
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        gcLightInstance light;
        light.SetKindTemplate(cHandleT<eGeomTemplate>(m_scene.kind));
        light.GetSettings().m_nLightMode = 0;
        light.Reset(&m_scene.pool, false);
        ASSERT_NE(light.GetLight(), nullptr);
        light.GetLight()->SetColor(eColor(0x80402010u), {}, 1.0f, false, cTimeValue());
        // Read after SetColor, so it is the value that the written state carries and that the copy
        // must show after reading.
        const unsigned counter = light.GetLight()->GetSettingsCounter();
        light.SetWorld(&m_world);
        light.Activate(on);

        uint8_t bytes[256] = {};
        cOutStream out(bytes, sizeof bytes);
        // Changes what goes into the stream, so the reader below needs the same setting; otherwise
        // it would lose its place after the first field.
        out.checkBytes = true;
        gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
        light.Replicate(&writer);
        ASSERT_FALSE(out.HasBufferOverflowed());

        // What the visitor writes before a group's fields, then the on bit
        // and its check byte (the light's own state follows).
        uint8_t scratch[16] = {};
        cOutStream prefix(scratch, sizeof scratch);
        prefix.checkBytes = true;
        gcReplicationGroup group;
        gcReplicationVisitor measure(gcReplicationVisitor::kMemCardWrite, &prefix);
        // Writes only the start of a group into a second stream to find its length. Measuring it
        // keeps the test free of a fixed number that would break if the group's header changed.
        // The offset must be taken before EndWrite, or it might count more than the start.
        ASSERT_NE(measure.BeginWrite(&group, 30), nullptr);
        const int prefixBits = prefix.GetCurrentOffset();
        measure.EndWrite();
        cInStream raw(bytes, out.NumBytesWritten());
        // Skips bit by bit, because the measured length need not be a whole number of bytes.
        for (int i = 0; i < prefixBits; ++i)
        {
            bool skipped = false;
            raw.Read(skipped);
        }
        // Starts as the opposite of the expected value, so a read that leaves it untouched fails.
        bool bit = !on;
        unsigned check = 0;
        raw.Read(bit);
        EXPECT_EQ(bit, on);
        raw.Read(check, 8, false);
        EXPECT_EQ(check, 0xBBu);

        // Set up with the same kind and mode as the first light before its Reset, so both have the
        // same sort of light to write from and read into.
        gcLightInstance copy;
        copy.SetKindTemplate(cHandleT<eGeomTemplate>(m_scene.kind));
        copy.GetSettings().m_nLightMode = 0;
        copy.Reset(&m_scene.pool, false);
        copy.SetWorld(&m_world);
        // Starts in the opposite state, so the copy can only match the first light if the stream
        // really switched it.
        copy.Activate(!on);
        cInStream in(bytes, out.NumBytesWritten());
        in.checkBytes = true;
        gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
        copy.Replicate(&reader);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(copy.IsActive(), on);
        EXPECT_EQ(copy.GetLightGeom()->IsActive(), on);
        EXPECT_EQ(copy.GetLight()->GetSettingsCounter(), counter);
        EXPECT_EQ(copy.GetLight()->GetColorSetting(0).m_color, eColor(0x80402010u));
        // Both lights are local to this pass while the world lives on, so they are switched off
        // and the world's list is cleaned before they are destroyed.
        light.Activate(false);
        copy.Activate(false);
        m_world.CleanGeomStateChangedList();
    }
}

// The seeds of fuzz_placed_content: a selector byte (0 static instance, 1
// light, 2 prefab entry, 3 prefab template, 4 prefab, 5 prefab instance),
// then the object file.
TEST(PlacedContentFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_placed_content";
    const mOCS frame = Frame(mVec3(1, 2, 3));
    // The lambdas capture the loop's version by reference; this works because each seed is built
    // and handed over within the same pass.
    for (uint32_t version : {9u, 10u, 11u})
        CheckOrWriteSeed(dir / ("static_v" + std::to_string(version)), SelectorSeed(0, [&](ObjectFileWriter& w) {
                             StaticInstanceBlock(w, version, kModelGuid, 2.0f);
                         }));
    CheckOrWriteSeed(dir / "static_stale", SelectorSeed(0, [&](ObjectFileWriter& w) {
                         StaticInstanceBlock(w, 11, kMissingGuid, 2.0f);
                     }));
    // The same five versions as in the table of older light forms, so each set of stored fields
    // checked there has a seed.
    for (uint32_t version : {1u, 4u, 10u, 12u, 13u})
        CheckOrWriteSeed(dir / ("light_v" + std::to_string(version)), SelectorSeed(1, [&](ObjectFileWriter& w) {
                             Light l;
                             l.version = version;
                             LightBlock(w, l);
                         }));
    // Version 2 is used because it carries the script control flag, which version 1 does not
    // store.
    CheckOrWriteSeed(dir / "entry_v2", SelectorSeed(2, [&](ObjectFileWriter& w) {
                         EntryBlock(w, 2, 0x1E, kModelGuid, frame, true);
                     }));
    // One present and one absent entry, so the seed covers both ways an entry can be stored.
    CheckOrWriteSeed(dir / "template", SelectorSeed(3, [&](ObjectFileWriter& w) {
                         PrefabTemplateBlock(w, {Entry{0x1E, kModelGuid, frame}, Entry{0, cGUID(), frame, false, false}});
                     }));
    // The oldest and the newest accepted form: version 1 without masks and version 4 with both.
    for (uint32_t version : {1u, 4u})
        CheckOrWriteSeed(dir / ("prefab_v" + std::to_string(version)), SelectorSeed(4, [&](ObjectFileWriter& w) {
                             PrefabBlock(w, version, kPrefabTemplateGuid, {Entry{0x1553E3, kLightGuid}}, frame, 1, 2);
                         }));
    for (uint32_t version : {3u, 4u})
        CheckOrWriteSeed(dir / ("instance_v" + std::to_string(version)), SelectorSeed(5, [&](ObjectFileWriter& w) {
                             PrefabInstanceBlock(w, version, kModelGuid);
                         }));
}
} // namespace gcPlacedContentTestNs
