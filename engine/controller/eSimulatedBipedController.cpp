// The biped controller's stored part, lifetime, activation with the cast
// volume, and the queries of the game's character controller.
#include "engine/controller/eSimulatedBipedController.h"

#include "core/cReadBlock.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/ePhysicsControllerTemplate.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedBipedControllerTemplate.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"

#include <algorithm>
#include <cstdio>

C_REFLECTED_TYPE(eSimulatedBipedController, "Simulated Biped Controller", 0x1363F5B0, &eSimulatedBipedController::New, nullptr, nullptr, 0)

namespace
{
using B = eRigidBodyState;
using SBC = eSimBipedContact;

// The model's dirty bit for its placement.
constexpr unsigned kDirtyPlacement = 0x40;

// Point, normal, surfaces and masks keep their old values; with zero flags the record no longer
// counts as valid.
void ClearGroundContact(SBC& ground)
{
    ground.m_pOtherGeom = nullptr;
    ground.m_pBody = nullptr;
    ground.m_probeMargin = 0.0f;
    ground.m_flags = 0;
    ground.m_maskBits = 0;
    ground.m_rowCount = 0;
    ground.m_pNext = nullptr;
}
} // namespace

eSimulatedBipedController::eSimulatedBipedController(cBase* owner) : eSimulatedController(owner)
{
    SetFlag(kFlagEventsAllowed, false);
}

eSimulatedBipedController::~eSimulatedBipedController()
{
    m_bipedContacts.Clear(true);
    // A controller destroyed while still active leaves no cast body behind
    // in the broadphase and no cast shape in the pool.
    ePhysics* world = ePhysics::Get();
    // The body leaves the broadphase before the shape it points at is freed.
    if ((m_castBody.GetFlags() & B::kFlagInBroadphase) && world && world->GetBroadphase())
        world->GetBroadphase()->RemoveRigidBody(&m_castBody);
    delete m_pCastShape;
    m_pCastShape = nullptr;
}

bool eSimulatedBipedController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The base part is nested in this block, so it is read only once the outer version is known to
    // fit.
    const bool ok = block.GetVersion() == 1 && eSimulatedController::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

void eSimulatedBipedController::GetName(char* out) const
{
    const cBase* owner = m_pModel ? m_pModel->GetOwner() : nullptr;
    if (!owner)
    {
        std::snprintf(out, cHandle::kNameCapacity, "SBC No Entity");
        return;
    }
    char name[cHandle::kNameCapacity] = {};
    owner->GetName(name);
    // Ends the text even when the owner's name fills the whole buffer.
    name[cHandle::kNameCapacity - 1] = 0;
    const char* shown = name;
    if (!name[0])
        shown = owner->GetType() && owner->GetType()->GetDisplayName() ? owner->GetType()->GetDisplayName() : "";
    // A long name is cut to the capacity.
    if (std::snprintf(out, cHandle::kNameCapacity, "SBC %s", shown) < 0)
        out[0] = 0;
}

void eSimulatedBipedController::Reset(cMemPool* pool, bool full)
{
    // Only a full reset reaches the base. The biped's own requests, state and contacts are cleared
    // either way.
    if (full)
        eSimulatedController::Reset(pool, full);
    const auto* t = m_pTemplate && m_pTemplate->IsA(eSimulatedBipedControllerTemplate::Type())
                        ? static_cast<const eSimulatedBipedControllerTemplate*>(m_pTemplate)
                        : nullptr;
    // Without a template of the biped kind the mask is 0.
    m_wallWalkMask = t ? t->m_wallWalkMask : 0;
    m_targetHPR = mVec3::Zero();
    m_requestedVelocity = mVec3::Zero();
    m_wallDown = mVec3(0.0f, 0.0f, -1.0f);
    m_upDirection = mVec3(0.0f, 0.0f, 1.0f);
    m_planarLimit = m_verticalLimit = m_achievedVerticalSpeed = m_fallSpeed = 0.0f;
    m_requestedVerticalSpeed = m_targetVerticalSpeed = m_airTime = m_wallReleaseRamp = m_footDepth = 0.0f;
    m_bipedState = 0;
    m_bipedContacts.Clear(true);
    ClearGroundContact(m_groundContact);
    SetFlag(kFlagEventsAllowed, false);
}

