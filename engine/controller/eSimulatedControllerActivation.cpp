// The simulated controller's bodies: choosing the collider of a config,
// handing its bodies to the controller and back, ordering the joints
// between them, and the model's placement, node poses and boxes taken from
// them.
#include "engine/controller/eSimulatedController.h"

#include "core/cMemPool.h"
#include "core/cName.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eConstrainedShape.h"
#include "engine/collision/eShape.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "math/mBox.h"

#include <cstdint>
#include <new>

namespace
{
using B = eRigidBodyState;

// At most this many ancestor shapes are compared with a config's name.
constexpr int kMaxAncestorShapes = 9;
// The start value of the root search's depth.
constexpr int kNoDepth = 1250;
// The model's dirty bit for its placement.
constexpr unsigned kDirtyPlacement = 0x40;
// A template drives the controller with 1 to this many configs.
constexpr int kMaxConfigs = 4;

// A null body counts as not integrated, so PostUpdate can pass m_pRootBody without testing it
// first.
bool IsIntegrated(const B* body)
{
    return body && body->GetsPhysicsIntegration();
}

// The frame that makes a frame's inverse: transposed basis, position
// -p * basis^T.
mOCS InverseFrame(const mOCS& frame)
{
    mOCS inverse;
    // The basis is inverted first because the position is then carried through the inverted basis
    // before its sign flips. With an identity basis, position (1, 2, 3) becomes (-1, -2, -3).
    inverse.basis.Inverse(frame.basis);
    mVec3 p;
    p.Xform(frame.position, inverse.basis);
    p.Negate();
    inverse.position = p;
    return inverse;
}

const eShape* MeshShape(const eDynamicMesh* mesh, int index)
{
    // A null mesh or an index outside the collider list yields null, which ends the ancestor walk
    // in FindBestState.
    return mesh && index >= 0 && index < mesh->m_colliders.GetSize() ? mesh->m_colliders[index] : nullptr;
}

// The number of parent steps from the node to the root (index 0 or less
// ends the walk; a walk longer than the node list stops there).
int NodeDepth(const eDynamicMesh* mesh, int node)
{
    // A missing mesh counts as zero nodes, so the walk does not start and the depth is 0. For a
    // chain 5 -> 2 -> 0 the result is 2. The bound on steps keeps a looped parent chain from
    // running forever.
    const int nodes = mesh ? mesh->m_nodes.GetSize() : 0;
    int steps = 0;
    while (node > 0 && node < nodes && steps <= nodes)
    {
        node = mesh->m_nodes[node].m_parent;
        ++steps;
    }
    return steps;
}
} // namespace

const eSimulatedControllerConfig* eSimulatedController::GetCurrentConfig() const
{
    const ePhysicsControllerConfig* config = m_pTemplate ? m_pTemplate->GetConfig(m_nCurrentShape) : nullptr;
    // The type is checked before the cast, so a config of another kind comes back as null and
    // ActivateShape then finds no collider and answers false.
    return config && config->IsA(eSimulatedControllerConfig::Type())
               ? static_cast<const eSimulatedControllerConfig*>(config)
               : nullptr;
}

void eSimulatedController::ForgetContacts()
{
    RemoveContacts(nullptr);
    RemoveContinuousHits(nullptr);
}

void eSimulatedController::RefreshBody(eRigidBodyState* body)
{
    body->InvalidatePairs();
    body->Update(false);
}

void eSimulatedController::RefreshBodies()
{
    for (int i = 0; i < m_nStates; ++i)
        if (m_states[i] && m_states[i]->m_pRigidBody)
            RefreshBody(m_states[i]->m_pRigidBody);
}

