#pragma once
// The attack an entity (or a partial body controller) is running: which
// attack, the victims it has hit so far and where each helper was at the
// last sweep. It lives in its owner's pool.
#include "core/cHandle.h"
#include "core/cPoolObject.h"
#include "core/cTimeValue.h"

class cBase;
class cInStream;
class cOutStream;
class gcEntity;
class gcEntityAttack;

class gcEntityAttackState : public cPoolObject
{
public:
    static constexpr int kMaxVictims = 4;
    static constexpr int kMaxHelpers = 8;

    gcEntityAttackState() = default;

    // Forgets the attack and its victims.
    void Clear();
    // Starts attack: the victims are forgotten and, when it resolves, each
    // helper's node position (on attacker) becomes its previous position.
    void Begin(const gcEntity* attacker, cHandleT<gcEntityAttack> attack);
    bool IsAttackValid() const;
    gcEntityAttack* GetAttack() const;
    // One frame of the running attack (only where this peer controls the
    // attacker): every helper (the first eight) sweeps from its previous
    // to its current position; each new victim is recorded (four are kept,
    // the fifth taking the first one's place) and the attack's "OnHit" runs
    // for it. The sweeps stop once an event has ended or replaced the
    // attack. Nothing is allocated.
    void Update(gcEntity* attacker, cTimeValue step);
    // The helpers' previous positions become their current ones (after the
    // attacker was placed anew).
    void ResetHelperPositions(const gcEntity* attacker);

    // Bit streams: the attack as an object reference, nothing else. Reading
    // forgets the victims and accepts only an attack object.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    const cBase* GetVictim(int i) const { return i >= 0 && i < kMaxVictims ? m_victims[i] : nullptr; }
    const float* GetPreviousPosition(int i) const { return m_previous[i]; }

private:
    // The world position of helper i's node on attacker.
    void HelperPosition(const gcEntity* attacker, const gcEntityAttack& attack, int i, float* out) const;

    cHandleT<gcEntityAttack> m_attack;
    const cBase* m_victims[kMaxVictims] = {};
    float m_previous[kMaxHelpers][4] = {};
};
