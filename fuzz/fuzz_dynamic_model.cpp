// Any bytes as a dynamic-model template or a look-at template: the first
// byte picks what is read, the rest is the file.
//   bit 0 clear: a model-template block, read in a pool whose factory holds
//     a seed skeletal mesh (GUID 0x3E5:1, with look-ats, IK chains, plain
//     and constrained colliders, some on nodes past the node-order table)
//     and a blend-node configuration (0xB1E:1). With bit 1, a simulated and
//     a ground-vehicle controller template are added to the template's
//     controller list; with bit 2 the mesh's load is marked failed. The
//     template is then reset again, its node-controller list rebuilt, every
//     look-at template it holds drives a look-at on the seed mesh, and it is
//     copied; bit 3 deletes the copy after its source.
//   bit 0 set: a look-at template block, which then drives a look-at in
//     every mode for a few steps.
//   bit 4 set (bit 0 clear): a dynamic-model block, read into a model of a
//     template of the seed mesh (with bit 1's controllers); every byte
//     after the block is then one operation on it: its low three bits pick
//     mesh state, skin, controller by table index, destroy or restore the
//     colliders, activation, controller activation, a copy, or the
//     queries; the high bits are the operation's argument.
// Nothing may crash, read or write out of bounds, leak or delete twice.
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNode.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelLookAtController.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/physics/eBallSocketJoint.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eGroundVehicleControllerTemplate.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "fuzz/support/FuzzDisc.h"
#include "math/mOCS.h"
#include "tools/objectfile/AnimationFiles.h"

#include <cstdint>
#include <vector>

class cFuzzModelMap : public cFactory
{
    C_REFLECTED_CLASS(cFuzzModelMap, cFactory)
public:
    explicit cFuzzModelMap(cBase* owner = nullptr) : cFactory(owner) { CreateGroups(true, true, false); }
    ~cFuzzModelMap() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
};

C_REFLECTED_TYPE(cFuzzModelMap, "Fuzz Model Map", 0x7E5C0201, nullptr, "Maps", "map", 5)

