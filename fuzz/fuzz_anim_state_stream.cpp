// Any bytes as a replicated stream of a model's animation. The first byte
// selects: bit 0 raw floats on the stream; bits 1-2 what is read:
//   0: the state of IK controller 0 of a model of two IK chains (a hip
//      ball-and-socket and knee hinge leg, and a two-node arm), whose
//      targets then blend and whose first chain is solved. The controller
//      keeps at most four targets, each with a known mode, a node of the
//      mesh or -1 and finite values, and the solved frames are finite;
//   1: a full layer record, 2: a compact layer record (layer = bit 3), or
//   3: a blend-parameter record (full with bit 3), into a model of two
//      layers whose stream keys name three loaded animations and whose
//      template has a blend-node configuration marked for compact
//      replication; five updates follow. A layer keeps at most eight
//      states, every weight and phase read is finite, and the node frames
//      stay finite.
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNode.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "fuzz/support/FuzzDisc.h"
#include "math/mQuat.h"
#include "tools/objectfile/AnimationFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

class cFuzzStreamMap : public cFactory
{
    C_REFLECTED_CLASS(cFuzzStreamMap, cFactory)
public:
    explicit cFuzzStreamMap(cBase* owner = nullptr) : cFactory(owner) { CreateGroups(true, true, false); }
    ~cFuzzStreamMap() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
};

C_REFLECTED_TYPE(cFuzzStreamMap, "Fuzz Stream Map", 0x7E5C0301, nullptr, "Maps", "map", 5)

