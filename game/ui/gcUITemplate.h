#pragma once
// A UI template: the stored, read-only description of a dialog or of a
// piece of user interface that instances are made from. It holds a tree of
// widget nodes under its embedded root group "Main", the script behaviour of
// the whole (a state machine and message handlers), float variable sets,
// relationship sets with their default related objects, time-since and timer
// sets, named properties, and the table that maps widget sub-handles to
// nodes (entry i: the node whose sub-handle has index i, or null).
//
// Every table lives in the pool that holds the template. The template owns
// its handlers, variable sets, properties and widget tree; the handles name
// objects owned elsewhere and resolve to null once those are gone.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcUIGroup.h"
#include "game/save/gcFloatSet.h"

#include <cstdint>

class gcStateMachine;
class gcUIProperty;
class gcUITemplateInstance;
class gcUIWidget;

class gcUITemplate : public cObject
{
    C_REFLECTED_CLASS(gcUITemplate, cObject)
public:
    // The sub-handle that names a template's root widget.
    static constexpr uint32_t kRootWidget = 0x7FFFFFFF;
    // A widget index has 16 bits.
    static constexpr int kMaxWidgets = 0x10000;
    // Template flag: keep the default-relationship table.
    static constexpr uint32_t kFlagDefaultRelationships = 0x1;
    static constexpr uint32_t kNewestVersion = 4;

    // The root group is named "Main" and given the sub-handle 0x7FFFFFFF.
    explicit gcUITemplate(cBase* owner = nullptr);
    ~gcUITemplate() override;
    gcUITemplate(const gcUITemplate&) = delete;

    // The template block, versions 1 to 4: the cObject part, flags, the
    // instance memory size, the state machine (from version 3; a reference
    // read and dropped before), handlers, variable sets, relationship sets,
    // default relationships, time-since sets (from version 2), timer sets
    // (from version 4), properties, the widget count (at most 65,536) and
    // the root group's block with the whole tree; then Reset. Another
    // version, or a failing cObject part, is skipped whole with the template
    // unchanged. A count the block cannot hold, data that ends early or a
    // damaged tree fail the read too.
    bool Read(cFile& file, cMemPool* pool) override;
    // Variable sets sized to their enumerations; the default-relationship
    // table sized to the relationship sets and their enumerations (flag 0x1)
    // or emptied; properties and the widget tree reset; trailing empty
    // entries of the widget table dropped.
    void Reset(cMemPool* pool, bool flag) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // From another template: flags, memory size, state machine, deep copies
    // of handlers, variable sets and properties, the sets and the default
    // table, and the widget tree, whose copies keep the source's
    // sub-handles. A source of another type changes nothing.
    void AssignCopy(const cBase* source) override;

    // The type of the instances made from the template.
    virtual const cType* GetInstanceType() const;
    // A new instance of GetInstanceType in the running game's "Dynamic
    // Instances" pool, carved with what its reset allocates from one block
    // of the recorded instance size (times the host margin; allocations
    // that outgrow it come from the pool): owned by the template,
    // registered with the instance manager under guid (a zero GUID draws a
    // random one whose key no live object has), named after the template,
    // given the recorded size, marked as made at run time and reset. Null,
    // with nothing left allocated, when there is no game, the block or the
    // instance cannot be had, or the manager refuses it.
    gcUITemplateInstance* CreateDynamicInstance(const cGUID& guid) const;

    // Registers a node: the node's template becomes this one. The root is
    // never entered; a stored sub-handle takes its index (growing the table,
    // replacing a node held there); a new node (sub-handle 0) takes the
    // first free index with a new serial, unless the table is full.
    void AddWidget(gcUIWidget* widget);
    // Empties the table entry of the node's index when it holds that node
    // (a node that displaced it keeps its entry).
    void RemoveWidget(const gcUIWidget* widget);
    // The node a sub-handle names: the root for 0x7FFFFFFF, else the table
    // entry at the low 16 bits when its sub-handle is the whole value; null
    // for 0 and anything else.
    gcUIWidget* FindWidget(uint32_t subHandle) const;
    gcUIGroup* GetRootWidget() { return &m_root; }
    const gcUIGroup* GetRootWidget() const { return &m_root; }
    const cArray<gcUIWidget*>& GetWidgets() const { return m_widgets; }

