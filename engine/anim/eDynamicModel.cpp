/*
 * Keeps one skeletal model's own state (bodies, joint states, controllers, animation layers, skin
 * choice, node frames) against a mesh that is reached through the template and not changed here.
 * Reset sizes the arrays from the mesh and fills them for mesh state 0; SetMeshState then steps
 * through TransitionMeshStates, which keeps the bodies every state shares and rebuilds the rest.
 * The arrays hold the largest state while separate counts say how many entries are in use, so
 * loops run to the counts. Bodies must be out of the broadphase while their array is rebuilt, and
 * must be placed by UpdateColliders before joints are anchored to the world.
 */
#include "engine/anim/eDynamicModel.h"

#include "core/cReadBlock.h"
#include "core/cSaturate.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/anim/eModelIkState.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eKeyframedController.h"
#include "engine/controller/ePhysicsController.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/geom/eLightInstance.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eSkin.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eJoint.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eCollisionGeomAABBObject.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <algorithm>
#include <cfloat>

C_REFLECTED_TYPE(eDynamicModel, "Dynamic Model", 0x2D, &eDynamicModel::New, nullptr, nullptr, 0)

namespace
{
// Read accepts block versions 2 to 5. Versions 2 and 3 carry one more nested block, which is
// passed over, and the mesh state is stored from version 5 on.
constexpr unsigned kModelVersion = 5;
constexpr unsigned kOldestModelVersion = 2;
constexpr unsigned kMeshStateVersion = 5;

// The broadphase's tree of models, null without a physics world.
eCollisionGeomAABBTree* ModelTree()
{
    ePhysics* physics = ePhysics::Get();
    eBroadphase* broadphase = physics ? physics->GetBroadphase() : nullptr;
    return broadphase ? &broadphase->GetDynamicCollisionGeomTree() : nullptr;
}

// Null without a physics world, so callers test the answer and then leave their bodies unfiled.
eBroadphase* Broadphase()
{
    ePhysics* physics = ePhysics::Get();
    return physics ? physics->GetBroadphase() : nullptr;
}

// The index of a handle in a list (compared as stored values), -1 when absent.
template <class T>
int IndexOf(const cArray<cHandleT<T>>& list, const cHandleT<T>& handle)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == handle)
            return i;
    return -1;
}

// Entry i of a list, null when i is out of range.
template <class T>
cHandleT<T> EntryOf(const cArray<cHandleT<T>>& list, int i)
{
    return i >= 0 && i < list.GetSize() ? list[i] : cHandleT<T>();
}

// Min lies above max on each axis, so the box holds no point, and extending it by a first box
// gives exactly that box.
void EmptyBox(mBox* box)
{
    box->min = mVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box->max = mVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// States are constructed in pool memory, so the destructor is called by hand and the memory goes
// back through the pool; a plain delete does not match how they were made.
void FreeState(eModelAnimationState* state)
{
    state->~eModelAnimationState();
    cMemPool::FreePtr(state);
}

// A layer's ring of states copied into the animation pool, newest first;
// null when the layer plays nothing or a state cannot be had (what was
// made is freed again).
eModelAnimationState* CopyLayerStates(const eModelAnimationState* current)
{
    // In a layer's ring m_pNext leads to the next older state and m_pPrev to the next newer one;
    // current is the newest, and its m_pPrev closes the ring at the oldest.
    if (!current)
        return nullptr;
    cMemPool* pool = eAnimation::GetPool();
    eModelAnimationState* first = nullptr;
    eModelAnimationState* last = nullptr;
    const eModelAnimationState* s = current;
    do
    {
        eModelAnimationState* copy = pool ? cPoolNew<eModelAnimationState>(pool) : nullptr;
        if (!copy)
        {
            // The ring is not closed yet and the last copy's m_pNext has not been linked to
            // another copy, so the walk must stop at last instead of following that pointer.
            while (first)
            {
                eModelAnimationState* next = first == last ? nullptr : first->m_pNext;
                FreeState(first);
                first = next;
            }
            return nullptr;
        }
        *copy = *s;
        if (!first)
            first = copy;
        else
        {
            last->m_pNext = copy;
            copy->m_pPrev = last;
        }
        last = copy;
        // The walk ends on coming back round to current, or at a null link when the source's
        // states do not form a closed ring.
        s = s->m_pNext;
    } while (s && s != current);
    // Closes the ring: copies A, B, C end with C's m_pNext at A and A's m_pPrev at C. A single
    // copy points to itself both ways.
    last->m_pNext = first;
    first->m_pPrev = last;
    return first;
}

// The rule of category for leaving an animation of category from: the
// first that names from exactly, else the last that names any category of
// from's table; null when none does.
const eAnimationTransition* FindTransition(const eAnimationTransitionCategory& category,
                                           const eAnimation::tTransitionCategory& from)
{
    // An exact match returns at once, whatever its place in the list, while a general rule is only
    // remembered. Rules in the order general, exact give the exact one; two general rules give the
    // second.
    const cBaseArrayT<eAnimationTransition>& rules = category.GetTransitions();
    const eAnimationTransition* any = nullptr;
    for (int i = 0, n = rules.GetSize(); i < n; ++i)
    {
        const eAnimationTransition* rule = rules[i];
        if (!rule)
            continue;
        const eAnimationTransition::tCategoryRef& to = rule->GetFromCategory();
        if (to == from)
            return rule;
        // A sub-handle of 0 stands for the whole table, so the owner must still match: a general
        // rule of another category table does not apply.
        if (static_cast<uint32_t>(to.GetSubHandle()) == 0 && to.GetOwnerHandle() == from.GetOwnerHandle())
            any = rule;
    }
    return any;
}
} // namespace

eDynamicModel::eDynamicModel(cBase* owner) : eDynamicGeom(owner)
{
    DirtyUpdateFlag(kUpdateAfterReset);
}

eDynamicModel::~eDynamicModel()
{
    // Removal asks for waking, so that objects near the bodies do not stay asleep around something
    // that is gone.
    if (IsActive())
        RemoveFromBroadphase(true);
    // The geom's own destructor reaches only the base's hand-over: the
    // occlusion tree of a world the model is still in lets go of it here,
    // while it is whole. A model already removed left the tree then (and
    // its world may be gone by now).
    if (!(GetGeomFlags() & kFlagRemove))
        RemoveOccludersFrom(GetWorld());
    // IK states that use this model as their carrier are detached while the model can still answer
    // for its frames and its list of targets.
    LoseIkTargets();
    delete m_pMainController;
    m_pMainController = nullptr;
    // The states live in the animation pool and the layers hold plain pointers to them, so they
    // are freed here, before the layer array goes.
    FreeLayerStates();
    InvalidateDecals();
    // The controllers and joint states go with their arrays; the bodies
    // must not name them meanwhile.
    m_pColliderStates = nullptr;
    // From here on, loops over the bodies run zero times and index lookups find no body.
    m_nColliderStates = 0;
}

// A checked downcast: a missing template and one of another type both give null, which the callers
// handle as a model without dynamic-model data.
const eDynamicModelTemplate* eDynamicModel::GetModelTemplate() const
{
    const eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eDynamicModelTemplate::Type()) ? static_cast<const eDynamicModelTemplate*>(t) : nullptr;
}

// Null when the template is missing, its mesh handle is empty or the mesh is of another type. A
// mesh that failed to load can still be returned, which is why ResetInstance asks DidLoadFail
// itself.
const eDynamicMesh* eDynamicModel::GetDynamicMesh() const
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    const eMesh* mesh = t ? t->GetMesh().Get() : nullptr;
    return mesh && mesh->IsA(eDynamicMesh::Type()) ? static_cast<const eDynamicMesh*>(mesh) : nullptr;
}

// The frame is written only when an occluder is returned, so the caller must test the result
// first. With a first occluder node of 12, occluder 2 is carried by node 14.
const eOcclusionMesh* eDynamicModel::GetOccluder(int index, const mOCS** frame) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return nullptr;
    const auto& states = mesh->GetOcclusionMeshes();
    // The state and the node frames both come from the draw state, so the occluder matches the
    // pose being drawn and not the one being updated.
    const int state = m_modelDrawState.m_nMeshState;
    if (state < 0 || state >= states.GetSize() || index < 0 || index >= states[state].GetSize())
        return nullptr;
    const int node = mesh->GetFirstOccluderNode() + index;
    if (node < 0 || node >= m_modelDrawState.m_nodeFrames.GetSize())
        return nullptr;
    *frame = &m_modelDrawState.m_nodeFrames[node];
    return &states[state][index];
}

