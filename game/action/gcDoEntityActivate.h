#pragma once
// Activates, deactivates, destroys, wakes or puts to sleep one entity or
// every entity of a group selection. A group selection walks the running
// map, then region slots 0 and 1: in each, the entities whose group mask
// shares a bit with the mask, then the entities made by the entity prefab
// instances of the prefabs whose mask does (those entities' own masks are
// not tested). Only entities this machine controls are acted on. An entity
// that is both in a selected group and made by a selected prefab is acted
// on twice. There is no index by group: every evaluation walks them all.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;
class gcRegionBase;

class gcDoEntityActivate : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityActivate, gcAction)
    GC_NODE_FRAME(gcDoEntityActivate)
public:
    // Operations; any other value does nothing.
    enum : int32_t
    {
        kActivate = 0,
        kDeactivate = 1,
        kDestroy = 2,
        kWake = 4,
        kSleep = 5,
    };
    // Scopes; any other value acts on m_entity.
    enum : int32_t
    {
        kScopeEntity = 0,
        kScopeGroupMask = 1,
        kScopeGroupNumber = 2,
    };

    explicit gcDoEntityActivate(cBase* owner = nullptr);

    // The group scopes: 0 without a running map, else 1 (also when nothing
    // matched). The other scopes: 0 without a locally controlled entity,
    // else 1.
    float Evaluate() const override;

    // The mask of group number n (truncated toward zero): bit n - 1 for 1 to
    // 32, none for anything else (NaN included).
    static uint32_t GroupBit(float number);

    // Declared in walk and destruction order; read in another (see the .cpp).
    gcDesiredEntity m_entity;
    uint32_t m_nGroupMask = 0;
    gcDesiredValue m_groupNumber;
    int32_t m_nScope = kScopeGroupMask;
    int32_t m_nOperation = kActivate;
    gcDesiredValue m_fadeTime;

private:
    // The time is evaluated for each entity acted on, before the operation.
    void Apply(gcEntity& entity) const;
    void ApplyToGroups(const gcRegionBase& container, uint32_t mask) const;
};
