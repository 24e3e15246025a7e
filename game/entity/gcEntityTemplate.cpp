/*
 * Loads entity templates, answers lookups on them and spawns entities from them. Read decodes a
 * versioned block into a scratch set, swaps it in once everything has been read and then calls
 * Reset, which fits the default relationship table to the relationship sets. The lookups work in
 * two steps: FindSet turns an enumeration into a set index and EntryIndex turns a value into an
 * entry index, with -1 for a miss in either. CreateDynamicInstance builds an entity on the
 * template, gives it an identity, registers it and then starts it.
 */
#include "game/entity/gcEntityTemplate.h"

#include "core/cManager.h"
#include "core/cRandom.h"
#include "engine/geom/eGeomTemplate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/runtime/gcDynamicInstance.h"
#include "game/script/gcStateMachine.h"
#include "game/save/gcFloatSet.h"

C_REFLECTED_TYPE(gcEntityTemplate, "Entity Template", 0x8E, &gcEntityTemplate::New, "EntityTemplates", "et", 5)

namespace
{
// A stored handle takes at least its short type id and record version.
constexpr unsigned kStoredHandleSize = 4;

// Reads a u32 count, checked against what remains of the block (each
// element takes at least minSize bytes) before anything is allocated, then
// that many elements with read into out (a scratch array).
template <class T, class ReadOne>
bool ReadCounted(cReadBlock& block, unsigned minSize, cArray<T>& out, ReadOne read)
{
    uint32_t count = 0;
    // For example, a count of 10 handles is refused unless the block can still hold 10 * 4 = 40
    // bytes.
    if (!block.Read(count) || count > cArrayStorage::kCountMask || !block.CanHold(count, minSize))
        return false;
    const int n = static_cast<int>(count);
    out.SetSize(n);
    // SetSize may leave the array shorter than asked, so the size is compared before the loop
    // indexes it.
    if (out.GetSize() != n)
        return false;
    // A failing element leaves out partly filled; callers must then discard the array, as Read
    // does with its scratch set.
    for (int i = 0; i < n; ++i)
        if (!read(out[i]))
            return false;
    return true;
}

// A u32 count of stored handles, then the handles.
template <class Handle>
bool ReadHandles(cReadBlock& block, cMemPool* pool, cArray<Handle>& out)
{
    return ReadCounted(block, kStoredHandleSize, out, [&](Handle& handle) { return handle.Read(block, pool); });
}

// A stored enumeration value read in pool, with the stored-value rule.
bool ReadValue(cReadBlock& block, cMemPool* pool, cEnumerationValue& value)
{
    // The result is kept aside because the stored-value rule is applied whether or not the read
    // succeeded.
    const bool ok = value.Read(block, pool);
    cEnumeration::ApplyStoredValueRule(value);
    return ok;
}

// A u32 count of enumeration values (each a handle and a sub-handle), then
// the values.
bool ReadValues(cReadBlock& block, cMemPool* pool, cArray<cEnumerationValue>& out)
{
    // The minimum is 8 bytes for each value: 4 for the handle and 4 for the sub-handle.
    return ReadCounted(block, kStoredHandleSize + 4, out,
                       [&](cEnumerationValue& value) { return ReadValue(block, pool, value); });
}
} // namespace

// Everything the block reads into arrays, read aside and swapped in once the
// whole block has read. The owning arrays give their elements the template
// as owner, so the elements need no change when they are swapped in.
struct gcEntityTemplate::gcStaged : public cPoolObject
{
    explicit gcStaged(gcEntityTemplate* owner)
        : subGeomConfigs(owner), soundConfigs(owner), rumbleConfigs(owner), controllerTemplates(owner),
          partialControllerTemplates(owner), constantSets(owner), variableSets(owner)
    {
    }

