// The cull of animated models: 100 models of 60 bones, each culled in three
// passes (a main view and two shadow views), which compute the skinning
// matrices, the level of detail and the draw records of two material slots
// (rigid and skinned geometry, one further layer). Counter "us_per_model":
// microseconds of CPU per model for the three passes.
//
// And the skinning matrices alone beside GLM: the same models culled in a
// shadow view that files nothing (their material set holds no material),
// so the cull's work is its matrices, beside GLM composing the same 4 x 4
// products (inverse bind, node frame, inverse model frame) from the same
// frames as its own matrices. Counter "ours/peer".
#include "bench/BenchRatio.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eMaterialType.h"
#include "engine/material/eSkin.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "math/mFrustum.h"
#include "tests/engine/material/MaterialFiles.h"
#include "tests/engine/render/RegisteredObjects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#if __has_include(<glm/glm.hpp>)
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
// Stays undefined when the header is not found; the #if further down then reads it as 0, and the
// GLM case drops out while the cull case still builds.
#define HAVE_GLM 1
#endif

namespace eDynamicModelCullBenchNs
{
// The comparison at the end of the GLM case reads model 7 and bone 5, so this count must stay at 8
// or more and kBones at 6 or more.
constexpr int kModels = 100;
constexpr int kBones = 60;
// One node more than bones: node 0 is the root and carries no bone, so bone b belongs to node b +
// 1.
constexpr int kNodes = kBones + 1;
const cGUID kMaterialTypeGUID(0x5C0A3001, 0x1);

// The constructor leaves ready false on every early return, so a case must test it before it uses
// group, models or dc.
struct Scene
{
    eConfigWii config;
    cDynamicMemPool pool{"dynamic model cull bench", 8 * 1024 * 1024, 0};
    RegisteredObjects objects{&pool};
    eDynamicMesh* mesh = nullptr;
    eDynamicModelTemplate* modelTemplate = nullptr;
    eSkin* skin = nullptr;
    std::unique_ptr<eDrawContext> dc;
    eDrawContext::eInfoGroup* group = nullptr;
    std::vector<std::unique_ptr<eDynamicModel>> models;
    bool ready = false;