eRigidBodyState* eSimulatedController::FindBestState(const cName& name) const
{
    if (!m_pModel)
        return nullptr;
    eRigidBodyState* body = nullptr;
    // The lookup by the collider's own name comes first; ancestor shapes are searched when it
    // yields no body.
    m_pModel->GetCollisionInfoFromName(name, &body);
    if (body)
        return body;
    const eDynamicMesh* mesh = m_pModel->GetDynamicMesh();
    eRigidBodyState* candidate = nullptr;
    for (int i = 0; i < m_pModel->GetNumColliderStates(); ++i)
    {
        eRigidBodyState* collider = nullptr;
        m_pModel->GetCollisionInfoFromIndex(i, &collider);
        const eShape* shape = collider ? collider->m_pShape : nullptr;
        if (!shape)
            continue;
        bool matches = false;
        // The walk starts at the base shape, not the shape itself, whose own name the lookup above
        // has already dealt with. The limit on levels also ends a chain that loops back on itself.
        int parent = shape->m_baseShapeIndex;
        for (int k = 0; k < kMaxAncestorShapes && parent >= 0 && !matches; ++k)
        {
            const eShape* ancestor = MeshShape(mesh, parent);
            if (!ancestor)
                break;
            matches = ancestor->m_name == name;
            parent = ancestor->m_baseShapeIndex;
        }
        if (!matches)
            continue;
        // The first match is kept but the search goes on, since a constrained collider further
        // along may still replace it.
        if (!candidate)
        {
            candidate = collider;
            continue;
        }
        // The candidate's shape needs no null test: a collider becomes candidate after its own
        // shape was found. A first match that is already constrained stays, whatever follows.
        if (shape->IsExactlyA(eConstrainedShape::Type()) &&
            !candidate->m_pShape->IsExactlyA(eConstrainedShape::Type()))
        {
            candidate = collider;
            break;
        }
    }
    return candidate;
}

eRigidBodyState* eSimulatedController::FindRootState(mOCS* frame)
{
    eRigidBodyState* root = nullptr;
    const eDynamicMesh* mesh = m_pModel ? m_pModel->GetDynamicMesh() : nullptr;
    if (m_nStates == 1)
    {
        // A lone body is the root whatever its node, even without a shape; the frame then stays
        // the identity.
        root = m_states[0] ? m_states[0]->m_pRigidBody : nullptr;
    }
    else
    {
        int best = kNoDepth;
        for (int i = 0; i < m_nStates; ++i)
        {
            eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
            if (!body || !body->m_pShape)
                continue;
            // The depth counts from 1 at node 0. Bodies 3, 1 and 1 steps from the root give 4, 2
            // and 2; the strict comparison below picks the second body and keeps it over the
            // third.
            const int depth = 1 + NodeDepth(mesh, body->m_pShape->m_nodeIndex);
            if (depth < best)
            {
                best = depth;
                root = body;
            }
        }
    }
    if (frame)
    {
        *frame = mOCS::Identity();
        if (root && root->m_pShape)
        {
            *frame = root->m_pShape->m_localFrame;
            const int nodes = mesh ? mesh->m_nodes.GetSize() : 0;
            int node = root->m_pShape->m_nodeIndex;
            // Starting from the shape's offset in its node, the frame is carried up through the
            // rest transform of one node after another. The loop ends on reaching node 0, whose
            // own rest transform is not applied. Without a mesh the shape's offset alone remains.
            for (int steps = 0; node > 0 && node < nodes && steps <= nodes; ++steps)
            {
                // The product goes into a separate frame because the old value of the result is
                // also its input.
                mOCS up;
                up.Xform(*frame, mesh->m_nodes[node].m_restTransform);
                *frame = up;
                node = mesh->m_nodes[node].m_parent;
            }
        }
    }
    return root;
}