namespace
{
constexpr int kNodes = 8;

eBoxShape* AddBox(cMemPool* pool, eDynamicMesh* mesh, const char* name, int node, int state)
{
    auto* box = static_cast<eBoxShape*>(eBoxShape::New(pool, mesh));
    if (!box)
        return nullptr;
    box->m_name.SetText(name);
    box->m_nodeIndex = node;
    box->m_meshState = state;
    if (!mesh->m_colliders.InsertAt(mesh->m_colliders.GetSize(), box))
    {
        delete box;
        return nullptr;
    }
    return box;
}

eDynamicMesh* MakeSeedMesh(cMemPool* pool, cFactory* factory)
{
    auto* mesh = static_cast<eDynamicMesh*>(factory->CreateObject(eDynamicMesh::Type(), cGUID(0x3E5, 1), false, 0,
                                                                 false));
    if (!mesh)
        return nullptr;
    mesh->m_nNumStates = 3;
    mesh->m_nodes.SetSize(kNodes);
    mesh->m_nodeOrder.SetSize(kNodes);
    for (int i = 0; i < mesh->m_nodes.GetSize(); ++i)
    {
        mesh->m_nodes[i].m_parent = i - 1;
        mesh->m_nodes[i].m_name.Set("n%d", i);
    }
    for (int i = 0; i < mesh->m_nodeOrder.GetSize(); ++i)
        mesh->m_nodeOrder[i] = (i * 3) % kNodes;
    mesh->m_lookAts.SetSize(3);
    const int lookAtNodes[] = {2, 5, 200};
    for (int i = 0; i < mesh->m_lookAts.GetSize(); ++i)
    {
        mesh->m_lookAts[i].m_node = lookAtNodes[i];
        mesh->m_lookAts[i].m_name.Set("look%d", i);
    }
    mesh->m_ikControls.SetSize(2);
    const int chains[2][3] = {{1, 2, 3}, {4, 130, 6}};
    for (int k = 0; k < mesh->m_ikControls.GetSize(); ++k)
    {
        mesh->m_ikControls[k].m_chainNodes.SetSize(3);
        for (int l = 0; l < mesh->m_ikControls[k].m_chainNodes.GetSize(); ++l)
            mesh->m_ikControls[k].m_chainNodes[l] = chains[k][l];
    }
    AddBox(pool, mesh, "part", 3, -1);
    AddBox(pool, mesh, "part", 7, -1);
    AddBox(pool, mesh, "body", 1, -1);
    AddBox(pool, mesh, "body", 6, 0);
    AddBox(pool, mesh, "body", 2, 2);
    AddBox(pool, mesh, "body", -1, 1);
    if (auto* rag = static_cast<eConstrainedShape*>(eConstrainedShape::New(pool, mesh)))
    {
        rag->m_name.SetText("rag");
        rag->m_nodeIndex = -1;
        rag->m_meshState = -1;
        rag->m_meshShapeIndices.SetSize(4);
        const int parts[] = {0, 1, 99, -1};
        for (int g = 0; g < rag->m_meshShapeIndices.GetSize(); ++g)
            rag->m_meshShapeIndices[g] = parts[g];
        if (!mesh->m_colliders.InsertAt(mesh->m_colliders.GetSize(), rag))
            delete rag;
    }
    // Joints between shared bodies, to state 0's and 1's and to the world,
    // and one on a shape the mesh lacks.
    const int joints[][2] = {{0, 2}, {2, 3}, {3, -1}, {5, 4}, {1, 40}};
    for (const auto& j : joints)
        if (auto* joint = static_cast<eBallSocketJoint*>(eBallSocketJoint::New(pool, mesh)))
        {
            joint->m_colliderA = j[0];
            joint->m_colliderB = j[1];
            if (!mesh->m_joints.InsertAt(mesh->m_joints.GetSize(), joint))
                delete joint;
        }
    return mesh;
}

// A simulated template with configs for the named colliders, and a ground
// vehicle whose supports turn a node by name.
void AddControllerTemplates(cMemPool* pool, eDynamicModelTemplate* t)
{
    auto& list = t->GetPhysicsControllerTemplates();
    if (auto* sim = static_cast<eSimulatedControllerTemplate*>(eSimulatedControllerTemplate::New(pool, t)))
    {
        for (const char* name : {"body", "rag", "none"})
            if (auto* config = static_cast<eSimulatedControllerConfig*>(eSimulatedControllerConfig::New(pool, sim)))
            {
                config->m_name.SetText(name);
                if (!sim->m_configs.InsertAt(sim->m_configs.GetSize(), config))
                    delete config;
            }
        if (!list.InsertAt(list.GetSize(), sim))
            delete sim;
    }
    if (auto* vehicle = static_cast<eGroundVehicleControllerTemplate*>(eGroundVehicleControllerTemplate::New(pool, t)))
    {
        if (auto* config =
                static_cast<eGroundVehicleControllerConfig*>(eGroundVehicleControllerConfig::New(pool, vehicle)))
        {
            config->m_name.SetText("body");
            for (int m = 0; m < 3; ++m)
                if (auto* s = static_cast<eGroundVehicleSupportConfig*>(eGroundVehicleSupportConfig::New(pool, config)))
                {
                    s->m_flags = m == 1 ? 0x1u : 0x8u;
                    s->m_wheelNodeName.Set("n%d", m == 2 ? 99 : 7);
                    if (!config->m_supports.InsertAt(config->m_supports.GetSize(), s))
                        delete s;
                }
            if (!vehicle->m_configs.InsertAt(vehicle->m_configs.GetSize(), config))
                delete config;
        }
        if (!list.InsertAt(list.GetSize(), vehicle))
            delete vehicle;
    }
}

// A few steps of look-at index in each mode, switched on and then off.
void DriveLookAt(const eDynamicModelLookAtTemplate* t, int index, const eDynamicMesh* mesh)
{
    mOCS frames[kNodes];
    eAnimationClipKey keys[kNodes];
    for (eAnimationClipKey& key : keys)
    {
        key.position = mVec3(0.0f, 0.1f, 1.0f);
        key.rotation = mQuat::Identity();
        key.scale = mVec3(1.0f, 1.0f, 1.0f);
    }
    const uint16_t modes[] = {0x3, 0x7, 0x13, 0x17};
    for (uint16_t mode : modes)
    {
        eModelLookAtController controller;
        controller.m_flags = mode;
        controller.m_target = mode & 0x4 ? mVec3(1.0f, -3.0f, 2.0f) : mVec3(200.0f, 120.0f, -400.0f);
        for (int step = 0; step < 12; ++step)
        {
            if (step == 8)
                controller.m_flags &= static_cast<uint16_t>(~eModelLookAtController::kEnabled);
            for (mOCS& frame : frames)
                frame = mOCS::Identity();
            controller.LookAt(frames, keys, cTimeValue(step == 3 ? 40000 : 20), t, index, mesh);
        }
    }
}

// Deletes through the virtual destructor, kept out of line so the compiler
// does not pair the pool's allocation with the class's own delete.
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noipa]]
#endif
void DeleteObject(cBase* object)
{
    delete object;
}