void eSimulatedBipedController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eSimulatedController::AssignCopy(source);
    const auto* o = static_cast<const eSimulatedBipedController*>(source);
    m_targetHPR = o->m_targetHPR;
    m_requestedVelocity = o->m_requestedVelocity;
    m_wallDown = o->m_wallDown;
    m_upDirection = o->m_upDirection;
    m_planarLimit = o->m_planarLimit;
    m_verticalLimit = o->m_verticalLimit;
    m_achievedVerticalSpeed = o->m_achievedVerticalSpeed;
    m_fallSpeed = o->m_fallSpeed;
    m_requestedVerticalSpeed = o->m_requestedVerticalSpeed;
    m_targetVerticalSpeed = o->m_targetVerticalSpeed;
    m_airTime = o->m_airTime;
    m_wallReleaseRamp = o->m_wallReleaseRamp;
    m_footDepth = o->m_footDepth;
    m_groundContact = o->m_groundContact;
    // A link copied from the source would lead into a list that this controller does not own.
    m_groundContact.m_pNext = nullptr;
    m_bipedState = o->m_bipedState;
    m_wallWalkMask = o->m_wallWalkMask;
    // The list and the cast volume stay the source's: the copy builds its
    // own when it is activated.
    m_bipedContacts.Clear(true);
}

// Null without a template, for a shape index outside the configs, or for a config of another kind;
// callers test the result before using it.
const eSimulatedBipedControllerConfig* eSimulatedBipedController::GetBipedConfig() const
{
    const ePhysicsControllerConfig* config = m_pTemplate ? m_pTemplate->GetConfig(m_nCurrentShape) : nullptr;
    return config && config->IsA(eSimulatedBipedControllerConfig::Type())
               ? static_cast<const eSimulatedBipedControllerConfig*>(config)
               : nullptr;
}

void eSimulatedBipedController::Initialize()
{
    eSimulatedController::Initialize();
    m_bipedContacts.Clear(true);
}

bool eSimulatedBipedController::Activate()
{
    // Returning here keeps a repeated call from dropping the contacts of a running biped.
    if (m_bActivated)
        return true;
    const bool ok = eSimulatedController::Activate();
    if (ok)
        ActivateBipedShape();
    return ok;
}

// Runs after the base has activated or switched the shape, because it works on the root body of
// the current shape. A cast box is built only while none exists, so ChangeShape releases the old
// one first to get a box sized for the new config.
void eSimulatedBipedController::ActivateBipedShape()
{
    m_bipedContacts.Clear(true);
    eRigidBodyState* root = m_pRootBody;
    if (!root || !root->m_pShape)
        return;
    // Marks the root body so that IsOnGround of a biped standing on it can tell it from ordinary
    // ground.
    root->SetFlagsOnOff(B::kFlagSimpleContacts, 0);
    root->m_angularVelocity = mVec3::Zero();

    // The body's lowest point below its origin, measured upright.
    mOCS rootFrame;
    rootFrame.Inverse(m_rootOffset);
    // The position is zero, so the support point comes out relative to the body's origin and not
    // to its place in the world.
    const mOCS upright(mVec3::Zero(), rootFrame.basis);
    const mVec3 down(0.0f, 0.0f, -1.0f);
    mVec3 support = mVec3::Zero();
    root->m_pShape->GetSupport(down, upright, &support);
    // The dot product turns a point below the origin into a positive depth: a support point at z =
    // -0.9 gives 0.9.
    m_footDepth = down.Dot(support);

    const eSimulatedBipedControllerConfig* config = GetBipedConfig();
    const bool walkable = config && config->CanOtherBipedsWalkOnMe();
    // The flag is cleared as well as set, so a body does not keep the permission of an earlier
    // config.
    root->SetFlagsOnOff(walkable ? B::kFlagBipedWalkable : 0u, walkable ? 0u : B::kFlagBipedWalkable);

    if (config && config->IsCastBiped() && !m_pCastShape)
    {
        const float r = config->m_castRadius;
        float m = 0.0f;
        if (config->IsMultiCastBiped())
            m = std::max(m, config->m_probeDepth);
        if (config->IsClamped())
            m = std::max(m, config->m_clampDepth);
        // The box starts one radius above the lowest point and ends m plus the probe depth below
        // it. With radius 0.3, probe depth 0.2 and a clamp depth of 0.5 in use, m is 0.5 and the
        // height 1.0. At a foot depth of 0.9 the centre lies 1.1 down, so the box spans 0.6 to
        // 1.6.
        const float height = m + config->m_probeDepth + r;
        // Probes with a radius need a wider box: radius 0.3 gives a half width of 0.35, where a
        // plain ray cast keeps 0.05.
        const float half =
            kCastHalfWidth + (config->IsSphereCastBiped() || config->IsMultiCastBiped() ? r : 0.0f);
        mVec3 centre = root->m_pShape->m_localFrame.position;
        centre.AddScaled(down, m_footDepth - r + 0.5f * height);

        eBoxShape* box = new (ePhysics::GetPool()) eBoxShape(m_pModel);
        // When the allocation fails the biped stays active without a cast volume, which is why the
        // other methods test m_pCastShape.
        if (box)
        {
            // The frame is stored relative to the root body, so combining it with the body's world
            // frame, here and in MoveCastVolume, puts the box back under the feet.
            box->m_localFrame.XformInv(mOCS(centre, mBasis::Identity()), rootFrame);
            box->m_halfExtents = mVec3(half, half, 0.5f * height);
            box->m_name.SetText("Helper");
            box->m_surface = root->m_pShape->GetSurface();
            box->m_nodeIndex = -1;
            box->m_mass = 0.0f;
            box->m_invMass = 0.0f;
            box->m_meshState = -1;
            box->m_baseShapeIndex = -1;
            box->m_shapeRadius = box->GetShapeRadius();
            box->ComputeMinAxis();
            m_pCastShape = box;

            m_castBody.m_linearVelocity = root->m_linearVelocity;
            m_castBody.m_angularVelocity = root->m_angularVelocity;
            m_castBody.SetFlagsOnOff(B::kFlagSimulated | B::kFlagIgnoreSide, B::kFlagAsleep);
            m_castBody.m_pModel = m_pModel;
            m_castBody.m_pController = nullptr;
            m_castBody.m_stateIndex = kCastBodyIndex;
            m_castBody.m_colliderIndex = kCastBodyIndex;
            m_castBody.m_pShape = nullptr;
            m_castBody.SetShape(box);
            m_castBody.m_pShape = box;
            // The box carries the controller's own masks. They are copies, so a later change
            // arrives only through InvalidateAndUpdateAuxiliaryColliders.
            m_castBody.m_collisionMask = m_collisionMask;
            m_castBody.m_ignoreMask = m_ignoreMask;
            m_castBody.m_siblingMask = 0;
            // Placed under the root body at once, so that its first pairs
            // are those under the feet.
            mOCS frame;
            frame.Xform(box->m_localFrame, root->GetLocalToWorld());
            m_castBody.SetLocalToWorld(frame, false);
            // Last and current frame are made equal, so the box shows no movement from wherever
            // the cast body was before.
            m_castBody.SetLastLocalToWorld(frame);
            m_castBody.InvalidatePairs();
            ePhysics* world = ePhysics::Get();
            // The box of an inactive model is set up but not filed in the broadphase.
            if (world && world->GetBroadphase() && m_pModel && m_pModel->IsActive())
            {
                m_castBody.UpdateAABB(false);
                world->GetBroadphase()->AddRigidBody(&m_castBody);
            }
        }
    }
    // Reached by bipeds without a cast volume too, but not when the root body or its shape is
    // missing.
    if (m_pModel)
        m_pModel->DirtyUpdateFlag(kDirtyPlacement);
}

