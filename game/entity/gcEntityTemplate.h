#pragma once
// The read-only definition shared by every entity of one kind, stored in a
// file of its own ("EntityTemplates", "et"): the model the entity wears, the
// sub-geometries, sound channels and rumble effects it carries, its primary
// and partial controllers, the state machine that runs it, the named values
// it declares through data-defined enumerations (constants, variables,
// timers, time-since stamps, relationships), its categories and flags.
// gcEntity::Reset builds an entity from it.
//
// A value of a set is addressed by an enumeration value: the set is the
// first whose enumeration handle equals the value's, the entry the low 16
// bits of the value's sub-handle, accepted only when the enumeration
// resolves and holds the entry. A relationship slot is addressed the same
// way; the default table holds one handle per slot.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cBaseArrayOf.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cName.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cSubHandleT.h"
#include "core/cType.h"

#include <cstdint>

class eGeomTemplate;
class gcEntity;
class gcEntityControllerTemplate;
class gcEntityGeomConfig;
class gcEntityRumbleConfig;
class gcEntitySoundConfig;
class gcFloatSet;
class gcPartialEntityControllerTemplate;
class gcState;
class gcStateMachine;

class gcEntityTemplate : public cObject
{
    C_REFLECTED_CLASS(gcEntityTemplate, cObject)
public:
    static constexpr unsigned kOldestVersion = 16;
    static constexpr unsigned kNewestVersion = 22;
    static constexpr uint32_t kDefaultColor = 0x404040FF;

    // Template flags (GetFlag).
    static constexpr int kFlagKeepsOwnerClient = 0x01;
    static constexpr int kFlagNotSaved = 0x02;
    static constexpr int kFlagDefaultRelationships = 0x04;
    static constexpr int kFlagAttackState = 0x10;
    static constexpr int kFlagPlanning = 0x20;
    static constexpr int kFlagQueriesTriggers = 0x40;
    // The object flag GetUserData reports.
    static constexpr unsigned kObjectFlagUserData = 0x40;

    explicit gcEntityTemplate(cBase* owner = nullptr);
    // Frees the default-relationship table, the categories and the sets of
    // enumerations, then deletes the owned elements: variable and constant
    // sets, partial and primary controller templates, rumble, sound and
    // sub-geometry configs.
    ~gcEntityTemplate() override;

    // The block (versions 16 to 22): the cObject part, the flags byte, the
    // geometry template; the sub-geometry configs, controller templates,
    // partial controller templates, constant sets and variable sets (each a
    // polymorphic array that takes only its own class); the time-since
    // sets, from version 20 the timer sets; the sound and rumble configs;
    // the relationship sets; the categories; the instance memory size; the
    // node name and the source node name; (version 16) a byte passed over;
    // the network mode, where files of version 20 and older store 2 and 5
    // for 4; (version 16) four bytes passed over; the default relationships;
    // from version 17 the state machine, from 18 the default primary
    // controller, from 19 the colour. Then Reset.
    //
    // Nothing of the template changes unless the whole block reads: another
    // version, a count that the block cannot hold, an element of another
    // class in an owning array, or data that ends early skip the block and
    // fail.
    bool Read(cFile& file, cMemPool* pool) override;
    // Resets the constant and variable sets and the controller templates,
    // then reshapes the default-relationship table: without flag 0x04 it is
    // freed; with it, one row per relationship set, each row as long as its
    // enumeration when that resolves and did not fail to load (kept
    // otherwise), existing handles kept and new slots empty.
    void Reset(cMemPool* pool, bool flag) override;
    // Everything of another template: the object part, handles and plain
    // values by value, each owned element copied into this template's pool,
    // the value arrays and every row of the default relationships copied
    // into storage of this template's pool.
    void AssignCopy(const cBase* source) override;
    // 1 when the object flag 0x40 is set, else 0.
    unsigned GetUserData() const override { return (GetFlags() & kObjectFlagUserData) != 0 ? 1u : 0u; }
    // The object part, then the geometry template, the state machine, the
    // default primary controller's enumeration, every owned element, every
    // enumeration of the time-since, timer and relationship sets, the
    // enumeration of every category and every default relationship.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Spawns a dynamic entity of this template during play, with the entity
    // and everything it allocates carved from one block of the instance
    // memory size (with the host margin) in the game's dynamic-instance
    // pool: guid (zero: two random words), the initial state, the
    // controlling client (-1: this peer) and the entity that spawns it (its
    // originator while it resolves). It enters the map's world and is
    // created. Null, with nothing left allocated, when the active table is
    // full, there is no game, the block cannot be reserved or the entity
    // cannot be made or registered.
    gcEntity* CreateDynamicInstance(const cGUID& guid, const cHandlePairT<gcStateMachine, cSubHandleT<gcState>>& initialState,
                                    int clientId, cHandleT<gcEntity> creator) const;

