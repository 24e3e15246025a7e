#pragma once
// An animated model: a skeletal mesh posed by its nodes' frames. Its parts
// move under animation or physics. Built from its template, a model owns
// one rigid body per collision shape of its current mesh state, the joint
// states between them, a keyframed main controller that moves every body no
// other controller claims, one physics controller per controller template
// (at most one current), its animation layers and its look-at and IK
// controllers. Its pending work lives in the geom's update word.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eModelAnimationController.h"
#include "engine/anim/eModelBlendNodeIndex.h"
#include "engine/anim/eModelIkController.h"
#include "engine/anim/eModelLookAtController.h"
#include "engine/controller/ePhysicsController.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mMatrix4.h"
#include "engine/platform/wii/eColor.h"
#include "math/mVec4.h"

class cInStream;
class cName;
class cOutStream;
class eAnimation;
class eAnimationEvent;
class eAnimationIkInterval;
class eCollisionMaskSet;
class eDynamicMesh;
class eDynamicModelTemplate;
class eJoint;
class eMaterialSet;
class eModelAnimationState;
class eSkin;
class eSurfacePropertySet;
class eWorld;
struct eAnimationClipKey;
struct eOcclusionMesh;
struct mQuat;

// The motion of one body saved while the mesh state changes.
struct eDynamicModelRBStateRecord
{
    const eShape* shape;
    mOCS localToWorld;
    mVec3 linearVelocity;
    mVec3 angularVelocity;
};

class eDynamicModel : public eDynamicGeom
{
    C_REFLECTED_CLASS(eDynamicModel, eDynamicGeom)
public:
    // Update bits of the model (with the geom's 0x01, 0x08 and 0x10).
    static constexpr unsigned kUpdatePose = 0x002;
    static constexpr unsigned kUpdateSnap = 0x004;
    static constexpr unsigned kUpdateAmbient = 0x020;
    static constexpr unsigned kUpdateNodeControllers = 0x040;
    static constexpr unsigned kUpdateBlendParameters = 0x080;
    static constexpr unsigned kUpdateIkIntervals = 0x100;
    static constexpr unsigned kUpdateColliders = 0x200;
    static constexpr unsigned kUpdateAfterReset =
        kUpdateAmbient | kUpdateNodeControllers | kUpdateBlendParameters | kUpdateIkIntervals;

    // Mesh states a model can be in.
    static constexpr int kMaxMeshStates = 8;
    // Bodies whose motion a mesh-state change carries over.
    static constexpr int kMaxSavedBodies = 64;
    // The distance a sibling search starts from.
    static constexpr int kNoSiblingDistance = 1250;

    // The state the update works on.
    class eDynamicModelUpdateState
    {
    public:
        // Entry 0 is the model's own world frame, entry n that of mesh node n.
        cArray<mOCS> m_nodeFrames;
        cHandleT<eSkin> m_skin;
        cHandleT<eMaterialSet> m_materialSet;
        // Only the low 8 bits are kept by a transition.
        int m_nMeshState = 0;
        eColor m_ambientColor{255, 127, 127, 127};
    };

    // What drawing reads of the model, copied from the update state at the
    // hand-over; the cull writes the last two.
    class eDynamicModelDrawState
    {
    public:
        cArray<mOCS> m_nodeFrames;
        // The collider bodies' world frames (what decals on the model are
        // drawn in).
        cArray<mOCS> m_colliderFrames;
        cHandleT<eSkin> m_skin;
        cHandleT<eMaterialSet> m_materialSet;
        int m_nMeshState = 0;
        eColor m_ambientColor{255, 127, 127, 127};
        // Written by the cull on the render thread, which the main thread
        // never touches: the light environment's answer and the skinning
        // matrices (relative to the model's frame, one per bone).
        mutable mVec4 m_diffuseEnvironment = mVec4::Zero();
        mutable cArray<mMatrix4> m_boneMatrices;
    };

