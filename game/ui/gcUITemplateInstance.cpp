/*
 * Keeps the live state of one UI template: a widget tree under an embedded root, a table that
 * finds widgets by sub-handle, and rows of variables, counters, timers and relationships shaped
 * after the template's sets. Reset gives the rows their shape from the template, and the lookups
 * then turn an enumeration value into a set and entry index, check it against the rows and read or
 * write there. Messages go through Send, to the state machine when there is one and otherwise to
 * the template's own handlers; UpdateAppearance uses the same path for timers that run out.
 * Nothing that leaves the tree is freed at once: it waits on lists headed by s_pFirstPending until
 * FreeAllDestroyed runs.
 */
#include "game/ui/gcUITemplateInstance.h"

#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcStateMachine.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "game/save/gcFloatSet.h"

C_REFLECTED_TYPE(gcUITemplateInstance, "UI Template Instance", 0x7ABC85D2, &gcUITemplateInstance::New, nullptr,
                 nullptr, 0)

gcUITemplateInstance* gcUITemplateInstance::s_pFirstPending = nullptr;

namespace
{
// The subtree forgets its template instance (which is going): its widgets
// then leave no table and tell no dialog as they go.
void ForgetInstance(gcUIWidgetInstance* widget)
{
    widget->SetTemplateInstance(nullptr);
    gcUIWidgetInstance* first = widget->GetFirstChild();
    // Siblings form a ring, so the last child's next sibling is the first one again; reaching it
    // ends the walk.
    for (gcUIWidgetInstance* c = first; c;)
    {
        ForgetInstance(c);
        c = c->GetNextSibling() != first ? c->GetNextSibling() : nullptr;
    }
}
} // namespace

gcUITemplateInstance::gcUITemplateInstance(cBase* owner) : cObject(owner), m_root(this)
{
}

// The members go in the reverse of their order: the state, the tables, then
// the root with the tree, then the widget table. The tree forgets the
// instance first: its widgets go with it, and neither the table nor the
// enclosing instances (which may have gone before) hear of each.
gcUITemplateInstance::~gcUITemplateInstance()
{
    // Also takes this instance off the static pending list, which would otherwise keep a pointer
    // to freed memory.
    FreeDestroyed();
    ForgetInstance(&m_root);
}

void gcUITemplateInstance::SetTemplateFlag(int flags, bool on)
{
    // Bits outside flags keep their value: clearing 0x4 in a word of 0x5 leaves 0x1.
    if (on)
        m_nFlags |= static_cast<uint32_t>(flags);
    else
        m_nFlags &= ~static_cast<uint32_t>(flags);
}

void gcUITemplateInstance::SetTemplate(const gcUITemplate* source)
{
    // Only the handle changes. The rows and the widget table keep their former shape until the
    // next Reset, so an index found through the new template can lie outside them.
    m_template = cHandleT<gcUITemplate>(source);
}

void gcUITemplateInstance::SizeCounters(cArray<cArray<cTimeValue>>& rows, const cArray<cHandleT<cEnumeration>>& sets)
{
    rows.SetSize(sets.GetSize());
    // The smaller size bounds the loop, so neither array is indexed past its end should rows come
    // out shorter than asked.
    const int count = rows.GetSize() < sets.GetSize() ? rows.GetSize() : sets.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const cEnumeration* enumeration = sets[i].Get();
        cArray<cTimeValue>& row = rows[i];
        row.SetSize(enumeration ? enumeration->GetSize() : 0, cTimeValue(0));
        // Zeroes the whole row, so values from before a reset do not survive where the row already
        // existed.
        for (int j = 0; j < row.GetSize(); ++j)
            row[j] = 0;
    }
}