bool eSimulatedController::ActivateShape()
{
    if (!m_pModel)
        return false;
    // This runs before the checks that can fail, so a false answer still leaves the contacts
    // dropped and the sleep timer restarted, though the old states survive.
    ForgetContacts();
    m_numDampingReadyBodies = 0;
    m_modelSleepTimer = 0.0f;

    const eSimulatedControllerConfig* config = GetCurrentConfig();
    eRigidBodyState* found = config ? FindBestState(config->GetColliderName()) : nullptr;
    const eShape* shape = found ? found->m_pShape : nullptr;
    const eConstrainedShape* constrained =
        shape && shape->IsExactlyA(eConstrainedShape::Type()) ? static_cast<const eConstrainedShape*>(shape)
                                                              : nullptr;
    const eDynamicMesh* mesh = m_pModel->GetDynamicMesh();
    // Passing this test also proves that config is not null, because a shape can be found through
    // a config alone; the flags are read from it further down without another check.
    if (!mesh || !shape)
        return false;
    int count = constrained ? constrained->m_meshShapeIndices.GetSize() : 1;
    if (count <= 0)
        return false;
    // A controller drives at most kMaxBodies bodies: sub-shapes past that
    // get no state.
    if (count > kMaxBodies)
        count = kMaxBodies;

    // The old states go once the checks have passed, which is what keeps the list intact on the
    // failures above.
    FreeStates();
    int made = 0;
    for (int k = 0; k < count; ++k)
    {
        void* memory = ePhysics::eAllocator::Malloc(sizeof(eSimulatedState), 16);
        if (!memory)
            break;
        eSimulatedState* state = new (memory) eSimulatedState();
        if (constrained)
        {
            // The constrained shape lists mesh collider indices, which must be turned into the
            // model's collider state indices. A sub-shape without a body keeps its state, so state
            // k still belongs to sub-shape k; this is why loops over the states test m_pRigidBody.
            const int index = m_pModel->GetColliderStateIndexFromMeshIndex(constrained->m_meshShapeIndices[k]);
            m_pModel->GetCollisionInfoFromIndex(index, &state->m_pRigidBody);
        }
        else
        {
            state->m_pRigidBody = found;
        }
        m_states[made++] = state;
    }
    m_nStates = made;

    // The controller is marked asleep first so that the wake further down is a real change of
    // state. ForceSleepState treats a request for the state it already has differently.
    SetFlag(kFlagSleeping, true);
    const uint32_t configFlags = config->m_flags;
    bool wake = (configFlags & eSimulatedControllerConfig::kFlagNeverSleeps) != 0;
    for (int i = 0; i < m_nStates; ++i)
    {
        eRigidBodyState* body = m_states[i]->m_pRigidBody;
        if (!body)
            continue;
        body->m_collisionMask = m_collisionMask;
        body->m_ignoreMask = m_ignoreMask;
        // The index fits the byte, being below kMaxBodies. It must be set before
        // ActivateShapeJoints, which picks the sibling bits by it.
        body->m_stateIndex = static_cast<uint8_t>(i);
        uint32_t on = B::kFlagAsleep;
        if (configFlags & eSimulatedControllerConfig::kFlagContactEvents)
            on |= B::kFlagReportContinuous;
        if (configFlags & eSimulatedControllerConfig::kFlagSoftSurfaces)
            on |= B::kFlagSoftAware;
        if (configFlags & eSimulatedControllerConfig::kFlagNeverSleeps)
            on |= B::kFlagNoStillSleep;
        // The off set names the bits the config decides, so one left from an earlier config goes
        // when this config does not ask for it. It relies on a bit named in both sets ending up
        // set.
        body->SetFlagsOnOff(on, B::kFlagReportContinuous | B::kFlagSoftAware | B::kFlagNoStillSleep |
                                    B::kFlagExternallyControlled);
        // The body starts with its sibling bits all set; ActivateShapeJoints later clears those of
        // jointed pairs that may not collide. Resetting the mask after that call would undo its
        // work.
        body->m_siblingMask = 0xFFFFFFFFu;
        // ActivateShapeJoints skips joints whose bodies belong to another controller, so the
        // bodies have to be claimed before it runs.
        m_pModel->SetShapeController(body, this, B::kFlagSimulated);
        // The limit is on the squared speed, so it stands for a speed of 0.00001. A body moving at
        // 0.001 gives 0.000001 and wakes the whole controller, even if the other bodies are at
        // rest.
        if (body->m_linearVelocity.LengthSquared() > 1e-10f)
            wake = true;
    }

    mOCS rootFrame;
    m_pRootBody = FindRootState(&rootFrame);
    // Inverting the root's rest frame gives the model's frame as seen from the root body, which
    // PostUpdate carries by the body's world frame. If the root rests 1 above the model's origin,
    // unrotated, the offset is -1 in z, and a body at height 5 puts the model at 4.
    m_rootOffset = InverseFrame(rootFrame);
    // The wake comes before the parent test below can set the external flag, because
    // ForceSleepState leaves an externally controlled controller as it is.
    if (wake)
        ForceSleepState(false, true);
    // A model with a parent is treated as externally controlled. The loop above cleared the
    // bodies' external flag, so the root gets it back here even when the controller already had
    // its own. The other bodies are left without it.
    if (IsExternallyControlled() || m_pModel->GetParent())
    {
        SetFlag(kFlagExternallyControlled, true);
        if (m_pRootBody)
            m_pRootBody->SetFlagsOnOff(B::kFlagExternallyControlled, 0);
    }
    RefreshBodies();
    ActivateShapeJoints();
    m_pModel->DirtyUpdateFlag(kDirtyPlacement);
    return true;
}