// An index without an occluder in the drawn state is answered by the base class; otherwise the
// occluder's own bounds are carried by its node's frame.
void eDynamicModel::GetOccluderVolume(int index, mBox* box) const
{
    const mOCS* frame = nullptr;
    const eOcclusionMesh* occluder = GetOccluder(index, &frame);
    if (!occluder)
    {
        eDynamicGeom::GetOccluderVolume(index, box);
        return;
    }
    mBox local;
    local.Set(occluder->m_boundsMin, occluder->m_boundsMax);
    box->Xform(local, *frame);
}

// True for a mesh of any type, even one that GetDynamicMesh turns down.
bool eDynamicModel::HasMesh() const
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    return t && t->GetMesh().Get();
}

// Reading, resetting, copying.

bool eDynamicModel::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kModelVersion);
    const unsigned version = block.GetVersion();
    // The version is tested first, so the base class reads nothing from a block of an unknown
    // layout. Each failure skips the block before returning, which puts the file past its data.
    if (version < kOldestModelVersion || version > kModelVersion || !eDynamicGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    // The extra block follows the base data, so it must be passed over here before anything else
    // in the old layouts is reached.
    if (version <= 3)
    {
        cReadBlock extra(file);
        extra.Skip();
    }
    int meshState = 0;
    if (version >= kMeshStateVersion && !block.Read(meshState))
    {
        block.Skip();
        return false;
    }
    // The base part has just been read, so its reset is left out; running it here would work over
    // the loaded values.
    Reset(pool, false);
    // The stored state after Reset, which builds the bodies of state 0.
    if (version >= kMeshStateVersion)
        SetMeshState(meshState);
    return true;
}

// Used when the template or mesh cannot be used. Every array ends empty and every count zero, so
// updates and queries find nothing to index, and the negative radii stand for having no volume.
void eDynamicModel::ClearInstance()
{
    SetVisVolume(mVec3::Zero(), -1.0f);
    SetCollisionVolume(-1.0f);
    SetCullFlags(0);
    m_modelUpdateState.m_nodeFrames.RemoveAll();
    m_modelDrawState.m_nodeFrames.RemoveAll();
    m_modelDrawState.m_colliderFrames.RemoveAll();
    m_modelDrawState.m_boneMatrices.RemoveAll();
    // The layers' states are freed before the layer array is emptied, because the array holds the
    // pointers through which they are reached.
    FreeLayerStates();
    m_animationControllers.RemoveAll();
    m_nodeControllerEnabled.RemoveAll();
    m_lookAtControllers.RemoveAll();
    m_ikControllers.RemoveAll();
    m_nCurrentController = -1;
    m_physicsControllers.RemoveAll();
    m_colliderStates.RemoveAll();
    // This pointer refers into m_colliderStates, so it has to be cleared together with the array.
    m_pColliderStates = nullptr;
    m_nColliderStates = 0;
    m_jointStates.RemoveAll();
    m_nJointStates = 0;
    delete m_pMainController;
    m_pMainController = nullptr;
}

// With resetBase false the geom part stays as it is and just the model's own data is rebuilt, as
// Read needs. A model that was filed in the broadphase goes back in afterwards.
void eDynamicModel::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        eDynamicGeom::Reset(pool, resetBase);
    // The bodies are rebuilt (and may move): none may stay filed meanwhile.
    const bool filed = IsActive() && HasCollision();
    if (filed)
        RemoveFromBroadphase(false);
    ResetInstance(pool);
    // HasCollision is asked again because the rebuild may have left the model without a usable
    // mesh and so without a collision volume.
    if (filed && HasCollision())
        AddToBroadphase();
}

// The order here matters: arrays are sized first, then joint states and bodies are added, then
// controllers are made, then bodies are placed, and last the joints look up their bodies. Each
// step uses what the earlier ones filled in.
void eDynamicModel::ResetInstance(cMemPool* pool)
{
    m_modelUpdateState.m_ambientColor = eColor(255, 127, 127, 127);
    const eDynamicModelTemplate* t = GetModelTemplate();
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!t || !mesh || mesh->DidLoadFail())
    {
        ClearInstance();
        return;
    }
    DirtyUpdateFlag(kUpdateAfterReset);

    const int nodes = mesh->m_nodes.GetSize();
    m_modelUpdateState.m_nodeFrames.SetSize(nodes);
    m_modelDrawState.m_nodeFrames.SetSize(nodes);
    m_modelDrawState.m_boneMatrices.SetSize(mesh->m_bones.GetSize());
    // Every node starts at identity, so no frame is left over from an earlier mesh or pose.
    for (int i = 0; i < m_modelUpdateState.m_nodeFrames.GetSize(); ++i)
        m_modelUpdateState.m_nodeFrames[i] = mOCS::Identity();

    // A centred volume puts the sphere at the model's origin with the mesh's radius; otherwise the
    // mesh's own sphere is used, centre included.
    if (mesh->m_bCentredVolume)
        SetVisVolume(mVec3::Zero(), mesh->GetRadius());
    else
        SetVisVolume(mesh->GetBoundingSphere());
    SetCollisionVolume(mesh->GetRadius());

    // A negative state count sizes nothing. There is one stamp for each mesh state and material
    // slot, and each is set back to its initial value.
    const int states = mesh->m_nNumStates > 0 ? mesh->m_nNumStates : 0;
    m_skinningFrameStamps.SetSize(states);
    const int slots = mesh->GetNumSlots();
    for (int s = 0; s < m_skinningFrameStamps.GetSize(); ++s)
        m_skinningFrameStamps[s].SetSize(slots, eSkinningStamp());

    // One base layer always exists, with the template's extra layers on top: 2 extra give 3
    // layers, and a negative number gives 1.
    m_animationControllers.SetSize(std::max(0, t->m_extraAnimationLayers) + 1);
    m_lookAtControllers.SetSize(mesh->m_lookAts.GetSize());
    m_ikControllers.SetSize(mesh->m_ikControls.GetSize());
    m_physicsControllers.SetSize(t->GetPhysicsControllerTemplates().GetSize());
    m_nodeControllerEnabled.SetSize(t->GetNodeControllers().GetSize(), false);

    // The arrays are sized for the fullest mesh state, so that later state changes can refill them
    // in place and pointers to bodies stay good.
    int maxColliders = 0;
    int maxJoints = 0;
    GetMaxColliderAndJointCount(&maxColliders, &maxJoints);
    m_colliderStates.SetSize(maxColliders);
    // Sizing may move the storage, so the pointer is taken again after it.
    m_pColliderStates = m_colliderStates.GetData();
    m_jointStates.SetSize(maxJoints);
    // The sizes are capacities; these counts say how many entries are in use and grow as joint
    // states and bodies are added below.
    m_nColliderStates = 0;
    m_nJointStates = 0;

    UpdateStatic(mesh);
    ResetControllers();

    const int configs = t->m_blendNodeConfigs.GetSize();
    m_blendNodeStates.SetSize(configs);
    for (int c = 0; c < m_blendNodeStates.GetSize(); ++c)
    {
        const eAnimationBlendNodeConfig* config = t->m_blendNodeConfigs[c].Get();
        cArray<eModelBlendNodeState>& list = m_blendNodeStates[c];
        // A missing config gives an empty list, so the loop below does not run and config is not
        // dereferenced when null.
        list.SetSize(config ? config->GetSize() : 0);
        for (int e = 0; e < list.GetSize(); ++e)
        {
            const eAnimationBlendNodeEntry* entry = config->GetSubObject(e);
            // The current and target weights start equal with no rate, so no blend is under way
            // after a reset. A missing entry weighs 0.
            const float w = entry ? entry->GetDefaultWeight() : 0.0f;
            list[e].m_weight = w;
            list[e].m_targetWeight = w;
            list[e].m_weightRate = 0.0f;
        }
    }

    for (int i = 0; i < m_lookAtControllers.GetSize(); ++i)
        m_lookAtControllers[i].Reset();
    for (int i = 0; i < m_ikControllers.GetSize(); ++i)
        m_ikControllers[i].Reset();

    // Joint states: those between shared bodies, then those of state 0.
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < mesh->m_joints.GetSize(); ++j)
        {
            const eJoint* joint = mesh->m_joints[j];
            if (!joint)
                continue;
            // An end on the world counts as -1, like a shared body. Ends of -1 and 0 belong to
            // state 0, while ends of 0 and 1 fit no state and the joint is left out of both
            // passes.
            const int a = GetJointBodyState(mesh, joint->m_colliderA);
            const int b = GetJointBodyState(mesh, joint->m_colliderB);
            const bool shared = a == -1 && b == -1;
            const bool ofState0 = !shared && (a == -1 || a == 0) && (b == -1 || b == 0);
            if (pass == 0 ? shared : ofState0)
                AddJointState(joint);
        }

    // Bodies: the shapes of every state, then those of state 0.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < mesh->m_colliders.GetSize(); ++i)
        {
            // Shared bodies must form the front of the array, because TransitionMeshStates keeps
            // the leading run of them and drops the rest. Colliders with mesh states 0, -1, 1, -1
            // give bodies for colliders 1, 3 and then 0; collider 2 waits for its state.
            const eShape* shape = mesh->m_colliders[i];
            if (shape && shape->m_meshState == (pass == 0 ? -1 : 0))
                AddColliderState(t, shape);
        }

    ePhysicsControllerTemplate::CreateAndResetInstance(pool, this, t->GetMainControllerTemplate(), &m_pMainController);
    // The bodies were added before the main controller was made, so they still name whatever it
    // was then; they are pointed at the new one here.
    for (int i = 0; i < m_nColliderStates; ++i)
        m_pColliderStates[i].m_pController = m_pMainController;
    m_nCurrentController = -1;
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i)
    {
        // The call may replace the controller through the pointer it is given, so a local copy is
        // passed and the result is put back into the array.
        ePhysicsController* slot = m_physicsControllers[i];
        ePhysicsControllerTemplate::CreateAndResetInstance(pool, this, t->GetPhysicsControllerTemplates()[i], &slot);
        m_physicsControllers.Store(i, slot);
    }

    // Places every body at the current pose with no time passed and no velocity. It runs before
    // the joints are anchored, since AnchorWorldJoints reads the bodies' frames.
    UpdateColliders(mesh, cTimeValue(0), true, true);

    // Joints name mesh colliders while the joint states need body indices, and the two differ
    // because bodies are added by state. The world, or a collider without a body, becomes -1.
    for (int j = 0; j < m_nJointStates; ++j)
    {
        eJointState* state = m_jointStates[j];
        state->m_bodyA = GetColliderStateIndexFromMeshIndex(state->m_pJoint->m_colliderA);
        state->m_bodyB = GetColliderStateIndexFromMeshIndex(state->m_pJoint->m_colliderB);
    }
    AnchorWorldJoints(0);
}