    Scene()
    {
        // Room for 2,400 records: 100 models, three views, eight per model and view. It is set
        // before the draw context's shared state is initialized.
        config.m_nMaxDrawInfos = kModels * 3 * 8;
        if (!eDrawContext::Initialize())
            return;
        auto* type = objects.New<eMaterialType>(kMaterialTypeGUID);
        auto* materialTemplate = objects.New<eMaterialTemplate>();
        materialTemplate->m_materialType = type;
        materialTemplate->m_passRecords.SetSize(1, nullptr);
        materialTemplate->m_passRecords[0] = MakeFullPassRecord(&pool);
        // Each call makes a new material on the one shared template. Three come out of it: the
        // first slot's, its further layer's and the second slot's.
        const auto material = [&] {
            eMaterial* m = objects.New<eMaterial>();
            m->m_template = cHandleT<eMaterialTemplate>(materialTemplate);
            return m;
        };
        auto* materials = objects.New<eMaterialSet>();
        eMaterial* first = material();
        first->m_layerMaterials.SetSize(1);
        first->m_layerMaterials[0] = cHandleT<eMaterial>(material());
        materials->m_materials.SetSize(2);
        materials->m_materials[0] = cHandleT<eMaterial>(first);
        materials->m_materials[1] = cHandleT<eMaterial>(material());
        // A set without materials. As entry 1 of the skin it lets a model be culled without filing
        // draw records.
        auto* empty = objects.New<eMaterialSet>();
        skin = objects.New<eSkin>();
        skin->m_materialSets.SetSize(2);
        skin->m_materialSets[0] = cHandleT<eMaterialSet>(materials);
        skin->m_materialSets[1] = cHandleT<eMaterialSet>(empty);

        // A tree of 61 nodes (node n under (n - 1) / 2), bone b on node
        // b + 1, each with its own bind offset.
        mesh = objects.New<eDynamicMesh>();
        mesh->m_nodes.SetSize(kNodes);
        mesh->m_nodeOrder.SetSize(kNodes);
        // A parent's index is always below its child's (node 60 hangs under 29), so plain index
        // order composes parents before children.
        for (int n = 0; n < kNodes; ++n)
        {
            mesh->m_nodes[n].m_parent = n == 0 ? -1 : (n - 1) / 2;
            mesh->m_nodes[n].m_restTransform.basis.SetHPR(static_cast<float>(n * 7 % 40), 10.0f, 0.0f);
            mesh->m_nodes[n].m_restTransform.position = mVec3(0.1f, 0, n == 0 ? 0.0f : 0.5f);
            mesh->m_nodeOrder[n] = n;
        }
        mesh->m_bones.SetSize(kBones);
        for (int b = 0; b < kBones; ++b)
        {
            mesh->m_bones[b].m_inverseBindTransform.basis.SetHPR(static_cast<float>(b), -5.0f, 3.0f);
            // The offset repeats every nine bones, from 0 down to -4: bone 10 gets -0.5.
            mesh->m_bones[b].m_inverseBindTransform.position = mVec3(0, 0, -0.5f * static_cast<float>(b % 9));
        }
        mesh->m_nFirstSkinNode = 1;
        mesh->m_nNumStates = 1;
        mesh->SetNumMaterialGroups(2);
        mesh->m_stateHasObjects.SetSize(1);
        mesh->m_stateHasSkins.SetSize(1);
        // Indexed by mesh state, then by material slot. Both slots have rigid geometry; the skin
        // flags start false and only slot 1 is switched on.
        mesh->m_stateHasObjects[0].SetSize(2, true);
        mesh->m_stateHasSkins[0].SetSize(2, false);
        mesh->m_stateHasSkins[0][1] = true;
        modelTemplate = objects.New<eDynamicModelTemplate>();
        modelTemplate->SetMesh(cHandleT<eMesh>(mesh));
        // Comes after the mesh is filled in and set, and before the models, which are reset from
        // this template.
        modelTemplate->Reset(&pool, true);

        for (int m = 0; m < kModels; ++m)
        {
            auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
            model.SetTemplatePointer(modelTemplate);
            model.Reset(&pool, true);
            mOCS at = mOCS::Identity();
            at.basis.SetHPR(static_cast<float>(m * 11 % 360), 0.0f, 0.0f);
            // A grid of ten by ten, 3 units apart and starting 20 units along y: model 37 stands
            // at (21, 29, 0).
            at.position = mVec3(static_cast<float>(m % 10) * 3.0f, 20.0f + static_cast<float>(m / 10) * 3.0f, 0.0f);
            model.ApplyLocalToWorld(at);
            model.SetSkin(cHandleT<eSkin>(skin), 0, -1, -1);
            // A step of zero time poses the model once. The copy after it hands the result to the
            // draw state, which the size check below and the GLM inputs read.
            model.Update(cTimeValue(0), cTimeValue(0));
            model.CopyUpdateToDrawState();
            if (model.GetDynamicModelDrawState().m_boneMatrices.GetSize() != kBones)
                return;
        }
        dc = std::make_unique<eDrawContext>();
        ready = true;
    }
    ~Scene()
    {
        // The models go first, as they use the template and skin that objects holds. The draw
        // context goes before Uninitialize ends the shared state it was created under.
        models.clear();
        dc.reset();
        objects.Clear();
        eDrawContext::Uninitialize();
    }

    // Must run before the models of a pass are culled: it resets the context, fetches the group
    // again and empties its record list, so records do not pile up from pass to pass.
    void StartPass()
    {
        dc->Reset(0xFFFF, 0);
        group = dc->GetInfoGroup(0);
        group->m_materialTypeGUID = kMaterialTypeGUID;
        group->m_nPassIndex = 0;
        group->m_pInfos = nullptr;
        dc->SetCullGroups(&group, 1);
    }

