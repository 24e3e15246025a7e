// The ground vehicle's stored part and lifetime, its supports (building,
// following the pose, carrying over a shape change), the ground cast and
// the suspension rows.
#include "engine/controller/eGroundVehicleController.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRayCollisionIterator.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSphereCollisionIterator.h"
#include "math/mBox.h"
#include "math/mRay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

C_REFLECTED_TYPE(eGroundVehicleController, "Ground Vehicle Controller", 0x89AB18DC, &eGroundVehicleController::New, nullptr, nullptr, 0)

namespace
{
using Support = eGroundVehicleSupport;

// The model's dirty bit for its scene state after a shape change.
constexpr unsigned kGroundDirtyPlacement = 0x40;

// A mesh node's bind-pose frame in model space: its local-to-parent frames
// composed up to, not including, the root node 0. A broken parent chain
// (out of range, or a loop) ends the walk.
mOCS NodeInModel(const eDynamicMesh& mesh, int node)
{
    mOCS frame = mOCS::Identity();
    const int count = mesh.m_nodes.GetSize();
    // The step count is capped at the number of nodes, so parents that form a loop cannot hold the
    // walk forever. For node 5 with parent 2 under the root, it composes the frames of 5 and 2 and
    // stops at 0.
    for (int steps = 0; node > 0 && node < count && steps < count; ++steps)
    {
        mOCS composed;
        composed.Xform(frame, mesh.m_nodes[node].m_restTransform);
        frame = composed;
        node = mesh.m_nodes[node].m_parent;
    }
    return frame;
}

// Sets the side and front bits from the attachment point.
void SetSideFlags(Support& s)
{
    // The comparisons are strict, so an attachment point exactly on the centre line counts as
    // left, and one at y 0 as rear.
    s.SetFlags(Support::kFlagRightSide, s.m_restFrame.position.x > 0.0f);
    s.SetFlags(Support::kFlagFront, s.m_restFrame.position.y > 0.0f);
}
} // namespace

eGroundVehicleController::~eGroundVehicleController()
{
    delete m_pSupports;
    m_pSupports = nullptr;
}

bool eGroundVehicleController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const bool ok = block.GetVersion() == kVersion && eVehicleController::Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

void eGroundVehicleController::GetName(char* out) const
{
    // A model without an owner, or with an owner that is no cObject, gets the fixed text. The
    // caller's buffer must hold kNameCapacity characters.
    const cBase* owner = m_pModel ? m_pModel->GetOwner() : nullptr;
    if (!owner || !owner->IsA(cObject::Type()))
    {
        std::snprintf(out, cHandle::kNameCapacity, "VC No Entity");
        return;
    }
    char name[cHandle::kNameCapacity] = {};
    owner->GetName(name);
    // The last character is forced to zero in case the owner's name fills the whole buffer.
    name[cHandle::kNameCapacity - 1] = 0;
    // A long name is cut to the capacity.
    if (std::snprintf(out, cHandle::kNameCapacity, "VC %s", name) < 0)
        out[0] = 0;
}

void eGroundVehicleController::ReplaceSupportsArray()
{
    delete m_pSupports;
    // The array comes from the physics pool, whichever pool the caller of Reset passed in.
    m_pSupports = new (ePhysics::GetPool()) cPtrArray<eGroundVehicleSupport>();
}

void eGroundVehicleController::Reset(cMemPool* pool, bool deep)
{
    // Only a deep reset runs the base part; the vehicle's own state is cleared either way. The
    // supports and body are gone afterwards, until ActivateVehicleShape builds them again.
    if (deep)
        eVehicleController::Reset(pool, deep);
    m_velocityScaleDir = mVec3::Zero();
    m_velocityScale = 0.0f;
    m_steerInput = 0.0f;
    m_driveFlags = 0;
    m_anyGrounded = false;
    m_trackWidth = 0.0f;
    m_anySteerable = false;
    m_numPowered = 0;
    m_numBraking = 0;
    ReplaceSupportsArray();
    m_pBody = nullptr;
}

void eGroundVehicleController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    eVehicleController::AssignCopy(source);
    const auto* o = static_cast<const eGroundVehicleController*>(source);
    m_velocityScaleDir = o->m_velocityScaleDir;
    m_velocityScale = o->m_velocityScale;
    m_steerInput = o->m_steerInput;
    m_driveFlags = o->m_driveFlags;
    m_averageGroundNormal = o->m_averageGroundNormal;
    m_anyGrounded = o->m_anyGrounded;
    m_trackWidth = o->m_trackWidth;
    m_anySteerable = o->m_anySteerable;
    m_numPowered = o->m_numPowered;
    m_numBraking = o->m_numBraking;
    // The source's supports and body stay the source's: the copy starts with
    // an empty array of its own and finds its body when it is activated.
    if (m_pSupports)
        m_pSupports->SetSize(0);
    else
        ReplaceSupportsArray();
    m_pBody = nullptr;
}