// Order matters here: the flags, rows and widget table take the template's shape first, then the
// state machine starts, and the root resets its tree last. Without a template, machine stays a
// null handle and the root has no node, so the same closing steps run on an empty instance.
void gcUITemplateInstance::Reset(cMemPool* pool, bool full)
{
    if (!AllowReset())
        return;
    // full decides only about the base class; the root below is reset fully either way.
    if (full)
        cObject::Reset(pool, full);
    const gcUITemplate* source = m_template.Get();
    cHandleT<gcStateMachine> machine;
    if (source)
    {
        // A plain assignment, so flags from before the reset are dropped. A template that handles
        // only update appearance ends with 0x1 | 0x4 = 0x5.
        m_nFlags = kFlagNeedsInitialUpdate;
        SetTemplateFlag(kFlagUpdateFocused, source->HasUpdateFocused());
        SetTemplateFlag(kFlagUpdateAppearance, source->HasUpdateAppearance());

        const cBaseArrayT<gcFloatSet>& variableSets = source->GetVariableSets();
        m_variables.SetSize(variableSets.GetSize());
        for (int i = 0; i < m_variables.GetSize() && i < variableSets.GetSize(); ++i)
        {
            const gcFloatSet* set = variableSets[i];
            cArray<float>& row = m_variables[i];
            // A null set gives an empty row, which also keeps the loop below from reaching through
            // the null pointer.
            row.SetSize(set ? set->GetSize() : 0, 0.0f);
            for (int j = 0; j < row.GetSize(); ++j)
                row[j] = set->Get(j);
        }

        // When the template failed to load, the relationship rows are left as they were.
        if (!source->DidLoadFail())
        {
            const cArray<cHandleT<cEnumeration>>& sets = source->GetRelationshipSets();
            m_relationships.SetSize(sets.GetSize());
            for (int i = 0; i < m_relationships.GetSize() && i < sets.GetSize(); ++i)
            {
                const cEnumeration* enumeration = sets[i].Get();
                // An enumeration that cannot be used leaves its row alone; GetRelationship answers
                // from the template for entries beyond the row.
                if (!enumeration || enumeration->DidLoadFail())
                    continue;
                cArray<cHandle>& row = m_relationships[i];
                row.SetSize(enumeration->GetSize(), cHandle());
                // A reference equal to the default is emptied, so that GetRelationship falls
                // through to the template and follows its default from then on.
                for (int j = 0; j < row.GetSize(); ++j)
                    if (row[j].Get() == source->GetRelationship(i, j))
                        row[j].Empty();
            }
        }

        SizeCounters(m_timeSince, source->GetTimeSinceSets());
        SizeCounters(m_timers, source->GetTimerSets());
        m_root.SetNode(source->GetRootWidget());
        m_widgets.SetSize(source->GetWidgets().GetSize(), nullptr);
        machine = source->GetStateMachine();
    }
    else
    {
        m_nFlags = 0;
        m_variables.RemoveAll();
        m_relationships.RemoveAll();
        m_timeSince.RemoveAll();
        m_timers.RemoveAll();
        m_widgets.RemoveAll();
        m_root.SetNode(nullptr);
    }
    m_state.Reset(machine, gcStatePair());
    // The root learns its instance and dialog before its own Reset, which comes last so that the
    // tree is dealt with once the tables have their new size.
    m_root.SetTemplateInstance(this);
    m_root.SetDialog(m_root.GetContainingDialog());
    m_root.Reset(pool, true);
}

void gcUITemplateInstance::AssignCopy(const cBase* source)
{
    // Copying onto itself must stop here: RemoveAll below would empty the very table whose size is
    // read next.
    if (!source || source == this || !source->IsA(gcUITemplateInstance::Type()))
        return;
    const gcUITemplateInstance& other = *static_cast<const gcUITemplateInstance*>(source);
    // The pending links and the list of destroyed widgets are not copied. They record this
    // object's own place in the lists, and sharing them would free widgets twice or break the
    // chain.
    cObject::operator=(other);
    m_nFlags = other.m_nFlags;
    m_template = other.m_template;
    // The widgets belong to the source: the copy's table has their places
    // but no widgets until a reset builds its own tree.
    m_widgets.RemoveAll();
    m_widgets.SetSize(other.m_widgets.GetSize(), nullptr);
    m_root = other.m_root;
    // Follows the assignment of the root, so that the root names this instance whatever the
    // assignment carried over.
    m_root.SetTemplateInstance(this);
    m_variables = other.m_variables;
    m_timeSince = other.m_timeSince;
    m_timers = other.m_timers;
    m_relationships = other.m_relationships;
    m_state = other.m_state;
}