    // When one material group of one mesh state was last skinned: the low 16
    // bits of the frame counter over the first vertex of its range in that
    // frame's cache buffer, and the whole frame number, which alone decides
    // whether the range is this frame's (the 16 bits come round again every
    // 65,536 frames).
    struct eSkinningStamp
    {
        uint32_t m_nStamp = 0;
        int32_t m_nFrame = -1; // never: the frame counter is never negative
    };

    explicit eDynamicModel(cBase* owner = nullptr);
    // Leaves the broadphase when active, deletes the main controller, frees
    // the layers' states and the decals on the model; the owning arrays
    // delete the controllers and joint states.
    ~eDynamicModel() override;

    // The model block, versions 2 to 5, then Reset. Another version, or a
    // geom block of another version, skips the block and fails with the
    // model as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Builds every per-instance structure from the template and its mesh;
    // with resetBase the geom part is reset first. The bodies and joint
    // states built are those of mesh state 0 and of all states.
    void Reset(cMemPool* pool, bool resetBase) override;
    // A copy of another model with its own bodies, joint states and
    // controllers; the layers' animation states are copied into the
    // animation pool (a layer whose states cannot be had starts empty).
    void AssignCopy(const cBase* source) override;

    const eDynamicModelDrawState& GetDynamicModelDrawState() const { return m_modelDrawState; }
    eDynamicModelDrawState& GetDynamicModelDrawState() { return m_modelDrawState; }
    const eDynamicModelUpdateState& GetDynamicModelUpdateState() const { return m_modelUpdateState; }
    // The template when it is a model template, else null.
    const eDynamicModelTemplate* GetModelTemplate() const;
    // The skeletal mesh of the template; null without template or mesh.
    const eDynamicMesh* GetDynamicMesh() const;
    // Occluder index of the current mesh state and the frame of its node;
    // null when the state, the occluder or the node does not exist.
    const eOcclusionMesh* GetOccluder(int index, const mOCS** frame) const;

    // The occluder's bounds carried into the world by its node's frame; the
    // empty box when there is no such occluder.
    void GetOccluderVolume(int index, mBox* box) const override;

    // The hand-over: the base copies, then the pose, skin, material set and
    // ambient colour into the draw state; the drawn mesh state follows the
    // update state's while the occluders follow the model: a model that
    // becomes active adds them, one that becomes inactive (or leaves its
    // world) removes them, a mesh-state change swaps the old state's for
    // the new one's, and otherwise they are re-filed.
    void CopyUpdateToDrawState() override;
    // Adds the model's draw records for one camera pass (once per pass id):
    // nothing without template or mesh, at zero opacity, when the camera's
    // cull type leaves the mesh out, or when the drawn mesh state or
    // material set is not usable. Computes the skinning matrices, the level
    // of detail (low-detail shadows, the forced level or CalcLODLevel,
    // capped at 3), one record per material layer and kind of geometry of
    // each slot (the user word holds the slot in its low 16 bits and the
    // level in its top two), skins what this frame still needs and asks for
    // diffuse lighting in views of cull type 0x1, 0x2 or 0x4.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned passId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // The level of detail (0 finest to 3) at a distance: 0 without mesh or
    // drawing data or below the configuration's start distance; else the
    // first of three thresholds (the mesh's own distances, or the
    // configuration's times the mesh's distance multiplier; 9000 for a
    // missing one), scaled by the mesh's and the configuration's scales,
    // that the distance is below; 3 past them all.
    int CalcLODLevel(float distance) const;
    bool IsValid() const { return true; }
    // The occluder slots of the drawn mesh state that have vertices, in the
    // world's occlusion tree (none without world or mesh).
    void AddOccluders();
    // Out of the world's tree: the slots below the mesh's occluder count
    // that have vertices in the drawn state; every slot up to 124 without
    // a mesh or occluder lists.
    void RemoveOccluders();
    // As AddOccluders, re-filing the slots already in the tree.
    void UpdateOccluders();

