/*
 * Gives tests a live set of templates and the stored bytes of content that refers to them. Scene
 * builds a region in its own pool, replaces the region's groups with ones for the test types, then
 * makes its templates under fixed GUIDs and links them. The free functions write blocks into an
 * ObjectFileWriter and by default name those same GUIDs and type ids, so the Scene must stand
 * before such bytes are read against it. Small writers such as Ref, Frame and EntryBlock are
 * nested inside the larger ones, and a version argument decides which fields go out.
 */
#pragma once
// A region in a pool whose factory finds the templates that placed content
// names: a static-model template of a mesh baked per instance, a light kind
// (making PlacedLight geometries) with a light template of that kind, an
// entity template and a prefab template of one entry of each. Also writers
// of the stored forms of static instances, lights, prefab entries, prefab
// templates and prefabs. Defines test types: include it in one file of an
// executable only.
#include "core/cGroup.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/geom/eLight.h"
#include "tests/engine/geom/TestLight.h"
#include "engine/geom/eLightTemplate.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcEntityTemplateGroup.h"
#include "game/runtime/gcPrefabTemplate.h"
#include "game/runtime/gcRegion.h"
#include "game/script/gcGroupT.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PlacedScene
{
// A light kind's light.
class PlacedLight : public TestLightBase
{
    C_REFLECTED_CLASS(PlacedLight, eLight)
public:
    explicit PlacedLight(cBase* owner = nullptr) : TestLightBase(owner) {}
};

class PlacedLightKind : public eGeomTemplate
{
    C_REFLECTED_CLASS(PlacedLightKind, eGeomTemplate)
public:
    explicit PlacedLightKind(cBase* owner = nullptr) : eGeomTemplate(owner) {}
    // Ties the kind to its light class: the answer is PlacedLight, the same class whose type id
    // LightGeom stores by default.
    const cType* GetInstanceType() const override { return PlacedLight::Type(); }
};

// Adds nothing to eMesh but a registered type with a New function, which lets Scene::Make create a
// mesh through a group.
class PlacedMesh : public eMesh
{
    C_REFLECTED_CLASS(PlacedMesh, eMesh)
public:
    explicit PlacedMesh(cBase* owner = nullptr) : eMesh(owner) {}
};

class PlacedTemplateGroup : public gcGroupT<eGeomTemplate>
{
    C_REFLECTED_CLASS(PlacedTemplateGroup, gcGroupT<eGeomTemplate>)
public:
    using gcGroupT::gcGroupT;
};

class PlacedMeshGroup : public gcGroupT<eMesh>
{
    C_REFLECTED_CLASS(PlacedMeshGroup, gcGroupT<eMesh>)
public:
    using gcGroupT::gcGroupT;
};
} // namespace PlacedScene