// Widgets.

gcUIWidgetInstance* gcUITemplateInstance::GetWidget(uint32_t subHandle) const
{
    if (subHandle == 0)
        return nullptr;
    // The root must be handled before the index is taken: it has no table entry, and the low 16
    // bits of 0x7FFFFFFF would point at entry 65535.
    if (subHandle == gcUITemplate::kRootWidget)
        return const_cast<gcUIGroupInstance*>(&m_root);
    const int index = static_cast<int>(subHandle & 0xFFFFu);
    gcUIWidgetInstance* widget = index < m_widgets.GetSize() ? m_widgets[index] : nullptr;
    // The low half only picks the entry; the whole value must match. For 0x00020005 entry 5 is
    // looked up, and a widget there that carries 0x00010005 gives null, so an outdated sub-handle
    // does not find a newer widget.
    return widget && widget->GetSubHandle() == subHandle ? widget : nullptr;
}

void gcUITemplateInstance::EnterWidget(gcUIWidgetInstance* widget)
{
    const uint32_t subHandle = widget->GetSubHandle();
    // Without this return the root's sub-handle would grow the table to 65536 entries.
    if (subHandle == gcUITemplate::kRootWidget)
        return;
    const int index = static_cast<int>(subHandle & 0xFFFFu);
    // Index 7 in a table of 3 grows it to 8, with null in the places between.
    if (index >= m_widgets.GetSize())
        m_widgets.SetSize(index + 1, nullptr);
    if (index < m_widgets.GetSize())
        m_widgets[index] = widget;
}

void gcUITemplateInstance::RemoveWidget(const gcUIWidgetInstance* widget)
{
    const int index = static_cast<int>(widget->GetSubHandle() & 0xFFFFu);
    // Comparing the pointer matters when another widget has since been entered at the same index:
    // the one leaving late must not clear its successor's entry.
    if (index < m_widgets.GetSize() && m_widgets[index] == widget)
        m_widgets[index] = nullptr;
}

void gcUITemplateInstance::DeleteAfterDrawing()
{
    // Without an owner, changes of its widgets are no longer passed outward by OnWidgetChanged.
    SetOwner(nullptr);
    m_root.SetOwner(this);
    m_bDeleteWhole = true;
    // FreeAfterDrawing may have linked the instance already. Linking it a second time while it
    // heads the list would make it its own successor, and the walk would not end.
    if (!m_bPending)
    {
        m_bPending = true;
        m_pNextPending = s_pFirstPending;
        s_pFirstPending = this;
    }
}

void gcUITemplateInstance::FreeAfterDrawing(gcUIWidgetInstance* widget)
{
    // The link lives in the widget itself, so a widget may be queued only once and must already be
    // out of the tree, or it would be deleted twice.
    widget->m_destroyedNext = m_pDestroyed;
    m_pDestroyed = widget;
    if (!m_bPending)
    {
        m_bPending = true;
        m_pNextPending = s_pFirstPending;
        s_pFirstPending = this;
    }
}