    // CPU skinning (console half). Whether the skinned lists of the group
    // of the mesh state have not been skinned this frame; false for a
    // group the model keeps no stamp for.
    bool NeedsSkinning(int state, int group) const;
    // Skins the vertices of the group's first skin list (every list of the
    // group draws from them) by the palette, one 4 x 4 matrix per bone of
    // the mesh, into the next range of the current cache buffer and stamps
    // the group. The palette is as long as the draw state's bone matrices
    // (sized at Reset). Nothing is skinned, and the stamp stays, without
    // drawing data or palette, when the mesh has more bones than that (a
    // mesh swapped in without a Reset), or when the range does not fit the
    // rest of the buffer: the group is then not drawn this frame.
    void SkinVertices(int state, int group, const void* palette) const;
    // Draws one record (console half): its tie-break word holds the
    // material group in its low 30 bits and the level of detail in its top
    // two; vertex format 1 draws the group's rigid lists, each with its
    // node's pose, any other its skinned lists with the model's pose, from
    // this frame's skinned range only.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;

    // Whether the template names a mesh that resolves.
    bool HasMesh() const;

    // Skins and sets. SetSkin with a skin index takes the template's skin;
    // an index out of range clears the skin and all three sets. A set index
    // out of range selects no set.
    void SetSkin(int skin, int materialSet, int surfaceSet, int collisionMaskSet);
    void SetSkin(cHandleT<eSkin> skin, int materialSet, int surfaceSet, int collisionMaskSet);
    const cHandleT<eSkin>& GetSkin() const { return m_modelUpdateState.m_skin; }
    int GetSkinIndex() const;
    int GetMaterialSetIndex() const;
    int GetSurfaceSetIndex() const;
    int GetCollisionMaskSetIndex() const;
    // Takes the skin's material set and recomputes the cull flags.
    void SetMaterialSet(int index);
    // With refresh and while active, the bodies are re-filed.
    void SetSurfaceSet(int index, bool refresh);
    void SetCollisionMaskSet(int index, bool refresh);

    // The model's entry of its region's baked per-instance lighting.
    const eMeshInstanceDataManager::tRef& GetInstanceLighting() const { return m_instanceLighting; }
    void SetInstanceLighting(const eMeshInstanceDataManager::tRef& lighting) { m_instanceLighting = lighting; }

    // Called by the owner's installed callback when the animation of a layer
    // completes (model, layer).
    using tAnimationCompletedCallback = void (*)(eDynamicModel*, int);
    void SetAnimationCompletedCallback(tAnimationCompletedCallback callback) { m_pAnimationCompleted = callback; }
    tAnimationCompletedCallback GetAnimationCompletedCallback() const { return m_pAnimationCompleted; }

    // The geom's pending update word under the names placed content uses.
    uint32_t GetUpdateRequests() const { return GetUpdateFlags(); }
    void RequestUpdate(uint32_t requests) { DirtyUpdateFlag(requests); }

    // Where the events the models fire go instead of their own Apply: the
    // handler, when set, gets every event with its data.
    using tAnimationEventHandler = void (*)(void*, const eAnimationEvent*);
    static tAnimationEventHandler s_animationEventHandler;
    static void* s_pAnimationEventHandlerData;

    // The per-frame update (animation step, physics step), run while update
    // bits are pending: takes and clears the bits, then refreshes the
    // ambient colour (0x25, when the template asks), the pose (0x187) and
    // the colliders (0x187, or once more with zero velocities for 0x200).
    void Update(cTimeValue step, cTimeValue time) override;
    // The pose update: blend parameters, layers and their states, keys
    // mixed from the oldest state up and layer over layer, events, IK
    // intervals, node controllers and the node frames.
    void UpdateDynamic(const eDynamicMesh* mesh, cTimeValue dt, unsigned flags);
    // The rest pose: node 0 the model's frame, every further node its rest
    // transform under its parent's frame.
    void UpdateStatic(const eDynamicMesh* mesh);
    // Moves the ambient colour toward the light environment's at the
    // model's position (at once with snap).
    void UpdateAmbient(bool snap);
    // A placement by a jump: a whole update at once with zero steps, no
    // node controllers, the bodies placed still, the ambient colour taken
    // at once; then the current physics controller is told.
    void HandleSnap();
    // A placement by an interpolated move: the current physics controller
    // is told.
    void HandleLerp();

