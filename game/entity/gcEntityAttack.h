#pragma once
// A stored description of a strike ("EntityAttack", "eat"): helper points of
// the attacker's model, each swept every frame as a sphere from where it was
// to where it is; whatever a sweep touches is a victim, hit once per attack,
// and the attack's "OnHit" event runs for it. The running attack of an
// entity is its gcEntityAttackState.
#include "core/cBaseArray.h"
#include "core/cName.h"
#include "core/cObject.h"
#include "game/ref/gcDesiredSurfaceProperty.h"
#include "game/script/gcEvent.h"

#include <cstdint>

class gcEntityAttackHelper;

class gcEntityAttack : public cObject
{
    C_REFLECTED_CLASS(gcEntityAttack, cObject)
public:
    static constexpr unsigned kOldestVersion = 2;
    static constexpr unsigned kNewestVersion = 3;
    // Helpers past this many take no part in the sweeps.
    static constexpr int kMaxHelpers = 8;

    explicit gcEntityAttack(cBase* owner = nullptr);
    // Deletes the helpers, the hit event's actions and the surface's offset
    // expression.
    ~gcEntityAttack() override;
    gcEntityAttack(const gcEntityAttack&) = delete;
    gcEntityAttack& operator=(const gcEntityAttack&) = delete;

    // The block (versions 2 and 3): the object part, the helpers (an owning
    // array: an element of another known class fails the read), the hit event, the u32
    // collision mask, a byte for soft colliders (non-zero: hit), then in
    // version 2 a byte and a desired enumeration entry, both passed over, in
    // version 3 the attack's surface. Nothing of the attack changes unless
    // the whole block reads.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the collision mask, the hit event (its actions
    // cloned), the soft-collider flag, a copy of every helper and the
    // surface (its offset expression copied) of another attack, all in this
    // attack's pool.
    void AssignCopy(const cBase* source) override;
    // Reports itself, then walks the hit event, every helper and the
    // surface.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    uint32_t GetCollisionMask() const { return m_nCollisionMask; }
    void SetCollisionMask(uint32_t mask) { m_nCollisionMask = mask; }
    bool HitsSoftColliders() const { return m_bHitsSoft; }
    void SetHitsSoftColliders(bool on) { m_bHitsSoft = on; }
    const gcEvent& GetHitEvent() const { return m_hitEvent; }
    gcEvent& GetHitEvent() { return m_hitEvent; }
    cBaseArrayT<gcEntityAttackHelper>& GetHelpers() { return m_helpers; }
    const cBaseArrayT<gcEntityAttackHelper>& GetHelpers() const { return m_helpers; }
    const gcDesiredSurfaceProperty& GetSurface() const { return m_surface; }
    gcDesiredSurfaceProperty& GetSurface() { return m_surface; }

private:
    uint32_t m_nCollisionMask = 0xFFFFFFFFu;
    gcEvent m_hitEvent{this, "OnHit"};
    bool m_bHitsSoft = false;
    cBaseArrayT<gcEntityAttackHelper> m_helpers{this};
    gcDesiredSurfaceProperty m_surface{this};
};

// One swept point of an attack: a node of the attacker's model (with
// searchChildren, of one of its active attached children when the model
// lacks it) and the radius of the sphere swept from it.
class gcEntityAttackHelper : public cBase
{
    C_REFLECTED_CLASS(gcEntityAttackHelper, cBase)
public:
    static constexpr unsigned kVersion = 2;

    explicit gcEntityAttackHelper(cBase* owner = nullptr) : cBase(owner) {}
    // The node name, radius and search flag of another helper; any other
    // source is ignored.
    void AssignCopy(const cBase* source) override;

    // The block (version 2 only): the node name, the float radius and a
    // byte for searchChildren. Another version is skipped and fails; the
    // helper changes only when the block reads.
    bool Read(cFile& file, cMemPool* pool) override;

    const cName& GetNodeName() const { return m_nodeName; }
    void SetNodeName(const cName& name) { m_nodeName = name; }
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float radius) { m_fRadius = radius; }
    bool SearchesChildren() const { return m_bSearchChildren; }
    void SetSearchChildren(bool on) { m_bSearchChildren = on; }

private:
    cName m_nodeName;
    float m_fRadius = 0.1f;
    bool m_bSearchChildren = false;
};