// The ids given here are repeated as plain numbers further down: 0x7E5C0001 in Light::geometryType
// and LightGeom, 0x7E5C0002 in the kind references of both light blocks. Change them together, or
// the written lights name types that are not registered.
C_REFLECTED_TYPE(PlacedScene::PlacedLight, "Placed Light", 0x7E5C0001, &PlacedScene::PlacedLight::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(PlacedScene::PlacedLightKind, "Placed Light Kind", 0x7E5C0002, &PlacedScene::PlacedLightKind::New,
                 nullptr, nullptr, 0)
C_REFLECTED_TYPE(PlacedScene::PlacedMesh, "Placed Mesh", 0x7E5C0005, &PlacedScene::PlacedMesh::New, nullptr, nullptr,
                 0)
C_REFLECTED_TYPE(PlacedScene::PlacedTemplateGroup, nullptr, 0x7E5C0003, &PlacedScene::PlacedTemplateGroup::New,
                 nullptr, nullptr, cType::kOnDemandGroup)
C_REFLECTED_TYPE(PlacedScene::PlacedMeshGroup, nullptr, 0x7E5C0004, &PlacedScene::PlacedMeshGroup::New, nullptr,
                 nullptr, cType::kOnDemandGroup)

namespace PlacedScene
{
constexpr cGUID kModelGuid{0x5701, 1};
constexpr cGUID kMeshGuid{0x5701, 2};
constexpr cGUID kKindGuid{0x5701, 3};
constexpr cGUID kLightGuid{0x5701, 4};
constexpr cGUID kEntityGuid{0x5701, 5};
constexpr cGUID kPrefabTemplateGuid{0x5701, 6};
// Scene makes no object under this GUID, so a reference to it is well formed but has no target in
// the scene.
constexpr cGUID kMissingGuid{0x5701, 0xDEAD};
constexpr uint32_t kMeshId = 0x3E5A;
constexpr uint32_t kStaticModelTemplateId = 0x1E;
constexpr uint32_t kStaticModelId = 0x1D;
// Stands where a sub-object's type id would, and no block follows it.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Callback for CreateGroups: it fills the caller's array from index 0 and returns how many slots
// it used. The number returned must follow the list when a group is added.
inline int AddPlacedGroups(const cType** list)
{
    list[0] = PlacedTemplateGroup::Type();
    list[1] = PlacedMeshGroup::Type();
    list[2] = gcEntityTemplateGroup::Type();
    list[3] = gcPrefabTemplateGroup::Type();
    return 4;
}

class Scene
{
public:
    // The default pool is 2u << 20, that is 2,097,152 bytes. A failed allocation ends the
    // constructor early, before the templates are linked and before the prefab template gets its
    // entries.
    explicit Scene(unsigned poolSize = 2u << 20) : pool("placed content", poolSize, 0)
    {
        region = static_cast<gcRegion*>(gcRegion::New(&pool, nullptr));
        if (!region)
            return;
        // The groups the region came with are dropped before the new set is made. This has to
        // precede the first Make, which looks up a group by type and gives null when there is
        // none.
        region->DeleteGroups();
        region->CreateGroups(true, false, false, &AddPlacedGroups);
        mesh = Make<PlacedMesh>(kMeshGuid);
        model = Make<eStaticModelTemplate>(kModelGuid);
        kind = Make<PlacedLightKind>(kKindGuid);
        light = Make<eLightTemplate>(kLightGuid);
        entity = Make<gcEntityTemplate>(kEntityGuid);
        prefabTemplate = Make<gcPrefabTemplate>(kPrefabTemplateGuid);
        if (!mesh || !model || !kind || !light || !entity || !prefabTemplate)
            return;
        mesh->SetBakeMode(eMesh::kBakedPerInstance);
        mesh->SetMeshId(kMeshId);
        model->SetMesh(cHandleT<eMesh>(mesh));
        model->SetName("Crate");
        light->SetKindTemplate(cHandleT<eGeomTemplate>(kind));
        light->SetName("Lamp");
        kind->SetName("Lamp Kind");
        entity->SetName("Guard");
        prefabTemplate->SetName("Camp");
        // The prefab template ends up with three entries in this order: 0 the entity, 1 the static
        // model, 2 the light. The casts give the list one element type. The mesh and the light
        // kind get no entry; they are reached through the model and the light.
        for (cObject* placed : {static_cast<cObject*>(entity), static_cast<cObject*>(model),
                                static_cast<cObject*>(light)})
            AddEntry(cHandle(placed), mOCS::Identity());
    }
    // The region was allocated from pool, so it has to go while the pool still stands. The
    // destructor body runs before members are destroyed, which gives that order. Copying is
    // disabled because two Scenes would delete the same region.
    ~Scene() { delete region; }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool IsReady() const { return region && prefabTemplate; }

    // Creates an object of T in the region's group for that type, with its memory from pool. Null
    // means that no group takes the type or that the creation failed.
    template <class T>
    T* Make(const cGUID& guid)
    {
        cGroup* group = region->FindGroup(T::Type());
        return group ? static_cast<T*>(group->CreateObject(T::Type(), guid, &pool, false, false)) : nullptr;
    }

    // Appends at the end of the prefab template's list, so entries keep the order of the calls.
    // The entry's memory comes from pool and its owner is the prefab template, which must
    // therefore exist already.
    gcPrefabEntry* AddEntry(const cHandle& object, const mOCS& frame, bool scriptControl = false)
    {
        cBaseArrayT<gcPrefabEntry>& entries = prefabTemplate->GetEntries();
        auto* entry = static_cast<gcPrefabEntry*>(gcPrefabEntry::New(&pool, prefabTemplate));
        if (!entry || !entries.InsertAt(entries.GetSize(), entry))
            return nullptr;
        entry->SetObject(object);
        entry->SetFrame(frame);
        entry->SetScriptControl(scriptControl);
        return entry;
    }

    cDynamicMemPool pool;
    gcRegion* region = nullptr;
    eMesh* mesh = nullptr;
    eStaticModelTemplate* model = nullptr;
    PlacedLightKind* kind = nullptr;
    eLightTemplate* light = nullptr;
    gcEntityTemplate* entity = nullptr;
    gcPrefabTemplate* prefabTemplate = nullptr;
};

// A reference to an object of the scene (or to none for an invalid GUID).
inline void Ref(ObjectFileWriter& w, uint32_t typeId, const cGUID& guid)
{
    // An invalid GUID still writes a handle, so the fields after it keep their place. The type id
    // is ignored in that case, which is why callers pass 0 along with an empty cGUID.
    if (guid.IsValid())
        StoredWriter::Reference(w, typeId, guid, false);
    else
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

// A frame, position first.
inline void Frame(ObjectFileWriter& w, const mOCS& f)
{
    w.Vec3(f.position.x, f.position.y, f.position.z);
    w.Vec3(f.basis.right.x, f.basis.right.y, f.basis.right.z);
    w.Vec3(f.basis.forward.x, f.basis.forward.y, f.basis.forward.z);
    w.Vec3(f.basis.up.x, f.basis.up.y, f.basis.up.z);
}

// A static model geometry: the static geom's block holding the geom's.
inline void StaticModelGeom(ObjectFileWriter& w)
{
    w.TypeId(kStaticModelId).BeginBlock(1).BeginBlock(1).EndBlock().EndBlock();
}

// Versions differ only after the scale. Version 8 adds one byte, version 9 two words and then the
// byte, version 10 the byte alone, and version 11 nothing. The filler values differ from each
// other, so one read into a real field can be told apart.
inline void StaticInstanceBlock(ObjectFileWriter& w, uint32_t version, const cGUID& modelTemplate, float scale,
                                bool geometry = true)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, "");
    Ref(w, kStaticModelTemplateId, modelTemplate);
    if (geometry)
        StaticModelGeom(w);
    else
        w.TypeId(kNone);
    w.F32(scale);
    if (version == 9)
        w.U32(0xA1A1A1A1).U32(0xA2A2A2A2);
    if (version <= 10)
        w.U8(0xA3);
    w.EndBlock();
}

// The settings of a stored light, with distinct values.
struct Light
{
    uint32_t version = 13;
    cGUID kind = kKindGuid;
    uint32_t word1 = 0x101;
    uint32_t mask = 0x0F0;
    bool initiallyOn = false;
    bool scriptControl = true;
    // Written by version 10 only, at the place where version 11 and later store the whole of
    // word2.
    uint8_t word2Byte = 1;
    uint32_t word2 = 0x202;
    uint32_t settings[10] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    bool flag2 = true;
    bool flag3 = false;
    uint32_t word3 = 0x303;
    uint32_t word4 = 0x404;
    bool geometry = true;
    // The stored class of the light (the kind's light by default).
    uint32_t geometryType = 0x7E5C0001;
};

inline void LightGeom(ObjectFileWriter& w, bool geometry, uint32_t type = 0x7E5C0001)
{
    if (geometry)
        w.TypeId(type).BeginBlock(1).EndBlock();
    else
        w.TypeId(kNone);
}

// The engine light's own block (version 2).
inline void EngineLightBlock(ObjectFileWriter& w, const Light& l, uint32_t version = 2)
{
    // The version argument changes just the number in the block's header; the fields that follow
    // are the same for any value.
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, "");
    Ref(w, 0x7E5C0002, l.kind);
    w.U32(l.word1).U32(l.mask).Bool(l.initiallyOn).Bool(l.scriptControl).U32(l.word2);
    for (uint32_t s : l.settings)
        w.U32(s);
    w.Bool(l.flag2);
    for (int i = 0; i < 3; ++i)
        Ref(w, 0, cGUID());
    w.Bool(l.flag3).U32(l.word3).U32(l.word4);
    LightGeom(w, l.geometry, l.geometryType);
    w.EndBlock();
}