    // Whether any bit of mask is set in the flags byte.
    bool GetFlag(int mask) const { return (m_nFlags & mask) != 0; }
    // The template's flags byte (the object flags are cObject's).
    uint8_t GetTemplateFlags() const { return m_nFlags; }
    void SetTemplateFlags(uint8_t flags) { m_nFlags = flags; }

    // Whether value names a valid entry of its enumeration that the
    // categories hold (both words compared).
    bool HasCategory(const cEnumerationValue& value) const;
    // Whether a constant set has that enumeration.
    bool HasConstants(cHandleT<cEnumeration> enumeration) const;
    // The constant of the value: 0.0 when no constant set has its
    // enumeration, the entry is not valid, or it lies past the set's values.
    float GetConstant(const cEnumerationValue& value) const;

    // The position of the first relationship set of that enumeration; -1
    // when none.
    int FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const;
    // *set: the position of the value's enumeration among the relationship
    // sets (-1 when none). *entry: the entry index when the set was found and
    // the value names a valid entry, else -1. The flag changes nothing.
    void FindRelationshipSet(const cEnumerationValue& value, bool flag, int* set, int* entry) const;
    // The default object of a slot; null for a position outside the default
    // table or a handle that does not resolve.
    cObject* GetRelationship(int set, int entry) const;
    // Writes the default objects of the first min(max, slots) slots of the
    // set of that enumeration into out (null where a handle does not
    // resolve) and answers how many; 0 when the set is absent.
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const;

    // The position of the first set of a list whose enumeration handle
    // equals enumeration; -1 when none.
    static int FindSet(const cArray<cHandleT<cEnumeration>>& sets, cHandleT<cEnumeration> enumeration);
    // The same over float sets (by each set's enumeration).
    static int FindSet(const cBaseArrayT<gcFloatSet>& sets, cHandleT<cEnumeration> enumeration);
    // The entry index a value names: its sub-handle's low 16 bits when its
    // enumeration resolves, the sub-handle is not 0 and the enumeration
    // holds it; -1 otherwise.
    static int EntryIndex(const cEnumerationValue& value);

    // Reads a stored polymorphic array into an empty scratch array whose
    // elements must be of T: an element of a registered class that is not T
    // (or a T the factory cannot make) fails the read; an element of a type
    // this program does not know is passed over, as is one whose own reader
    // rejects its block, leaving its slot empty. The count is checked
    // against what remains of the block before anything is allocated.
    template <class T>
    static bool ReadArrayOf(cReadBlock& block, cMemPool* pool, cBaseArrayT<T>& array);
    // Reads a stored table of relationship slots (a u32 count of sets, then
    // per set a u32 count and that many stored handles) into an empty
    // scratch table; every count is checked against what remains of the
    // block before anything is allocated.
    static bool ReadHandleTable(cReadBlock& block, cMemPool* pool, cArray<cArray<cHandle>>& table);

