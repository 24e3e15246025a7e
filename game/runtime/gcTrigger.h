#pragma once
// A trigger of a map or region ("Triggers", "trg"; stored inside the file
// that holds it): a placed volume with three events that tell scripts when
// an entity enters it, is inside it or leaves it. A trigger does not look for
// entities: entities that take part in trigger queries ask their world which
// trigger volumes their movement touched (gcEntity::QueryTriggers_), and the
// trigger runs its events for them. Its active state is its volume's active
// flag.
#include "core/cArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "engine/world/eVolume.h"
#include "game/script/gcEvent.h"

#include <cstdint>

class gcEntity;

class gcTrigger : public cObject
{
    C_REFLECTED_CLASS(gcTrigger, cObject)
public:
    static constexpr unsigned kOldestVersion = 3;
    static constexpr unsigned kVersion = 5;

    // Which queries the switched-on volume answers (its type mask): kind 1
    // none of the entities' queries, kind 2 every entity that queries (or
    // the target alone), kind 4 the players' entities.
    static constexpr uint32_t kKindNone = 1;
    static constexpr uint32_t kKindEntities = 2;
    static constexpr uint32_t kKindPlayers = 4;

    enum eTriggerEvent : int
    {
        kEnter,
        kInside,
        kExit,
        kNumTriggerEvents
    };

    // Inactive, with its events, no categories and a default volume.
    explicit gcTrigger(cBase* owner = nullptr);

    // One block of version 3 to 5: the object part, the start state (a
    // byte), the enter, inside and exit events, the volume, the kind, the
    // target, the category count and the categories, (4) the spare word,
    // (5) the group mask. Another version, or a failed part, is skipped;
    // false then.
    bool Read(cFile& file, cMemPool* pool) override;
    // Everything of another trigger but its active state; the copy's volume
    // is filed nowhere.
    void AssignCopy(const cBase* source) override;
    // The object part, the three events, each live category enumeration,
    // the live target, the volume.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Switches the trigger. Switching to the state it is in does nothing.
    // On files the volume in its world and sets its type mask and query
    // object from the kind and the target; off takes it out. Then every
    // active entity that queries triggers is tested against this volume
    // alone where it stands: switching on runs "OnEnter" and "OnInside" for
    // the entities inside, switching off "OnExit".
    void Activate(bool on);
    bool IsActive() const { return m_volume.IsActive(); }

    // Whether an entity passes the category filter: every entity when the
    // trigger has no categories, else one whose template lists one of them.
    bool Accepts(const gcEntity& entity) const;
    // Runs an event with the entity as self and the trigger as other.
    void Fire(eTriggerEvent event, gcEntity* entity);

    // The state the trigger is switched to when its region enters the world.
    bool GetStartActive() const { return m_startActive; }
    void SetStartActive(bool on) { m_startActive = on; }
    uint32_t GetKind() const { return m_nKind; }
    void SetKind(uint32_t kind) { m_nKind = kind; }
    cHandle GetTarget() const { return m_target; }
    void SetTarget(cHandle target) { m_target = target; }
    uint32_t GetGroupMask() const { return m_nGroupMask; }
    void SetGroupMask(uint32_t mask) { m_nGroupMask = mask; }
    uint32_t GetSpareWord() const { return m_nSpare; }
    cArray<cEnumerationValue>& GetCategories() { return m_categories; }
    const cArray<cEnumerationValue>& GetCategories() const { return m_categories; }
    const gcEvent& GetEvent(eTriggerEvent event) const { return m_events[event]; }
    gcEvent& GetEvent(eTriggerEvent event) { return m_events[event]; }

    eVolume& GetVolume() { return m_volume; }
    const eVolume& GetVolume() const { return m_volume; }

private:
    bool ReadCategories(cReadBlock& block);

    gcEvent m_events[kNumTriggerEvents];
    cArray<cEnumerationValue> m_categories;
    uint32_t m_nSpare = 0xFFFFFFFF;
    uint32_t m_nGroupMask = 0;
    bool m_startActive = true;
    uint32_t m_nKind = kKindPlayers;
    cHandle m_target;
    eVolume m_volume;
};
