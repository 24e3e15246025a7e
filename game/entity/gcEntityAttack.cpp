/*
 * Reads, copies and reports a stored attack with its helpers, and runs that attack for an entity.
 * Loading builds the block's contents in a temporary object and hands them over only after the
 * last field has read. At run time, Begin binds an attack through a handle and records where its
 * helpers are. Each Update then sweeps every helper from its recorded position to its present one,
 * records the new position and fires the hit event for a newly touched victim. The running state
 * keeps only that handle, the last helper positions and the victims already hit, so Begin must
 * come before Update.
 */
#include "game/entity/gcEntityAttack.h"

#include "core/cBaseArrayOf.h"
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cPoolObject.h"
#include "core/cReadBlock.h"
#include "engine/collision/eShape.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/physics/eSphereCast.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/ref/gcDesiredEnumerationEntry.h"

C_REFLECTED_TYPE(gcEntityAttack, "Entity Attack", 0x1CD, &gcEntityAttack::New, "EntityAttack", "eat", 5)
C_REFLECTED_TYPE(gcEntityAttackHelper, "Entity Attack Helper", 0x145, &gcEntityAttackHelper::New, nullptr, nullptr, 0)

gcEntityAttack::gcEntityAttack(cBase* owner) : cObject(owner) {}

gcEntityAttack::~gcEntityAttack() { m_helpers.RemoveAll(); }

namespace
{
// What the block reads into, made beside the attack (in its pool) so that
// the elements come from the same pool; swapped in once the whole block
// has read.
struct gcStagedAttack : public cPoolObject
{
    explicit gcStagedAttack(gcEntityAttack* owner) : helpers(owner), hitEvent(owner, "OnHit"), surface(owner) {}
    cBaseArrayT<gcEntityAttackHelper> helpers;
    gcEvent hitEvent;
    gcDesiredSurfaceProperty surface;
};
} // namespace

bool gcEntityAttack::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    // The object part is read in place and put back when the rest fails.
    const cName oldName = m_name;
    const unsigned oldFlags = GetFlags();
    // The staging object goes in the pool this attack lives in; when the attack is in none,
    // ordinary new is used.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    gcStagedAttack* staged = home ? new (home) gcStagedAttack(this) : new gcStagedAttack(this);
    uint32_t mask = 0;
    uint8_t hitsSoft = 0;
    // The chain follows the order of the fields in the block, and the first failure stops it. A
    // failed allocation takes the same failure path, which is why staged is tested again there.
    bool ok = staged && cObject::Read(file, pool) && cReadBaseArrayOf(block, pool, staged->helpers) &&
              staged->hitEvent.Read(file, pool) && block.Read(mask) && block.Read(hitsSoft);
    // The two version 2 fields are read into locals and dropped, but they still have to read: a
    // failure here rejects the whole block.
    if (ok && version == 2)
    {
        uint8_t dropped = 0;
        gcDesiredEnumerationEntry entry(this);
        ok = block.Read(dropped) && entry.Read(file, pool);
    }
    // A version 2 block leaves the staged surface as constructed, and the commit below still
    // copies it. Loading such a block therefore resets the attack's surface instead of keeping the
    // old one.
    if (ok && version >= 3)
        ok = staged->surface.Read(file, pool);
    if (!ok)
    {
        if (staged)
            staged->helpers.RemoveAll();
        delete staged;
        m_name = oldName;
        SetFlags(oldFlags);
        block.Skip();
        return false;
    }
    // Emptying the array before the swap leaves the staging object with no helpers, so deleting it
    // below removes none that the attack now holds.
    m_helpers.RemoveAll();
    m_helpers.Swap(staged->helpers);
    m_hitEvent = staged->hitEvent;
    m_nCollisionMask = mask;
    m_bHitsSoft = hitsSoft != 0;
    m_surface = staged->surface;
    delete staged;
    return true;
}

void gcEntityAttack::AssignCopy(const cBase* source)
{
    // The type test must come before the cast; a null source, the attack itself or an object of
    // another type leaves everything unchanged.
    if (!source || source == this || !source->IsA(gcEntityAttack::Type()))
        return;
    const gcEntityAttack* other = static_cast<const gcEntityAttack*>(source);
    cObject::AssignCopy(source);
    m_nCollisionMask = other->m_nCollisionMask;
    m_hitEvent = other->m_hitEvent;
    m_bHitsSoft = other->m_bHitsSoft;
    m_helpers = other->m_helpers;
    m_surface = other->m_surface;
}

