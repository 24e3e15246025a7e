/*
 * Loads, resets, copies and searches the stored description of a user interface and makes live
 * instances from it. Read fills the tables and the widget tree and ends in Reset, which fits the
 * tables to the enumerations they depend on. Widgets are found through a table indexed by the low
 * 16 bits of their sub-handle; AddWidget, RemoveWidget and FindWidget keep and use it.
 * CreateDynamicInstance builds an instance, registers it and resets it last.
 */
#include "game/ui/gcUITemplate.h"

#include "core/cManager.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "game/runtime/gcDynamicInstance.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcStateMachine.h"
#include "game/ui/gcUIProperty.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidget.h"

C_REFLECTED_TYPE(gcUITemplate, "UI Template", 0xB48D79DF, &gcUITemplate::New, "UITemplates", "ui", 5)

namespace
{
// The fewest bytes a stored reference takes.
constexpr unsigned kStoredHandleSize = 4;
// How many random GUIDs a new instance may draw before it keeps one whose
// key is taken.
constexpr int kGUIDDraws = 16;
} // namespace

gcUITemplate::gcUITemplate(cBase* owner) : cObject(owner), m_root(this)
{
    m_root.SetTemplate(this);
    m_root.SetName("Main");
    // The fixed sub-handle keeps the root out of the table: AddWidget returns early for it and
    // FindWidget answers it directly.
    m_root.SetSubHandle(kRootWidget);
}

// The members go in the reverse of their order: the widget tree first (its
// nodes leave the table, which is still there), then the tables, properties,
// sets and handlers.
gcUITemplate::~gcUITemplate() = default;

uint32_t gcUITemplate::MakeSubHandle(int index, unsigned random)
{
    // Setting the lowest serial bit keeps the result from being 0, which AddWidget takes to mean a
    // new node. Index 5 with random 0x1234 gives serial 0x1235 and sub-handle 0x12350005.
    const uint32_t serial = (random & 0x7FFFu) | 1u;
    const uint32_t value = static_cast<uint32_t>(index) | (serial << 16);
    return value == kRootWidget ? (static_cast<uint32_t>(index) | (0x7FFDu << 16)) : value;
}

void gcUITemplate::SetStateMachine(const gcStateMachine* machine)
{
    m_stateMachine = cHandleT<gcStateMachine>(machine);
}

template <class Handle>
bool gcUITemplate::ReadHandles(cReadBlock& block, cMemPool* pool, cArray<Handle>& out)
{
    int count = 0;
    if (!block.Read(count))
        return false;
    if (count <= 0)
    {
        out.RemoveAll();
        return true;
    }
    // Checked before the array grows, so a damaged count cannot ask for a huge allocation: 1000
    // references need at least 4000 bytes in the block.
    if (!block.CanHold(static_cast<uint64_t>(count), kStoredHandleSize))
        return false;
    out.SetSize(count);
    // A size other than the one asked for means the array could not grow; writing the entries
    // would then run past its end.
    if (out.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        out[i].Empty();
        if (!out[i].Read(block, pool))
            return false;
    }
    return true;
}

bool gcUITemplate::ReadDefaultRelationships(cReadBlock& block, cMemPool* pool)
{
    int rows = 0;
    if (!block.Read(rows))
        return false;
    if (rows <= 0)
    {
        m_defaultRelationships.RemoveAll();
        return true;
    }
    // Every row takes at least its count.
    if (!block.CanHold(static_cast<uint64_t>(rows), 4))
        return false;
    m_defaultRelationships.SetSize(rows);
    if (m_defaultRelationships.GetSize() != rows)
        return false;
    for (int i = 0; i < rows; ++i)
        if (!ReadHandles(block, pool, m_defaultRelationships[i]))
            return false;
    return true;
}