    // Starts the animation on the layer at the start phase (negative: the
    // transition rules choose); false, with nothing changed, when the
    // animation does not resolve, the layer does not exist, the animation
    // has more blend nodes than a pose update can feed or the animation
    // pool is full. Replaying the looping animation the layer plays changes
    // nothing and answers true.
    bool PlayAnimation(int layer, cHandleT<eAnimation> animation, float startPhase);
    // Ends and frees everything layer 0 plays and empties the layer.
    void ClearPrimaryAnimation();
    // Fades the layer in or out over the time (negative: a fifth of a
    // second; 0: at once). A layer already moving that way is left alone.
    void EnableAnimationController(int layer, bool enable, cTimeValue fadeTime);
    // Frees the states of every layer and empties it; no events fire.
    void ResetControllers();
    // Unlinks and frees the state and every older one of the layer whose
    // current state is current; current becomes null when none is left.
    static void FreeAnimationState(eModelAnimationState*& current, eModelAnimationState* state);
    int GetNumAnimationControllers() const { return m_animationControllers.GetSize(); }

    // Moves a blend parameter to the value: at once (unclamped) with time 0,
    // else clamped to the entry's range at the speed that crosses the whole
    // range in the time. An unknown parameter is ignored.
    void SetAnimationBlendNodeWeight(const eAnimationBlendNodeRef& parameter, float value, cTimeValue time);
    // Advances every moving parameter; true while any still moves.
    bool UpdateBlendNodeState(cTimeValue dt);
    // The state's blend inputs as they will be after the step.
    void GetUpdatedAnimationStateInputs(cTimeValue dt, const eModelAnimationState* state, float* inputs) const;

    // Mixes keys over a previous result by the weight, writing into keys;
    // channels keys lack are filled from base (or the rest pose without it).
    void BlendAnimationKeys(const eDynamicMesh* mesh, int first, int end, float weight,
                            const eAnimationClipKey* previous, eAnimationClipKey* keys,
                            const eAnimationClipKey* base) const;
    // Completes keys scaled by the weight against the rest pose (weight 0:
    // the rest pose).
    void ValidateAnimationKeys(const eDynamicMesh* mesh, int first, int end, float weight,
                               eAnimationClipKey* keys) const;
    // Decides which node-controller records drive their nodes.
    void UpdateNodeControllerState();
    // Lets record index's controller write its node's frame; true when the
    // pose changed.
    bool ApplyNodeController(int index, mOCS* frames, const eAnimationClipKey* keys, cTimeValue dt,
                             const eDynamicMesh* mesh);
    // Enables the IK controllers the active intervals name and releases
    // those whose interval ended.
    void EnableIkIntervalControllers(int count, const eAnimationIkInterval* const* intervals);
    // The root motion of the primary layer over the step; zero and the
    // identity when it plays nothing. Reads and changes nothing. Virtual so
    // that tests and benchmarks can script it.
    virtual void CalcMeshRootDelta(cTimeValue dt, mVec3* position, mQuat* rotation) const;

    // How a new animation enters a layer whose newest state is current
    // (null when the layer plays nothing): its start phase, the crossfade
    // time and the done-lead time of its state, from the rules of the
    // transition category the animation names. The layer's states each
    // weigh in their own rule's time, from the oldest to current. All three
    // outputs are always written.
    static void GetAnimationTransitionValues(eModelAnimationState* current, cHandleT<eAnimation> animation,
                                             float callerPhase, float* startPhase, cTimeValue* blendTime,
                                             cTimeValue* doneLeadTime);