// Version 13 wraps the engine light's block, while other versions lay the fields out directly.
// Version 1 holds only the object part, the kind and the geometry.
inline void LightBlock(ObjectFileWriter& w, const Light& l)
{
    const uint32_t v = l.version;
    w.BeginBlock(v);
    if (v == 13)
    {
        EngineLightBlock(w, l);
        w.EndBlock();
        return;
    }
    StoredWriter::ObjectPart(w, "");
    Ref(w, 0x7E5C0002, l.kind);
    // The tests below are not in rising order because the code follows the order of the bytes in
    // the block: word1 came with version 12 yet sits before fields of version 2.
    if (v >= 12)
        w.U32(l.word1);
    if (v >= 2)
        w.U32(l.mask).Bool(l.initiallyOn);
    if (v >= 3)
        w.Bool(l.scriptControl);
    if (v == 10)
        w.U8(l.word2Byte);
    if (v >= 11)
        w.U32(l.word2);
    // Version 4 has filler words between the settings. With the default values it writes 11, a
    // filler, 12, three fillers, 13, then 18, 19 and 20 further down: ten words. Version 5 writes
    // just the six settings.
    if (v >= 4)
    {
        w.U32(l.settings[0]);
        if (v == 4)
            w.U32(0xDEAD0001);
        w.U32(l.settings[1]);
        if (v == 4)
            w.U32(0xDEAD0002).U32(0xDEAD0003).U32(0xDEAD0004);
        w.U32(l.settings[2]);
    }
    if (v >= 6)
        w.U32(l.settings[3]);
    if (v >= 9)
        w.U32(l.settings[4]).U32(l.settings[5]).U32(l.settings[6]);
    // A second test for version 4, because settings 3 to 6 of later versions lie between the two
    // halves. Joining the halves would move those fields.
    if (v >= 4)
    {
        w.U32(l.settings[7]).U32(l.settings[8]).U32(l.settings[9]).Bool(l.flag2);
        Ref(w, 0, cGUID());
    }
    // Version 4 stores one empty reference and later versions three, the same count as in the
    // engine light's block.
    if (v >= 5)
    {
        Ref(w, 0, cGUID());
        Ref(w, 0, cGUID());
    }
    if (v >= 7)
        w.Bool(l.flag3);
    if (v >= 8)
        w.U32(l.word3).U32(l.word4);
    LightGeom(w, l.geometry, l.geometryType);
    w.EndBlock();
}