void ReadModelTemplate(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz dynamic model", 2 * 1024 * 1024, 0);
    cFuzzModelMap* map = new (&pool) cFuzzModelMap(nullptr);
    if (!map)
        return;
    pool.SetFactory(map);
    MakeSeedMesh(&pool, map);
    map->CreateObject(eAnimationBlendNodeConfig::Type(), cGUID(0xB1E, 1), false, 0, false);

    auto* t = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&pool, nullptr));
    auto* copy = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&pool, nullptr));
    if (t && copy)
    {
        t->Read(file, &pool);
        if (selector & 0x2)
            AddControllerTemplates(&pool, t);
        const eDynamicMesh* mesh = t->GetDynamicMesh();
        if (mesh && (selector & 0x4))
            const_cast<eDynamicMesh*>(mesh)->SetFlags(mesh->GetFlags() | cObject::kFlagLoadFailed);
        t->Reset(&pool, false);
        t->InitializeNodeControllers(mesh);
        if (mesh)
            for (int i = -1; i <= t->GetLookAtTemplates().GetSize(); ++i)
                DriveLookAt(i >= 0 && i < t->GetLookAtTemplates().GetSize() ? t->GetLookAtTemplates()[i] : nullptr, i,
                            mesh);
        copy->AssignCopy(t);
        if (selector & 0x8)
        {
            delete t;
            t = nullptr;
        }
    }
    delete t;
    delete copy;
    DeleteObject(map);
}

// The operations that follow a model block, one a byte.
void ExerciseModel(eDynamicModel* model, eDynamicModel* copy, cFile& file)
{
    const cType* types[] = {nullptr, eSimulatedController::Type(), eGroundVehicleController::Type(),
                            eKeyframedController::Type()};
    uint8_t op = 0;
    for (int n = 0; n < 64 && file.ReadBytes(&op, 1) == 1; ++n)
    {
        const int arg = op >> 3;
        switch (op & 7)
        {
        case 0:
            model->SetMeshState(arg - 2);
            break;
        case 1:
            model->SetSkin(arg & 3, (arg >> 2) & 1, (arg >> 3) & 1, (arg >> 4) - 1);
            break;
        case 2:
            model->SetPhysicsController(types[arg % 4]);
            break;
        case 3:
            model->DestroyColliders(arg & 1);
            break;
        case 4:
            model->SetGeomFlagsOnOff(arg & 1 ? eGeom::kFlagActive : 0, arg & 1 ? 0 : eGeom::kFlagActive);
            break;
        case 5:
            model->ActivatePhysicsController(arg & 1);
            break;
        case 6:
            copy->AssignCopy(model);
            break;
        default:
        {
            mBox box;
            model->GetColliderAABB(&box);
            model->GetColliderSnapHeight();
            model->GetCurrentControllerColliderSibling(arg - 1, true);
            eRigidBodyState* body = nullptr;
            model->GetCollisionInfoFromIndex(arg, &body);
            model->UpdateColliders(model->GetDynamicMesh(), cTimeValue(20), false, arg & 1);
            break;
        }
        }
    }
}

constexpr uint32_t kSeedClipHigh = 0xC11;
constexpr uint32_t kSeedAnimationHigh = 0xA11;
constexpr int kSeedAnimations = 3;