    // Mesh states: entered one at a time upwards; going down starts again
    // from state 0. States out of range only raise 0x40.
    int GetNumMeshStates() const;
    int GetMeshState() const { return m_modelUpdateState.m_nMeshState; }
    void SetMeshState(int state);
    void TransitionMeshStates(int state);
    // The collision shapes and joints a state uses (those of all states
    // included), and the largest of each over the states in use.
    void GetColliderAndJointCountForMeshState(int state, int* colliders, int* joints) const;
    void GetMaxColliderAndJointCount(int* colliders, int* joints) const;
    // The first body in use with the mesh's collision shape of that index;
    // -1 when none.
    int GetColliderStateIndexFromMeshIndex(int shapeIndex) const;

    // The collider bodies, index = collider index.
    eRigidBodyState* GetColliderState() const { return m_pColliderStates; }
    int GetNumColliderStates() const { return m_nColliderStates; }
    bool HasCollision() const { return m_nColliderStates > 0; }
    // For models without a template (physics tests and benchmarks): bodies
    // the caller owns and clears before they go. Reset takes the model back
    // to its own bodies.
    void SetColliderStates(eRigidBodyState* states, int count)
    {
        m_pColliderStates = states;
        m_nColliderStates = states ? count : 0;
    }
    int GetNumJointStates() const { return m_nJointStates; }
    eJointState* GetJointState(int index) const
    {
        return index >= 0 && index < m_jointStates.GetSize() ? m_jointStates[index] : nullptr;
    }
    // Places every body at the pose: integrated bodies only when snapped
    // (then still), the others through the main controller.
    void UpdateColliders(const eDynamicMesh* mesh, cTimeValue dt, bool resetVelocity, bool snapped);
    // The world frame of a collider body; the model's own frame for an index
    // outside the bodies in use.
    void GetColliderToWorld(int index, mOCS* frame) const;
    // The same as the hand-over copied it: the collider's frame then, the
    // model's drawn frame for an index outside the bodies copied. It reads
    // only the draw state, so the render thread may ask while the main
    // thread moves the model.
    void GetDrawnColliderToWorld(int index, mOCS* frame) const;
    // The collider body at the index, null when no body in use has it.
    void GetCollisionInfoFromIndex(int index, eRigidBodyState** body) const;
    // The first collider body whose collision shape bears the name (two
    // empty names are equal); null when none does.
    void GetCollisionInfoFromName(const cName& name, eRigidBodyState** body) const;
    // The colliders' box in the model's own frame; empty without a mesh.
    void GetColliderAABB(mBox* box) const;
    // The height of the model's origin above its colliders' lowest point
    // (virtual, like the root motion, for scripted models).
    virtual float GetColliderSnapHeight() const;
    // Sets (true) or clears the destroyed flag of every body in use;
    // re-files the bodies when a flag changed while active.
    void DestroyColliders(bool destroyed);
    // Gives the body to a controller (or, with null, back to the main
    // controller, asleep) and refreshes its box.
    void SetShapeController(eRigidBodyState* body, ePhysicsController* controller, unsigned flags);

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

    // Physics controllers.
    ePhysicsController* GetMainController() const { return m_pMainController; }
    int GetNumPhysicsControllers() const { return m_physicsControllers.GetSize(); }
    ePhysicsController* GetPhysicsController(int index) const
    {
        return index >= 0 && index < m_physicsControllers.GetSize() ? m_physicsControllers[index] : nullptr;
    }
    ePhysicsController* GetCurrentPhysicsController() const { return GetPhysicsController(m_nCurrentController); }
    int GetCurrentPhysicsControllerIndex() const { return m_nCurrentController; }
    ePhysicsController* GetPhysicsControllerByType(const cType* type) const;
    // Makes the first controller of exactly that type current (null: none);
    // false when there is none of the type, and then none is current.
    bool SetPhysicsController(const cType* type);
    void ActivatePhysicsController(bool on);
    // The body the current controller uses in place of collider c; -1
    // without a current controller or when none fits.
    int GetCurrentControllerColliderSibling(int collider, bool searchHierarchy) const;