    cBaseArrayT<gcEntityGeomConfig> subGeomConfigs;
    cBaseArrayT<gcEntitySoundConfig> soundConfigs;
    cBaseArrayT<gcEntityRumbleConfig> rumbleConfigs;
    cBaseArrayT<gcEntityControllerTemplate> controllerTemplates;
    cBaseArrayT<gcPartialEntityControllerTemplate> partialControllerTemplates;
    cBaseArrayT<gcFloatSet> constantSets;
    cBaseArrayT<gcFloatSet> variableSets;
    cArray<cHandleT<cEnumeration>> timeSinceSets;
    cArray<cHandleT<cEnumeration>> timerSets;
    cArray<cHandleT<cEnumeration>> relationshipSets;
    cArray<cEnumerationValue> categories;
    cArray<cArray<cHandle>> defaultRelationships;
};

gcEntityTemplate::gcEntityTemplate(cBase* owner) : cObject(owner) {}

gcEntityTemplate::~gcEntityTemplate()
{
    // The arrays are emptied in the reverse of the field order in gcStaged, relationship slots
    // first and geometry configs last.
    m_defaultRelationships.RemoveAll();
    m_categories.RemoveAll();
    m_relationshipSets.RemoveAll();
    m_timerSets.RemoveAll();
    m_timeSinceSets.RemoveAll();
    m_variableSets.RemoveAll();
    m_constantSets.RemoveAll();
    m_partialControllerTemplates.RemoveAll();
    m_controllerTemplates.RemoveAll();
    m_rumbleConfigs.RemoveAll();
    m_soundConfigs.RemoveAll();
    m_subGeomConfigs.RemoveAll();
}