// Finds how the given animation takes over from the ones playing: the phase it starts at, how long
// the blend lasts and the lead time for being done. All three outputs are written on every path,
// also when the animation or its category is missing.
void eDynamicModel::GetAnimationTransitionValues(eModelAnimationState* current, cHandleT<eAnimation> animation,
                                                 float callerPhase, float* startPhase, cTimeValue* blendTime,
                                                 cTimeValue* doneLeadTime)
{
    constexpr int kFallback = eAnimationTransitionCategory::kDefaultTime;
    const eAnimation* next = animation.Get();
    const eAnimationTransitionCategory* category = next ? next->GetTransitionCategory().GetSubObject(0) : nullptr;
    *doneLeadTime = category ? category->GetDoneLeadTime() : cTimeValue(kFallback);
    *blendTime = kFallback;

    const eAnimation* playing = current ? current->m_animation.Get() : nullptr;
    // True only when a current state has an animation, so current can be dereferenced below
    // wherever this is tested.
    const bool currentLoops = playing && playing->Loops();

    const eAnimationTransition* rule = nullptr;
    // With nothing playing there is nothing to blend from, so a missing rule gives a blend time of
    // -1 here instead of the fallback used in the other cases.
    if (category && !current)
    {
        // From nothing: the first rule whose from-category is empty.
        const eAnimation::tTransitionCategory none;
        const cBaseArrayT<eAnimationTransition>& rules = category->GetTransitions();
        for (int i = 0, n = rules.GetSize(); i < n && !rule; ++i)
            if (rules[i] && rules[i]->GetFromCategory() == none)
                rule = rules[i];
        *blendTime = rule ? rule->GetBlendTime() : cTimeValue(-1);
    }
    else if (category)
    {
        // From the oldest state to the newest: each state's weight blends its
        // own rule's time into what the older ones gave.
        eModelAnimationState* state = current->m_pPrev ? current->m_pPrev : current;
        for (int k = 0;; ++k)
        {
            const eAnimation* left = state->m_animation.Get();
            rule = left ? FindTransition(*category, left->GetTransitionCategory()) : nullptr;
            const int t = rule ? static_cast<int>(rule->GetBlendTime()) : kFallback;
            if (k == 0)
            {
                *blendTime = t;
            }
            else
            {
                const float b = static_cast<float>(static_cast<int>(*blendTime));
                // Each newer state pulls the time toward its own rule by its weight. An oldest
                // time of 200 and a state of weight 0.5 with time 400 give 300; a next state of
                // weight 1 with time 100 then replaces that with 100.
                const float v = b + state->m_weight * (static_cast<float>(t) - b);
                *blendTime = cFloatToInt(v >= 0.0f ? v + 0.5f : v - 0.5f);
            }
            // The newest state is handled last, so when the loop ends, rule is the one for leaving
            // current, or null. The start phase below depends on that.
            if (state == current || !state->m_pPrev)
                break;
            state = state->m_pPrev;
        }
    }

    // The start phase is chosen in order: the caller's phase if the rule asks for it; the current
    // phase if both animations loop and the rule asks for matching or there is no rule; else the
    // rule's own phase, or 0 without one.
    if (rule && (rule->GetFlags() & eAnimationTransition::kFlagCallerPhase))
        *startPhase = callerPhase;
    else if ((!rule || (rule->GetFlags() & eAnimationTransition::kFlagMatchPhase)) && currentLoops && next &&
             next->Loops())
        *startPhase = current->m_phase;
    else
        *startPhase = rule ? rule->GetStartPhase() : 0.0f;
}

// A joint whose second end is the world needs a fixed frame there. It is taken from where body A
// holds its joint frame now, so the bodies must already be placed. Starting at first leaves the
// anchors of earlier joints alone.
void eDynamicModel::AnchorWorldJoints(int first)
{
    for (int j = first; j < m_nJointStates; ++j)
    {
        eJointState* state = m_jointStates[j];
        if (!state || !state->m_pJoint || state->m_pJoint->m_colliderB >= 0)
            continue;
        eRigidBodyState* body = nullptr;
        GetCollisionInfoFromIndex(state->m_bodyA, &body);
        if (body)
            state->m_worldFrameB.Xform(state->m_pJoint->m_localFrameA, body->GetLocalToWorld());
    }
}

// A negative index means the world, which exists in every state and so counts as shared. The
// answer for a missing shape equals no state that SetMeshState lets a model enter, so such a joint
// is not made.
int eDynamicModel::GetJointBodyState(const eDynamicMesh* mesh, int shapeIndex) const
{
    if (shapeIndex < 0)
        return -1;
    const eShape* shape = shapeIndex < mesh->m_colliders.GetSize() ? mesh->m_colliders[shapeIndex] : nullptr;
    // A joint on a shape the mesh does not have belongs to no state.
    return shape ? shape->m_meshState : kMaxMeshStates;
}

// The count grows only when a joint state was really made, so the entries below m_nJointStates are
// not null when this adds them. False when the array is full or nothing could be made.
bool eDynamicModel::AddJointState(const eJoint* joint)
{
    if (m_nJointStates >= m_jointStates.GetSize())
        return false;
    eJointState* slot = m_jointStates[m_nJointStates];
    eJoint::CreateJointStateInstance(ePhysics::GetPool(), this, joint, &slot);
    m_jointStates.Store(m_nJointStates, slot);
    if (!slot)
        return false;
    ++m_nJointStates;
    return true;
}

// Does nothing when the array is full; TransitionMeshStates compares the count before and after to
// tell. The new body starts asleep and under the main controller, and its mask and surface caches
// are left to the caller.
void eDynamicModel::AddColliderState(const eDynamicModelTemplate* t, const eShape* shape)
{
    if (m_nColliderStates >= m_colliderStates.GetSize())
        return;
    eRigidBodyState& body = m_pColliderStates[m_nColliderStates];
    SetShapeController(&body, nullptr, 0);
    body.SetShape(shape);
    uint32_t on = 0;
    // A negative impulse means no limit; zero still counts as a limit.
    if (t->m_maxContactImpulse >= 0.0f)
        on |= eRigidBodyState::kFlagLimitContactImpulse;
    // The exact type is compared, so a shape type derived from eConstrainedShape does not get this
    // flag.
    if (shape->GetType() == eConstrainedShape::Type())
        on |= eRigidBodyState::kFlagNoCollision;
    body.SetFlagsOnOff(on, 0);
    body.m_pModel = this;
    // The index is kept in 8 bits, which is enough because a mesh passing its skeleton check has
    // at most 255 colliders, numbered 0 to 254.
    body.m_colliderIndex = static_cast<uint8_t>(m_nColliderStates);
    ++m_nColliderStates;
}