void eSimulatedController::ActivateShapeJoints()
{
    // The flags and the count start over, so the pass can be repeated. The sibling bits do not:
    // they are cleared further down and restored by ActivateShape.
    SetFlag(kFlagDrivesJoints, false);
    SetFlag(kFlagWorldJoint, false);
    m_nJoints = 0;
    if (!m_pModel)
        return;
    int keys[kMaxJoints];
    for (int j = 0; j < m_pModel->GetNumJointStates(); ++j)
    {
        const eJointState* state = m_pModel->GetJointState(j);
        if (!state || !state->m_pJoint)
            continue;
        eRigidBodyState* a = nullptr;
        eRigidBodyState* b = nullptr;
        m_pModel->GetCollisionInfoFromIndex(state->m_bodyA, &a);
        // A negative second index means the world. An index that names a collider without a body
        // skips the joint; taken as a world joint, it would set kFlagWorldJoint and stop the
        // model's placement from following its root body.
        if (state->m_bodyB >= 0)
        {
            m_pModel->GetCollisionInfoFromIndex(state->m_bodyB, &b);
            if (!b)
                continue;
        }
        if (!a || a->m_pController != this || (b && b->m_pController != this))
            continue;
        SetFlag(kFlagDrivesJoints, true);
        if (!b)
            SetFlag(kFlagWorldJoint, true);
        a->SetFlagsOnOff(B::kFlagCorrectionRotates, 0);
        if (b)
        {
            b->SetFlagsOnOff(B::kFlagCorrectionRotates, 0);
            // Bodies that may not collide clear each other's sibling bit
            // (indices past 31 have none).
            if (!(state->m_pJoint->m_flags & 0x1u))
            {
                // For state indices 2 and 5, a full mask on the first body becomes 0xFFFFFFDF and
                // on the second 0xFFFFFFFB. The range tests matter because shifting a 32-bit value
                // by 32 or more is undefined.
                if (b->m_stateIndex < 32)
                    a->m_siblingMask &= ~(1u << b->m_stateIndex);
                if (a->m_stateIndex < 32)
                    b->m_siblingMask &= ~(1u << a->m_stateIndex);
            }
        }
        const int nodeA = a->m_pShape ? a->m_pShape->m_nodeIndex : 0;
        const int nodeB = b ? (b->m_pShape ? b->m_pShape->m_nodeIndex : 0) : 0;
        // The key is the lower node index of the two bodies, which puts parents first as long as
        // parent nodes precede their children in the mesh. Nodes 3 and 7 give key 3. A world joint
        // on node 5 gives 0, so it sorts ahead of joints between deeper nodes.
        const int key = b ? (nodeA < nodeB ? nodeA : nodeB) : (nodeA < 0 ? nodeA : 0);
        // With the order full, the loop still runs on, so later joints keep their effect on the
        // flags and sibling bits and merely get no place in the order.
        if (m_nJoints == kMaxJoints)
            continue;
        int at = m_nJoints;
        // An insertion sort over keys and m_jointOrder in step: adding key 2 to 0, 4 moves the 4
        // up and gives 0, 2, 4. Equal keys are not moved, so such joints keep the model's order.
        while (at > 0 && keys[at - 1] > key)
        {
            keys[at] = keys[at - 1];
            m_jointOrder[at] = m_jointOrder[at - 1];
            --at;
        }
        keys[at] = key;
        m_jointOrder[at] = j;
        ++m_nJoints;
    }
}