namespace
{
constexpr int kNodes = 6;

bool Finite(const mVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Scene
{
    Scene()
    {
        eAnimation::Initialize();
        // 0 root; leg 1 (hip) 2 (knee) 3 (foot); arm 4, 5.
        const int parents[kNodes] = {-1, 0, 1, 2, 0, 4};
        mesh.m_nodes.SetSize(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            mesh.m_nodes[i].m_parent = parents[i];
            keys[i].position = mVec3(0.0f, 0.0f, i == 0 ? 0.0f : -0.5f);
            keys[i].rotation = mQuat::Identity();
        }
        mesh.m_ikJoints.SetSize(2);
        mesh.m_ikJoints[0].m_kind = eDynamicMeshIkJoint::kBallAndSocket;
        mesh.m_ikJoints[0].m_minLimits = mVec3(-45.0f, -30.0f, -20.0f);
        mesh.m_ikJoints[0].m_maxLimits = mVec3(45.0f, 30.0f, 20.0f);
        mesh.m_ikJoints[1].m_kind = eDynamicMeshIkJoint::kHinge;
        mesh.m_ikJoints[1].m_minLimits = mVec3(-120.0f, 0.0f, 0.0f);
        mesh.m_ikJoints[1].m_maxLimits = mVec3(0.0f, 0.0f, 0.0f);
        mesh.m_ikControls.SetSize(2);
        Chain(mesh.m_ikControls[0], {1, 2, 3}, {0, 1, -1});
        Chain(mesh.m_ikControls[1], {4, 5}, {-1, -1});
        cManager::Add(&mesh);
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        model.SetTemplatePointer(&modelTemplate);
        model.GetIkControllers().SetSize(2);
    }

    static void Chain(eDynamicMeshIkControl& control, std::initializer_list<int> nodes,
                      std::initializer_list<int> joints)
    {
        control.m_effectorFrame = mOCS(mVec3(0.0f, 0.1f, -0.1f), mBasis::Identity());
        control.m_chainNodes.SetSize(static_cast<int>(nodes.size()));
        control.m_chainJoints.SetSize(static_cast<int>(joints.size()));
        int i = 0;
        for (int n : nodes)
            control.m_chainNodes[i++] = n;
        i = 0;
        for (int j : joints)
            control.m_chainJoints[i++] = j;
    }

    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    eDynamicModel model;
    eDynamicModelIkTemplate ikTemplate;
    eAnimationClipKey keys[kNodes];
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

constexpr uint32_t kClipHigh = 0xC12;
constexpr uint32_t kAnimationHigh = 0xA12;
constexpr int kAnimations = 3;
constexpr int kLayerNodes = 5;

// Two clips of the layered model's tracks (looping, and not), then three
// animations: the looping clip, the other, and the looping clip again (a
// blend node following the first parameter is added to it once read).
std::vector<uint8_t> LayerAnimationFile()
{
    ObjectFileWriter w;
    AnimationFiles::ClipBlock(w, AnimationFiles::PlaybackClip(kLayerNodes, 0.5f, true, 0.2f));
    AnimationFiles::ClipBlock(w, AnimationFiles::PlaybackClip(kLayerNodes, 1.0f, false, 0.1f));
    for (uint32_t clip : {1u, 2u, 1u})
    {
        AnimationFiles::Animation a;
        AnimationFiles::ClipConfig config;
        config.clip = AnimationFiles::ClipReference(kClipHigh, clip);
        a.clipConfigs = {config};
        AnimationFiles::AnimationBlock(w, a);
    }
    return w.Finish();
}

// A model of two layers over a five-node chain, in a map that holds its
// animations (GUIDs 0xA12:0 to 2, their stream keys) and a blend-node
// configuration of two entries marked for compact replication.
struct LayerScene
{
    LayerScene()
    {
        map = new (&pool) cFuzzStreamMap(nullptr);
        if (!map || !eAnimation::Initialize())
            return;
        pool.SetFactory(map);
        mesh = static_cast<eDynamicMesh*>(map->CreateObject(eDynamicMesh::Type(), cGUID(0x3E6, 1), false, 0, false));
        config = static_cast<eAnimationBlendNodeConfig*>(
            map->CreateObject(eAnimationBlendNodeConfig::Type(), cGUID(0xB1F, 1), false, 0, false));
        if (!mesh || !config)
            return;
        mesh->m_nodes.SetSize(kLayerNodes);
        mesh->m_nodeOrder.SetSize(kLayerNodes);
        for (int i = 0; i < kLayerNodes; ++i)
        {
            mesh->m_nodes[i].m_parent = i - 1;
            mesh->m_nodeOrder[i] = i;
        }
        for (int e = 0; e < 2; ++e)
            if (auto* entry = static_cast<eAnimationBlendNodeEntry*>(eAnimationBlendNodeEntry::New(&pool, config)))
            {
                entry->m_subHandle = 0x00B10000u | static_cast<uint32_t>(e);
                entry->m_minWeight = e == 0 ? 0.0f : -2.0f;
                entry->m_maxWeight = e == 0 ? 1.0f : 2.0f;
                if (!config->m_entries.InsertAt(e, entry))
                    delete entry;
            }
        config->m_flags |= eAnimationBlendNodeConfig::kFlagReplicated;
        if (!LoadAnimations())
            return;
        modelTemplate.SetMesh(cHandleT<eMesh>(mesh));
        modelTemplate.m_extraAnimationLayers = 1;
        modelTemplate.m_blendNodeConfigs.SetSize(1);
        if (modelTemplate.m_blendNodeConfigs.GetSize() != 1)
            return;
        modelTemplate.m_blendNodeConfigs[0] = cHandleT<eAnimationBlendNodeConfig>(config);
        modelTemplate.Reset(&pool, false);
        model.SetTemplatePointer(&modelTemplate);
        ready = true;
    }

    bool LoadAnimations()
    {
        const std::vector<uint8_t> bytes = LayerAnimationFile();
        if (!FuzzWriteDiscFile("layer_animations.bin", bytes.data(), bytes.size()))
            return false;
        cFile file;
        if (!file.Open("layer_animations.bin"))
            return false;
        bool ok = true;
        for (uint32_t c = 1; c <= 2 && ok; ++c)
        {
            cBase* clip = map->CreateObject(eAnimationClip::Type(), cGUID(kClipHigh, c), false, 0, false);
            ok = clip && clip->Read(file, &pool);
        }
        for (int k = 0; k < kAnimations && ok; ++k)
        {
            auto* a = static_cast<eAnimation*>(
                map->CreateObject(eAnimation::Type(), cGUID(kAnimationHigh, static_cast<uint32_t>(k)), false, 0, false));
            ok = a && a->Read(file, &pool);
            // Stream keys resolve only to loaded objects.
            if (ok)
                a->AddFlags(cObject::kFlagLoaded);
        }
        file.Close(false);
        if (!ok)
            return false;
        auto* driven = static_cast<eAnimation*>(
            map->CreateObject(eAnimation::Type(), cGUID(kAnimationHigh, 2), false, 0, false));
        auto* node = driven ? static_cast<eAnimationBlendNode*>(eAnimationBlendNode::New(&pool, driven)) : nullptr;
        if (!node)
            return false;
        node->m_blendParameter = config->Get(0);
        node->m_inputs.SetSize(1);
        if (!driven->m_blendNodes.InsertAt(0, node))
        {
            delete node;
            return false;
        }
        return true;
    }

    cDynamicMemPool pool{"fuzz animation stream", 2 * 1024 * 1024, 0};
    cFuzzStreamMap* map = nullptr;
    eDynamicMesh* mesh = nullptr;
    eAnimationBlendNodeConfig* config = nullptr;
    eDynamicModelTemplate modelTemplate;
    eDynamicModel model;
    bool ready = false;
};

LayerScene& TheLayerScene()
{
    static LayerScene* scene = new LayerScene();
    return *scene;
}

void ReadLayers(uint8_t selector, cInStream& in)
{
    LayerScene& scene = TheLayerScene();
    if (!scene.ready)
        return;
    eDynamicModel& model = scene.model;
    model.Reset(&scene.pool, true);
    const int kind = (selector >> 1) & 3;
    const bool bit3 = (selector & 0x8) != 0;
    if (kind == 3)
        model.ReadAnimationBlendNodeState(in, bit3);
    else
        model.ReadAnimationState(bit3 ? 1 : 0, in, kind == 1);

    for (int n = 0; n < 5; ++n)
    {
        for (int l = 0; l < model.GetNumAnimationControllers(); ++l)
        {
            const eModelAnimationController& layer = model.GetAnimationControllers()[l];
            if (!std::isfinite(layer.m_weight) || !std::isfinite(layer.m_weightRate))
                std::abort();
            int count = 0;
            const eModelAnimationState* current = layer.m_pCurrent;
            for (const eModelAnimationState* s = current; s; s = s->m_pNext == current ? nullptr : s->m_pNext)
            {
                if (++count > eDynamicModel::kMaxReplicatedStates || !std::isfinite(s->m_weight) ||
                    !std::isfinite(s->m_phase) || s->m_phase < 0.0f || s->m_phase > 1.0f)
                    std::abort();
            }
        }
        model.Update(cTimeValue(n == 2 ? 0 : 20), cTimeValue(20));
        const cArray<mOCS>& frames = model.GetDynamicModelUpdateState().m_nodeFrames;
        for (int i = 0; i < frames.GetSize(); ++i)
            if (!Finite(frames[i].position))
                std::abort();
    }
    model.ResetControllers();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    cInStream in(data + 1, static_cast<int>(size - 1));
    in.fullFloats = (data[0] & 1) != 0;
    if ((data[0] >> 1) & 3)
    {
        ReadLayers(data[0], in);
        return 0;
    }
    Scene& scene = TheScene();
    eModelIkController& c = scene.model.GetIkControllers()[0];
    scene.model.ReadIkState(0, in, true);

    if (c.m_numTargetStates < 0 || c.m_numTargetStates > eModelIkController::kMaxTargetStates)
        std::abort();
    const eModelIkState* s = c.m_pTargetStates;
    for (int i = 0; i < c.m_numTargetStates; ++i, s = s->m_pRingNext)
    {
        if (!s || s->m_mode < eModelIkState::kPosition || s->m_mode > eModelIkState::kAim)
            std::abort();
        if (s->m_node < -1 || s->m_node >= kNodes)
            std::abort();
        if (!Finite(s->m_frame.position) || !std::isfinite(s->m_weight) || !std::isfinite(s->m_rate))
            std::abort();
    }

    mOCS frames[kNodes];
    for (int i = 0; i < kNodes; ++i)
        frames[i] = mOCS::Identity();
    c.Enable(true);
    c.UpdateIkTargets(frames, kNodes, cTimeValue(10), &scene.ikTemplate, &scene.model);
    c.ComputeIkSolution(frames, scene.keys, &scene.ikTemplate, 0, &scene.mesh);
    for (int i = 0; i < kNodes; ++i)
        if (!Finite(frames[i].position))
            std::abort();
    c.RemoveAllStates();
    return 0;
}