// A version 1 entry has no script control flag, so the argument is then ignored.
inline void EntryBlock(ObjectFileWriter& w, uint32_t version, uint32_t typeId, const cGUID& object,
                       const mOCS& frame, bool scriptControl)
{
    w.BeginBlock(version);
    Ref(w, typeId, object);
    if (version >= 2)
        w.Bool(scriptControl);
    Frame(w, frame);
    w.EndBlock();
}

struct Entry
{
    uint32_t typeId;
    cGUID object;
    mOCS frame = mOCS::Identity();
    bool scriptControl = false;
    bool present = true;
};

// The count includes absent entries. For one absent and one present entry it writes 2, then kNone,
// then the entry's type id and its block.
inline void Entries(ObjectFileWriter& w, const std::vector<Entry>& entries)
{
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries)
    {
        if (!e.present)
        {
            w.TypeId(kNone);
            continue;
        }
        w.TypeId(0x18A570A6);
        EntryBlock(w, 2, e.typeId, e.object, e.frame, e.scriptControl);
    }
}

inline void PrefabTemplateBlock(ObjectFileWriter& w, const std::vector<Entry>& entries)
{
    w.BeginBlock(1);
    StoredWriter::ObjectPart(w, "Camp");
    Entries(w, entries);
    w.EndBlock();
}

// Version 1 writes the retired list and the frame, version 2 adds entityMask, and version 3 has
// the list and both masks. From version 4 the list is gone and both masks stay.
inline void PrefabBlock(ObjectFileWriter& w, uint32_t version, const cGUID& prefabTemplate,
                        const std::vector<Entry>& own, const mOCS& frame, uint32_t entityMask, uint32_t lightMask)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, "");
    Ref(w, 0x0FFB438A, prefabTemplate);
    Entries(w, own);
    if (version <= 3)
    {
        // A retired list of two sub-objects: one none, one entry.
        w.U32(2).TypeId(kNone).TypeId(0x18A570A6);
        EntryBlock(w, 1, 0, cGUID(), mOCS::Identity(), false);
    }
    Frame(w, frame);
    if (version >= 2)
        w.U32(entityMask);
    if (version >= 3)
        w.U32(lightMask);
    w.EndBlock();
}

inline void PrefabInstanceBlock(ObjectFileWriter& w, uint32_t baseVersion, const cGUID& object)
{
    w.BeginBlock(1).BeginBlock(baseVersion);
    Ref(w, kStaticModelTemplateId, object);
    // The comma puts the type id and the block under the one condition. Split into two statements
    // they need braces, or the block would be written for other base versions too.
    if (baseVersion == 3)
        w.TypeId(0x18A570A6), EntryBlock(w, 2, 0, cGUID(), mOCS::Identity(), false);
    w.EndBlock().EndBlock();
}
} // namespace PlacedScene