    // The position of the first relationship set with that enumeration
    // (compared as handles), -1 when none.
    int FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const;
    // The default object of entry in set; null outside the table, for an
    // empty reference or one that no longer resolves.
    cObject* GetRelationship(int set, int entry) const;
    // The number of default references of set (0 outside the table).
    int GetRelationshipCount(int set) const;
    // The first property whose key equals key in both halves; null when none.
    gcUIProperty* FindProperty(const cEnumerationValue& key) const;
    // Whether instances must be sent system message 27 (update focused) or
    // 26 (update appearance): a live handler of it, or else a state machine
    // that resolves.
    bool HasUpdateFocused() const;
    bool HasUpdateAppearance() const;

    uint32_t GetTemplateFlags() const { return m_nFlags; }
    void SetTemplateFlags(uint32_t flags) { m_nFlags = flags; }
    uint32_t GetInstanceMemorySize() const { return m_nInstanceMemorySize; }
    const cHandleT<gcStateMachine>& GetStateMachine() const { return m_stateMachine; }
    void SetStateMachine(const gcStateMachine* machine);
    cBaseArrayT<gcMessageHandler>& GetHandlers() { return m_handlers; }
    const cBaseArrayT<gcMessageHandler>& GetHandlers() const { return m_handlers; }
    const cBaseArrayT<gcFloatSet>& GetVariableSets() const { return m_variableSets; }
    cArray<cHandleT<cEnumeration>>& GetRelationshipSets() { return m_relationshipSets; }
    const cArray<cHandleT<cEnumeration>>& GetRelationshipSets() const { return m_relationshipSets; }
    cArray<cArray<cHandle>>& GetDefaultRelationships() { return m_defaultRelationships; }
    const cArray<cArray<cHandle>>& GetDefaultRelationships() const { return m_defaultRelationships; }
    const cArray<cHandleT<cEnumeration>>& GetTimeSinceSets() const { return m_timeSinceSets; }
    const cArray<cHandleT<cEnumeration>>& GetTimerSets() const { return m_timerSets; }
    // The declarations as built in code (instances take them at their next
    // reset).
    cBaseArrayT<gcFloatSet>& GetVariableSets() { return m_variableSets; }
    cArray<cHandleT<cEnumeration>>& GetTimeSinceSets() { return m_timeSinceSets; }
    cArray<cHandleT<cEnumeration>>& GetTimerSets() { return m_timerSets; }
    // The template's named properties.
    cBaseArrayT<gcUIProperty>& GetNamedProperties() { return m_properties; }
    const cBaseArrayT<gcUIProperty>& GetNamedProperties() const { return m_properties; }

    // The sub-handle a new node at index gets from the random value: the
    // index with a serial of 15 random bits and bit 16 set. The one value
    // that would name the root (index 0xFFFF, serial 0x7FFF) takes serial
    // 0x7FFD instead.
    static uint32_t MakeSubHandle(int index, unsigned random);
    // A GUID of two values of random (high, then low) whose key is neither 0
    // nor the key of a live object; after 16 draws the last one is kept.
    static cGUID DrawInstanceGUID(unsigned (*random)());

private:
    // A count of stored references and the references, into an array.
    template <class Handle>
    static bool ReadHandles(cReadBlock& block, cMemPool* pool, cArray<Handle>& out);
    bool ReadDefaultRelationships(cReadBlock& block, cMemPool* pool);
    // Whether the tree's handlers or the state machine ask for message.
    bool HasUpdate(int message) const;

    uint32_t m_nFlags = 0;
    uint32_t m_nInstanceMemorySize = 0;
    cHandleT<gcStateMachine> m_stateMachine;
    cBaseArrayT<gcMessageHandler> m_handlers{this};
    cBaseArrayT<gcFloatSet> m_variableSets{this};
    cArray<cHandleT<cEnumeration>> m_relationshipSets;
    cArray<cArray<cHandle>> m_defaultRelationships;
    cArray<cHandleT<cEnumeration>> m_timeSinceSets;
    cArray<cHandleT<cEnumeration>> m_timerSets;
    cBaseArrayT<gcUIProperty> m_properties{this};
    cArray<gcUIWidget*> m_widgets;
    gcUIGroup m_root;
};