void eSimulatedBipedController::ReleaseCastVolume()
{
    // The walkable mark is taken off only while the controller is active and the root body is
    // still its own, so callers release the volume before the base lets go of that body.
    if (m_bActivated && m_pRootBody)
        m_pRootBody->SetFlagsOnOff(0, B::kFlagBipedWalkable);
    ePhysics* world = ePhysics::Get();
    if ((m_castBody.GetFlags() & B::kFlagInBroadphase) && world && world->GetBroadphase())
        world->GetBroadphase()->RemoveRigidBody(&m_castBody);
    // Cleared even when there was no broadphase to leave, so the destructor does not try to remove
    // the body again.
    m_castBody.SetFlagsOnOff(0, B::kFlagInBroadphase);
    if (m_pCastShape)
    {
        delete m_pCastShape;
        m_pCastShape = nullptr;
        // The cast body outlives the shape as a member, so its pointer must not keep the freed
        // address.
        m_castBody.m_pShape = nullptr;
    }
}

void eSimulatedBipedController::Deactivate()
{
    if (!m_bActivated)
        return;
    // Must come before the base deactivation, since ReleaseCastVolume tests m_bActivated and uses
    // the root body.
    ReleaseCastVolume();
    eSimulatedController::Deactivate();
}

bool eSimulatedBipedController::ChangeShape(int shape, const mVec3& offset, bool wake)
{
    const int configs = m_pTemplate ? m_pTemplate->GetNumConfigs() : 0;
    if (shape < 0 || shape >= configs)
        return false;
    // Asking for the current shape succeeds at once; the offset and the wake flag are then not
    // applied.
    if (shape == m_nCurrentShape)
        return true;
    // Done while m_pRootBody is still the old shape's body, so that the walkable mark comes off
    // the right one.
    if (m_bActivated)
        ReleaseCastVolume();
    if (!eSimulatedController::ChangeShape(shape, offset, wake))
        return false;
    ActivateBipedShape();
    return true;
}