bool gcEntityTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    // The object part is read in place; it is put back when the rest fails.
    const cName oldName = m_name;
    const unsigned oldFlags = GetFlags();
    // Shared exit for every failure after the version check. It returns false so that callers can
    // return its result directly, and it accepts null because deleting null does nothing.
    auto fail = [&](gcStaged* staged) {
        delete staged;
        m_name = oldName;
        SetFlags(oldFlags);
        block.Skip();
        return false;
    };
    // The base part reads from the file itself, not through the block, so it must run before the
    // first field of the template is taken from the block.
    if (!cObject::Read(file, pool))
        return fail(nullptr);
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    // The scratch set goes into the pool that holds the template, or comes from plain new when the
    // template is in no pool. The pool argument is used for reading the elements, not for this
    // allocation.
    gcStaged* staged = home ? new (home) gcStaged(this) : new gcStaged(this);
    if (!staged)
        return fail(nullptr);

    uint8_t flags = 0;
    cHandleT<eGeomTemplate> geomTemplate;
    uint32_t memorySize = 0;
    cName nodeName;
    cName sourceNodeName;
    int32_t networkMode = 0;
    cHandleT<gcStateMachine> stateMachine;
    cEnumerationValue defaultPrimaryController;
    // Blocks before version 19 store no color and get this default. In the same way the state
    // machine (before 17) and the primary controller (before 18) stay empty, and these values
    // replace what the template held.
    uint32_t color = kDefaultColor;

    // The order of these calls is the order of the data in the block. Each && stops at the first
    // failure, so no later field is read from a wrong position.
    bool ok = block.Read(flags) && geomTemplate.Read(block, pool) &&
              ReadArrayOf(block, pool, staged->subGeomConfigs) && ReadArrayOf(block, pool, staged->controllerTemplates) &&
              ReadArrayOf(block, pool, staged->partialControllerTemplates) &&
              ReadArrayOf(block, pool, staged->constantSets) && ReadArrayOf(block, pool, staged->variableSets) &&
              ReadHandles(block, pool, staged->timeSinceSets);
    // Older blocks go straight on to the sound configs. Their scratch timer sets stay empty, so
    // the swap below also clears any timer sets the template had.
    if (ok && version >= 20)
        ok = ReadHandles(block, pool, staged->timerSets);
    ok = ok && ReadArrayOf(block, pool, staged->soundConfigs) && ReadArrayOf(block, pool, staged->rumbleConfigs) &&
         ReadHandles(block, pool, staged->relationshipSets) && ReadValues(block, pool, staged->categories) &&
         block.Read(memorySize) && nodeName.Read(block) && sourceNodeName.Read(block);
    // Version 16 wraps the network mode in data that is passed over: 1 byte before it and 4 bytes
    // after it, so this stretch takes 9 bytes instead of 4.
    if (ok && version == 16)
    {
        uint8_t ignored = 0;
        ok = block.Read(ignored);
    }
    ok = ok && block.Read(networkMode);
    if (ok && version == 16)
    {
        uint32_t ignored = 0;
        ok = block.Read(ignored);
    }
    ok = ok && ReadHandleTable(block, pool, staged->defaultRelationships);
    // The tail grew by one field per version: a version 18 block, for example, has the state
    // machine and the primary controller but ends before the color.
    if (ok && version >= 17)
        ok = stateMachine.Read(block, pool);
    if (ok && version >= 18)
        ok = ReadValue(block, pool, defaultPrimaryController);
    if (ok && version >= 19)
        ok = block.Read(color);
    // Last point at which the read can fail. Up to here only the object part of the template has
    // been touched, and fail puts that back.
    if (!ok)
        return fail(staged);

    // Modes 2 and 5 are folded into 4 for blocks up to version 20: a stored 5 becomes 4, while a
    // stored 3 is kept.
    if (version <= 20 && (networkMode == 2 || networkMode == 5))
        networkMode = 4;
    m_nFlags = flags;
    m_geomTemplate = geomTemplate;
    // Swapping hands over the elements without copying them and leaves the former ones in the
    // scratch set.
    m_subGeomConfigs.Swap(staged->subGeomConfigs);
    m_controllerTemplates.Swap(staged->controllerTemplates);
    m_partialControllerTemplates.Swap(staged->partialControllerTemplates);
    m_constantSets.Swap(staged->constantSets);
    m_variableSets.Swap(staged->variableSets);
    m_timeSinceSets.Swap(staged->timeSinceSets);
    m_timerSets.Swap(staged->timerSets);
    m_soundConfigs.Swap(staged->soundConfigs);
    m_rumbleConfigs.Swap(staged->rumbleConfigs);
    m_relationshipSets.Swap(staged->relationshipSets);
    m_categories.Swap(staged->categories);
    m_nInstanceMemorySize = memorySize;
    m_nodeName = nodeName;
    m_sourceNodeName = sourceNodeName;
    m_nNetworkMode = networkMode;
    m_defaultRelationships.Swap(staged->defaultRelationships);
    m_stateMachine = stateMachine;
    m_defaultPrimaryController = defaultPrimaryController;
    m_nColor = color;
    // What the template held before goes with the scratch arrays.
    delete staged;
    // Must come after the swaps, because it resets the elements just loaded and sizes the
    // relationship table by the new relationship sets.
    Reset(pool, false);
    return true;
}

// Nests two counted reads: a row count, then for each row a slot count and its handles. A table
// with rows of 3 and 0 slots takes at least 4 + (4 + 12) + 4 = 24 bytes.
bool gcEntityTemplate::ReadHandleTable(cReadBlock& block, cMemPool* pool, cArray<cArray<cHandle>>& table)
{
    // Every set takes at least its count.
    return ReadCounted(block, 4, table, [&](cArray<cHandle>& slots) { return ReadHandles(block, pool, slots); });
}