void eSimulatedController::DeactivateShape()
{
    // The contacts are ended while the states and the bodies' ties to this controller still exist.
    ForgetContacts();
    m_numDampingReadyBodies = 0;
    m_modelSleepTimer = 0.0f;
    for (int i = 0; i < m_nStates; ++i)
    {
        eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
        if (!body)
            continue;
        body->SetFlagsOnOff(0, B::kFlagReportContinuous | B::kFlagSoftAware);
        if (m_pModel)
            m_pModel->SetShapeController(body, nullptr, 0);
    }
    FreeStates();
}

void eSimulatedController::Initialize()
{
    const int configs = m_pTemplate ? m_pTemplate->GetNumConfigs() : 0;
    // Without a template the count is 0, which fails the range test, so the template needs no
    // check of its own.
    if (configs < 1 || configs > kMaxConfigs || m_nCurrentShape < 0 || m_nCurrentShape >= configs)
        return;
    ForgetContacts();
}

bool eSimulatedController::Activate()
{
    const int configs = m_pTemplate ? m_pTemplate->GetNumConfigs() : 0;
    if (m_bActivated || configs < 1 || configs > kMaxConfigs || m_nCurrentShape < 0 || m_nCurrentShape >= configs)
        return false;
    if (!ActivateShape())
        return false;
    LockJoints(false, false);
    ePhysics* world = ePhysics::Get();
    // The model is known to exist because ActivateShape succeeded. A controller whose model is not
    // active yet is still activated, and can join the list later through NotifyCollidableChange.
    if (world && !IsInUpdateList() && m_pModel->IsActive())
        world->AddToUpdateList(this);
    m_bActivated = true;
    return true;
}

void eSimulatedController::Deactivate()
{
    if (!m_bActivated)
        return;
    DeactivateShape();
    ePhysics* world = ePhysics::Get();
    // Being in the list is tested apart from being activated, since NotifyCollidableChange can add
    // or remove the controller in between.
    if (world && IsInUpdateList())
        world->RemoveFromUpdateList(this);
    m_bActivated = false;
}

void eSimulatedController::NotifyCollidableChange(bool collidable)
{
    ePhysics* world = ePhysics::Get();
    if (!world)
        return;
    // Testing the list flag makes a repeated notice harmless: the controller has a single pair of
    // ring links and must not be linked twice.
    if (collidable && !IsInUpdateList())
        world->AddToUpdateList(this);
    else if (!collidable && IsInUpdateList())
        world->RemoveFromUpdateList(this);
}

bool eSimulatedController::ChangeShape(int shape, const mVec3& offset, bool wake)
{
    const int configs = m_pTemplate ? m_pTemplate->GetNumConfigs() : 0;
    if (shape < 0 || shape >= configs)
        return false;
    if (!m_bActivated)
    {
        m_nCurrentShape = static_cast<int16_t>(shape);
        return false;
    }
    if (shape == m_nCurrentShape)
        return true;
    // The order matters: DeactivateShape returns the bodies the state list still holds, and
    // ActivateShape then reads the config through m_nCurrentShape.
    DeactivateShape();
    m_nCurrentShape = static_cast<int16_t>(shape);
    ActivateShape();
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
    {
        for (int i = 0; i < m_nStates; ++i)
        {
            eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
            if (!body)
                continue;
            // The same world offset goes to the bodies one after another, so jointed bodies keep
            // their poses relative to one another. The box is refreshed because the position is
            // written directly.
            body->m_frame.position.Add(offset);
            body->Update(false);
        }
    }
    // Waking after the move lets the wake reach the sleeping bodies around the new place rather
    // than the old one.
    if (wake)
        ForceSleepState(false, true);
    return true;
}

