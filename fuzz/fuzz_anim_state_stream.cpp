// Any bytes as the replicated state of a model's IK controller: the first
// byte selects raw floats on the stream (bit 0); the rest is read into
// controller 0 of a model of two IK chains (a hip ball-and-socket and knee
// hinge leg, and a two-node arm), whose targets then blend and whose first
// chain is solved. The controller keeps at most four targets, each with a
// known mode, a node of the mesh or -1 and finite values, and the solved
// frames are finite.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "math/mQuat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    Scene& scene = TheScene();
    eModelIkController& c = scene.model.GetIkControllers()[0];
    cInStream in(data + 1, static_cast<int>(size - 1));
    in.fullFloats = (data[0] & 1) != 0;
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
    c.UpdateIkTargets(frames, cTimeValue(10), &scene.ikTemplate, &scene.model);
    c.ComputeIkSolution(frames, scene.keys, &scene.ikTemplate, 0, &scene.mesh);
    for (int i = 0; i < kNodes; ++i)
        if (!Finite(frames[i].position))
            std::abort();
    c.RemoveAllStates();
    return 0;
}