// Two clips of the seed mesh's tracks (looping, and not), then three
// animations: the looping clip, the other, and the looping clip again (a
// blend node is added to it once read).
const std::vector<uint8_t>& SeedAnimationFile()
{
    static const std::vector<uint8_t> bytes = [] {
        ObjectFileWriter w;
        AnimationFiles::ClipBlock(w, AnimationFiles::PlaybackClip(kNodes, 0.5f, true, 0.2f));
        AnimationFiles::ClipBlock(w, AnimationFiles::PlaybackClip(kNodes, 1.0f, false, 0.1f));
        for (uint32_t clip : {1u, 2u, 1u})
        {
            AnimationFiles::Animation a;
            AnimationFiles::ClipConfig config;
            config.clip = AnimationFiles::ClipReference(kSeedClipHigh, clip);
            a.clipConfigs = {config};
            AnimationFiles::AnimationBlock(w, a);
        }
        return w.Finish();
    }();
    return bytes;
}

// The seed configuration with two parameters (0 to 1, and -2 to 2).
eAnimationBlendNodeConfig* MakeSeedConfig(cMemPool* pool, cFactory* map)
{
    auto* config = static_cast<eAnimationBlendNodeConfig*>(
        map->CreateObject(eAnimationBlendNodeConfig::Type(), cGUID(0xB1E, 1), false, 0, false));
    if (!config)
        return nullptr;
    for (int e = 0; e < 2; ++e)
        if (auto* entry = static_cast<eAnimationBlendNodeEntry*>(eAnimationBlendNodeEntry::New(pool, config)))
        {
            entry->m_subHandle = 0x00B00000u | static_cast<uint32_t>(e);
            entry->m_minWeight = e == 0 ? 0.0f : -2.0f;
            entry->m_maxWeight = e == 0 ? 1.0f : 2.0f;
            if (!config->m_entries.InsertAt(e, entry))
                delete entry;
        }
    return config;
}

// Reads the seed clips and animations into the map; false when any fails.
bool LoadSeedAnimations(cMemPool* pool, cFactory* map, eAnimationBlendNodeConfig* config,
                        cHandleT<eAnimation>* animations)
{
    const std::vector<uint8_t>& bytes = SeedAnimationFile();
    if (!FuzzWriteDiscFile("seed_animations.bin", bytes.data(), bytes.size()))
        return false;
    cFile file;
    if (!file.Open("seed_animations.bin"))
        return false;
    bool ok = true;
    for (uint32_t c = 1; c <= 2 && ok; ++c)
    {
        cBase* clip = map->CreateObject(eAnimationClip::Type(), cGUID(kSeedClipHigh, c), false, 0, false);
        ok = clip && clip->Read(file, pool);
    }
    for (int k = 0; k < kSeedAnimations && ok; ++k)
    {
        auto* a = static_cast<eAnimation*>(map->CreateObject(eAnimation::Type(),
                                                             cGUID(kSeedAnimationHigh, static_cast<uint32_t>(k)),
                                                             false, 0, false));
        ok = a && a->Read(file, pool);
        if (ok)
            animations[k] = cHandleT<eAnimation>(a);
    }
    file.Close(false);
    if (!ok)
        return false;
    // The third animation's one blend node follows the first parameter.
    eAnimation* driven = animations[2].Get();
    auto* node = static_cast<eAnimationBlendNode*>(eAnimationBlendNode::New(pool, driven));
    if (!node)
        return false;
    node->m_blendParameter = eAnimationBlendNodeRef(cHandleT<eAnimationBlendNodeConfig>(config),
                                                    eAnimationBlendNodeConfig::tSubHandle(0x00B00000u));
    node->m_inputs.SetSize(1);
    if (!driven->m_blendNodes.InsertAt(0, node))
    {
        delete node;
        return false;
    }
    return true;
}