void gcUITemplateInstance::FreeDestroyed()
{
    // The head is read again each round and moved on before the delete, so the link is not read
    // from freed memory and a widget queued meanwhile is freed too.
    while (gcUIWidgetInstance* widget = m_pDestroyed)
    {
        m_pDestroyed = widget->m_destroyedNext;
        delete widget;
    }
    if (!m_bPending)
        return;
    // Walking the address of each link rather than the instances lets the head and a middle
    // element be unlinked by the same assignment.
    for (gcUITemplateInstance** link = &s_pFirstPending; *link; link = &(*link)->m_pNextPending)
    {
        if (*link == this)
        {
            *link = m_pNextPending;
            break;
        }
    }
    m_pNextPending = nullptr;
    // Allows the instance to be linked again when a later update drops more widgets.
    m_bPending = false;
}

void gcUITemplateInstance::FreeAllDestroyed()
{
    // Each step takes the instance at link off the list (deleting one that
    // was given up whole). One given up whole while a delivery on its state
    // still runs waits for a later call.
    gcUITemplateInstance** link = &s_pFirstPending;
    // FreeDestroyed unlinks the instance, and delete does so through the destructor, so link then
    // already shows the next one. Only a busy instance stays, and link steps over it; its own
    // destroyed widgets wait along with it.
    while (gcUITemplateInstance* instance = *link)
    {
        if (!instance->m_bDeleteWhole)
            instance->FreeDestroyed();
        else if (!instance->m_state.IsBusy())
            delete instance;
        else
            link = &instance->m_pNextPending;
    }
}

gcUIDialogInstance* gcUITemplateInstance::GetDialog() const
{
    if (IsA(gcUIDialogInstance::Type()))
        return static_cast<gcUIDialogInstance*>(const_cast<gcUITemplateInstance*>(this));
    cBase* owner = GetOwner();
    // An embedded instance asks its template widget, so the answer is whatever dialog that widget
    // belongs to.
    if (owner && owner->IsA(gcUITemplateWidgetInstance::Type()))
        return static_cast<gcUIWidgetInstance*>(owner)->GetDialog();
    return nullptr;
}

// Variables, counters, timers.

void gcUITemplateInstance::FindVariable(const cEnumerationValue& value, bool, int* set, int* entry) const
{
    // The two results are separate: when set 2 matches but the value's entry does not resolve, the
    // caller gets 2 and -1. Either output pointer may be null.
    int foundSet = -1;
    int foundEntry = -1;
    if (const gcUITemplate* source = m_template.Get())
    {
        const cBaseArrayT<gcFloatSet>& sets = source->GetVariableSets();
        for (int i = 0; i < sets.GetSize() && foundSet < 0; ++i)
            if (sets[i] && sets[i]->GetEnumeration() == value.GetOwnerHandle())
                foundSet = i;
        if (foundSet >= 0 && value.GetSubObject(0))
            foundEntry = value.GetSubHandle().GetIndex();
    }
    if (set)
        *set = foundSet;
    if (entry)
        *entry = foundEntry;
}

bool gcUITemplateInstance::FindSlot(const cArray<cHandleT<cEnumeration>>& sets, const cEnumerationValue& value,
                                    int* set, int* entry) const
{
    *set = -1;
    for (int i = 0; i < sets.GetSize() && *set < 0; ++i)
        if (sets[i] == value.GetOwnerHandle())
            *set = i;
    const cEnumeration* enumeration = value.Get();
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    // set may already hold a found index when this fails, and entry is not written, so callers
    // must go by the result alone.
    if (*set < 0 || !enumeration || static_cast<uint32_t>(sub) == 0 || !enumeration->IsValid(sub, 0))
        return false;
    *entry = sub.GetIndex();
    return true;
}

namespace
{
// The counter at [set][entry] of rows; null outside them.
cTimeValue* Slot(cArray<cArray<cTimeValue>>& rows, int set, int entry)
{
    // Needed because the indexes come from the current template while the rows have the shape of
    // the last Reset or copy.
    if (set < 0 || set >= rows.GetSize() || entry < 0 || entry >= rows[set].GetSize())
        return nullptr;
    return &rows[set][entry];
}
} // namespace