    // Index 0 selects the set with materials, 1 the empty one. Without the copy, the draw state
    // would not take over the change.
    void SetMaterialSet(int index)
    {
        for (auto& model : models)
        {
            model->SetSkin(cHandleT<eSkin>(skin), index, -1, -1);
            model->CopyUpdateToDrawState();
        }
    }
};

eCamera Camera(uint32_t cullType)
{
    eCamera camera;
    const eViewport viewport(0, 0, 640, 480);
    camera.SetViewport(&viewport, false);
    camera.SetFOV(60.0f, 1.0f, 1000.0f);
    camera.SetCameraToWorld(mOCS::Identity(), true, false);
    camera.SetCullType(cullType);
    return camera;
}

void BM_DynamicModelCull(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the scene did not build");
        return;
    }
    // Built once, outside the timed loop: the main view first, then the two shadow views.
    const eCamera cameras[3] = {Camera(0x1), Camera(0x10), Camera(0x8 | 0x20)};
    const eViewport viewport(0, 0, 640, 480);
    const mFrustum frustum{};
    // Counts on through all iterations, so a model gets a new number at each cull while all models
    // of one pass share it.
    unsigned pass = 0;
    for (auto _ : state)
    {
        for (const eCamera& camera : cameras)
        {
            scene.StartPass();
            ++pass;
            for (auto& model : scene.models)
                model->Cull(*scene.dc, camera, pass, viewport, frustum, 0, 0);
        }
        benchmark::DoNotOptimize(scene.group->m_pInfos);
    }
    // Inverting the rate gives time divided by this value. Ten iterations in 0.002 s give 0.002 /
    // (10 * 100 * 1e-6) = 2 microseconds per model.
    state.counters["us_per_model"] = benchmark::Counter(static_cast<double>(state.iterations()) * kModels * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DynamicModelCull)->Unit(benchmark::kMicrosecond);

#if HAVE_GLM
// GLM's constructor takes its values column by column, so each axis, and last the position, fills
// a column. Products therefore run in the opposite order to ours.
glm::mat4 ToGlm(const mOCS& o)
{
    // Our row-vector frame as GLM's column-vector matrix: its transpose.
    return glm::mat4(o.basis.right.x, o.basis.right.y, o.basis.right.z, 0.0f, o.basis.forward.x, o.basis.forward.y,
                     o.basis.forward.z, 0.0f, o.basis.up.x, o.basis.up.y, o.basis.up.z, 0.0f, o.position.x,
                     o.position.y, o.position.z, 1.0f);
}

void BM_DynamicModelBoneMatricesBesideGlm(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the scene did not build");
        return;
    }
    // Done before the inputs are gathered, since it copies the draw state that they are read from.
    scene.SetMaterialSet(1);
    const eCamera camera = Camera(0x8);
    const eViewport viewport(0, 0, 640, 480);
    const mFrustum frustum{};
    // GLM's inputs in its own form.
    std::vector<glm::mat4> binds, nodes, frames;
    // The bind matrices are shared by all models, while nodes holds 60 entries per model in model
    // order.
    for (int b = 0; b < kBones; ++b)
        binds.push_back(ToGlm(scene.mesh->m_bones[b].m_inverseBindTransform));
    for (auto& model : scene.models)
    {
        frames.push_back(ToGlm(model->GetGeomDrawState().m_localToWorld));
        for (int b = 0; b < kBones; ++b)
            nodes.push_back(ToGlm(model->GetDynamicModelDrawState().m_nodeFrames[1 + b]));
    }
    std::vector<glm::mat4> out(static_cast<size_t>(kModels * kBones));
    unsigned pass = 0;
    // Once is enough here: with the empty material set nothing is filed, so the group needs no
    // clearing between runs.
    scene.StartPass();
    TimeBesidePeer(
        state, [&] { ++pass; },
        [&] {
            for (auto& model : scene.models)
                model->Cull(*scene.dc, camera, pass, viewport, frustum, 0, 0);
            benchmark::DoNotOptimize(scene.models[0]->GetDynamicModelDrawState().m_boneMatrices.GetData());
        },
        [&] {
            for (int m = 0; m < kModels; ++m)
            {
                // One inverse per model, shared by its 60 bones, which leaves two matrix products
                // per bone.
                const glm::mat4 inverse = glm::inverse(frames[static_cast<size_t>(m)]);
                for (int b = 0; b < kBones; ++b)
                {
                    // The same layout as nodes: bone 5 of model 7 is entry 7 * 60 + 5 = 425.
                    const size_t i = static_cast<size_t>(m * kBones + b);
                    out[i] = inverse * nodes[i] * binds[static_cast<size_t>(b)];
                }
            }
            benchmark::DoNotOptimize(out.data());
        });
    // The two agree.
    const mMatrix4& ours = scene.models[7]->GetDynamicModelDrawState().m_boneMatrices[5];
    const glm::mat4& peer = out[static_cast<size_t>(7 * kBones + 5)];
    for (int r = 0; r < 4; ++r)
        if (std::fabs(ours.row[r].x - peer[r][0]) > 1e-3f || std::fabs(ours.row[r].w - peer[r][3]) > 1e-3f)
            state.SkipWithError("the matrices differ");
}
BENCHMARK(BM_DynamicModelBoneMatricesBesideGlm)->Unit(benchmark::kMicrosecond);
#endif
} // namespace eDynamicModelCullBenchNs