    // Broadphase and activity.
    void AddToBroadphase();
    void RemoveFromBroadphase(bool wake);
    void SetGeomFlagsOnOff(unsigned on, unsigned off) override;
    void UpdateLocalToWorld() override;
    // Leaving the world: the model's occluders leave the world's occlusion
    // tree at once, and the IK targets it carries lose their carrier.
    void OnRemovedFromWorld() override;
    void OnAddedToRoom(bool wasGlobal) override;

    // The skeleton's nodes as sub-objects.
    int GetSubObjectIndex(const cName& name, int start) const override;
    void GetSubObjectToWorld(int index, mOCS* frame) const override;

    // Layers, blend parameters and node controllers as Reset sized them.
    const cArray<eModelAnimationController>& GetAnimationControllers() const { return m_animationControllers; }
    cArray<eModelAnimationController>& GetAnimationControllers() { return m_animationControllers; }
    const cArray<cArray<eModelBlendNodeState>>& GetBlendNodeStates() const { return m_blendNodeStates; }
    const cArray<eModelLookAtController>& GetLookAtControllers() const { return m_lookAtControllers; }
    cArray<eModelLookAtController>& GetLookAtControllers() { return m_lookAtControllers; }
    const cArray<eModelIkController>& GetIkControllers() const { return m_ikControllers; }
    cArray<eModelIkController>& GetIkControllers() { return m_ikControllers; }
    // IK controller index's frame, weight and targets on a bit stream;
    // nothing unless `on` and index names a controller. A reader rebuilds
    // fixed targets (at most four; a target node outside the mesh becomes -1,
    // an unknown mode or a non-finite value drops that target) and marks the
    // pose changed. The reader answers whether the record was whole; with
    // apply false it only parses the record, taking the same bits and
    // changing nothing.
    void WriteIkState(int index, cOutStream& stream, bool on) const;
    bool ReadIkState(int index, cInStream& stream, bool on, bool apply = true);

    // Replication of one animation layer (nothing for a layer that does not
    // exist). The full record carries the layer's weight and rate and each
    // state, newest first; reading it replaces the layer's states (no
    // events fire, the play count is 0), keeping at most
    // kMaxReplicatedStates and reading and dropping further ones. The
    // compact record carries whether the layer is enabled and, when it
    // plays, its play count, current animation and phase (the phase outside
    // the stream's checksum); reading it fades the layer in or out and
    // plays the animation when the count differs from the layer's.
    //
    // The readers return whether the record was whole (the stream did not
    // run out). With apply false they only parse the record, taking
    // exactly the bits the applying read takes and changing nothing: a
    // caller can check a record on a copy of the stream before applying it.
    static constexpr int kMaxReplicatedStates = 8;
    void WriteAnimationState(int layer, cOutStream& stream, bool full) const;
    bool ReadAnimationState(int layer, cInStream& stream, bool full, bool apply = true);
    // Replication of the blend parameters: in full, the weight, target and
    // rate of every entry held; compact, the target and rate of each entry
    // marked for it in configurations so marked (a configuration that does
    // not resolve sends nothing), which the reader sets through
    // SetAnimationBlendNodeWeight (a rate that is not a positive number:
    // at once).
    void WriteAnimationBlendNodeState(cOutStream& stream, bool full) const;
    bool ReadAnimationBlendNodeState(cInStream& stream, bool full, bool apply = true);
    const cArray<bool>& GetNodeControllerEnabled() const { return m_nodeControllerEnabled; }
    // Per mesh state and material group.
    const cArray<cArray<eSkinningStamp>>& GetSkinningFrameStamps() const { return m_skinningFrameStamps; }

    const cHandleT<eCollisionMaskSet>& GetCurrentCollisionMaskSet() const { return m_currentCollisionMaskSet; }
    const cHandleT<eSurfacePropertySet>& GetCurrentSurfaceSet() const { return m_currentSurfaceSet; }