// Makes this model a copy with its own bodies, controllers and animation states. A null source,
// the model itself or an object of another type changes nothing. Pointers copied along with the
// data have to be turned from the source's objects to this model's, which is what most of the
// steps below do.
void eDynamicModel::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eDynamicModel* other = static_cast<const eDynamicModel*>(source);
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    eDynamicGeom::operator=(*other);
    m_instanceLighting = other->m_instanceLighting;
    m_modelDrawState = other->m_modelDrawState;
    m_modelUpdateState = other->m_modelUpdateState;
    m_currentSurfaceSet = other->m_currentSurfaceSet;
    m_currentCollisionMaskSet = other->m_currentCollisionMaskSet;

    // Bodies: the source's, as this model's own and in no broadphase.
    if (IsActive())
        RemoveFromBroadphase(false);
    m_colliderStates.SetSize(other->m_nColliderStates);
    m_pColliderStates = m_colliderStates.GetData();
    m_nColliderStates = std::min(other->m_nColliderStates, m_colliderStates.GetSize());
    for (int i = 0; i < m_nColliderStates; ++i)
        m_pColliderStates[i] = other->m_pColliderStates[i];

    m_jointStates = other->m_jointStates;
    m_nJointStates = std::min(other->m_nJointStates, m_jointStates.GetSize());

    // The copy of the main controller is made for this model. A result that is not a physics
    // controller is deleted, which leaves the model without one.
    delete m_pMainController;
    m_pMainController = nullptr;
    if (other->m_pMainController)
    {
        cBase* copy = other->m_pMainController->Copy(pool, this);
        if (copy && copy->IsA(ePhysicsController::Type()))
            m_pMainController = static_cast<ePhysicsController*>(copy);
        else
            delete copy;
    }
    m_physicsControllers = other->m_physicsControllers;
    m_nCurrentController = other->m_nCurrentController < m_physicsControllers.GetSize() ? other->m_nCurrentController : -1;

    for (int i = 0; i < m_nColliderStates; ++i)
    {
        // The copied body still carries the source's links. Its pairs and solver data belong to
        // the source's body, so they are dropped, and the flag is cleared because this body has
        // not been filed anywhere.
        eRigidBodyState& body = m_pColliderStates[i];
        body.m_pModel = this;
        body.m_pPairs = nullptr;
        body.m_pSolverData = nullptr;
        body.SetFlagsOnOff(0, eRigidBodyState::kFlagInBroadphase);
        // The body still names a controller of the source. If that was entry c of the source's
        // list it becomes entry c of this one; any other, or none, becomes the main controller.
        ePhysicsController* owner = m_pMainController;
        for (int c = 0; c < other->m_physicsControllers.GetSize(); ++c)
            if (body.m_pController && body.m_pController == other->m_physicsControllers[c])
                owner = m_physicsControllers[c];
        body.m_pController = owner;
    }
    if (m_pMainController)
        m_pMainController->m_pModel = this;
    for (int c = 0; c < m_physicsControllers.GetSize(); ++c)
        if (ePhysicsController* controller = m_physicsControllers[c])
            controller->m_pModel = this;
    // The bodies were replaced as a whole, so a keyframed controller is told to look at them
    // afresh.
    if (m_pMainController && m_pMainController->IsA(eKeyframedController::Type()))
        static_cast<eKeyframedController*>(m_pMainController)->NotifyStateChange();

    // The layers' own states are freed before the assignment, which overwrites the pointers to
    // them.
    FreeLayerStates();
    m_animationControllers = other->m_animationControllers;
    for (int i = 0; i < m_animationControllers.GetSize(); ++i)
    {
        // After the assignment the layer points into the source's ring, so it gets a ring of its
        // own. If none can be made the layer goes back to its initial state instead of sharing
        // states that the source will free.
        eModelAnimationController& layer = m_animationControllers[i];
        layer.m_pCurrent = CopyLayerStates(other->m_animationControllers[i].m_pCurrent);
        if (!layer.m_pCurrent)
            layer = eModelAnimationController();
    }
    m_blendNodeStates = other->m_blendNodeStates;
    m_lookAtControllers = other->m_lookAtControllers;
    m_ikControllers = other->m_ikControllers;
    // Target states belong to the controller that made them.
    for (int i = 0; i < m_ikControllers.GetSize(); ++i)
    {
        m_ikControllers[i].m_pTargetStates = nullptr;
        m_ikControllers[i].m_pCurrentState = nullptr;
        m_ikControllers[i].m_numTargetStates = 0;
    }
    m_nodeControllerEnabled = other->m_nodeControllerEnabled;
    m_pAnimationCompleted = other->m_pAnimationCompleted;
    // The stamps' shape, not their frames: a copy skins its own vertices
    // before it draws any (the source's ranges are the source's pose).
    m_skinningFrameStamps = other->m_skinningFrameStamps;
    for (int s = 0; s < m_skinningFrameStamps.GetSize(); ++s)
        for (int g = 0; g < m_skinningFrameStamps[s].GetSize(); ++g)
            m_skinningFrameStamps[s][g] = eSkinningStamp();
    if (IsActive())
        AddToBroadphase();
}

// Animation layers.

void eDynamicModel::FreeLayerStates()
{
    for (int i = 0; i < m_animationControllers.GetSize(); ++i)
        FreeLayerStates(i);
}

void eDynamicModel::FreeAnimationState(eModelAnimationState*& current, eModelAnimationState* state)
{
    if (!current || !state)
        return;
    // The states from state to the oldest (current's m_pPrev) go; the one
    // newer than state becomes the oldest.
    eModelAnimationState* oldest = current->m_pPrev ? current->m_pPrev : current;
    if (state == current)
        current = nullptr;
    else
    {
        // The cut joins the newer neighbour back to current. In a ring A, B, C with A newest,
        // freeing from B drops B and C and leaves A pointing to itself both ways.
        eModelAnimationState* newer = state->m_pPrev;
        newer->m_pNext = current;
        current->m_pPrev = newer;
    }
    for (;;)
    {
        // The link and the end test are both read before the state is freed, since its memory is
        // gone afterwards.
        eModelAnimationState* next = state->m_pNext;
        const bool last = state == oldest || !next;
        FreeState(state);
        if (last)
            break;
        state = next;
    }
}

void eDynamicModel::FreeLayerStates(int index)
{
    // Passing the newest state as the one to free empties the whole ring, and the layer then
    // returns to its initial values. A layer that plays nothing is just reset.
    eModelAnimationController& layer = m_animationControllers[index];
    FreeAnimationState(layer.m_pCurrent, layer.m_pCurrent);
    layer = eModelAnimationController();
}

// Skins and sets.

int eDynamicModel::GetSkinIndex() const
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    return t ? IndexOf(t->m_skins, m_modelUpdateState.m_skin) : -1;
}

// Set indices count within the current skin's lists, so the same number can mean another set once
// the skin changes. Without a skin, or with a set the skin does not list, the answer is -1.
int eDynamicModel::GetMaterialSetIndex() const
{
    const eSkin* skin = m_modelUpdateState.m_skin.Get();
    return skin ? IndexOf(skin->m_materialSets, m_modelUpdateState.m_materialSet) : -1;
}

int eDynamicModel::GetSurfaceSetIndex() const
{
    const eSkin* skin = m_modelUpdateState.m_skin.Get();
    return skin ? IndexOf(skin->m_surfacePropertySets, m_currentSurfaceSet) : -1;
}

int eDynamicModel::GetCollisionMaskSetIndex() const
{
    const eSkin* skin = m_modelUpdateState.m_skin.Get();
    return skin ? IndexOf(skin->m_collisionMaskSets, m_currentCollisionMaskSet) : -1;
}