// Looks the config up by the current shape, so the answer can differ after a shape change. It is
// null without a template or when the config is of another kind, and callers must test for that.
const eGroundVehicleControllerConfig* eGroundVehicleController::GetGroundConfig() const
{
    const ePhysicsControllerConfig* config = m_pTemplate ? m_pTemplate->GetConfig(m_nCurrentShape) : nullptr;
    return config && config->IsA(eGroundVehicleControllerConfig::Type())
               ? static_cast<const eGroundVehicleControllerConfig*>(config)
               : nullptr;
}

bool eGroundVehicleController::Activate()
{
    if (m_bActivated)
        return true;
    if (!eSimulatedController::Activate())
        return false;
    // The result stays true even if the shape names no body or has no ground config; the vehicle
    // is then active but has no supports to cast from.
    ActivateVehicleShape();
    return true;
}

void eGroundVehicleController::Deactivate()
{
    if (!m_bActivated)
        return;
    eSimulatedController::Deactivate();
    DeactivateVehicleShape();
}

void eGroundVehicleController::ActivateVehicleShape()
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!m_pSupports || !cfg || !m_pModel)
        return;
    m_pModel->GetCollisionInfoFromName(cfg->m_bodyName, &m_pBody);
    if (!m_pBody)
        return;

    const eDynamicMesh* mesh = m_pModel->GetDynamicMesh();
    // The cap matters beyond this method: ChangeShape and GenerateExtraContacts use local arrays
    // of kMaxSupports entries.
    const int count = std::min(cfg->m_supports.GetSize(), kMaxSupports);
    // Shrinking to nothing first drops the supports of an earlier activation, so the slots are
    // filled afresh.
    m_pSupports->SetSize(0);
    m_pSupports->SetSize(count);
    m_numPowered = m_numBraking = 0;
    m_anySteerable = false;
    // Both limits start at the body's centre line. Supports at x -0.8 and 0.8 give a track of 1.6,
    // while supports at 0.5 and 0.9 give 0.9, measured from the centre.
    float minX = 0.0f, maxX = 0.0f;
    const mOCS& bodyFrame = m_pBody->GetLocalToWorld();
    for (int i = 0; i < m_pSupports->GetSize(); ++i)
    {
        Support* s = Support::Create();
        m_pSupports->Set(i, s);
        const eGroundVehicleSupportConfig* sc = cfg->GetSupport(i);
        // The slot is kept even when it can't be filled, because support i is paired with config
        // entry i in the cast and in the suspension rows.
        if (!s || !sc)
            continue;
        s->m_attachNode = m_pModel->GetSubObjectIndex(sc->m_attachNodeName, 0);
        s->m_wheelNode = m_pModel->GetSubObjectIndex(sc->m_wheelNodeName, 0);
        if (s->m_attachNode < 0)
            continue;
        mOCS attachWorld;
        m_pModel->GetSubObjectToWorld(s->m_attachNode, &attachWorld);
        // Stores the attachment frame relative to the body, so that later steps can place it in
        // the world from the body's frame alone.
        s->m_restFrame.XformInv(attachWorld, bodyFrame);
        // Both frames come from the bind pose, so the offset from wheel to attachment does not
        // depend on how the model is posed now.
        if (s->m_wheelNode >= 0 && mesh)
            s->m_attachInWheel.XformInv(NodeInModel(*mesh, s->m_attachNode), NodeInModel(*mesh, s->m_wheelNode));
        // Positions run from minus the down travel at full droop, through 0 at rest, to the up
        // travel at full compression. A new support starts hanging.
        s->m_position = -sc->m_downTravel;
        SetSideFlags(*s);
        m_anySteerable = m_anySteerable || sc->IsSteerable();
        m_numPowered += sc->IsPowered() ? 1 : 0;
        m_numBraking += sc->CanBrake() ? 1 : 0;
        minX = std::min(minX, s->m_restFrame.position.x);
        maxX = std::max(maxX, s->m_restFrame.position.x);
    }
    m_trackWidth = maxX - minX;
}

void eGroundVehicleController::DeactivateVehicleShape()
{
    m_pBody = nullptr;
    if (m_pSupports)
        m_pSupports->SetSize(0);
    m_numPowered = m_numBraking = 0;
    m_anySteerable = false;
    m_anyGrounded = false;
}