bool gcUITemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    if (!block.IsVersionKnown(kNewestVersion) || !cObject::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const unsigned version = block.GetVersion();
    // Skipping moves the file past the block, so whatever follows can still be read. Members read
    // before the failure keep their new values.
    auto fail = [&block] {
        block.Skip();
        return false;
    };
    if (!block.Read(m_nFlags) || !block.Read(m_nInstanceMemorySize))
        return fail();
    if (version >= 3)
    {
        m_stateMachine.Empty();
        if (!m_stateMachine.Read(block, pool))
            return fail();
    }
    else
    {
        m_stateMachine.Empty();
        // Older blocks still store a reference here. It has to be consumed, or the handlers after
        // it would be read from the wrong place.
        cHandle dropped;
        if (!dropped.SkipRead(block, pool))
            return fail();
    }
    if (!m_handlers.Read(block) || !m_variableSets.Read(block) || !ReadHandles(block, pool, m_relationshipSets) ||
        !ReadDefaultRelationships(block, pool))
        return fail();
    if (version >= 2 && !ReadHandles(block, pool, m_timeSinceSets))
        return fail();
    if (version >= 4 && !ReadHandles(block, pool, m_timerSets))
        return fail();
    if (!m_properties.Read(block))
        return fail();
    int count = 0;
    // The limit follows from the 16-bit index in a sub-handle. A count of zero or less passes and
    // leaves the table empty.
    if (!block.Read(count) || count > kMaxWidgets)
        return fail();
    m_widgets.RemoveAll();
    if (count > 0)
    {
        // Sized before the tree is read, so a node that AddWidget enters with a stored index below
        // count finds its slot without growing the table.
        m_widgets.SetSize(count, nullptr);
        if (m_widgets.GetSize() != count)
            return fail();
    }
    {
        gcUIWidget::gcTreeRead tree;
        // A root block that fails without damage being marked is accepted, and the template keeps
        // what was read. Marks set by nodes, as in gcUISprite::Read, make the whole read fail.
        if (!m_root.Read(file, pool) && tree.IsDamaged())
            return fail();
    }
    Reset(pool, false);
    return true;
}

void gcUITemplate::Reset(cMemPool* pool, bool)
{
    m_variableSets.Reset(pool);
    if (m_nFlags & kFlagDefaultRelationships)
    {
        m_defaultRelationships.SetSize(m_relationshipSets.GetSize());
        // The smaller of the two sizes is used, so a table that could not grow is not indexed past
        // its end.
        const int rows = m_defaultRelationships.GetSize() < m_relationshipSets.GetSize()
                             ? m_defaultRelationships.GetSize()
                             : m_relationshipSets.GetSize();
        for (int i = 0; i < rows; ++i)
        {
            const cEnumeration* enumeration = m_relationshipSets[i].Get();
            // Stored references are kept and new places start empty: 3 stored for an enumeration
            // of 5 values gives two empty handles at the end. A row whose enumeration is absent or
            // failed to load keeps the length it was read with.
            if (enumeration && !enumeration->DidLoadFail())
                m_defaultRelationships[i].SetSize(enumeration->GetSize(), cHandle());
        }
    }
    else
    {
        m_defaultRelationships.RemoveAll();
    }
    m_properties.Reset(pool);
    m_root.Reset(pool, true);
    // Only the tail is trimmed: entries a, null, b, null, null shrink to three. The inner gap has
    // to stay, because moving b would break its sub-handle.
    int used = m_widgets.GetSize();
    while (used > 0 && !m_widgets[used - 1])
        --used;
    m_widgets.SetSize(used, nullptr);
}