void gcEntityAttack::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The members are reported with this attack as their referrer, while the attack itself was
    // reported with the caller's.
    cObject::VisitReference(&m_hitEvent, mark, this, callback, user, pass);
    for (int i = 0; i < m_helpers.GetSize(); ++i)
        cObject::VisitReference(m_helpers[i], mark, this, callback, user, pass);
    cObject::VisitReference(&m_surface, mark, this, callback, user, pass);
}

void gcEntityAttackHelper::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const auto* other = static_cast<const gcEntityAttackHelper*>(source);
    m_nodeName = other->m_nodeName;
    m_fRadius = other->m_fRadius;
    m_bSearchChildren = other->m_bSearchChildren;
}

bool gcEntityAttackHelper::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion)
    {
        block.Skip();
        return false;
    }
    // The fields go into locals first, so a block that breaks off after the name, for instance,
    // leaves the old name, radius and flag together.
    cName name;
    float radius = 0.0f;
    uint8_t searchChildren = 0;
    if (!name.Read(block) || !block.Read(radius) || !block.Read(searchChildren))
    {
        block.Skip();
        return false;
    }
    m_nodeName = name;
    m_fRadius = radius;
    m_bSearchChildren = searchChildren != 0;
    return true;
}

// ---------------------------------------------------------------------------
// The running attack

bool gcEntityAttackState::IsAttackValid() const { return m_attack.Get() != nullptr; }

gcEntityAttack* gcEntityAttackState::GetAttack() const { return m_attack.Get(); }

void gcEntityAttackState::Clear()
{
    m_attack = cHandleT<gcEntityAttack>();
    for (const cBase*& victim : m_victims)
        victim = nullptr;
}

// Writes four floats to out, the last always 1. The index must name a helper that is not null;
// both callers test that first.
void gcEntityAttackState::HelperPosition(const gcEntity* attacker, const gcEntityAttack& attack, int i,
                                         float* out) const
{
    const gcEntityAttackHelper* helper = attack.GetHelpers()[i];
    mOCS frame;
    attacker->GetNodeToWorld(helper->GetNodeName(), helper->SearchesChildren(), &frame);
    out[0] = frame.position.x;
    out[1] = frame.position.y;
    out[2] = frame.position.z;
    out[3] = 1.0f;
}

// Makes the helpers' present positions the start of the next sweep. Entries of null helpers are
// left untouched, which does no harm because Update skips the same ones.
void gcEntityAttackState::ResetHelperPositions(const gcEntity* attacker)
{
    const gcEntityAttack* attack = m_attack.Get();
    if (!attack)
        return;
    const int count = attack->GetHelpers().GetSize();
    for (int i = 0; i < count && i < kMaxHelpers; ++i)
        if (attack->GetHelpers()[i])
            HelperPosition(attacker, *attack, i, m_previous[i]);
}

void gcEntityAttackState::Begin(const gcEntity* attacker, cHandleT<gcEntityAttack> attack)
{
    // The order matters: Clear also empties the handle, so it must run before the assignment, and
    // the reset reads the handle, so it must run after. Without the reset, the first sweep would
    // start from positions left by an earlier attack.
    Clear();
    m_attack = attack;
    ResetHelperPositions(attacker);
}

namespace
{
mVec3 ToVec(const float* p) { return mVec3(p[0], p[1], p[2]); }
} // namespace