void eSimulatedController::OnExternallyControlled(bool on)
{
    // The flag has to be down before the wake below, which ForceSleepState would otherwise ignore.
    SetFlag(kFlagExternallyControlled, on);
    if (on)
    {
        if (m_pRootBody)
            m_pRootBody->SetFlagsOnOff(B::kFlagExternallyControlled, 0);
    }
    else
    {
        // Bodies and controller are both marked asleep first, whatever their state was, so that
        // the wake goes through in full instead of being taken as a request for the state already
        // held.
        for (int i = 0; i < m_nStates; ++i)
            if (eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr)
                body->SetFlagsOnOff(B::kFlagAsleep, B::kFlagExternallyControlled);
        SetFlag(kFlagSleeping, true);
        ForceSleepState(false, true);
    }
    ForgetContacts();
    RefreshBodies();
    // The source of the placement may have changed between the root body and the caller, so the
    // model has to work it out again.
    if (m_pModel)
        m_pModel->DirtyUpdateFlag(kDirtyPlacement);
}

bool eSimulatedController::IsActive() const
{
    return m_pModel && m_pModel->IsActive() && m_pModel->GetCurrentPhysicsController() == this;
}

void eSimulatedController::SetCollisionMask(unsigned mask)
{
    // The two member pointers pair the controller's field with the field of the same meaning on
    // the bodies; both must name the same mask.
    SetBodyMask(&eSimulatedController::m_collisionMask, &eRigidBodyState::m_collisionMask, mask);
}

void eSimulatedController::SetIgnoreMask(unsigned mask)
{
    SetBodyMask(&eSimulatedController::m_ignoreMask, &eRigidBodyState::m_ignoreMask, mask);
}

// Stores one of the two masks on the controller and on each of its bodies,
// which the broadphase then checks again while the model is active.
void eSimulatedController::SetBodyMask(uint32_t eSimulatedController::*own, uint32_t eRigidBodyState::*onBody,
                                       unsigned mask)
{
    // An unchanged mask needs no work because ActivateShape copies both masks to the bodies it
    // takes over. For the same reason a mask set while there are no states is stored here and
    // reaches the bodies later.
    if (mask == this->*own)
        return;
    this->*own = mask;
    ePhysics* world = ePhysics::Get();
    eBroadphase* broadphase = world ? world->GetBroadphase() : nullptr;
    const bool active = m_pModel && m_pModel->IsActive();
    for (int i = 0; i < m_nStates; ++i)
    {
        eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
        if (!body)
            continue;
        body->*onBody = mask;
        if (active && broadphase)
            broadphase->CheckRigidBody(body);
    }
    RefreshBodies();
    InvalidateAndUpdateAuxiliaryColliders();
}

void eSimulatedController::PostUpdate(mOCS* frame) const
{
    if (!m_pModel)
        return;
    *frame = m_pModel->GetLocalToWorld();
    // With a body fixed to the world, or a root that is not integrated, the model's own placement
    // written above stands. Without a model the frame is left untouched.
    if (HasWorldJoint() || !IsIntegrated(m_pRootBody))
        return;
    frame->Xform(m_rootOffset, m_pRootBody->GetLocalToWorld());
}

