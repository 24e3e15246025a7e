/*
 * Loads, copies and reference-walks the per-collider settings of a ground vehicle. Reading is all
 * or nothing: the fields go into a scratch config seeded from this one, and only a fully read
 * block is copied back. AssignCopy therefore serves loading twice, so a new field has to be added
 * there as well as to Read, or its loaded value would be lost with the scratch. The version gates
 * in Read follow the order of the data in the block.
 */
#include "engine/controller/eGroundVehicleControllerConfig.h"

#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"

#include <memory>

C_REFLECTED_TYPE(eGroundVehicleControllerConfig, "Ground Vehicle Controller Config", 0x5A2E6B68, &eGroundVehicleControllerConfig::New, nullptr, nullptr, 0)

namespace
{
// Goes through a plain array, so v changes only once all three floats have been read.
bool ReadVec(cReadBlock& block, mVec3& v)
{
    float f[3] = {v.x, v.y, v.z};
    if (!block.Read(3, f))
        return false;
    v = mVec3(f[0], f[1], f[2]);
    return true;
}

// Moves the block past n floats of an old version and discards them. The scratch array bounds n at
// 6; a larger n fails without reading.
bool ReadDropped(cReadBlock& block, int n)
{
    float f[6];
    return n <= 6 && block.Read(n, f);
}
} // namespace

eGroundVehicleControllerConfig::eGroundVehicleControllerConfig(cBase* owner) : eVehicleControllerConfig(owner)
{
    m_bodyName.SetText("");
}

bool eGroundVehicleControllerConfig::Read(cFile& file, cMemPool* pool)
{
    // Read into a scratch config that starts as this one (what a version
    // does not store keeps its value), taken only when the whole block
    // reads. It lives in the pool that holds this config (made outside any
    // block allocation), where its supports are made.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    std::unique_ptr<eGroundVehicleControllerConfig> scratch;
    {
        cMemBlockSuspend outside(home);
        scratch.reset(home ? cPoolNew<eGroundVehicleControllerConfig>(home, GetOwner())
                           : new eGroundVehicleControllerConfig(GetOwner()));
    }
    // Even with no memory for the scratch config the block has to be passed over, so that the file
    // stands at whatever follows it.
    if (!scratch)
    {
        cReadBlock passed(file, kNewestVersion);
        passed.Skip();
        return false;
    }
    eGroundVehicleControllerConfig& r = *scratch;
    r.AssignCopy(this);
    cReadBlock block(file, kNewestVersion);
    const uint32_t v = block.GetVersion();
    // The terms run in file order and stop at the first failure, so none may be reordered. The
    // version is tested before anything is read. Dropped values by version: 1 has six floats and
    // later one, 2 and 3 have six and later two, 4 and up have none.
    bool ok = v >= 1 && v <= kNewestVersion && r.eVehicleControllerConfig::Read(file, pool) &&
              r.m_supports.Read(block) && block.Read(r.m_maxSpeed) && block.Read(r.m_sphereContactOffset) &&
              (v > 3 || ReadDropped(block, 6)) && block.Read(r.m_maxSteerRate) && block.Read(r.m_steerDamping) &&
              block.Read(r.m_steerFadeStartSpeed) && block.Read(r.m_steerFadeEndSpeed) &&
              block.Read(r.m_highSpeedSteerFactor) && block.Read(r.m_forwardGrip) && block.Read(r.m_lateralGrip) &&
              ReadVec(block, r.m_driveRowScale) && ReadVec(block, r.m_lateralRowScale) &&
              block.Read(r.m_linearDamping) && block.Read(r.m_angularDamping) && r.m_bodyName.Read(block) &&
              block.Read(r.m_driveForceFactor) && (v > 3 || ReadDropped(block, 1)) &&
              (v < 2 || v > 3 || ReadDropped(block, 1)) && (v < 2 || block.Read(r.m_reservedFactor));
    if (ok && v >= 3)
        ok = ReadVec(block, r.m_hprMaxRate) && ReadVec(block, r.m_hprAccelTime) && ReadVec(block, r.m_hprDecelTime);
    if (ok && v >= 5)
        ok = block.Read(r.m_brakeGrip);
    if (ok && v >= 6)
        ok = r.m_tyreSurface.Read(block, pool);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    AssignCopy(&r);
    return true;
}

void eGroundVehicleControllerConfig::AssignCopy(const cBase* source)
{
    // The type test is what makes the static cast below valid; a null, foreign or identical source
    // leaves this config as it is.
    if (!source || source == this || !source->IsA(Type()))
        return;
    eVehicleControllerConfig::AssignCopy(source);
    const auto* o = static_cast<const eGroundVehicleControllerConfig*>(source);
    m_bodyName = o->m_bodyName;
    m_maxSpeed = o->m_maxSpeed;
    m_driveForceFactor = o->m_driveForceFactor;
    m_sphereContactOffset = o->m_sphereContactOffset;
    m_maxSteerRate = o->m_maxSteerRate;
    m_steerDamping = o->m_steerDamping;
    m_steerFadeStartSpeed = o->m_steerFadeStartSpeed;
    m_steerFadeEndSpeed = o->m_steerFadeEndSpeed;
    m_highSpeedSteerFactor = o->m_highSpeedSteerFactor;
    m_tyreSurface = o->m_tyreSurface;
    m_forwardGrip = o->m_forwardGrip;
    m_lateralGrip = o->m_lateralGrip;
    m_brakeGrip = o->m_brakeGrip;
    m_driveRowScale = o->m_driveRowScale;
    m_lateralRowScale = o->m_lateralRowScale;
    m_hprMaxRate = o->m_hprMaxRate;
    m_hprAccelTime = o->m_hprAccelTime;
    m_hprDecelTime = o->m_hprDecelTime;
    m_reservedFactor = o->m_reservedFactor;
    m_linearDamping = o->m_linearDamping;
    m_angularDamping = o->m_angularDamping;
    m_supports = o->m_supports;
}

void eGroundVehicleControllerConfig::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                                     unsigned pass)
{
    eVehicleControllerConfig::VisitReferences(mark, from, callback, user, pass);
    // The tyre surface is held through a handle to its owning table, so that owner is reported
    // here with this config as the referrer.
    cObject::VisitReference(m_tyreSurface.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
}