void gcEntityAttackState::Update(gcEntity* attacker, cTimeValue)
{
    gcEntityAttack* attack = m_attack.Get();
    if (!attack || !attacker || !attacker->IsLocallyControlled())
        return;
    const cBaseArrayT<gcEntityAttackHelper>& helpers = attack->GetHelpers();
    const int count = helpers.GetSize() < kMaxHelpers ? helpers.GetSize() : kMaxHelpers;
    float current[kMaxHelpers][4];
    // All positions are taken before any event runs, so an event that moves the attacker does not
    // bend the remaining sweeps of this update.
    for (int i = 0; i < count; ++i)
        if (helpers[i])
            HelperPosition(attacker, *attack, i, current[i]);
    // The attacker and everything hung on it are never hit.
    const eDynamicGeom* top = attacker->GetModel();
    while (top && top->GetParent())
        top = top->GetParent();

    for (int i = 0; i < count; ++i)
    {
        const gcEntityAttackHelper* helper = helpers[i];
        if (!helper)
            continue;
        const mVec3 start = ToVec(m_previous[i]);
        const mVec3 end = ToVec(current[i]);
        eSphereCast cast(start, end, helper->GetRadius(), attack->GetCollisionMask(), 0);
        cast.SetIgnoreSoft(!attack->HitsSoftColliders());
        if (top)
            cast.AddIgnoreGeom(top);
        const bool hit = cast.Intersect();
        // Stored before any of the exits below, so the next sweep continues from here whether this
        // one hit nothing, a known victim or a new one.
        for (int k = 0; k < 4; ++k)
            m_previous[i][k] = current[i][k];
        if (!hit)
            continue;
        const eRayHit& result = cast.GetHit();
        const cBase* victim = result.m_pGeom ? result.m_pGeom->GetOwner() : nullptr;
        bool known = false;
        // Victims fill the list from the front, so the first null entry ends the search.
        for (int v = 0; v < kMaxVictims && m_victims[v]; ++v)
            known = known || m_victims[v] == victim;
        if (known)
            continue;
        int slot = 0;
        while (slot < kMaxVictims && m_victims[slot])
            ++slot;
        // The victim is recorded before its event runs, so a later helper in this same loop
        // already finds it known.
        m_victims[slot < kMaxVictims ? slot : 0] = victim;

        // The event's frame faces along the hit normal and sits one radius back against it. With
        // normal (0, 1, 0), radius 0.1 and hit point (0, 2, 0), its position is (0, 1.9, 0).
        mVec3 offset = result.m_normal;
        offset.Scale(helper->GetRadius());
        mOCS frame = mOCS::Identity();
        frame.basis.SetDir(result.m_normal);
        frame.position.Sub(result.m_point, offset);

        mVec3 direction;
        direction.Sub(end, start);
        const float length = direction.Length();
        // A helper that has not moved has no direction; the guard avoids dividing by zero and
        // leaves the cosine at 0.
        if (length > 0.0f)
            direction.Scale(1.0f / length);
        mVec3 against = result.m_normal;
        against.Scale(-1.0f);
        // Measures how squarely the sweep met the surface: moving along (0, -1, 0) onto normal (0,
        // 1, 0) gives 1, and a sweep sliding along the surface gives 0.
        const float cosine = direction.Dot(against);
        int collider = -1;
        int node = -1;
        // A victim exists only when the geometry does, so testing the victim first also guards the
        // uses of m_pGeom that follow.
        const bool ownModel = victim && victim->IsA(gcEntity::Type()) && result.m_pGeom->IsA(eDynamicGeom::Type()) &&
                              (static_cast<const eDynamicGeom*>(result.m_pGeom)->GetDynamicGeomFlags() &
                               eDynamicGeom::kDynamicIndependent);
        if (ownModel && result.m_pGeom->IsA(eDynamicModel::Type()))
        {
            const auto* model = static_cast<const eDynamicModel*>(result.m_pGeom);
            eRigidBodyState* body = nullptr;
            model->GetCollisionInfoFromIndex(result.m_colliderIndex, &body);
            // Without a body both numbers stay -1; a body without a shape gives its collider index
            // but still -1 for the node.
            if (body)
            {
                collider = result.m_colliderIndex;
                node = body->m_pShape ? body->m_pShape->m_nodeIndex : -1;
            }
        }

        gcEventStackData data;
        data.m_fArguments[0] = 0.0f;
        data.m_fArguments[1] = cosine;
        data.m_fArguments[2] = static_cast<float>(collider);
        data.m_fArguments[3] = static_cast<float>(node);
        eSurfacePropertyRef own;
        attack->GetSurface().GetSubObject(&own);
        eSurfacePropertyTable::GetPairProperties(own, result.m_surface, &data.m_enumerations[0],
                                                 &data.m_enumerations[1]);
        const gcEvent& event = attack->GetHitEvent();
        // Events run only while the global switch is exactly 1. The victim is already recorded by
        // then, so a hit made with events off is not reported later.
        if (!event.IsEmpty() && gcEvent::s_nEnableEvents == 1)
            event.Apply(gcEventParams(attacker, const_cast<cBase*>(victim), &frame), data);
        // The event may have ended or replaced the attack. The helpers reference belongs to the
        // old one, and going on would also enter its hits in the victim list of the new attack.
        if (m_attack.Get() != attack)
            return;
    }
}

void gcEntityAttackState::Write(cOutStream& stream) const { m_attack.Write(stream); }

// Only the handle travels in the stream. The victim list starts empty, and the recorded positions
// stay as they were until ResetHelperPositions sets them for the attack just read.
void gcEntityAttackState::Read(cInStream& stream)
{
    Clear();
    m_attack.Read(stream);
}