void eDynamicModel::SetSkin(int skin, int materialSet, int surfaceSet, int collisionMaskSet)
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    // Stays true for an index outside the template's skins, so clearing the skin also refreshes
    // the bodies.
    bool collisionChanged = true;
    if (t && skin >= 0 && skin < t->m_skins.GetSize())
    {
        const cHandleT<eSkin>& chosen = t->m_skins[skin];
        // Compared before anything is assigned, because the index queries look the sets up in the
        // skin the model has now.
        collisionChanged = !(chosen.Get() == m_modelUpdateState.m_skin.Get() && GetSurfaceSetIndex() == surfaceSet &&
                             GetCollisionMaskSetIndex() == collisionMaskSet);
        m_modelUpdateState.m_skin = chosen.Get() ? chosen : cHandleT<eSkin>();
        SetMaterialSet(materialSet);
        // The two collision sets are set without a refresh, so that the bodies are refreshed once
        // below, after both are in place.
        SetSurfaceSet(surfaceSet, false);
        SetCollisionMaskSet(collisionMaskSet, false);
    }
    else
    {
        // An invalid skin index takes the skin away together with all its sets, since those have
        // no meaning without it.
        m_modelUpdateState.m_skin = cHandleT<eSkin>();
        m_modelUpdateState.m_materialSet = cHandleT<eMaterialSet>();
        m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>();
        m_currentSurfaceSet = cHandleT<eSurfacePropertySet>();
    }
    if (collisionChanged && IsActive())
        RefreshBodies();
    AddToStateChangedList();
}

// The skin is taken as given and need not be in the template's list. Both collision sets are set
// with a refresh, so an active model's bodies are refreshed even when nothing about collision
// changed.
void eDynamicModel::SetSkin(cHandleT<eSkin> skin, int materialSet, int surfaceSet, int collisionMaskSet)
{
    const bool collisionChanged = !(skin == m_modelUpdateState.m_skin && GetSurfaceSetIndex() == surfaceSet &&
                                    GetCollisionMaskSetIndex() == collisionMaskSet);
    m_modelUpdateState.m_skin = skin;
    SetMaterialSet(materialSet);
    SetSurfaceSet(surfaceSet, true);
    SetCollisionMaskSet(collisionMaskSet, true);
    if (collisionChanged && IsActive())
        RefreshBodies();
    AddToStateChangedList();
}

// An index outside the skin's material sets, or no skin, clears both the set and the cull flags.
// The skin must be set first, since the index counts in its list.
void eDynamicModel::SetMaterialSet(int index)
{
    const eSkin* skin = m_modelUpdateState.m_skin.Get();
    unsigned flags = 0;
    if (skin && index >= 0 && index < skin->m_materialSets.GetSize())
    {
        m_modelUpdateState.m_materialSet = skin->m_materialSets[index];
        const eMaterialSet* set = m_modelUpdateState.m_materialSet.Get();
        const unsigned c = set ? set->GetCullFlags() : 0;
        if (c)
        {
            const eDynamicMesh* mesh = GetDynamicMesh();
            // A set without cull flags leaves flags at 0. For a value of 0x3 this gives 0x5; a
            // mesh with m_bInCullType10Views gets 0x7 instead, and the template's extra flag turns
            // that into 0x17.
            flags = (c & 0x9) | 0x4;
            if (mesh && mesh->m_bInCullType10Views)
                flags = (c & 0xF) | 0x6;
            const eDynamicModelTemplate* t = GetModelTemplate();
            if (t && t->m_bExtraCullFlag)
                flags |= 0x10;
        }
    }
    else
    {
        m_modelUpdateState.m_materialSet = cHandleT<eMaterialSet>();
    }
    SetCullFlags(flags);
    AddToStateChangedList();
}

void eDynamicModel::SetSurfaceSet(int index, bool refresh)
{
    const eSkin* skin = m_modelUpdateState.m_skin.Get();
    const cHandleT<eSurfacePropertySet> set =
        skin ? EntryOf(skin->m_surfacePropertySets, index) : cHandleT<eSurfacePropertySet>();
    // The bodies cache their surface's hardness, so the cache is renewed exactly when the set
    // changes. An index out of range selects the empty set.
    if (set != m_currentSurfaceSet)
    {
        m_currentSurfaceSet = set;
        for (int i = 0; i < m_nColliderStates; ++i)
            m_pColliderStates[i].CacheHardSurface();
    }
    if (refresh && IsActive())
        RefreshBodies();
}

void eDynamicModel::SetCollisionMaskSet(int index, bool refresh)
{
    const eSkin* skin = m_modelUpdateState.m_skin.Get();
    const cHandleT<eCollisionMaskSet> set =
        skin ? EntryOf(skin->m_collisionMaskSets, index) : cHandleT<eCollisionMaskSet>();
    if (set != m_currentCollisionMaskSet)
    {
        // Neighbours are woken only when an earlier mask set is being replaced in an active model:
        // what rests on a body may no longer collide with it. A first set does not wake them.
        const bool hadSet = m_currentCollisionMaskSet.Get() != nullptr;
        m_currentCollisionMaskSet = set;
        for (int i = 0; i < m_nColliderStates; ++i)
        {
            m_pColliderStates[i].CacheCollisionMask();
            if (hadSet && IsActive())
                m_pColliderStates[i].WakeUpNearbyObjects();
        }
    }
    if (refresh && IsActive())
        RefreshBodies();
}

// Makes the broadphase look at every body again after its masks, surfaces or flags changed. The
// box is emptied before the check, so the body overlaps nothing at that moment, and Update follows
// last.
void eDynamicModel::RefreshBodies()
{
    eBroadphase* broadphase = Broadphase();
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        eRigidBodyState& body = m_pColliderStates[i];
        EmptyBox(&body.m_box);
        if (broadphase)
            broadphase->CheckRigidBody(&body);
        body.Update(false);
    }
    if (ePhysicsController* controller = GetCurrentPhysicsController())
        controller->InvalidateAndUpdateAuxiliaryColliders();
}

// Mesh states.

int eDynamicModel::GetNumMeshStates() const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    return mesh ? mesh->m_nNumStates : 0;
}

// Later states are reached one at a time, since each step hands motion from a shape to its
// successor in the next state. Going from 1 to 3 passes 2; going from 3 back to 1 restarts at 0
// and then enters 1.
void eDynamicModel::SetMeshState(int state)
{
    if (state == m_modelUpdateState.m_nMeshState)
        return;
    AddToStateChangedList();
    DirtyUpdateFlag(kUpdateNodeControllers);
    // Without a template there are no bodies to rebuild, so just the number can change, and only
    // to 0.
    if (!GetModelTemplate())
    {
        if (state == 0)
            m_modelUpdateState.m_nMeshState = 0;
        return;
    }
    // A state that the mesh or the model's limit does not have leaves the bodies and the state
    // number as they are.
    if (state < 0 || state >= GetNumMeshStates() || state >= kMaxMeshStates)
        return;
    if (state < m_modelUpdateState.m_nMeshState)
        TransitionMeshStates(0);
    while (m_modelUpdateState.m_nMeshState < state)
        TransitionMeshStates(m_modelUpdateState.m_nMeshState + 1);
}