cTimeValue gcUITemplateInstance::GetTimeSince(const cEnumerationValue& value) const
{
    const gcUITemplate* source = m_template.Get();
    int set = -1, entry = -1;
    if (!source || !FindSlot(source->GetTimeSinceSets(), value, &set, &entry))
        return 0;
    // The cast only lets the shared helper be used; the counter is read, not changed.
    const cTimeValue* slot = Slot(const_cast<cArray<cArray<cTimeValue>>&>(m_timeSince), set, entry);
    return slot ? *slot : cTimeValue(0);
}

void gcUITemplateInstance::SetTimeSince(const cEnumerationValue& value, cTimeValue time)
{
    const gcUITemplate* source = m_template.Get();
    int set = -1, entry = -1;
    if (!source || !FindSlot(source->GetTimeSinceSets(), value, &set, &entry))
        return;
    // The counter goes on from this value: set to 0, it reads 33 after appearance steps of 16 and
    // 17.
    if (cTimeValue* slot = Slot(m_timeSince, set, entry))
        *slot = time;
}

cTimeValue gcUITemplateInstance::GetTimer(const cEnumerationValue& value) const
{
    const gcUITemplate* source = m_template.Get();
    int set = -1, entry = -1;
    if (!source || !FindSlot(source->GetTimerSets(), value, &set, &entry))
        return 0;
    const cTimeValue* slot = Slot(const_cast<cArray<cArray<cTimeValue>>&>(m_timers), set, entry);
    return slot ? *slot : cTimeValue(0);
}

void gcUITemplateInstance::SetTimer(const cEnumerationValue& value, cTimeValue time)
{
    const gcUITemplate* source = m_template.Get();
    int set = -1, entry = -1;
    if (!source || !FindSlot(source->GetTimerSets(), value, &set, &entry))
        return;
    // A positive time starts the timer. Storing 0 stops it without a message, since
    // UpdateAppearance passes over timers that are not above zero.
    if (cTimeValue* slot = Slot(m_timers, set, entry))
        *slot = time;
}

// Relationships.

cObject* gcUITemplateInstance::GetRelationship(int set, int entry) const
{
    if (set < 0 || entry < 0)
        return nullptr;
    // An own reference counts only while it resolves. One that is empty, or whose object is gone,
    // gives the template's default, so storing null here restores the default rather than hiding
    // it.
    if (set < m_relationships.GetSize() && entry < m_relationships[set].GetSize())
        if (cObject* own = m_relationships[set][entry].Get())
            return own;
    const gcUITemplate* source = m_template.Get();
    return source ? source->GetRelationship(set, entry) : nullptr;
}

cObject* gcUITemplateInstance::GetRelationship(const cEnumerationValue& value, bool) const
{
    const gcUITemplate* source = m_template.Get();
    if (!source || !value.GetSubObject(0))
        return nullptr;
    const int set = source->FindRelationshipSetIndex(value.GetOwnerHandle());
    return set < 0 ? nullptr : GetRelationship(set, value.GetSubHandle().GetIndex());
}

int gcUITemplateInstance::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcUITemplate* source = m_template.Get();
    const int set = source ? source->FindRelationshipSetIndex(enumeration) : -1;
    if (set < 0 || !out)
        return 0;
    const int length = set < m_relationships.GetSize() ? m_relationships[set].GetSize() : 0;
    // Bounded by this instance's own row, not by the enumeration: with a row of 3, a max of 8
    // writes 3 and a max of -1 writes none. Slots without an object are written as null and still
    // counted.
    const int count = max < length ? max : length;
    for (int j = 0; j < count; ++j)
        out[j] = GetRelationship(set, j);
    return count > 0 ? count : 0;
}

void gcUITemplateInstance::SetRelationship(int set, int entry, const cObject* object)
{
    SetRelationshipHandle(set, entry, cHandle(object));
}