// Measures the attachment frames again from the model's current pose, for nodes that have moved
// against the body since activation. The side and front bits follow, as a moved point can cross an
// axis.
void eGroundVehicleController::LockSupportPositions()
{
    if (!m_pModel || !m_pBody || !m_pModel->GetDynamicMesh())
        return;
    const mOCS& bodyFrame = m_pBody->GetLocalToWorld();
    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        if (!s || s->m_attachNode < 0)
            continue;
        mOCS attachWorld;
        m_pModel->GetSubObjectToWorld(s->m_attachNode, &attachWorld);
        s->m_restFrame.XformInv(attachWorld, bodyFrame);
        SetSideFlags(*s);
    }
}

bool eGroundVehicleController::ChangeShape(int shape, const mVec3& offset, bool wake)
{
    const int configs = m_pTemplate ? m_pTemplate->GetNumConfigs() : 0;
    if (shape < 0 || shape >= configs)
        return false;
    if (shape == m_nCurrentShape)
        return true;

    // The supports are copied by value, because deactivating the old shape empties the array they
    // live in.
    Support kept[kMaxSupports];
    int numKept = 0;
    for (int i = 0; i < GetNumSupports() && numKept < kMaxSupports; ++i)
        if (const Support* s = GetSupport(i))
            kept[numKept++] = *s;

    if (m_bActivated)
        DeactivateVehicleShape();
    if (!eSimulatedController::ChangeShape(shape, offset, wake))
        return false;
    // This has to follow the base's change, since the config is looked up by the current shape.
    ActivateVehicleShape();

    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        if (!s)
            continue;
        // Old and new supports are matched by attachment node and not by index, as the new config
        // may list them in another order.
        for (int k = 0; k < numKept; ++k)
        {
            const Support& old = kept[k];
            if (old.m_attachNode != s->m_attachNode)
                continue;
            // Keeping the position avoids a false jolt. AddConstraints derives the speed from the
            // change in position, so a support resting at 0.1 that restarted at -0.2 would seem to
            // compress at 15 units per second with a step of 0.02.
            s->m_position = old.m_position;
            s->m_spinRate = old.m_spinRate;
            s->m_steerAngle = old.m_steerAngle;
            // The spin angle belongs to a particular wheel node, so it is carried over only when
            // that node is the same.
            if (old.m_wheelNode == s->m_wheelNode)
                s->m_spinAngle = old.m_spinAngle;
            break;
        }
    }
    if (m_pModel)
        m_pModel->DirtyUpdateFlag(kGroundDirtyPlacement);
    return true;
}

void eGroundVehicleController::RemoveContacts(eGeom* geom)
{
    eSimulatedController::RemoveContacts(geom);
    // No geom, or the vehicle's own model, means that every support lets go of its ground;
    // otherwise only those standing on the given geom do.
    const bool all = !geom || geom == static_cast<const eGeom*>(m_pModel);
    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        if (s && (all || s->m_pHitGeom == geom))
            s->ClearGround();
    }
}