void eSimulatedBipedController::NotifyCollidableChange(bool collidable)
{
    eSimulatedController::NotifyCollidableChange(collidable);
    ePhysics* world = ePhysics::Get();
    if (!m_pCastShape || !world || !world->GetBroadphase())
        return;
    // Testing the flag keeps the body from being filed or removed twice when the same state is
    // notified again.
    const bool inBroadphase = (m_castBody.GetFlags() & B::kFlagInBroadphase) != 0;
    if (collidable && !inBroadphase)
        world->GetBroadphase()->CheckRigidBody(&m_castBody);
    else if (!collidable && inBroadphase)
        world->GetBroadphase()->RemoveRigidBody(&m_castBody);
}

void eSimulatedBipedController::InvalidateAndUpdateAuxiliaryColliders()
{
    if (!m_pCastShape)
        return;
    // The masks are copied first because the cached mask below is built from the body's values,
    // and the pairs made under the old masks are then dropped.
    m_castBody.m_collisionMask = m_collisionMask;
    m_castBody.m_ignoreMask = m_ignoreMask;
    m_castBody.CacheCollisionMask();
    m_castBody.CacheHardSurface();
    m_castBody.InvalidatePairs();
    ePhysics* world = ePhysics::Get();
    if (world && world->GetBroadphase() && m_pModel && m_pModel->IsActive())
        world->GetBroadphase()->CheckRigidBody(&m_castBody);
    m_castBody.Update(false);
}

void eSimulatedBipedController::MoveCastVolume()
{
    if (!m_pCastShape || !m_pRootBody)
        return;
    m_castBody.m_linearVelocity = m_pRootBody->m_linearVelocity;
    m_castBody.m_angularVelocity = m_pRootBody->m_angularVelocity;
    mOCS frame;
    frame.Xform(m_pCastShape->m_localFrame, m_pRootBody->GetLocalToWorld());
    // The old frame is saved before the new one overwrites it; in the other order the box would
    // seem not to have moved.
    m_castBody.SetLastLocalToWorld(m_castBody.GetLocalToWorld());
    m_castBody.SetLocalToWorld(frame, false);
    // Re-filed with its pairs unless its box still holds the shape.
    m_castBody.Update(false);
}

void eSimulatedBipedController::OnSnappedTo()
{
    if (!m_bActivated)
        return;
    // The other bits stay: a state of 0x083 (on ground, supported, up motion) becomes 0x080, so
    // requested up motion survives the placement.
    m_bipedState &= static_cast<uint16_t>(~(kStateOnGround | kStateSupported | kStateWasSupported | kStateSliding));
    ForceSleepState(false, true);
    RemoveContacts(nullptr);
    // Runs after the contacts are dropped, so the next probes start from the new place with an
    // empty list.
    if (m_pRootBody && m_pCastShape)
        MoveCastVolume();
}

void eSimulatedBipedController::EnableUpMotion(bool on)
{
    m_bipedState = static_cast<uint16_t>(on ? (m_bipedState | kStateUpMotion) : (m_bipedState & ~kStateUpMotion));
}

bool eSimulatedBipedController::IsOnGround() const
{
    if (!(m_bipedState & kStateOnGround))
        return false;
    const eRigidBodyState* body = m_groundContact.m_pBody;
    // Ground without a body always counts. A body marked with simple contacts, such as another
    // biped's root, counts only when it is also walkable. On an unwalkable biped this answers
    // false although the state bit is set and GetGroundContact still returns the contact.
    return !body || !body->CheckFlags(B::kFlagSimpleContacts) || body->CheckFlags(B::kFlagBipedWalkable);
}

bool eSimulatedBipedController::IsFalling() const
{
    // Tests the raw ground bit and not IsOnGround, so a biped on top of an unwalkable one is
    // neither on the ground nor falling. A fall speed of exactly 0 does not count as falling.
    return !(m_bipedState & (kStateOnGround | kStateSupported | kStateSliding)) && m_fallSpeed > 0.0f;
}

bool eSimulatedBipedController::IsSliding() const
{
    // The sliding bit rules out IsFalling, so the two are never true together.
    return (m_bipedState & kStateSliding) && m_fallSpeed > 0.0f;
}

bool eSimulatedBipedController::IsWallWalkEnabled() const
{
    const eSimulatedBipedControllerConfig* config = GetBipedConfig();
    return config && config->IsWallWalkEnabled();
}

const eSimBipedContact* eSimulatedBipedController::GetGroundContact() const
{
    // The pointer leads to a member of the controller, so what it shows changes when a later step
    // chooses another ground; copy the record to keep it.
    return (m_bipedState & kStateOnGround) ? &m_groundContact : nullptr;
}
