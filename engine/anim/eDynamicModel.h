#pragma once
// An animated model: a skeletal mesh posed by its nodes' frames. Its parts
// move under animation or physics; it owns one rigid body per collider, and
// physics reads the world it is in and its current collision-mask and
// surface sets.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/geom/eMeshInstanceDataManager.h"

class cName;
class eAnimation;
class eCollisionMaskSet;
class eDynamicMesh;
class eModelAnimationState;
class eRigidBodyState;
class eSkin;
class eSurfacePropertySet;
class eWorld;
struct eOcclusionMesh;

class eDynamicModel : public eDynamicGeom
{
    C_REFLECTED_CLASS(eDynamicModel, eDynamicGeom)
public:
    // What drawing reads of the model: its current mesh state and the
    // world frames of its nodes.
    class eDynamicModelDrawState
    {
    public:
        int m_nMeshState = 0;
        cArray<mOCS> m_nodeFrames;
    };

    explicit eDynamicModel(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    ~eDynamicModel() override = default;

    const eDynamicModelDrawState& GetDynamicModelDrawState() const { return m_dynamicDrawState; }
    eDynamicModelDrawState& GetDynamicModelDrawState() { return m_dynamicDrawState; }
    // The skeletal mesh of the template; null without template or mesh.
    const eDynamicMesh* GetDynamicMesh() const;
    // Occluder index of the current mesh state and the frame of its node;
    // null when the state, the occluder or the node does not exist.
    const eOcclusionMesh* GetOccluder(int index, const mOCS** frame) const;

    // The occluder's bounds carried into the world by its node's frame; the
    // empty box when there is no such occluder.
    void GetOccluderVolume(int index, mBox* box) const override;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }

    // Whether the template names a mesh that resolves.
    bool HasMesh() const;

    // The skin and the indices of its material, surface and collision-mask
    // sets; SetSkin with four indices picks the skin by index. Only recorded
    // so far: applying them comes with skins.
    void SetSkin(cHandleT<eSkin> skin, int materialSet, int surfaceSet, int collisionMaskSet)
    {
        m_skin = skin;
        m_nSkinIndex = -1;
        m_nMaterialSetIndex = materialSet;
        m_nSurfaceSetIndex = surfaceSet;
        m_nCollisionMaskSetIndex = collisionMaskSet;
    }
    void SetSkin(int skin, int materialSet, int surfaceSet, int collisionMaskSet)
    {
        m_skin = cHandleT<eSkin>();
        m_nSkinIndex = skin;
        m_nMaterialSetIndex = materialSet;
        m_nSurfaceSetIndex = surfaceSet;
        m_nCollisionMaskSetIndex = collisionMaskSet;
    }
    const cHandleT<eSkin>& GetSkin() const { return m_skin; }
    int GetSkinIndex() const { return m_nSkinIndex; }
    int GetMaterialSetIndex() const { return m_nMaterialSetIndex; }
    int GetSurfaceSetIndex() const { return m_nSurfaceSetIndex; }
    int GetCollisionMaskSetIndex() const { return m_nCollisionMaskSetIndex; }

    // The model's entry of its region's baked per-instance lighting.
    const eMeshInstanceDataManager::tRef& GetInstanceLighting() const { return m_instanceLighting; }
    void SetInstanceLighting(const eMeshInstanceDataManager::tRef& lighting) { m_instanceLighting = lighting; }

    // Called by the owner's installed callback when the animation of a layer
    // completes (model, layer).
    using tAnimationCompletedCallback = void (*)(eDynamicModel*, int);
    void SetAnimationCompletedCallback(tAnimationCompletedCallback callback) { m_pAnimationCompleted = callback; }
    tAnimationCompletedCallback GetAnimationCompletedCallback() const { return m_pAnimationCompleted; }

    // Requests for the next update (pose, bounds and attachments to be
    // brought up to date); Update applies and clears them.
    uint32_t GetUpdateRequests() const { return m_nUpdateRequests; }
    void RequestUpdate(uint32_t requests) { m_nUpdateRequests |= requests; }
    // Advances the model by the step; what the requests ask for comes with
    // animation, until then they are only cleared.
    void Update(cTimeValue step, cTimeValue time) override;

    // How a new animation enters a layer whose newest state is current
    // (null when the layer plays nothing): its start phase, the crossfade
    // time and the done-lead time of its state, from the rules of the
    // transition category the animation names. The layer's states each
    // weigh in their own rule's time, from the oldest to current. All three
    // outputs are always written.
    static void GetAnimationTransitionValues(eModelAnimationState* current, cHandleT<eAnimation> animation,
                                             float callerPhase, float* startPhase, cTimeValue* blendTime,
                                             cTimeValue* doneLeadTime);

    // The collider bodies, index = collider index. The model does not own
    // the array: whoever builds the colliders sets it and clears it before
    // the bodies go.
    eRigidBodyState* GetColliderState() const { return m_pColliderStates; }
    int GetNumColliderStates() const { return m_nColliderStates; }
    void SetColliderStates(eRigidBodyState* states, int count)
    {
        m_pColliderStates = states;
        m_nColliderStates = states ? count : 0;
    }
    // The world frame of a collider body; the index is not checked.
    void GetColliderToWorld(int index, mOCS* frame) const;
    // The collider body at the index, null outside the collider array.
    void GetCollisionInfoFromIndex(int index, eRigidBodyState** body) const;
    // The first collider body whose collision shape bears the name (two
    // empty names are equal); null when none does.
    void GetCollisionInfoFromName(const cName& name, eRigidBodyState** body) const;

    // The handles at a surface index of the current collision-mask set and
    // surface set; empty without the set, or out of range.
    cHandleT<eCollisionMask> GetCollisionMask(int surface) const override;
    eSurfacePropertyRef GetSurfaceProperty(int surface) const override;
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override;
    bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const override
    {
        return CastShapeSphere(info, ray, radius, hit);
    }
    bool GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres, const mCollideInfo* moves,
                          eContactCollector* collector) const override
    {
        return GetShapeSweptContacts(info, count, spheres, moves, collector);
    }

    // The world the model is in, or null.
    eWorld* GetWorld() const { return m_pWorld; }
    const cHandleT<eCollisionMaskSet>& GetCurrentCollisionMaskSet() const { return m_currentCollisionMaskSet; }
    const cHandleT<eSurfacePropertySet>& GetCurrentSurfaceSet() const { return m_currentSurfaceSet; }

    eWorld* m_pWorld = nullptr;
    cHandleT<eCollisionMaskSet> m_currentCollisionMaskSet;
    cHandleT<eSurfacePropertySet> m_currentSurfaceSet;

private:
    eDynamicModelDrawState m_dynamicDrawState;
    eRigidBodyState* m_pColliderStates = nullptr;
    int m_nColliderStates = 0;
    uint32_t m_nUpdateRequests = 0;
    cHandleT<eSkin> m_skin;
    int m_nSkinIndex = -1;
    int m_nMaterialSetIndex = -1;
    int m_nSurfaceSetIndex = -1;
    int m_nCollisionMaskSetIndex = -1;
    eMeshInstanceDataManager::tRef m_instanceLighting;
    tAnimationCompletedCallback m_pAnimationCompleted = nullptr;
};