    const cHandleT<gcStateMachine>& GetStateMachine() const { return m_stateMachine; }
    void SetStateMachine(cHandleT<gcStateMachine> machine) { m_stateMachine = machine; }
    uint32_t GetInstanceMemorySize() const { return m_nInstanceMemorySize; }
    const cHandleT<eGeomTemplate>& GetGeomTemplate() const { return m_geomTemplate; }
    void SetGeomTemplate(cHandleT<eGeomTemplate> geomTemplate) { m_geomTemplate = geomTemplate; }
    cBaseArrayT<gcEntityGeomConfig>& GetSubGeomConfigs() { return m_subGeomConfigs; }
    const cBaseArrayT<gcEntityGeomConfig>& GetSubGeomConfigs() const { return m_subGeomConfigs; }
    cBaseArrayT<gcEntitySoundConfig>& GetSoundConfigs() { return m_soundConfigs; }
    const cBaseArrayT<gcEntitySoundConfig>& GetSoundConfigs() const { return m_soundConfigs; }
    cBaseArrayT<gcEntityRumbleConfig>& GetRumbleConfigs() { return m_rumbleConfigs; }
    const cBaseArrayT<gcEntityRumbleConfig>& GetRumbleConfigs() const { return m_rumbleConfigs; }
    // Stored with the template; nothing at run time reads it.
    uint32_t GetColor() const { return m_nColor; }
    const cEnumerationValue& GetDefaultPrimaryController() const { return m_defaultPrimaryController; }
    cBaseArrayT<gcEntityControllerTemplate>& GetControllerTemplates() { return m_controllerTemplates; }
    const cBaseArrayT<gcEntityControllerTemplate>& GetControllerTemplates() const { return m_controllerTemplates; }
    cBaseArrayT<gcPartialEntityControllerTemplate>& GetPartialControllerTemplates() { return m_partialControllerTemplates; }
    const cBaseArrayT<gcPartialEntityControllerTemplate>& GetPartialControllerTemplates() const
    {
        return m_partialControllerTemplates;
    }
    cBaseArrayT<gcFloatSet>& GetConstantSets() { return m_constantSets; }
    const cBaseArrayT<gcFloatSet>& GetConstantSets() const { return m_constantSets; }
    cBaseArrayT<gcFloatSet>& GetVariableSets() { return m_variableSets; }
    const cBaseArrayT<gcFloatSet>& GetVariableSets() const { return m_variableSets; }
    cArray<cHandleT<cEnumeration>>& GetTimeSinceSets() { return m_timeSinceSets; }
    const cArray<cHandleT<cEnumeration>>& GetTimeSinceSets() const { return m_timeSinceSets; }
    cArray<cHandleT<cEnumeration>>& GetTimerSets() { return m_timerSets; }
    const cArray<cHandleT<cEnumeration>>& GetTimerSets() const { return m_timerSets; }
    cArray<cHandleT<cEnumeration>>& GetRelationshipSets() { return m_relationshipSets; }
    const cArray<cHandleT<cEnumeration>>& GetRelationshipSets() const { return m_relationshipSets; }
    cArray<cEnumerationValue>& GetCategories() { return m_categories; }
    const cArray<cEnumerationValue>& GetCategories() const { return m_categories; }
    cArray<cArray<cHandle>>& GetDefaultRelationships() { return m_defaultRelationships; }
    const cArray<cArray<cHandle>>& GetDefaultRelationships() const { return m_defaultRelationships; }
    // The default attach node (attaching by an empty name) and the default
    // spawn node (spawning from an entity with no node given).
    const cName& GetNodeName() const { return m_nodeName; }
    const cName& GetSourceNodeName() const { return m_sourceNodeName; }
    int32_t GetNetworkMode() const { return m_nNetworkMode; }
    void SetNetworkMode(int32_t mode) { m_nNetworkMode = mode; }

private:
    struct gcStaged;

    cHandleT<gcStateMachine> m_stateMachine;
    uint32_t m_nInstanceMemorySize = 0;
    cHandleT<eGeomTemplate> m_geomTemplate;
    cBaseArrayT<gcEntityGeomConfig> m_subGeomConfigs{this};
    cBaseArrayT<gcEntitySoundConfig> m_soundConfigs{this};
    cBaseArrayT<gcEntityRumbleConfig> m_rumbleConfigs{this};
    uint32_t m_nColor = kDefaultColor;
    cEnumerationValue m_defaultPrimaryController;
    cBaseArrayT<gcEntityControllerTemplate> m_controllerTemplates{this};
    cBaseArrayT<gcPartialEntityControllerTemplate> m_partialControllerTemplates{this};
    uint8_t m_nFlags = 0;
    cBaseArrayT<gcFloatSet> m_constantSets{this};
    cBaseArrayT<gcFloatSet> m_variableSets{this};
    cArray<cHandleT<cEnumeration>> m_timeSinceSets;
    cArray<cHandleT<cEnumeration>> m_timerSets;
    cArray<cHandleT<cEnumeration>> m_relationshipSets;
    cArray<cEnumerationValue> m_categories;
    cArray<cArray<cHandle>> m_defaultRelationships;
    cName m_nodeName;
    cName m_sourceNodeName;
    int32_t m_nNetworkMode = 0;
};

template <class T>
bool gcEntityTemplate::ReadArrayOf(cReadBlock& block, cMemPool* pool, cBaseArrayT<T>& array)
{
    return cReadBaseArrayOf(block, pool, array);
}