// Passes the reset on to the float sets and controller templates, skipping null elements, then
// brings the relationship table into shape. The unnamed argument has no effect here; the elements
// are given true in either case.
void gcEntityTemplate::Reset(cMemPool* pool, bool)
{
    for (int i = 0; i < m_constantSets.GetSize(); ++i)
        if (gcFloatSet* set = m_constantSets[i])
            set->Reset(pool, true);
    for (int i = 0; i < m_variableSets.GetSize(); ++i)
        if (gcFloatSet* set = m_variableSets[i])
            set->Reset(pool, true);
    for (int i = 0; i < m_controllerTemplates.GetSize(); ++i)
        if (gcEntityControllerTemplate* controller = m_controllerTemplates[i])
            controller->Reset(pool, true);
    for (int i = 0; i < m_partialControllerTemplates.GetSize(); ++i)
        if (gcPartialEntityControllerTemplate* controller = m_partialControllerTemplates[i])
            controller->Reset(pool, true);
    // Without the flag the table is dropped, even one that Read has just loaded, and the
    // relationship lookups then return null or a count of 0.
    if (!GetFlag(kFlagDefaultRelationships))
    {
        m_defaultRelationships.RemoveAll();
        return;
    }
    // One row per relationship set, so that an index from FindRelationshipSetIndex selects the
    // matching row in the table.
    m_defaultRelationships.SetSize(m_relationshipSets.GetSize());
    // The smaller size bounds the loop, since SetSize may not have reached the size asked for and
    // both arrays are indexed below.
    const int rows = m_defaultRelationships.GetSize() < m_relationshipSets.GetSize() ? m_defaultRelationships.GetSize()
                                                                                      : m_relationshipSets.GetSize();
    for (int i = 0; i < rows; ++i)
    {
        const cEnumeration* enumeration = m_relationshipSets[i].Get();
        // Rows are sized by the enumeration because entry indices select the slots. If it does not
        // resolve or failed to load, its size cannot be relied on and the row is left as it is.
        if (enumeration && !enumeration->DidLoadFail())
            m_defaultRelationships[i].SetSize(enumeration->GetSize(), cHandle());
    }
}

void gcEntityTemplate::AssignCopy(const cBase* source)
{
    // Null, the template itself and objects of another type are ignored; the type test is also
    // what makes the cast below valid.
    if (!source || source == this || !source->IsA(gcEntityTemplate::Type()))
        return;
    const gcEntityTemplate* other = static_cast<const gcEntityTemplate*>(source);
    cObject::AssignCopy(source);
    m_nFlags = other->m_nFlags;
    m_geomTemplate = other->m_geomTemplate;
    // The arrays are assigned and not swapped as in Read, because the source is const and must
    // keep its contents.
    m_subGeomConfigs = other->m_subGeomConfigs;
    m_controllerTemplates = other->m_controllerTemplates;
    m_partialControllerTemplates = other->m_partialControllerTemplates;
    m_constantSets = other->m_constantSets;
    m_variableSets = other->m_variableSets;
    m_timeSinceSets = other->m_timeSinceSets;
    m_timerSets = other->m_timerSets;
    m_soundConfigs = other->m_soundConfigs;
    m_rumbleConfigs = other->m_rumbleConfigs;
    m_relationshipSets = other->m_relationshipSets;
    m_categories = other->m_categories;
    m_nInstanceMemorySize = other->m_nInstanceMemorySize;
    m_nodeName = other->m_nodeName;
    m_sourceNodeName = other->m_sourceNodeName;
    m_nNetworkMode = other->m_nNetworkMode;
    // No Reset follows, so the relationship slots come over just as they stand in the source.
    m_defaultRelationships = other->m_defaultRelationships;
    m_stateMachine = other->m_stateMachine;
    m_defaultPrimaryController = other->m_defaultPrimaryController;
    m_nColor = other->m_nColor;
}

void gcEntityTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Every item found below is reported with this template as the referring object and with the
    // caller's mark and pass.
    auto visit = [&](cBase* item) { cObject::VisitReference(item, mark, this, callback, user, pass); };
    // Taking the untyped base array lets one helper serve all the owning arrays, whatever their
    // element type.
    auto visitElements = [&](const cBaseArray& array) {
        for (int i = 0; i < array.GetSize(); ++i)
            visit(array[i]);
    };
    auto visitSets = [&](const cArray<cHandleT<cEnumeration>>& sets) {
        for (int i = 0; i < sets.GetSize(); ++i)
            visit(sets[i].Get());
    };
    visit(m_geomTemplate.Get());
    visit(m_stateMachine.Get());
    visit(m_defaultPrimaryController.Get());
    visitElements(m_subGeomConfigs);
    visitElements(m_soundConfigs);
    visitElements(m_rumbleConfigs);
    visitElements(m_controllerTemplates);
    visitElements(m_partialControllerTemplates);
    visitElements(m_constantSets);
    visitElements(m_variableSets);
    visitSets(m_timeSinceSets);
    visitSets(m_timerSets);
    visitSets(m_relationshipSets);
    // What is visited is the enumeration behind the value, not the single entry, so two categories
    // from one enumeration visit it twice.
    for (int i = 0; i < m_categories.GetSize(); ++i)
        visit(m_categories[i].Get());
    // The objects in the default relationship slots count as references of the template too, not
    // just the enumerations that shape the table.
    for (int set = 0; set < m_defaultRelationships.GetSize(); ++set)
    {
        const cArray<cHandle>& slots = m_defaultRelationships[set];
        for (int i = 0; i < slots.GetSize(); ++i)
            visit(slots[i].Get());
    }
}

// Turns a value into an index for constants or relationship slots. The result is -1 when the
// enumeration does not resolve or does not accept the sub-handle, so callers must test for a
// negative index before using it.
int gcEntityTemplate::EntryIndex(const cEnumerationValue& value)
{
    const cEnumeration* enumeration = value.Get();
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    // A zero sub-handle is refused before IsValid is asked, so it can never come out as an entry
    // index.
    if (!enumeration || static_cast<uint32_t>(sub) == 0 || !enumeration->IsValid(sub, 0))
        return -1;
    return sub.GetIndex();
}

// Compares handles without resolving them, so a set can be found even if its enumeration is not
// available. With duplicates the first one wins.
int gcEntityTemplate::FindSet(const cArray<cHandleT<cEnumeration>>& sets, cHandleT<cEnumeration> enumeration)
{
    for (int i = 0; i < sets.GetSize(); ++i)
        if (sets[i] == enumeration)
            return i;
    return -1;
}

int gcEntityTemplate::FindSet(const cBaseArrayT<gcFloatSet>& sets, cHandleT<cEnumeration> enumeration)
{
    // Null elements are passed over but still count towards the index: in a list of null and A,
    // the set A is found at 1.
    for (int i = 0; i < sets.GetSize(); ++i)
        if (const gcFloatSet* set = sets[i]; set && set->GetEnumeration() == enumeration)
            return i;
    return -1;
}

bool gcEntityTemplate::HasCategory(const cEnumerationValue& value) const
{
    // Without this test an empty value could match an equally empty stored category.
    if (EntryIndex(value) < 0)
        return false;
    for (int i = 0; i < m_categories.GetSize(); ++i)
        if (m_categories[i] == value)
            return true;
    return false;
}

bool gcEntityTemplate::HasConstants(cHandleT<cEnumeration> enumeration) const
{
    // Tells only that a set exists for the enumeration; GetConstant can still return 0 for an
    // entry that the set does not cover.
    return FindSet(m_constantSets, enumeration) >= 0;
}

float gcEntityTemplate::GetConstant(const cEnumerationValue& value) const
{
    const int set = FindSet(m_constantSets, value.GetOwnerHandle());
    // The value is resolved only after its set was found, so one test on entry covers both kinds
    // of miss. A returned 0 cannot be told from a stored 0.
    const int entry = set >= 0 ? EntryIndex(value) : -1;
    if (entry < 0)
        return 0.0f;
    // Not null here, since FindSet passes over null elements.
    const gcFloatSet* constants = m_constantSets[set];
    // The set may hold fewer floats than the enumeration has entries: entry 5 in a set of 4 gives
    // 0.
    return entry < constants->GetSize() ? constants->Get(entry) : 0.0f;
}