// Rebuilds the bodies and joints for one state: save the motion, take off the physics controller,
// drop what belongs to the old state, add what belongs to the new one, hand over motion, then put
// broadphase and controller back. The shared bodies keep their indices throughout.
void eDynamicModel::TransitionMeshStates(int state)
{
    m_modelUpdateState.m_nMeshState = state & 0xFF;
    const eDynamicMesh* mesh = GetDynamicMesh();

    eDynamicModelRBStateRecord saved[kMaxSavedBodies];
    // The motion is saved by value because the bodies are overwritten below. Bodies past the limit
    // of the table are rebuilt without handing on their motion.
    const int numSaved = std::min(m_nColliderStates, kMaxSavedBodies);
    for (int i = 0; i < numSaved; ++i)
    {
        const eRigidBodyState& body = m_pColliderStates[i];
        saved[i] = {body.m_pShape, body.GetLocalToWorld(), body.m_linearVelocity, body.m_angularVelocity};
    }

    ePhysicsController* current = GetCurrentPhysicsController();
    // The controller is remembered by its type, since it is uninitialised before the bodies it
    // works on go and is set up again on the new ones at the end.
    const cType* currentType = current ? current->GetType() : nullptr;
    const bool wasActivated = current && current->IsActivated();
    if (current)
    {
        if (wasActivated)
            ActivatePhysicsController(false);
        SetPhysicsController(nullptr);
    }
    if (IsActive())
        RemoveFromBroadphase(false);

    // Bodies of shapes that every state has stay, in their order.
    int kept = 0;
    // Works because ResetInstance puts shared bodies first; the run ends at the first body of a
    // particular state.
    while (kept < m_nColliderStates && m_pColliderStates[kept].m_pShape &&
           m_pColliderStates[kept].m_pShape->m_meshState == -1)
        ++kept;
    for (int i = kept; i < m_nColliderStates; ++i)
    {
        // The pairs are dropped before the body is overwritten, as its links to them are lost with
        // the assignment.
        m_pColliderStates[i].InvalidatePairs();
        m_pColliderStates[i] = eRigidBodyState();
    }
    m_nColliderStates = kept;

    int keptJoints = 0;
    for (int j = 0; j < m_nJointStates; ++j)
    {
        eJointState* js = m_jointStates[j];
        const bool shared = js && mesh && GetJointBodyState(mesh, js->m_pJoint->m_colliderA) == -1 &&
                            GetJointBodyState(mesh, js->m_pJoint->m_colliderB) == -1;
        if (!shared)
        {
            m_jointStates.Set(j, nullptr);
            continue;
        }
        // A kept joint state moves down by storing the pointer in its new slot and clearing the
        // old one, so the object itself lives on. Shared, own, shared becomes shared, shared, null
        // with a count of 2. Its body indices still hold, because shared bodies have not moved.
        if (keptJoints != j)
        {
            m_jointStates.Store(keptJoints, js);
            m_jointStates.Store(j, nullptr);
        }
        ++keptJoints;
    }
    m_nJointStates = keptJoints;

    const eDynamicModelTemplate* t = GetModelTemplate();
    if (mesh && t)
    {
        for (int i = 0; i < mesh->m_colliders.GetSize(); ++i)
        {
            const eShape* shape = mesh->m_colliders[i];
            if (!shape || shape->m_meshState == -1 || shape->m_meshState != state)
                continue;
            // Comparing the count with the old one shows whether a body was really added, so
            // nothing past the end is touched when the array is full.
            const int index = m_nColliderStates;
            AddColliderState(t, shape);
            if (index < m_nColliderStates)
            {
                m_pColliderStates[index].m_pController = m_pMainController;
                m_pColliderStates[index].CacheCollisionMask();
                m_pColliderStates[index].CacheHardSurface();
            }
        }
        // Joints from here on are new in this state and still need a world anchor; the ones before
        // it keep theirs.
        const int firstNew = m_nJointStates;
        for (int j = 0; j < mesh->m_joints.GetSize(); ++j)
        {
            const eJoint* joint = mesh->m_joints[j];
            if (!joint)
                continue;
            const int a = GetJointBodyState(mesh, joint->m_colliderA);
            const int b = GetJointBodyState(mesh, joint->m_colliderB);
            // At least one end must belong to the new state. A joint between two shared ends was
            // kept above, and adding it here would make it twice.
            if (!((a == -1 && b == state) || (a == state && b == -1) || (a == state && b == state)))
                continue;
            if (AddJointState(joint))
            {
                eJointState* js = m_jointStates[m_nJointStates - 1];
                js->m_bodyA = GetColliderStateIndexFromMeshIndex(joint->m_colliderA);
                js->m_bodyB = GetColliderStateIndexFromMeshIndex(joint->m_colliderB);
            }
        }
        if (m_pMainController && m_pMainController->IsA(eKeyframedController::Type()))
            static_cast<eKeyframedController*>(m_pMainController)->NotifyStateChange();
        // Puts all bodies at the pose with their velocities cleared, which is why the saved motion
        // is handed over after this call and not before.
        UpdateColliders(mesh, cTimeValue(0), true, true);
        AnchorWorldJoints(firstNew);

        // A shape that replaces another takes over its motion.
        for (int i = 0; i < m_nColliderStates; ++i)
        {
            eRigidBodyState& body = m_pColliderStates[i];
            const eShape* shape = body.m_pShape;
            if (!shape || shape->m_meshState == -1 || shape->m_baseShapeIndex < 0 ||
                shape->m_baseShapeIndex >= mesh->m_colliders.GetSize())
                continue;
            const eShape* predecessor = mesh->m_colliders[shape->m_baseShapeIndex];
            for (int k = 0; k < numSaved; ++k)
            {
                if (!predecessor || saved[k].shape != predecessor)
                    continue;
                mVec3 r;
                // The successor may sit elsewhere than the shape it replaces, so the spin adds to
                // its linear velocity: the angular velocity crossed with the offset. Velocity (1,
                // 0, 0), spin (0, 0, 2) and offset (1, 0, 0) give (1, 2, 0). The spin is taken
                // over unchanged.
                r.Sub(body.GetPosition(), saved[k].localToWorld.position);
                mVec3 turn;
                turn.Cross(saved[k].angularVelocity, r);
                body.m_angularVelocity = saved[k].angularVelocity;
                body.m_linearVelocity.Add(saved[k].linearVelocity, turn);
                break;
            }
        }
    }

    if (IsActive())
    {
        // The places where the bodies stood before the change are woken, since objects resting
        // there may have lost their support. The saved frames are used because those bodies may be
        // gone.
        if (ePhysics* physics = ePhysics::Get())
            for (int k = 0; k < numSaved; ++k)
            {
                if (!saved[k].shape)
                    continue;
                mBox box;
                saved[k].shape->GetAABB(&box, saved[k].localToWorld);
                physics->AddWakeBox(box, false);
            }
        AddToBroadphase();
    }

    // The controller returns last, when the bodies and joints it starts from are complete, and is
    // activated only if it was active before.
    if (currentType)
    {
        SetPhysicsController(currentType);
        if (wasActivated)
        {
            ActivatePhysicsController(true);
            if (ePhysicsController* controller = GetCurrentPhysicsController())
                controller->ForceSleepState(false, true);
        }
    }
    InvalidateDecals();
    DirtyUpdateFlag(kUpdateNodeControllers);
}

// Counts what a model needs in one state: shared colliders plus that state's own, and the joints
// whose two ends both exist there. The world counts as an end that exists.
void eDynamicModel::GetColliderAndJointCountForMeshState(int state, int* colliders, int* joints) const
{
    *colliders = 0;
    *joints = 0;
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return;
    for (int i = 0; i < mesh->m_colliders.GetSize(); ++i)
    {
        const eShape* shape = mesh->m_colliders[i];
        if (shape && (shape->m_meshState == -1 || shape->m_meshState == state))
            ++*colliders;
    }
    for (int j = 0; j < mesh->m_joints.GetSize(); ++j)
    {
        const eJoint* joint = mesh->m_joints[j];
        if (!joint)
            continue;
        const int a = GetJointBodyState(mesh, joint->m_colliderA);
        const int b = GetJointBodyState(mesh, joint->m_colliderB);
        if ((a == -1 || a == state) && (b == -1 || b == state))
            ++*joints;
    }
}

// Takes the largest count of any one state, not the sum, because one state is live at a time. With
// 3 shared colliders, 2 in state 0 and 5 in state 1 the answer is 8. The joint maximum may come
// from another state than the collider maximum.
void eDynamicModel::GetMaxColliderAndJointCount(int* colliders, int* joints) const
{
    *colliders = 0;
    *joints = 0;
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return;
    // Looking at colliders is enough to find the last state, since a joint gets its state from the
    // colliders it connects.
    int last = 0;
    for (int i = 0; i < mesh->m_colliders.GetSize(); ++i)
        if (const eShape* shape = mesh->m_colliders[i])
            last = std::max(last, static_cast<int>(shape->m_meshState));
    // Only the states a model can enter need bodies.
    last = std::min(last, kMaxMeshStates - 1);
    for (int s = 0; s <= last; ++s)
    {
        int c = 0;
        int j = 0;
        GetColliderAndJointCountForMeshState(s, &c, &j);
        *colliders = std::max(*colliders, c);
        *joints = std::max(*joints, j);
    }
}

// Matches by the shape's pointer, as a body's index depends on the mesh state. With bodies made
// from colliders 1, 3 and 0, collider 0 is body 2. The answer is -1 for the world and for a
// collider whose state is not entered.
int eDynamicModel::GetColliderStateIndexFromMeshIndex(int shapeIndex) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (shapeIndex < 0 || !mesh || shapeIndex >= mesh->m_colliders.GetSize())
        return -1;
    const eShape* shape = mesh->m_colliders[shapeIndex];
    for (int i = 0; i < m_nColliderStates; ++i)
        if (m_pColliderStates[i].m_pShape == shape)
            return i;
    return -1;
}

// Colliders.