bool gcUITemplateInstance::FindRelationshipSlot(const cEnumerationValue& value, int* set, int* entry) const
{
    const gcUITemplate* source = m_template.Get();
    const cEnumeration* enumeration = value.Get();
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    if (!source || !enumeration || static_cast<uint32_t>(sub) == 0 || !enumeration->IsValid(sub, 0))
        return false;
    const int found = source->FindRelationshipSetIndex(value.GetOwnerHandle());
    // Unlike FindSlot, neither output is touched unless both indexes are found.
    if (found < 0)
        return false;
    *set = found;
    *entry = value.GetSubHandle().GetIndex();
    return true;
}

cHandle gcUITemplateInstance::GetRelationshipHandle(int set, int entry) const
{
    // No fallback to the template here: the caller sees what this instance stores, even when the
    // handle no longer resolves.
    if (set < 0 || entry < 0 || set >= m_relationships.GetSize() || entry >= m_relationships[set].GetSize())
        return cHandle();
    return m_relationships[set][entry];
}

void gcUITemplateInstance::SetRelationshipHandle(int set, int entry, const cHandle& handle)
{
    if (set < 0 || entry < 0)
        return;
    // Storing into set 3 of an instance with two rows makes four; the row between stays empty and
    // answers from the template.
    if (m_relationships.GetSize() <= set)
        m_relationships.SetSize(set + 1);
    // Checked again after growing, so nothing is stored if the row is still not there.
    if (m_relationships.GetSize() <= set)
        return;
    cArray<cHandle>& row = m_relationships[set];
    if (row.GetSize() <= entry)
        row.SetSize(entry + 1, cHandle());
    if (entry < row.GetSize())
        row[entry] = handle;
}

// Messages and the per-frame steps.

float gcUITemplateInstance::Send(const cEnumerationValue& message, const gcEventParams& params,
                                 const gcEventStackData& stackData)
{
    const gcUITemplate* source = m_template.Get();
    if (!source)
        return 0.0f;
    const cBaseArrayT<gcMessageHandler>& handlers = source->GetHandlers();
    // With a machine, the template's handlers are handed to it along with the message and its
    // result is final; the loop below is not tried afterwards.
    if (m_state.GetMachine())
        return m_state.Send(message, &handlers, params, stackData);
    for (int i = 0; i < handlers.GetSize(); ++i)
    {
        const gcMessageHandler* handler = handlers[i];
        // The first match ends the search, so handler order in the template decides between two
        // with the same message.
        if (handler && handler->GetMessage() == message)
            return handler->Process(params, stackData);
    }
    return 0.0f;
}

void gcUITemplateInstance::UpdateStateMachine(cTimeValue step, const gcEventStackData& stackData)
{
    const gcEventParams params(this);
    m_state.HandleUpdate(step, params, stackData);
}