// Finds the ground under the supports in three stages: it lays out a cast path for each, gathers
// the nearby geometry once for all of them, then casts each path against what was gathered.
// AddConstraints reads the resulting ground positions, normals and contact points.
void eGroundVehicleController::GenerateExtraContacts(float)
{
    // Cleared ahead of the early returns, so an earlier step's contact is not reported when no
    // cast can be made.
    m_anyGrounded = false;
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!m_pModel || !m_pModel->GetDynamicMesh() || !cfg || !m_pBody)
        return;

    // The supports' cast paths, world space.
    struct Cast
    {
        mRay ray;
        mRay sphere;
        bool valid;
    };
    Cast casts[kMaxSupports];
    const int count = std::min(GetNumSupports(), kMaxSupports);
    const mOCS& bodyFrame = m_pBody->GetLocalToWorld();
    mBox box;
    box.SetEmpty();
    float maxRadius = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        casts[i].valid = false;
        Support* s = GetSupport(i);
        const eGroundVehicleSupportConfig* sc = cfg->GetSupport(i);
        if (!s || !sc)
            continue;
        mVec3 up, p;
        up.Xform(s->m_restFrame.basis.up, bodyFrame.basis);
        p.Xform(s->m_restFrame.position, bodyFrame);
        mVec3 top = p, bottom = p;
        top.AddScaled(up, sc->m_upTravel);
        bottom.AddScaled(up, -sc->m_downTravel);
        // The sphere's centre runs from top to bottom, while the ray is a radius longer at both
        // ends to cover the whole wheel. With up travel 0.1, down travel 0.2 and radius 0.3, the
        // sphere moves 0.3, and the ray runs from 0.4 above the rest point to 0.5 below it.
        mVec3 rayStart = top, rayEnd = bottom;
        rayStart.AddScaled(up, sc->m_radius);
        rayEnd.AddScaled(up, -sc->m_radius);
        casts[i].ray.Set(rayStart, rayEnd);
        casts[i].sphere.Set(top, bottom);
        // A support whose travel and radius come to nothing has no path.
        casts[i].valid = casts[i].ray.length > 0.0f;
        box.Extend(top);
        box.Extend(bottom);
        maxRadius = std::max(maxRadius, sc->m_radius);

        // Full droop is the answer for a support that finds no ground, and also the lowest
        // position a hit may give.
        s->m_groundPosition = -sc->m_downTravel;
        s->ClearGround();
    }
    if (box.IsEmpty())
        return;

    const int surface = m_pBody->m_pShape ? m_pBody->m_pShape->GetSurface() : 0;
    const eCollisionMask* mask = eCollisionMask::Resolve(m_pModel->GetCollisionMask(surface));
    const uint32_t maskBits = mask ? mask->GetBits() : 0;

    // The box holds only the ends of the sphere paths, so it is grown by the largest radius and a
    // tenth more. That also covers the longer rays.
    box.Grow(mVec3(1.1f * maxRadius));
    eCollisionCullBins bins;
    {
        eBoxCullCollisionIterator cull(box.GetCenter(), m_pBody->m_collisionMask, m_pBody->m_ignoreMask, maskBits,
                                       kGroundCullFlags, &bins, box);
        // The model's root is left out, or the casts could land on the vehicle itself.
        cull.AddIgnoreGeom(m_pModel->GetRoot(), true, -1);
        cull.Traverse();
    }
    if (bins.GetNumStatic() == 0 && bins.GetNumDynamic() == 0)
        return;

    mVec3 sum = mVec3::Zero();
    int grounded = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!casts[i].valid)
            continue;
        Support* s = GetSupport(i);
        const eGroundVehicleSupportConfig* sc = cfg->GetSupport(i);
        eRayHit hit;
        bool found = false;
        bool tooSteep = false;
        float g = 0.0f;
        if (sc->IsSphereCast())
        {
            eSphereCollisionIterator query(&bins, 0, casts[i].sphere, sc->m_radius, &hit);
            query.Traverse();
            if (query.Hit())
            {
                mVec3 axle;
                axle.Xform(s->m_restFrame.basis.right, bodyFrame.basis);
                // A normal that lies too much along the axle means that the sphere touched
                // something beside the wheel, such as a wall. That hit is dropped and the ray
                // below decides instead.
                if (std::fabs(hit.m_normal.Dot(axle)) <= kSphereAxleLimit)
                {
                    found = true;
                    // The hit distance is how far the sphere's centre came down from the top. With
                    // up travel 0.1 and a distance of 0.15, the wheel sits at -0.05, less the
                    // contact offset.
                    g = (sc->m_upTravel - hit.m_distance) - cfg->m_sphereContactOffset;
                }
                else
                {
                    tooSteep = true;
                }
            }
        }
        if (!sc->IsSphereCast() || tooSteep)
        {
            // The hit is cleared so that nothing of a rejected sphere hit remains.
            hit = eRayHit();
            eRayCollisionIterator query(&bins, 0, casts[i].ray, &hit);
            query.Traverse();
            if (query.Hit())
            {
                found = true;
                // The ray starts a radius above the top and the wheel's centre rests a radius
                // above the ground, hence twice the radius. With radius 0.3, up travel 0.1 and a
                // distance of 0.75, the result is 0.6 - 0.65, or -0.05, the same scale as the
                // sphere's.
                g = 2.0f * sc->m_radius + (sc->m_upTravel - hit.m_distance);
            }
        }
        // Ground below full droop is out of the wheel's reach and does not count.
        if (!found || g < s->m_groundPosition)
            continue;
        m_anyGrounded = true;
        s->m_groundPosition = g;
        s->SetFlags(Support::kFlagGrounded, true);
        s->m_contactPoint = hit.m_point;
        // A sphere hit is moved one radius against its normal, from the sphere's centre to the
        // ground. After a fallback the hit is the ray's and stays as it is.
        if (sc->IsSphereCast() && !tooSteep)
            s->m_contactPoint.AddScaled(hit.m_normal, -sc->m_radius);
        s->m_pHitGeom = hit.m_pGeom;
        s->m_groundNormal = hit.m_normal;
        s->m_hitSurface = hit.m_surface;
        sum.Add(hit.m_normal);
        ++grounded;
        // Only a geom flagged dynamic is asked for a body; AddConstraints passes that body to the
        // solver as the other side of the row.
        if (hit.m_pGeom && (hit.m_pGeom->GetGeomFlags() & eGeom::kFlagDynamic))
            static_cast<const eDynamicModel*>(hit.m_pGeom)->GetCollisionInfoFromIndex(hit.m_colliderIndex,
                                                                                     &s->m_pHitBody);
    }
    // With no support grounded the sum is zero and has no direction, so the average normal stays
    // zero.
    if (grounded > 0)
        sum.Normalize();
    m_averageGroundNormal = sum;
}