void eDynamicModel::UpdateColliders(const eDynamicMesh* mesh, cTimeValue dt, bool resetVelocity, bool snapped)
{
    if (!mesh)
        return;
    eKeyframedController* keyframed = m_pMainController && m_pMainController->IsA(eKeyframedController::Type())
                                          ? static_cast<eKeyframedController*>(m_pMainController)
                                          : nullptr;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        eRigidBodyState& body = m_pColliderStates[i];
        const bool integrated = body.GetsPhysicsIntegration();
        if ((integrated && !snapped) || !body.m_pShape)
            continue;
        mOCS node;
        GetSubObjectToWorld(body.m_pShape->m_nodeIndex, &node);
        mOCS frame;
        // The shape's frame is relative to its node, so it is taken through the node's world frame
        // to give the body's.
        frame.Xform(body.m_pShape->m_localFrame, node);
        if (integrated)
        {
            // A snapped body jumps to the pose, so its velocities are cleared; otherwise it would
            // go on with a motion that belonged to its old place.
            body.m_frame = frame;
            body.Update(false);
            body.m_linearVelocity = mVec3::Zero();
            body.m_angularVelocity = mVec3::Zero();
        }
        else if (keyframed)
        {
            keyframed->SetLocalToWorld(i, frame, dt, resetVelocity || snapped);
        }
    }
    // The bodies have jumped, so the current controller is asked to bring its constraints along
    // once all of them are in place.
    if (snapped)
        if (ePhysicsController* controller = GetCurrentPhysicsController())
            controller->SnapConstraints();
}

void eDynamicModel::GetColliderToWorld(int index, mOCS* frame) const
{
    // A collider the model does not have (an index from a stale query or a
    // replicated target) is carried by the model itself.
    if (m_pColliderStates && index >= 0 && index < m_nColliderStates)
        *frame = m_pColliderStates[index].GetLocalToWorld();
    else
        *frame = const_cast<eDynamicModel*>(this)->GetLocalToWorld();
}

// Uses the frames kept for drawing, which can differ from the bodies' present ones. An index
// without a drawn frame falls back to the geom's drawn transform.
void eDynamicModel::GetDrawnColliderToWorld(int index, mOCS* frame) const
{
    const cArray<mOCS>& frames = m_modelDrawState.m_colliderFrames;
    if (index >= 0 && index < frames.GetSize())
        *frame = frames[index];
    else
        *frame = GetGeomDrawState().m_localToWorld;
}

// The answer points into the body array, so it holds only until the bodies are rebuilt, as by a
// reset or a change of mesh state. An index out of range gives null.
void eDynamicModel::GetCollisionInfoFromIndex(int index, eRigidBodyState** body) const
{
    *body = m_pColliderStates && index >= 0 && index < m_nColliderStates ? &m_pColliderStates[index] : nullptr;
}

// Searches the bodies present now and takes the first match, so a shape of a mesh state that is
// not entered is not found.
void eDynamicModel::GetCollisionInfoFromName(const cName& name, eRigidBodyState** body) const
{
    *body = nullptr;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eShape* shape = m_pColliderStates[i].m_pShape;
        if (shape && shape->m_name == name)
        {
            *body = &m_pColliderStates[i];
            return;
        }
    }
}

// The box is in the model's own space. The current physics controller answers first and alone,
// then the main controller; the bodies' own boxes are joined only if that leaves the box empty.
// Without a mesh the box stays empty.
void eDynamicModel::GetColliderAABB(mBox* box) const
{
    EmptyBox(box);
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return;
    const mOCS& model = const_cast<eDynamicModel*>(this)->GetLocalToWorld();
    if (const ePhysicsController* controller = GetCurrentPhysicsController())
    {
        controller->GetColliderAABB(box, model);
        return;
    }
    if (m_pMainController)
        m_pMainController->GetColliderAABB(box, model);
    if (!box->IsEmpty())
        return;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eRigidBodyState& body = m_pColliderStates[i];
        if (!body.m_pShape)
            continue;
        mOCS relative;
        // The body's world frame is expressed relative to the model, so that the shape's box comes
        // out in model space like the controllers' answers.
        relative.XformInv(body.GetLocalToWorld(), model);
        mBox b;
        body.m_pShape->GetAABB(&b, relative);
        box->Extend(b);
    }
}

// Tells how far the model's origin lies above the lowest point of its colliders: an origin at
// height 5 with a lowest point at 4.2 gives 0.8. An activated physics controller or a non-zero
// answer of the main controller is used before measuring.
float eDynamicModel::GetColliderSnapHeight() const
{
    if (!GetDynamicMesh())
        return 0.0f;
    const ePhysicsController* current = GetCurrentPhysicsController();
    if (current && current->IsActivated())
        return current->GetColliderSnapHeight();
    const float h = m_pMainController ? m_pMainController->GetColliderSnapHeight() : 0.0f;
    if (h != 0.0f || m_nColliderStates == 0)
        return h;
    const mOCS& model = const_cast<eDynamicModel*>(this)->GetLocalToWorld();
    float lowest = FLT_MAX;
    // Remembers whether a body was measured at all; without it, a model whose bodies are all
    // skipped would answer with the huge starting value instead of 0.
    bool measured = false;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eRigidBodyState& body = m_pColliderStates[i];
        if (!body.m_pShape || (body.GetFlags() & eRigidBodyState::kFlagNoCollision))
            continue;
        // Bodies with a mesh shape are measured without a surface lookup. For the others a missing
        // surface property or a soft one leaves the body out of the measurement.
        if (!(body.GetFlags() & eRigidBodyState::kFlagMeshShape))
        {
            const eSurfaceProperty* property = GetSurfaceProperty(body.m_pShape->GetSurface()).GetSubObject(0);
            if (!property || property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft))
                continue;
        }
        float min = 0.0f;
        float max = 0.0f;
        body.m_pShape->GetColliderSnapHeight(mVec3(0.0f, 0.0f, 1.0f), body.GetLocalToWorld(), &min, &max);
        lowest = std::min(lowest, min);
        measured = true;
    }
    return measured ? model.position.z - lowest : 0.0f;
}

// The bodies stay in place and just a flag changes, so passing false undoes it. Bodies already in
// the wanted state are skipped, and without a change nothing is refreshed.
void eDynamicModel::DestroyColliders(bool destroyed)
{
    bool changed = false;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        eRigidBodyState& body = m_pColliderStates[i];
        const bool was = (body.GetFlags() & eRigidBodyState::kFlagNoCollide) != 0;
        if (was == destroyed)
            continue;
        body.SetFlagsOnOff(destroyed ? eRigidBodyState::kFlagNoCollide : 0,
                           destroyed ? 0 : eRigidBodyState::kFlagNoCollide);
        changed = true;
    }
    if (changed && IsActive())
        RefreshBodies();
}

// A null controller hands the body back to the main controller, asleep and no longer simulated. A
// given controller adds its flags and clears none, so flags left from before must be removed by a
// handover with null.
void eDynamicModel::SetShapeController(eRigidBodyState* body, ePhysicsController* controller, unsigned flags)
{
    if (!controller)
    {
        body->m_pController = m_pMainController;
        body->SetFlagsOnOff(eRigidBodyState::kFlagAsleep, eRigidBodyState::kFlagSimulated |
                                                              eRigidBodyState::kFlagSimpleContacts);
        // Comes after the flags have changed, since the pairs' sleep states follow from the
        // body's.
        body->UpdatePairSleepStates();
    }
    else
    {
        body->m_pController = controller;
        body->SetFlagsOnOff(flags, 0);
    }
    EmptyBox(&body->m_box);
    body->Update(false);
}

// Physics controllers.

ePhysicsController* eDynamicModel::GetPhysicsControllerByType(const cType* type) const
{
    if (!type)
        return nullptr;
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i)
        if (m_physicsControllers[i] && m_physicsControllers[i]->GetType() == type)
            return m_physicsControllers[i];
    return nullptr;
}

// Leaves at most one controller current. Asking for the one already current does nothing and does
// not initialise it again. False means that no controller of the type exists, and then none is
// current.
bool eDynamicModel::SetPhysicsController(const cType* type)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    if (!current && !type)
        return true;
    if (current && current->GetType() == type)
        return true;
    DirtyUpdateFlag(kUpdateNodeControllers);
    if (current)
        current->Uninitialize();
    // The old controller is uninitialised: it stays current no longer,
    // whether or not one of the type is found.
    m_nCurrentController = -1;
    if (!type)
        return true;
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i)
    {
        ePhysicsController* controller = m_physicsControllers[i];
        if (controller && controller->GetType() == type)
        {
            m_nCurrentController = static_cast<int8_t>(i);
            controller->Initialize();
            return true;
        }
    }
    return false;
}

// Acts on the controller that SetPhysicsController made current, and does nothing without one.
void eDynamicModel::ActivatePhysicsController(bool on)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    if (!current)
        return;
    if (on)
        current->Activate();
    else
        current->Deactivate();
    DirtyUpdateFlag(kUpdateNodeControllers);
}