int gcEntityTemplate::FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const
{
    return FindSet(m_relationshipSets, enumeration);
}

// Both outputs are written on every call and must not be null. The set may be found while the
// entry is -1; GetRelationship takes such a pair and returns null for it.
void gcEntityTemplate::FindRelationshipSet(const cEnumerationValue& value, bool, int* set, int* entry) const
{
    *set = FindRelationshipSetIndex(value.GetOwnerHandle());
    *entry = *set >= 0 ? EntryIndex(value) : -1;
}

cObject* gcEntityTemplate::GetRelationship(int set, int entry) const
{
    // The bound is the table and not m_relationshipSets, because a template without the default
    // relationships flag has sets but no rows.
    if (set < 0 || entry < 0 || set >= m_defaultRelationships.GetSize())
        return nullptr;
    const cArray<cHandle>& slots = m_defaultRelationships[set];
    return entry < slots.GetSize() ? slots[entry].Get() : nullptr;
}

// Fills out from the first slot on and returns how many were written, not how many exist: max 2
// with 5 slots gives 2. Entries can be null where a slot does not resolve, and they are counted as
// well.
int gcEntityTemplate::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const int set = FindRelationshipSetIndex(enumeration);
    if (set < 0 || set >= m_defaultRelationships.GetSize())
        return 0;
    const cArray<cHandle>& slots = m_defaultRelationships[set];
    const int count = max < slots.GetSize() ? max : slots.GetSize();
    for (int i = 0; i < count; ++i)
        out[i] = slots[i].Get();
    // A negative max makes count negative; the loop then does not run and the result is brought up
    // to 0.
    return count > 0 ? count : 0;
}

gcEntity* gcEntityTemplate::CreateDynamicInstance(const cGUID& guid,
                                                  const cHandlePairT<gcStateMachine, cSubHandleT<gcState>>& initialState,
                                                  int clientId, cHandleT<gcEntity> creator) const
{
    // No entity is spawned while the active table is full.
    if (gcEntity::s_nActiveEntities >= gcEntity::kMaxActiveEntities)
        return nullptr;
    // The entity's constructor and the template handle passed to OnSpawned take a non-const
    // template, hence the cast.
    gcEntityTemplate* self = const_cast<gcEntityTemplate*>(this);
    // The entity is built in the pool handed in by gcMakeDynamicInstance, at an address aligned to
    // 16 bytes.
    auto make = [self](cMemPool* pool) { return new (std::align_val_t(16), pool) gcEntity(self); };
    auto start = [&](gcEntity* entity, cMemPool* pool) {
        cGUID id = guid;
        // A valid GUID from the caller is kept; otherwise one is drawn here.
        if (!id.IsValid())
        {
            // The first word drawn becomes the second word of the GUID.
            const uint32_t second = cRand();
            // The order of the two draws decides the result: drawing 7 and then 9 gives cGUID(9,
            // 7).
            const uint32_t first = cRand();
            id = cGUID(first, second);
        }
        // The GUID is set before cManager::Add, so the entity is registered under its final
        // identity.
        entity->SetGUID(id);
        // A creator that no longer resolves is stored as an empty handle, not as a stale one.
        entity->SetOriginator(creator.Get() ? creator : cHandleT<gcEntity>());
        // When the manager refuses the entity, start reports false and OnSpawned is not called.
        if (!cManager::Add(entity))
            return false;
        entity->OnSpawned(cHandleT<gcEntityTemplate>(self), pool, true, initialState, clientId);
        return true;
    };
    // The template's memory size is passed along with the two callbacks, which capture locals by
    // reference and so must not be kept beyond this call.
    return gcMakeDynamicInstance<gcEntity>(m_nInstanceMemorySize, make, start);
}