void gcUITemplate::AddWidget(gcUIWidget* widget)
{
    if (!widget)
        return;
    widget->SetTemplate(this);
    const uint32_t subHandle = widget->GetSubHandle();
    if (subHandle == kRootWidget)
        return;
    // A stored sub-handle fixes the slot. With 0x12350005 the index is 5, so a table of 3 entries
    // grows to 6, the new ones null.
    if (subHandle != 0)
    {
        const int index = static_cast<int>(subHandle & 0xFFFFu);
        if (index >= m_widgets.GetSize())
            m_widgets.SetSize(index + 1, nullptr);
        // Tested again because growing can fail; the node then stays out of the table.
        if (index < m_widgets.GetSize())
            m_widgets[index] = widget;
        return;
    }
    int index = 0;
    const int count = m_widgets.GetSize();
    // Gaps left by RemoveWidget are filled first. The new serial makes an old sub-handle for the
    // same index fail in FindWidget, unless the same serial happens to be drawn.
    while (index < count && m_widgets[index])
        ++index;
    if (index == count)
    {
        // A full table leaves the node out (its index would not fit 16 bits).
        if (count >= kMaxWidgets)
            return;
        m_widgets.SetSize(count + 1, nullptr);
        // The sub-handle is assigned after this test, so a node that got no slot keeps 0 and can
        // be entered later.
        if (m_widgets.GetSize() != count + 1)
            return;
    }
    m_widgets[index] = widget;
    widget->SetSubHandle(MakeSubHandle(index, cIRand()));
}

void gcUITemplate::RemoveWidget(const gcUIWidget* widget)
{
    if (!widget)
        return;
    const int index = static_cast<int>(widget->GetSubHandle() & 0xFFFFu);
    // A node that was never entered has sub-handle 0 and so points at index 0; comparing the
    // pointers keeps it from emptying another node's slot.
    if (widget->GetSubHandle() != kRootWidget && index < m_widgets.GetSize() && m_widgets[index] == widget)
        m_widgets[index] = nullptr;
}

gcUIWidget* gcUITemplate::FindWidget(uint32_t subHandle) const
{
    if (subHandle == kRootWidget)
        return const_cast<gcUIGroup*>(&m_root);
    if (subHandle == 0)
        return nullptr;
    const int slot = static_cast<int>(subHandle & 0xFFFFu);
    gcUIWidget* widget = slot < m_widgets.GetSize() ? m_widgets[slot] : nullptr;
    // The whole value is compared, serial included. If slot 5 now holds 0x22210005, a lookup of
    // 0x12350005 gives null instead of the newer node.
    return widget && widget->GetSubHandle() == subHandle ? widget : nullptr;
}

int gcUITemplate::FindRelationshipSetIndex(cHandleT<cEnumeration> enumeration) const
{
    for (int i = 0; i < m_relationshipSets.GetSize(); ++i)
        if (m_relationshipSets[i] == enumeration)
            return i;
    return -1;
}

int gcUITemplate::GetRelationshipCount(int set) const
{
    return set >= 0 && set < m_defaultRelationships.GetSize() ? m_defaultRelationships[set].GetSize() : 0;
}

cObject* gcUITemplate::GetRelationship(int set, int entry) const
{
    // Also covers a set outside the table, for which the count is 0.
    if (entry < 0 || entry >= GetRelationshipCount(set))
        return nullptr;
    return m_defaultRelationships[set][entry].Get();
}

gcUIProperty* gcUITemplate::FindProperty(const cEnumerationValue& key) const
{
    for (int i = 0; i < m_properties.GetSize(); ++i)
        if (gcUIProperty* property = m_properties[i])
            if (property->GetKey() == key)
                return property;
    return nullptr;
}

bool gcUITemplate::HasUpdate(int message) const
{
    const cEnumerationValue value =
        gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(message));
    // A state machine counts whatever messages it handles, so its mere presence is enough for the
    // update to be sent.
    return gcUIWidget::HasLiveHandler(m_handlers, value) || m_stateMachine.Get() != nullptr;
}

bool gcUITemplate::HasUpdateFocused() const
{
    return HasUpdate(gcStateMessages::kUpdateFocused);
}

bool gcUITemplate::HasUpdateAppearance() const
{
    return HasUpdate(gcStateMessages::kUpdateAppearance);
}

const cType* gcUITemplate::GetInstanceType() const
{
    return gcUITemplateInstance::Type();
}