// Finds the body of the current controller that stands for a given body. It tries the body itself,
// then the controller's single body if it has just one, then a body on the same node, and last, if
// asked, the nearest in the node hierarchy. The answer is -1 when none fits.
int eDynamicModel::GetCurrentControllerColliderSibling(int collider, bool searchHierarchy) const
{
    const ePhysicsController* controller = GetCurrentPhysicsController();
    if (!controller || collider < 0 || collider >= m_nColliderStates)
        return -1;
    const eRigidBodyState& c = m_pColliderStates[collider];
    if (c.m_pController == controller)
        return collider;
    if (controller->GetNumSubObjects() == 1)
    {
        int cursor = -1;
        const eRigidBodyState* only = controller->GetNextRigidBodyNode(&cursor);
        return only ? only->m_colliderIndex : -1;
    }
    const int node = c.m_pShape ? c.m_pShape->m_nodeIndex : -1;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eRigidBodyState& body = m_pColliderStates[i];
        if (body.m_pController == controller && body.m_pShape && body.m_pShape->m_nodeIndex == node)
            return i;
    }
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!searchHierarchy || !mesh)
        return -1;
    const int nodes = mesh->m_nodes.GetSize();
    // c's node and its ancestors, nearest first.
    int chain[eDynamicModelTemplate::kMaxPositionNodes + 2];
    int chainLength = 0;
    // The climb ends at a negative parent or when the array is full. A root that names itself as
    // parent fills the rest with repeats, which does no harm because the search below takes the
    // first match.
    for (int n = node; n >= 0 && n < nodes && chainLength < static_cast<int>(std::size(chain)); n = mesh->m_nodes[n].m_parent)
        chain[chainLength++] = n;
    int best = -1;
    int bestDistance = kNoSiblingDistance;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eRigidBodyState& body = m_pColliderStates[i];
        if (body.m_pController != controller || !body.m_pShape)
            continue;
        int steps = 0;
        // Each candidate climbs from its node until it meets the chain. The limit on steps ends
        // the climb even where a root is its own parent.
        for (int n = body.m_pShape->m_nodeIndex; n >= 0 && n < nodes && steps <= nodes; n = mesh->m_nodes[n].m_parent)
        {
            const int* at = std::find(chain, chain + chainLength, n);
            if (at != chain + chainLength)
            {
                // Adds the steps on both sides of the common ancestor, plus one. With the chain 5,
                // 3, 1, 0, a candidate on node 4 below node 3 gets 1 + 1 + 1 = 3, while one on
                // node 3 gets 0 + 1 + 1 = 2 and wins. Equal distances keep the earlier body.
                const int distance = steps + static_cast<int>(at - chain) + 1;
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = i;
                }
                break;
            }
            ++steps;
        }
    }
    return best;
}

// Broadphase and the world.

void eDynamicModel::AddToBroadphase()
{
    if (eCollisionGeomAABBTree* tree = ModelTree())
        tree->AddObject(eCollisionGeomAABBObject(this), true);
    eBroadphase* broadphase = Broadphase();
    if (!broadphase)
        return;
    for (int i = 0; i < m_nColliderStates; ++i)
        broadphase->AddRigidBody(&m_pColliderStates[i]);
}

void eDynamicModel::RemoveFromBroadphase(bool wake)
{
    if (eCollisionGeomAABBTree* tree = ModelTree())
        tree->RemoveObject(eCollisionGeomAABBObject(this), true);
    eBroadphase* broadphase = Broadphase();
    for (int i = 0; i < m_nColliderStates && broadphase; ++i)
    {
        eRigidBodyState& body = m_pColliderStates[i];
        // Bodies that are not filed are passed over, so nothing is taken out that was not put in.
        if (!(body.GetFlags() & eRigidBodyState::kFlagInBroadphase))
            continue;
        // Waking comes before the removal, while the body is still filed next to its neighbours.
        if (wake && IsActive())
            body.WakeUpNearbyObjects();
        broadphase->RemoveRigidBody(&body);
    }
    // Cached physics results may still name this model, so they are dropped even if no body was
    // filed.
    if (ePhysics* physics = ePhysics::Get())
        physics->InvalidateCacheEntries(this);
}

// Compares activity before and after the base class applies the flags, so the broadphase, lights
// and decals are touched only when the model really switches on or off.
void eDynamicModel::SetGeomFlagsOnOff(unsigned on, unsigned off)
{
    const bool wasActive = IsActive();
    eDynamicGeom::SetGeomFlagsOnOff(on, off);
    const bool active = IsActive();
    if (active == wasActive)
        return;
    if (HasCollision())
    {
        if (active)
            AddToBroadphase();
        else
            RemoveFromBroadphase(true);
        if (ePhysicsController* controller = GetCurrentPhysicsController())
            controller->NotifyCollidableChange(active);
    }
    // The model's visible volume marks the lights whose results depend on it; they are invalidated
    // both when it appears and when it goes.
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (GetWorld() && mesh && mesh->m_bInCullType10Views)
        eLightInstance::InvalidateLights(GetWorldVisVolume());
    if (!active)
        InvalidateDecals();
}

// After a move the tree of models is updated only if the box it holds differs from the present
// one, which spares the work when nothing changed. A model without a record is not filed and is
// left alone.
void eDynamicModel::UpdateLocalToWorld()
{
    eDynamicGeom::UpdateLocalToWorld();
    if (!IsActive())
        return;
    eCollisionGeomAABBTree* tree = ModelTree();
    if (!tree)
        return;
    auto* record = tree->FindRecord(eCollisionGeomAABBObject(this));
    if (!record)
        return;
    mBox held;
    record->GetAABB(&held);
    mBox now;
    eCollisionGeomAABBObject(this).GetAABB(&now);
    if (!(held.min == now.min && held.max == now.max))
        tree->UpdateObject(eCollisionGeomAABBObject(this));
}

void eDynamicModel::OnRemovedFromWorld()
{
    // The occluders leave the world's tree with the model, not at the next
    // hand-over: the world may be gone by then.
    RemoveOccludersFrom(GetWorld());
    LoseIkTargets();
}

void eDynamicModel::LoseIkTargets()
{
    // IK targets carried by this model stay where they are, carrier-less.
    eModelIkState* head = GetIkTargetStates();
    // The head is fetched again on each pass because removing a state changes the list; each pass
    // must take one out or the loop would not end.
    while (head)
    {
        head->LoseTarget();
        RemoveIkTargetState(head);
        head = GetIkTargetStates();
    }
}

// Matters only for a model that was global before. The transform is marked dirty first, so that
// the update that follows does not keep the old one.
void eDynamicModel::OnAddedToRoom(bool wasGlobal)
{
    if (!wasGlobal)
        return;
    DirtyUpdateFlag(kUpdateAmbient);
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);
    UpdateLocalToWorld();
}

void eDynamicModel::InvalidateDecals() const
{
    eRendererConfig* config = eRendererConfig::Get();
    if (eDecalSystem* decals = config ? config->GetDecalSystem() : nullptr)
        decals->Invalidate(this);
}

// Sub-objects: the skeleton's nodes.

int eDynamicModel::GetSubObjectIndex(const cName& name, int start) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    return mesh ? mesh->GetNodeIndex(name, start) : -1;
}

// Node 0 is the root and is carried by the model itself, so it gets the model's own transform, as
// does an index out of range. Other nodes come from the update pose, not from the drawn one.
void eDynamicModel::GetSubObjectToWorld(int index, mOCS* frame) const
{
    if (index > 0 && index < m_modelUpdateState.m_nodeFrames.GetSize())
        *frame = m_modelUpdateState.m_nodeFrames[index];
    else
        *frame = const_cast<eDynamicModel*>(this)->GetLocalToWorld();
}

// Surfaces and casts.

cHandleT<eCollisionMask> eDynamicModel::GetCollisionMask(int surface) const
{
    // The object behind the handle is checked for its type before the cast; without a set, or with
    // an object of another type, the answer is an empty mask handle.
    const cObject* set = m_currentCollisionMaskSet.cHandle::Get();
    if (!set || !set->IsA(eCollisionMaskSet::Type()))
        return cHandleT<eCollisionMask>();
    return static_cast<const eCollisionMaskSet*>(set)->Get(surface);
}

eSurfacePropertyRef eDynamicModel::GetSurfaceProperty(int surface) const
{
    // Checked in the same way as the mask set, giving an empty reference when there is no usable
    // set; GetColliderSnapHeight leaves out bodies whose property is missing.
    const cObject* set = m_currentSurfaceSet.cHandle::Get();
    if (!set || !set->IsA(eSurfacePropertySet::Type()))
        return eSurfacePropertyRef();
    return static_cast<const eSurfacePropertySet*>(set)->Get(surface);
}

// Tests just the shape named in info and does not search the model's bodies. Without a shape the
// answer is false and hit is left untouched.
bool eDynamicModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    return info.shape && info.shape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}