float eGroundVehicleController::SpringForce(float extendedForce, float compressedForce, float downTravel,
                                            float upTravel, float position)
{
    const float lo = -downTravel;
    const float span = upTravel - lo;
    // Without any travel there is nothing to interpolate over and the support acts as fully
    // compressed; the negated test also catches a span that is not a number.
    if (!(span > 0.0f))
        return compressedForce;
    // The force grows in a straight line with compression. With 1000 extended, 4000 compressed,
    // down travel 0.2 and up travel 0.1, position 0 gives 1000 + 3000 * 0.2 / 0.3, or 3000. The
    // position is not clamped, so values beyond the travel extrapolate.
    return extendedForce + (compressedForce - extendedForce) * (position - lo) / span;
}

// Turns the ground positions found by GenerateExtraContacts into one suspension row per grounded
// support, so the cast has to come first in a step.
void eGroundVehicleController::AddConstraints(eConstraintSolver* solver, float dt)
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !solver)
        return;
    const ePhysics* world = ePhysics::Get();
    const float g = world ? world->GetGravity() : 9.8f;
    // The template can be used without a null test, since GetGroundConfig found a config through
    // it.
    const float gs = m_pTemplate->IsA(eSimulatedControllerTemplate::Type())
                         ? static_cast<const eSimulatedControllerTemplate*>(m_pTemplate)->m_gravityScale
                         : 1.0f;
    const mOCS* bodyFrame = m_pBody ? &m_pBody->GetLocalToWorld() : nullptr;
    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        const eGroundVehicleSupportConfig* sc = cfg->GetSupport(i);
        if (!s || !sc)
            continue;
        // The old position is saved before it is overwritten, since the speed comes from the
        // difference; compression is positive. A support in the air is updated too, so a landing
        // is measured from full droop.
        const float previous = s->m_position;
        s->m_position = s->m_groundPosition;
        s->m_pSuspensionRow = nullptr;
        const float speed = dt > 0.0f ? (s->m_position - previous) / dt : 0.0f;
        if (!s->IsGrounded() || !bodyFrame)
            continue;

        const float f0 = gs * sc->m_extendedLoad * g;
        const float f1 = gs * sc->m_compressedLoad * g;
        // Damping is scaled by the force at rest, so one damping value suits light and heavy loads
        // alike.
        const float restForce = SpringForce(f0, f1, sc->m_downTravel, sc->m_upTravel, 0.0f);
        float damping = restForce * sc->m_damping * speed * dt;
        // The force times the step is an impulse, and it is held at zero or above because ground
        // can push a wheel but not pull it.
        const float spring = std::max(0.0f, SpringForce(f0, f1, sc->m_downTravel, sc->m_upTravel, s->m_position) * dt);
        // While the support extends, damping works against the spring, and it is limited so the
        // two together don't turn into a pull. A spring of 10 with damping of -15 is cut to -10,
        // which leaves zero.
        if (damping < 0.0f)
            damping = std::max(damping, -spring);

        mVec3 up;
        up.Xform(s->m_restFrame.basis.up, bodyFrame->basis);
        // The controller of a body being stood on is taken out of sleep, so that the body can
        // react to the push.
        if (s->m_pHitBody && s->m_pHitBody->m_pController)
            s->m_pHitBody->m_pController->ForceSleepState(false, false);
        s->m_pSuspensionRow =
            solver->AddSuspensionConstraint(m_pBody, s->m_pHitBody, up, s->m_contactPoint, s->m_contactPoint, dt,
                                            nullptr, 0, kSuspensionSeparationSpeed, spring, damping);
    }
    // Traction comes last, when the supports already hold this step's suspension rows.
    AddTractionConstraints(solver, dt);
}