void gcUITemplateInstance::UpdateAppearance(cTimeValue step, const gcEventStackData& stackData)
{
    // Counters advance before any timer fires, so a timer's message already sees them with this
    // step added.
    for (int i = 0; i < m_timeSince.GetSize(); ++i)
        for (int j = 0; j < m_timeSince[i].GetSize(); ++j)
            m_timeSince[i][j] += step;
    // A timer's message may reset the instance: every step reads the rows
    // afresh.
    for (int i = 0; i < m_timers.GetSize(); ++i)
    {
        for (int j = 0; i < m_timers.GetSize() && j < m_timers[i].GetSize(); ++j)
        {
            cTimeValue& timer = m_timers[i][j];
            // Timers at zero are idle; skipping them keeps one that has run out from firing again
            // each step.
            if (static_cast<int>(timer) <= 0)
                continue;
            timer -= step;
            // A timer of 100 with steps of 40 goes to 60, then 20, then -20, and fires on the
            // third step. The overshoot is dropped.
            if (static_cast<int>(timer) > 0)
                continue;
            // Cleared before the message is sent, so a handler that starts the same timer again
            // keeps its new time. After the message the reference may point into a row that no
            // longer exists and must not be used.
            timer = 0;
            // Resolved anew for each timer, since an earlier message may have changed the
            // template.
            const gcUITemplate* source = m_template.Get();
            if (!source || i >= source->GetTimerSets().GetSize())
                continue;
            const cEnumeration* enumeration = source->GetTimerSets()[i].Get();
            if (!enumeration)
                continue;
            const gcEventParams params(this);
            // The entry of the timer's enumeration is itself the message. It goes out with fresh
            // stack data, not with the caller's.
            Send(enumeration->Get(j), params, gcEventStackData());
        }
    }
    m_root.OnUpdateAppearance(step, stackData);
    // The root's own message follows the step through its tree, and the instance's message below
    // comes after both.
    if (m_root.GetFlags() & gcUIWidgetInstance::kFlagHasUpdateAppearance)
    {
        const cEnumerationValue message = gcGameGlobals::GetSystemMessage(gcStateMessages::kUpdateAppearance);
        const gcEventParams params(&m_root);
        if (m_root.ShouldSendVirtualUpdateAppearance())
            m_root.Send(message, params, stackData);
        else
            m_root.SendToNode(message, params, stackData);
    }
    if (m_nFlags & kFlagUpdateAppearance)
    {
        const gcEventParams params(this);
        Send(gcGameGlobals::GetSystemMessage(gcStateMessages::kUpdateAppearance), params, stackData);
    }
}

void gcUITemplateInstance::UpdateSize()
{
    using W = gcUIWidgetInstance;
    if (!(m_root.GetFlags() & (W::kFlagDirtySize | W::kFlagDirtyChildSize | W::kFlagDirtyChildXform)))
        return;
    // The size pass precedes both anchor passes, so the root is placed with its new size.
    m_root.UpdateSize(true);
    for (int axis = 0; axis < 2; ++axis)
    {
        m_root.UpdateAnchor(axis);
        // Cleared after each axis, so that the pass for axis 1 does not start with the mark left
        // set from axis 0.
        m_root.SetWidgetFlag(W::kFlagVisited, false);
    }
}

void gcUITemplateInstance::UpdateState()
{
    if (m_root.GetFlags() & (gcUIWidgetInstance::kFlagDirtyState | gcUIWidgetInstance::kFlagDirtyChildState))
        m_root.UpdateState();
    // The flag gathers changes: several changes to the tree between two updates cost one copy of
    // the links, made after the state pass.
    if (m_bRelinkDraw)
    {
        m_root.CopyDrawLinksRecurse();
        m_bRelinkDraw = false;
    }
}

void gcUITemplateInstance::OnWidgetChanged(gcUIWidgetInstance* widget, unsigned oldFlags, unsigned newFlags)
{
    // Climbs one level per call, either straight to an owning instance or through the instance of
    // the owning widget, and ends where there is no owner. The call is virtual, so an override on
    // the way can act on the change; widget stays the one that changed.
    cBase* owner = GetOwner();
    if (!owner)
        return;
    if (owner->IsA(gcUITemplateInstance::Type()))
        static_cast<gcUITemplateInstance*>(owner)->OnWidgetChanged(widget, oldFlags, newFlags);
    else if (owner->IsA(gcUIWidgetInstance::Type()))
        if (gcUITemplateInstance* outer = static_cast<gcUIWidgetInstance*>(owner)->GetTemplateInstance())
            outer->OnWidgetChanged(widget, oldFlags, newFlags);
}

void gcUITemplateInstance::OnAnimationEvent(cHandleT<gcUIAnimation>, int n, const cEnumerationValue& message)
{
    gcEventStackData stackData;
    // Only this argument is filled in: an n of 3 arrives as 3.0. The animation itself is not
    // passed on to the handler.
    stackData.m_fArguments[0] = static_cast<float>(n);
    const gcEventParams params(this);
    Send(message, params, stackData);
}