eRigidBodyState* eSimulatedController::GetNextRigidBodyNode(int* cursor) const
{
    // The cursor moves on before the search, so a walk begins with -1. For states with a body,
    // without one and with one, it goes -1, 0, 2 and back to -1, from where a further call would
    // start again.
    ++*cursor;
    if (*cursor < 0 || *cursor >= m_nStates)
    {
        *cursor = -1;
        return nullptr;
    }
    for (int i = *cursor; i < m_nStates; ++i)
    {
        if (m_states[i] && m_states[i]->m_pRigidBody)
        {
            *cursor = i;
            return m_states[i]->m_pRigidBody;
        }
    }
    *cursor = -1;
    return nullptr;
}

void eSimulatedController::ApplyNodeControl(mOCS* frames, const eAnimationClipKey*, int, int partIndex,
                                            const eDynamicMesh* mesh) const
{
    const eSimulatedState* state = partIndex >= 0 && partIndex < m_nStates ? m_states[partIndex] : nullptr;
    const eRigidBodyState* body = state ? state->m_pRigidBody : nullptr;
    if (!body || !body->m_pShape || !mesh)
        return;
    const int node = body->m_pShape->m_nodeIndex;
    if (node < 0 || node >= mesh->m_nodes.GetSize())
        return;
    // The inverse of the shape's offset comes first, then the body's world frame. Unrotated, a
    // shape 2 above its node with the body at height 10 puts the node at 8. Other entries of
    // frames are not written.
    frames[node].Xform(InverseFrame(body->m_pShape->m_localFrame), body->GetLocalToWorld());
}

void eSimulatedController::GetColliderAABB(mBox* box, const mOCS& frame) const
{
    box->SetEmpty();
    for (int i = 0; i < m_nStates; ++i)
    {
        const eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
        if (!body || !body->m_pShape)
            continue;
        mOCS relative;
        // The body is brought into the frame before its shape is measured; turning a finished
        // world box into the frame would give a looser box. Without bodies the box stays empty.
        relative.XformInv(body->GetLocalToWorld(), frame);
        mBox b;
        body->m_pShape->GetAABB(&b, relative);
        box->Extend(b);
    }
}

void eSimulatedController::GetCullAABB(mBox* box, mVec3* centre) const
{
    box->SetEmpty();
    *centre = mVec3::Zero();
    if (!m_pTemplate)
        return;
    for (int i = 0; i < m_nStates; ++i)
    {
        const eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
        if (!body || !body->m_pShape)
            continue;
        mBox b;
        body->m_pShape->GetAABB(&b, body->GetLocalToWorld());
        box->Extend(b);
    }
    // An empty box has no meaningful corners to average. For corners (0, 0, 0) and (4, 2, 2) the
    // centre is (2, 1, 1).
    if (!box->IsEmpty())
        centre->Lerp(box->min, box->max, 0.5f);
}

float eSimulatedController::GetColliderSnapHeight() const
{
    if (!m_pModel)
        return 0.0f;
    bool measured = false;
    float lowest = 0.0f;
    for (int i = 0; i < m_nStates; ++i)
    {
        const eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
        if (!body || !body->m_pShape)
            continue;
        float min = 0.0f;
        float max = 0.0f;
        body->m_pShape->GetColliderSnapHeight(mVec3(0.0f, 0.0f, 1.0f), body->GetLocalToWorld(), &min, &max);
        // The first body measured sets the value whatever its height; otherwise the starting 0
        // would win over bodies that lie wholly above it. Lowest points of 3 and 5 give 3, and a
        // model at height 4 then answers 1.
        if (!measured || min < lowest)
            lowest = min;
        measured = true;
    }
    return measured ? m_pModel->GetLocalToWorld().position.z - lowest : 0.0f;
}

int eSimulatedController::GetSubObjectIndex(const cName& name) const
{
    for (int i = 0; i < m_nStates; ++i)
    {
        const eRigidBodyState* body = m_states[i] ? m_states[i]->m_pRigidBody : nullptr;
        // The first match wins. The result is a state index, so it can be passed on to the calls
        // that take one, such as GetState.
        if (body && body->m_pShape && body->m_pShape->m_name == name)
            return i;
    }
    return -1;
}