cGUID gcUITemplate::DrawInstanceGUID(unsigned (*random)())
{
    cGUID guid;
    for (int i = 0; i < kGUIDDraws; ++i)
    {
        const unsigned high = random();
        const unsigned low = random();
        guid = cGUID(high, low);
        // Two equal halves, such as 7 and 7, cancel to 0 and are drawn again, as is a GUID whose
        // key is already in use.
        if ((high ^ low) != 0 && !cManager::Find(cObjectKey(guid)))
            break;
    }
    return guid;
}

gcUITemplateInstance* gcUITemplate::CreateDynamicInstance(const cGUID& guid) const
{
    const cType* type = GetInstanceType();
    if (!type)
        return nullptr;
    auto make = [&](cMemPool* pool) -> gcUITemplateInstance* {
        cBase* made = type->New(pool, const_cast<gcUITemplate*>(this));
        // The type comes from a virtual method, so the object is checked before the cast; one of
        // the wrong kind is deleted and reported as null.
        if (made && !made->IsA(gcUITemplateInstance::Type()))
        {
            delete made;
            made = nullptr;
        }
        return static_cast<gcUITemplateInstance*>(made);
    };
    auto start = [&](gcUITemplateInstance* instance, cMemPool* pool) {
        // Set before the instance is added, because the manager registers it under this GUID.
        instance->SetGUID(guid.IsValid() ? guid : DrawInstanceGUID(&cIRand));
        if (!cManager::Add(instance))
            return false;
        instance->SetTemplate(this);
        instance->GenerateName(GetName());
        instance->SetMemorySize(m_nInstanceMemorySize);
        instance->AddFlags(kFlagLoaded);
        // Comes last, as the reset takes the declarations from the template set above.
        instance->Reset(pool, true);
        return true;
    };
    return gcMakeDynamicInstance<gcUITemplateInstance>(m_nInstanceMemorySize, make, start);
}

void gcUITemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // Names this template as the holder of the reference in each visit below.
    auto visit = [&](cBase* item) { cObject::VisitReference(item, mark, this, callback, user, pass); };
    visit(m_stateMachine.Get());
    for (int i = 0; i < m_handlers.GetSize(); ++i)
        visit(m_handlers[i]);
    visit(&m_root);
    for (int i = 0; i < m_variableSets.GetSize(); ++i)
        visit(m_variableSets[i]);
    for (int i = 0; i < m_relationshipSets.GetSize(); ++i)
        visit(m_relationshipSets[i].Get());
    for (int i = 0; i < m_defaultRelationships.GetSize(); ++i)
        for (int k = 0; k < m_defaultRelationships[i].GetSize(); ++k)
            visit(m_defaultRelationships[i][k].Get());
    for (int i = 0; i < m_timeSinceSets.GetSize(); ++i)
        visit(m_timeSinceSets[i].Get());
    for (int i = 0; i < m_timerSets.GetSize(); ++i)
        visit(m_timerSets[i].Get());
    for (int i = 0; i < m_properties.GetSize(); ++i)
        visit(m_properties[i]);
}

void gcUITemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUITemplate::Type()))
        return;
    const gcUITemplate& other = *static_cast<const gcUITemplate*>(source);
    cObject::operator=(other);
    m_nFlags = other.m_nFlags;
    m_nInstanceMemorySize = other.m_nInstanceMemorySize;
    m_stateMachine = other.m_stateMachine;
    m_handlers = other.m_handlers;
    m_variableSets = other.m_variableSets;
    m_relationshipSets = other.m_relationshipSets;
    m_defaultRelationships = other.m_defaultRelationships;
    m_timeSinceSets = other.m_timeSinceSets;
    m_timerSets = other.m_timerSets;
    m_properties = other.m_properties;
    m_widgets.RemoveAll();
    // The table is cleared and sized before the tree is copied. The copies keep the source's
    // sub-handles and so belong at the same indexes; clearing it afterwards would lose their
    // entries.
    m_widgets.SetSize(other.m_widgets.GetSize(), nullptr);
    m_root.AssignCopy(&other.m_root);
}