// Six bytes of the input set the parameters, play the seed animations and
// fade layer 1; then ten updates.
void PlaySeedAnimations(eDynamicModel* model, eAnimationBlendNodeConfig* config,
                        const cHandleT<eAnimation>* animations, cFile& file)
{
    uint8_t b[6] = {};
    file.ReadBytes(b, sizeof b);
    const cHandleT<eAnimationBlendNodeConfig> handle(config);
    const eAnimationBlendNodeRef first(handle, eAnimationBlendNodeConfig::tSubHandle(0x00B00000u));
    const eAnimationBlendNodeRef second(handle, eAnimationBlendNodeConfig::tSubHandle(0x00B00001u));
    model->SetAnimationBlendNodeWeight(first, static_cast<float>(b[0]) / 64.0f - 1.0f, cTimeValue(b[1] & 0x3F));
    model->SetAnimationBlendNodeWeight(second, static_cast<float>(static_cast<int8_t>(b[1])) / 16.0f,
                                       cTimeValue(b[1] >> 6));
    for (int k = 0; k < kSeedAnimations; ++k)
    {
        const int phaseChoice = (b[3] >> (2 * k)) & 3;
        model->PlayAnimation((b[2] >> k) & 1, animations[k], phaseChoice == 3 ? -1.0f : 0.4f * phaseChoice);
    }
    model->EnableAnimationController(1, b[4] & 1, cTimeValue(static_cast<int8_t>(b[4]) >> 1));
    for (int n = 0; n < 10; ++n)
    {
        model->RequestUpdate((b[5] << (n % 4)) & 0x3FF);
        model->Update(cTimeValue(n == 5 ? 0 : 20), cTimeValue(20));
        mVec3 position;
        mQuat rotation;
        model->CalcMeshRootDelta(cTimeValue(20), &position, &rotation);
    }
}

void ReadModel(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz model instance", 2 * 1024 * 1024, 0);
    cFuzzModelMap* map = new (&pool) cFuzzModelMap(nullptr);
    if (!map)
        return;
    pool.SetFactory(map);
    eDynamicMesh* mesh = MakeSeedMesh(&pool, map);
    auto* t = static_cast<eDynamicModelTemplate*>(eDynamicModelTemplate::New(&pool, nullptr));
    auto* model = static_cast<eDynamicModel*>(eDynamicModel::New(&pool, nullptr));
    auto* copy = static_cast<eDynamicModel*>(eDynamicModel::New(&pool, nullptr));
    if (t && model && copy)
    {
        t->SetMesh(cHandleT<eMesh>(mesh));
        if (selector & 0x2)
            AddControllerTemplates(&pool, t);
        const bool animate = (selector & 0x20) != 0;
        eAnimationBlendNodeConfig* config = animate ? MakeSeedConfig(&pool, map) : nullptr;
        cHandleT<eAnimation> animations[kSeedAnimations];
        if (config)
        {
            t->m_extraAnimationLayers = 1;
            t->m_blendNodeConfigs.SetSize(1);
            if (t->m_blendNodeConfigs.GetSize() == 1)
                t->m_blendNodeConfigs[0] = cHandleT<eAnimationBlendNodeConfig>(config);
        }
        t->Reset(&pool, false);
        model->SetTemplatePointer(t);
        copy->SetTemplatePointer(t);
        model->Read(file, &pool);
        static const bool animationPool = eAnimation::Initialize();
        if (config && animationPool && LoadSeedAnimations(&pool, map, config, animations))
            PlaySeedAnimations(model, config, animations, file);
        ExerciseModel(model, copy, file);
        if (selector & 0x8)
        {
            delete model;
            model = nullptr;
        }
    }
    delete model;
    delete copy;
    delete t;
    DeleteObject(map);
}

void ReadLookAtTemplate(cFile& file)
{
    cDynamicMemPool pool("fuzz look-at", 512 * 1024, 0);
    auto* mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&pool, nullptr));
    auto* t = static_cast<eDynamicModelLookAtTemplate*>(eDynamicModelLookAtTemplate::New(&pool, nullptr));
    if (mesh && t)
    {
        mesh->m_nodes.SetSize(2);
        if (mesh->m_nodes.GetSize() == 2)
            mesh->m_nodes[0].m_parent = -1;
        mesh->m_lookAts.SetSize(1);
        if (mesh->m_lookAts.GetSize() == 1)
            mesh->m_lookAts[0].m_node = 1;
        t->Read(file, &pool);
        t->UsesHeading();
        t->UsesPitch();
        t->UsesRoll();
        DriveLookAt(t, 0, mesh);
    }
    delete t;
    delete mesh;
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    if (selector & 0x1)
        ReadLookAtTemplate(file);
    else if (selector & 0x10)
        ReadModel(selector, file);
    else
        ReadModelTemplate(selector, file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}