    // Set directly by models made without a template.
    cHandleT<eSurfacePropertySet> m_currentSurfaceSet;
    cHandleT<eCollisionMaskSet> m_currentCollisionMaskSet;

private:
    // Every IK target state this model carries loses its carrier.
    void LoseIkTargets();
    // Re-files every body in use and lets the current controller refresh
    // its own colliders.
    void RefreshBodies();
    // Sets up the next body for a collision shape of the mesh.
    void AddColliderState(const eDynamicModelTemplate* t, const eShape* shape);
    // Builds the joint state of a mesh joint in the next slot.
    bool AddJointState(const eJoint* joint);
    // The mesh state of a joint's body (-1 for a negative index).
    int GetJointBodyState(const eDynamicMesh* mesh, int shapeIndex) const;
    // Joint states anchored to the world, from first on: the anchor is the
    // joint's frame on its body, in the world.
    void AnchorWorldJoints(int first);
    // Frees the states of every layer and empties the layers (no bits).
    void FreeLayerStates();
    void FreeLayerStates(int layer);
    // The key buffers and what one pose update gathers (defined with it).
    struct ePoseWork;
    // Fires the events in order while state stays the layer's current one;
    // false once it no longer is.
    bool FireAnimationEvents(int layer, const eModelAnimationState* state, const eAnimationEvent* const* events,
                             int count);
    bool FireAnimationEvents(int layer, const eModelAnimationState* state,
                             const cBaseArrayT<eAnimationEvent>& events);
    // The index of the template's first blend-node configuration that
    // resolves to the parameter's, and the parameter's entry in it (255 when
    // the entry does not check out); false when no configuration matches.
    bool FindBlendParameter(const eAnimationBlendNodeRef& parameter, int* config, int* entry) const;
    // The weight of a blend input; 0 for none or one out of range.
    float GetBlendInputWeight(eModelBlendNodeIndex input) const;
    // Sizes the state's blend inputs to its animation's blend nodes and
    // points each at the template's parameter driving it ((255, 255) for
    // none). False, with no inputs, when the animation does not resolve,
    // has more blend nodes than a pose update feeds, or the array cannot be
    // had.
    bool BuildBlendInputs(eModelAnimationState* state) const;
    // The occluders of the drawn mesh state; null without one.
    const cArray<eOcclusionMesh>* GetDrawnOccluders() const;
    void RemoveOccludersFrom(eWorld* world);
    // Decodes and mixes the layer's states into the key buffers and fires
    // its current state's events (a step of the pose update).
    void UpdateLayer(int layer, const eDynamicMesh* mesh, cTimeValue dt, int nodes, ePoseWork& work);
    // What Reset builds, with no body filed in the broadphase.
    void ResetInstance(cMemPool* pool);
    // Empties what Reset builds, for a model without a usable mesh.
    void ClearInstance();
    // The decals on the model go, when the renderer has a decal system.
    void InvalidateDecals() const;

    eMeshInstanceDataManager::tRef m_instanceLighting;
    eDynamicModelDrawState m_modelDrawState;
    eDynamicModelUpdateState m_modelUpdateState;
    cArray<eRigidBodyState> m_colliderStates;
    // The bodies in use: the model's own, or a caller's (SetColliderStates).
    eRigidBodyState* m_pColliderStates = nullptr;
    int m_nColliderStates = 0;
    cBaseArrayT<eJointState> m_jointStates{this};
    int m_nJointStates = 0;
    ePhysicsController* m_pMainController = nullptr;
    cBaseArrayT<ePhysicsController> m_physicsControllers{this};
    int8_t m_nCurrentController = -1;
    cArray<eModelAnimationController> m_animationControllers;
    cArray<cArray<eModelBlendNodeState>> m_blendNodeStates;
    cArray<eModelLookAtController> m_lookAtControllers;
    cArray<eModelIkController> m_ikControllers;
    cArray<bool> m_nodeControllerEnabled;
    tAnimationCompletedCallback m_pAnimationCompleted = nullptr;
    // Written by the cull's skinning, in the draw pass.
    mutable cArray<cArray<eSkinningStamp>> m_skinningFrameStamps;
};
